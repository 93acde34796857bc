#pragma once
// Automation objects: members reached by name, matched without regard to case.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "platform/automation/value.h"

namespace tavrin::platform {

// How a member is reached; a caller may ask for several at once (Get | Call).
enum MemberKind : unsigned {
  kGet = 1u << 0,
  kPut = 1u << 1,
  kPutRef = 1u << 2,
  kCall = 1u << 3,
};

// Arguments in call order; by-reference arguments may be written back.
using Args = std::span<Value>;

// Runs one member on `self` (always an instance of the table's class) as `kind`.
using MemberHandler = Value (*)(Object& self, MemberKind kind, Args args);

struct MemberBinding {
  std::string_view name;
  unsigned kinds;
  MemberHandler handler;
};

// A class's member table: built once, looked up in constant time without allocating.
class DispatchTable {
 public:
  DispatchTable(std::initializer_list<MemberBinding> members);
  explicit DispatchTable(std::vector<MemberBinding> members);

  // The member of that name in any letter case, or nullptr.
  const MemberBinding* find(std::string_view name) const noexcept;
  std::size_t size() const { return members_.size(); }
  // Whether `member` is one of this table's own entries (as find gave it).
  bool holds(const MemberBinding* member) const noexcept;
  const MemberBinding& at(std::size_t slot) const { return members_.at(slot); }

 private:
  void index();

  std::vector<MemberBinding> members_;
  std::vector<std::int32_t> buckets_;  // slot + 1, 0 marks a free bucket
  std::size_t mask_ = 0;
};

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  virtual const DispatchTable& members() const = 0;

  // The class name a page's TypeName gives for the object.
  virtual std::string_view typeName() const { return "Object"; }
  // The member a page reaches when it uses the object itself as a value ("x = Err" reads Err.Number)
  // or calls it ("obj(1)"); empty for an object without one.
  virtual std::string_view defaultMember() const { return {}; }

  // What For Each walks, in order. Objects that hold no collection raise
  // "Object not a collection".
  virtual std::vector<Value> enumerate() const;

  // Looks the member up and runs it; unknown names and kinds the member lacks
  // raise "Object doesn't support this property or method". Objects whose members are
  // not known until they run (a page's own classes) look them up themselves.
  virtual Value invoke(std::string_view name, unsigned kinds, Args args);

  // The member `name` reaches, for a caller that keeps it and calls it again by invokeBound on objects
  // whose table holds it; null for a name the object lacks or an object that looks its members up itself.
  virtual const MemberBinding* bind(std::string_view name) const { return members().find(name); }
  // Runs a member that bind gave, as invoke would run it by name.
  Value invokeBound(const MemberBinding& member, unsigned kinds, Args args);
};

// Invokes a member of `target`; Nothing raises "Object required".
Value invoke(const ObjectRef& target, std::string_view name, unsigned kinds, Args args = {});

inline Value getProperty(const ObjectRef& target, std::string_view name) { return invoke(target, name, kGet | kCall); }

template <class... Values>
Value callMethod(const ObjectRef& target, std::string_view name, Values&&... values) {
  Value args[] = {Value(std::forward<Values>(values))..., Value()};
  return invoke(target, name, kCall | kGet, Args(args, sizeof...(Values)));
}

// Raises "Wrong number of arguments or invalid property assignment" unless
// min <= count <= max; left-out optional arguments count as given.
void expectArgCount(Args args, std::size_t min, std::size_t max);

// The argument at `index`, or a left-out argument when the caller passed fewer.
const Value& optionalArg(Args args, std::size_t index);

}  // namespace tavrin::platform
