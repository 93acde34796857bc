/*
 * Finds an object's members by name and runs them. Object::invoke looks the name up in the
 * DispatchTable given by members(), and invokeBound then settles on one kind of access and calls
 * the member's handler. A caller that already holds a binding can enter at invokeBound and skip
 * the lookup. Unknown names and unsupported kinds add a hint to the page diagnostics before the
 * error is thrown.
 */
#include "platform/automation/object.h"

#include <bit>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/automation/error.h"
#include "platform/automation/page_diagnostics.h"
#include "platform/text/ascii_case.h"
#include "platform/text/fnv1a.h"
#include "platform/text/nearest_name.h"

namespace tavrin::platform {
namespace {

// Folds case before hashing, so names that equalsIgnoringCase treats as equal start at the same
// bucket; the two must keep agreeing or find would miss members.
std::size_t caseFoldedHash(std::string_view name) noexcept {
  Fnv1a hash;
  for (char c : name) hash.add(lowerAscii(c));
  return hash.value();
}

// The report names the member as the page wrote it; Err.Description keeps the language's fixed text.
[[noreturn]] void raiseNotSupportedNaming(std::string_view name) {
  throw AutomationError(errsource::kRuntime, errnum::kNotSupported, "Object doesn't support this property or method",
                        std::string(name));
}

// A slip of the pen has a member of nearly that name; the host shows which beside the error.
[[noreturn]] void raiseUnknownMember(const DispatchTable& table, std::string_view name) {
  // Names far longer than any member are no slip, and would cost time to compare.
  constexpr std::size_t kLongestSlip = 64;
  if (name.size() <= kLongestSlip) {
    std::vector<std::string> names;
    names.reserve(table.size());
    for (std::size_t slot = 0; slot < table.size(); ++slot) names.push_back(lowerAscii(table.at(slot).name));
    if (const std::optional<std::string> nearest = nearestName(lowerAscii(name), names)) {
      // The candidates were lowered for comparison; find ignores case and leads back to the entry,
      // whose own spelling the hint shows.
      const MemberBinding* member = table.find(*nearest);
      addPageDetail("The object has no member '" + std::string(name) + "'; did you mean " + std::string(member->name) +
                    "?");
    }
  }
  raiseNotSupportedNaming(name);
}

// Joins the words for the set bits: kGet | kPut gives "read or set".
std::string kindsOffered(unsigned offered) {
  std::string text;
  for (const auto& [kind, word] : {std::pair{kGet, "read"}, std::pair{kPut, "set"}, std::pair{kPutRef, "set by Set"},
                                   std::pair{kCall, "called"}}) {
    if ((offered & kind) == 0) continue;
    text += text.empty() ? "" : " or ";
    text += word;
  }
  return text;
}

MemberKind chooseKind(const MemberBinding& member, unsigned requested) {
  // The order is the preference when several kinds fit: a request for kGet | kCall on a member
  // offering both runs as kCall. The handler thus receives exactly one kind.
  for (MemberKind kind : {kCall, kGet, kPut, kPutRef}) {
    if ((requested & kind) && (member.kinds & kind)) return kind;
  }
  addPageDetail(std::string(member.name) + " can only be " + kindsOffered(member.kinds));
  raiseNotSupportedNaming(member.name);
}

}  // namespace

DispatchTable::DispatchTable(std::initializer_list<MemberBinding> members) : members_(members) { index(); }

DispatchTable::DispatchTable(std::vector<MemberBinding> members) : members_(std::move(members)) { index(); }

void DispatchTable::index() {
  // A power of two lets the mask stand in for a modulo, and more than twice the member count
  // leaves free buckets, so probing ends. Three members give 7, rounded up to 8; an empty table
  // gets one free bucket.
  const std::size_t capacity = std::bit_ceil(members_.size() * 2 + 1);
  buckets_.assign(capacity, 0);
  mask_ = capacity - 1;
  for (std::size_t slot = 0; slot < members_.size(); ++slot) {
    std::size_t bucket = caseFoldedHash(members_[slot].name) & mask_;
    while (buckets_[bucket] != 0) bucket = (bucket + 1) & mask_;
    // For two members of the same name, the earlier one sits first on the probe path and is the
    // one find returns.
    buckets_[bucket] = static_cast<std::int32_t>(slot + 1);
  }
}

const MemberBinding* DispatchTable::find(std::string_view name) const noexcept {
  std::size_t bucket = caseFoldedHash(name) & mask_;
  while (const std::int32_t entry = buckets_[bucket]) {
    const MemberBinding& member = members_[static_cast<std::size_t>(entry - 1)];
    if (equalsIgnoringCase(member.name, name)) return &member;
    bucket = (bucket + 1) & mask_;
  }
  return nullptr;
}

bool DispatchTable::holds(const MemberBinding* member) const noexcept {
  // std::less orders unrelated pointers too, which the built-in comparison does not promise.
  const std::less<const MemberBinding*> before;
  return !members_.empty() && !before(member, members_.data()) && before(member, members_.data() + members_.size());
}

Value Object::invoke(std::string_view name, unsigned kinds, Args args) {
  const MemberBinding* member = members().find(name);
  if (member == nullptr) raiseUnknownMember(members(), name);
  return invokeBound(*member, kinds, args);
}

// `member` must belong to this object's table, since its handler takes `self` for an instance of
// that class. Only std::bad_alloc is translated; other exceptions pass through unchanged.
Value Object::invokeBound(const MemberBinding& member, unsigned kinds, Args args) {
  try {
    return member.handler(*this, chooseKind(member, kinds), args);
  } catch (const std::bad_alloc&) {
    // Exhausted memory crosses the boundary as the error pages know, not as a C++ exception.
    raiseOutOfMemory();
  }
}

std::vector<Value> Object::enumerate() const {
  throw AutomationError(errsource::kRuntime, errnum::kNotCollection, "Object not a collection");
}

Value invoke(const ObjectRef& target, std::string_view name, unsigned kinds, Args args) {
  if (!target) raiseObjectRequired();
  return target->invoke(name, kinds, args);
}

void expectArgCount(Args args, std::size_t min, std::size_t max) {
  if (args.size() < min || args.size() > max) raiseWrongArguments();
  // The first `min` arguments must really be present; one left out at a later position is
  // accepted.
  for (std::size_t i = 0; i < min; ++i) {
    if (args[i].isMissing()) raiseWrongArguments();
  }
}

const Value& optionalArg(Args args, std::size_t index) {
  // One shared value serves every absent argument, so a reference can be returned; for a present
  // one it refers into the caller's arguments.
  static const Value missing{MissingArgument{}};
  return index < args.size() ? args[index] : missing;
}

}  // namespace tavrin::platform
