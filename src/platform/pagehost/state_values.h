#pragma once
// What a session or the application holds: values by name, in the order they
// were first set, names matched without regard to ASCII case, within a bound.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/automation/value.h"

namespace tavrin::platform {

// The most one session may hold, and the whole application, as storedSize counts.
inline constexpr std::size_t kMaxSessionBytes = 256 * 1024;
inline constexpr std::size_t kMaxApplicationBytes = 16 * 1024 * 1024;

class StateValues {
 public:
  // `owner` ("Session", "Application") names the holder in errors.
  explicit StateValues(std::string_view owner = "Session", std::size_t maxBytes = kMaxSessionBytes)
      : owner_(owner), maxBytes_(maxBytes) {}

  // The value of `name`, or nullptr.
  const Value* find(std::string_view name) const;
  // Sets or replaces; raises when the value is no storable one or the bound would be passed.
  void set(std::string_view name, Value value);
  // False when there was no such name.
  bool remove(std::string_view name);
  void clear();

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const std::string& nameAt(std::size_t index) const { return entries_[index].first; }
  const Value& valueAt(std::size_t index) const { return entries_[index].second; }
  std::size_t bytes() const { return bytes_; }
  std::string_view owner() const { return owner_; }

 private:
  std::size_t slotOf(std::string_view name) const;

  std::string_view owner_;
  std::size_t maxBytes_;
  std::vector<std::pair<std::string, Value>> entries_;
  std::size_t bytes_ = 0;
};

// What a value counts for against the bound: its text and a little for each value.
std::size_t storedSize(const Value& value);

// Raises unless `value` is one a session or the application may keep: text,
// numbers, dates, Booleans, Null, Empty and arrays of them. An object, also one
// inside an array, is refused with an error naming `owner` and `name`.
void requireStorable(const Value& value, std::string_view owner, std::string_view name);

}  // namespace tavrin::platform
