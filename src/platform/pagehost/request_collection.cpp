/*
 * Groups name and value pairs into an ordered collection whose names ignore case. The constructor
 * fills names_ and values_ in parallel, so a slot means the same name in both, and nothing here
 * changes them afterwards. Item, Count and Key read them for scripts, with positions counted from
 * 1.
 */
#include "platform/pagehost/request_collection.h"

#include "platform/automation/error.h"
#include "platform/text/ascii_case.h"

namespace tavrin::platform {
namespace {

const RequestCollection& collection(Object& self) { return static_cast<RequestCollection&>(self); }

}  // namespace

RequestCollection::RequestCollection(std::vector<std::pair<std::string, std::string>> entries, bool missingIsText)
    : missingIsText_(missingIsText) {
  // Repeated names share the slot of the first, which also fixes the spelling: a=1, b=2, A=3 gives
  // the names a, b and the value lists {1, 3}, {2}.
  for (auto& [name, value] : entries) {
    std::size_t slot = 0;
    while (slot < names_.size() && !equalsIgnoringCase(names_[slot], name)) ++slot;
    if (slot == names_.size()) {
      names_.push_back(std::move(name));
      values_.emplace_back();
    }
    values_[slot].push_back(std::move(value));
  }
}

// Text is looked up as a name; any other key is converted to a number and taken as a position.
Value RequestCollection::item(const Value& key) const {
  std::size_t slot = 0;
  if (key.type() == ValueType::Text) {
    while (slot < names_.size() && !equalsIgnoringCase(names_[slot], key.text())) ++slot;
    if (slot == names_.size()) return missingIsText_ ? Value("") : Value();
  } else {
    const std::int32_t index = toInt32(key);
    // Must come before the subtraction: position 0 would otherwise wrap round to a huge slot.
    if (index < 1 || static_cast<std::size_t>(index) > names_.size()) raiseInvalidProcedureCall();
    slot = static_cast<std::size_t>(index - 1);
  }
  std::string joined;
  // The values 1 and 3 under one name read as "1, 3"; a single value comes back unchanged.
  for (std::size_t i = 0; i < values_[slot].size(); ++i) {
    if (i > 0) joined += ", ";
    joined += values_[slot][i];
  }
  return Value(std::move(joined));
}

// Yields the names, not the values; Key relies on this.
std::vector<Value> RequestCollection::enumerate() const {
  std::vector<Value> names;
  names.reserve(names_.size());
  for (const std::string& name : names_) names.emplace_back(name);
  return names;
}

const DispatchTable& RequestCollection::members() const {
  static const DispatchTable table{
      {"Item", kGet | kCall,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 1, 1);
         return collection(self).item(args[0]);
       }},
      {"Count", kGet,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 0, 0);
         return Value(static_cast<std::int32_t>(collection(self).count()));
       }},
      {"Key", kGet,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 1, 1);
         const std::vector<Value> names = collection(self).enumerate();
         const std::int32_t index = toInt32(args[0]);
         // The same bounds as in item: with the names a and b, 1 gives a, 2 gives b, and 0 or 3
         // raises the error.
         if (index < 1 || static_cast<std::size_t>(index) > names.size()) raiseInvalidProcedureCall();
         return names[static_cast<std::size_t>(index - 1)];
       }},
  };
  return table;
}

}  // namespace tavrin::platform
