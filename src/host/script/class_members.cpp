// The page's classes: making instances and reaching their members.
#include <string>

#include "host/script/interpreter.h"
#include "platform/automation/value_array.h"
#include "platform/classes/class_registry.h"
#include "platform/text/ascii_case.h"

namespace tavrin::host {
namespace {

using platform::Value;

constexpr std::uint32_t kClassNotDefined = 0x800A01FA;

}  // namespace

Value PageInterpreter::newInstance(const NewExpr& expression) {
  // The platform's classes that New reaches (RegExp) are the language's own: a page class of the
  // same name may be declared but never made.
  if (platform::ClassRegistry::instance().findByProgId(expression.className)) {
    return Value(platform::createObject(expression.className));
  }
  const auto found = program_.classes.find(expression.className);
  if (found == program_.classes.end()) {
    throw platform::AutomationError(platform::errsource::kRuntime, kClassNotDefined,
                                    "Class not defined: '" + std::string(expression.className) + "'");
  }
  platform::ObjectRef instance = ClassInstance::create(found->second, classLink_);
  if (const Procedure* initialize = found->second.initialize) callWithValues(*initialize, {}, instance);
  return Value(std::move(instance));
}

const ClassMember* PageInterpreter::ownClassMember(std::string_view name) const {
  const ClassInstance* instance = frames_.back()->instance;
  if (instance == nullptr) return nullptr;
  const auto& members = instance->definition().members;
  const auto found = members.find(name);
  return found == members.end() ? nullptr : &found->second;
}

// Private members answer only to the class's own procedures, through Me.
Value PageInterpreter::invokeClassMember(ClassInstance& instance, std::string_view name, unsigned kinds,
                                         platform::Args args) {
  const ClassDefinition& definition = instance.definition();
  const auto found = definition.members.find(platform::lowerAscii(name));
  if (found == definition.members.end()) platform::raiseNotSupported();
  const ClassMember& member = found->second;
  const bool inside = frames_.back()->instance == &instance;
  const auto reachable = [&](const Procedure* procedure) {
    return procedure != nullptr && (procedure->isPublic || inside);
  };
  const platform::ObjectRef self = instance.shared_from_this();
  if ((kinds & platform::kPutRef) && reachable(member.set)) return callWithValues(*member.set, args, self);
  if ((kinds & platform::kPut) && reachable(member.let)) return callWithValues(*member.let, args, self);
  if (member.field >= 0 && (definition.fields[static_cast<std::size_t>(member.field)].isPublic || inside)) {
    Value& slot = instance.field(static_cast<std::size_t>(member.field)).slot();
    if (kinds & (platform::kPut | platform::kPutRef)) {
      if (args.empty()) platform::raiseWrongArguments();
      Value value = (kinds & platform::kPut) ? valueOf(args.back()) : args.back();
      if (args.size() == 1) {
        slot = std::move(value);
        return Value();
      }
      // "obj.list(2) = x": an element of an array field.
      if (slot.type() != platform::ValueType::Array) platform::raiseTypeMismatch();
      std::vector<std::int32_t> subscripts;
      for (const Value& subscript : args.first(args.size() - 1)) subscripts.push_back(platform::toInt32(subscript));
      platform::ValueArray& array = platform::ownArray(slot);
      array.elements[array.offsetOf(subscripts)] = std::move(value);
      return Value();
    }
    return args.empty() ? slot : applyArguments(slot, args);
  }
  if ((kinds & (platform::kGet | platform::kCall)) && reachable(member.get)) {
    return callWithValues(*member.get, args, self);
  }
  platform::raiseNotSupported();
}

void PageInterpreter::terminateInstance(const platform::ObjectRef& instance) noexcept {
  try {
    const auto& definition = static_cast<const ClassInstance&>(*instance).definition();
    callWithValues(*definition.terminate, {}, instance);
  } catch (...) {
    // An error, the page's end or its time limit inside Class_Terminate ends Class_Terminate only:
    // a reference that goes cannot fail. The time limit is seen again at the next statement.
  }
}

}  // namespace tavrin::host
