#pragma once
// The page's Session object: what the host keeps for one visitor between pages.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/automation/object.h"
#include "platform/pagehost/state_contents.h"
#include "platform/pagehost/state_values.h"

namespace tavrin::platform {

inline constexpr std::int32_t kDefaultSessionTimeout = 20;  // minutes
inline constexpr std::int32_t kMaxSessionTimeout = 1440;    // a day
// The facts a page may read from Session.CodePage and Session.LCID: pages are
// written as UTF-8, numbers and dates formatted as in the United States.
inline constexpr std::int32_t kSessionCodePage = 65001;
inline constexpr std::int32_t kSessionLcid = 1033;

// One visitor's session as a page sees it; the host loads it before the page and keeps it after.
struct SessionState final : StateContents {
  std::string id;
  StateValues values{"Session", kMaxSessionBytes};
  std::int32_t timeoutMinutes = kDefaultSessionTimeout;
  bool abandoned = false;  // Abandon was called: the host ends the session after the page
  bool used = false;       // the page reached a member: a new session is worth keeping

  std::string_view owner() const override { return "Session"; }
  Value get(std::string_view name) override;
  void set(std::string_view name, Value value) override { values.set(name, std::move(value)); }
  void remove(std::string_view name) override { values.remove(name); }
  void removeAll() override { values.clear(); }
  std::vector<std::string> names() override;
};

// `Session(name)` (read and assign), `Contents`, `SessionID`, `Timeout`
// (minutes, 1 to 1440), `Abandon` (the session ends when the page has ended),
// and `CodePage` and `LCID`, which may be read, or set to the value they have.
class SessionObject final : public Object {
 public:
  explicit SessionObject(std::shared_ptr<SessionState> state);
  const DispatchTable& members() const override;
  std::vector<Value> enumerate() const override;

  SessionState& state() const { return *state_; }
  const std::shared_ptr<SessionState>& sharedState() const { return state_; }
  const ObjectRef& contents() const { return contents_; }

 private:
  std::shared_ptr<SessionState> state_;
  ObjectRef contents_;
};

}  // namespace tavrin::platform
