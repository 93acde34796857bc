/*
 * Keeps named values in a flat list and a running byte count beside it. Each change to the list
 * adjusts the count by storedSize plus the length of the name, so the bound can be tested without
 * walking the values. Lookups scan the list in order, which also keeps entries in the order they
 * were first set.
 */
#include "platform/pagehost/state_values.h"

#include "platform/automation/error.h"
#include "platform/automation/value_array.h"
#include "platform/text/ascii_case.h"

namespace tavrin::platform {
namespace {

constexpr std::size_t kCostPerValue = 16;

// Recurses into nested arrays, so an object at any depth is found.
bool holdsObject(const Value& value) {
  if (value.type() == ValueType::Object) return true;
  if (value.type() != ValueType::Array) return false;
  for (const Value& element : value.array()->elements) {
    if (holdsObject(element)) return true;
  }
  return false;
}

}  // namespace

std::size_t storedSize(const Value& value) {
  switch (value.type()) {
    case ValueType::Text: return kCostPerValue + value.text().size();
    case ValueType::Array: {
      // Text "abc" counts 16 + 3 = 19; an array with one upper bound and three numbers counts 16 +
      // 4 + 3 * 16 = 68.
      std::size_t size = kCostPerValue + 4 * value.array()->upperBounds.size();
      for (const Value& element : value.array()->elements) size += storedSize(element);
      return size;
    }
    default: return kCostPerValue;
  }
}

void requireStorable(const Value& value, std::string_view owner, std::string_view name) {
  if (!holdsObject(value)) return;
  const std::string what = value.type() == ValueType::Object ? "an object" : "an array that holds an object";
  throw AutomationError(errsource::kPageHost, errnum::kTypeMismatch,
                        std::string(owner) + " cannot keep " + what + " ('" + std::string(name) +
                            "'): it keeps text, numbers, dates, Booleans, Null, Empty and arrays of them");
}

// Returns entries_.size() when no name matches; callers test for that before indexing.
std::size_t StateValues::slotOf(std::string_view name) const {
  std::size_t slot = 0;
  while (slot < entries_.size() && !equalsIgnoringCase(entries_[slot].first, name)) ++slot;
  return slot;
}

// The pointer leads into the list, so it must not be used after a later set, remove or clear.
const Value* StateValues::find(std::string_view name) const {
  const std::size_t slot = slotOf(name);
  return slot < entries_.size() ? &entries_[slot].second : nullptr;
}

void StateValues::set(std::string_view name, Value value) {
  if (value.isMissing()) value = Value();
  requireStorable(value, owner_, name);
  const std::size_t slot = slotOf(name);
  // The new name's length stands in for the stored one's: names that match differ at most in ASCII
  // case, so the lengths are equal.
  const std::size_t old = slot < entries_.size() ? storedSize(entries_[slot].second) + name.size() : 0;
  const std::size_t added = storedSize(value) + name.size();
  // The old entry is taken off first, so only the difference counts: under "k", replacing "abc"
  // (20) with "abcdef" (23) adds 3. Nothing has changed yet when this raises, so the old value
  // survives.
  if (bytes_ - old + added > maxBytes_) {
    throw AutomationError(errsource::kPageHost, errnum::kOutOfMemory,
                          std::string(owner_) + " holds at most " + std::to_string(maxBytes_ / 1024) + " KiB; '" +
                              std::string(name) + "' would take it past that");
  }
  bytes_ = bytes_ - old + added;
  if (slot < entries_.size()) {
    // The name keeps the spelling and place it was first set with.
    entries_[slot].second = std::move(value);
  } else {
    entries_.emplace_back(std::string(name), std::move(value));
  }
}

bool StateValues::remove(std::string_view name) {
  const std::size_t slot = slotOf(name);
  if (slot == entries_.size()) return false;
  // Must take off exactly what set added, and before the erase, while the entry still exists.
  bytes_ -= storedSize(entries_[slot].second) + entries_[slot].first.size();
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(slot));
  return true;
}

void StateValues::clear() {
  entries_.clear();
  bytes_ = 0;
}

}  // namespace tavrin::platform
