#pragma once
// The page's Application object: values every page of the site shares, and the
// lock a page takes to change several of them as one.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/automation/object.h"
#include "platform/pagehost/state_contents.h"
#include "platform/pagehost/state_values.h"

namespace tavrin::platform {

// The application's values, shared by pages on many threads. A page that holds
// the lock (named by its token) is the only one that may change them; the others
// wait for it, at most until `deadline`, then raise an error.
class ApplicationState {
 public:
  using Deadline = std::chrono::steady_clock::time_point;
  virtual ~ApplicationState() = default;

  virtual Value get(std::string_view name) = 0;
  virtual void set(const std::string& page, std::string_view name, Value value, Deadline deadline) = 0;
  virtual void remove(const std::string& page, std::string_view name, Deadline deadline) = 0;
  virtual void removeAll(const std::string& page, Deadline deadline) = 0;
  virtual std::vector<std::string> names() = 0;
  virtual void lock(const std::string& page, Deadline deadline) = 0;
  // Releases the lock if `page` holds it.
  virtual void unlock(const std::string& page) = 0;
};

// The application in this process: the default, and all that a single page run needs.
class MemoryApplicationState final : public ApplicationState {
 public:
  Value get(std::string_view name) override;
  void set(const std::string& page, std::string_view name, Value value, Deadline deadline) override;
  void remove(const std::string& page, std::string_view name, Deadline deadline) override;
  void removeAll(const std::string& page, Deadline deadline) override;
  std::vector<std::string> names() override;
  void lock(const std::string& page, Deadline deadline) override;
  void unlock(const std::string& page) override;

 private:
  // Waits until no other page holds the lock; returns with `guard` held.
  void awaitTurn(std::unique_lock<std::mutex>& guard, const std::string& page, Deadline deadline);

  std::mutex mutex_;
  std::condition_variable released_;
  std::string holder_;  // empty: nobody holds the lock
  StateValues values_{"Application", kMaxApplicationBytes};
};

// The error raised when a page waited for the application's lock past its time.
[[noreturn]] void raiseApplicationLockTimeout();

// `Application(name)` (read and assign), `Contents`, `Lock` and `Unlock`. A
// lock the page still holds is released when the page ends (endPage), so no
// lock outlives the page that took it.
class ApplicationObject final : public Object {
 public:
  // Waits for another page's lock last at most `lockWait`.
  ApplicationObject(std::shared_ptr<ApplicationState> state, std::chrono::steady_clock::duration lockWait);
  ~ApplicationObject() override;
  const DispatchTable& members() const override;
  std::vector<Value> enumerate() const override;

  StateContents& contents() const;
  void lock();
  void unlock();
  // Releases the lock if the page still holds it.
  void endPage();

 private:
  class PageView;

  std::shared_ptr<PageView> view_;  // shared with Contents, which a page may keep longer
  ObjectRef contents_;
};

}  // namespace tavrin::platform
