// Expressions, calls and assignments of the page interpreter.
#include <array>
#include <string>

#include "host/script/interpreter.h"
#include "host/script/operators.h"
#include "platform/automation/value_array.h"
#include "platform/text/ascii_case.h"

namespace tavrin::host {
namespace {

using platform::Value;
using platform::ValueType;

// The member that `object(arguments)` reaches: the collections' Item unless the object names its own.
std::string_view defaultMemberOf(const platform::ObjectRef& object) {
  const std::string_view member = object ? object->defaultMember() : std::string_view();
  return member.empty() ? std::string_view("Item") : member;
}

// Tells applyBinary which sides were written as literals. Negated numbers count, since the parser
// folds "-5" into one Number node, and so do dates and built-in constants. True, Null and the
// other keyword constants do not.
bool isLiteral(const Expr& expression) {
  return expression.kind == ExprKind::Number || expression.kind == ExprKind::Text;
}

// These two are the language's own numbers 458 and 91 with its facility in the high word, so
// Err.Number shows them in the short form.
constexpr std::uint32_t kUnsupportedType = 0x800A01CA;
constexpr std::uint32_t kObjectNotSet = 0x800A005B;

[[noreturn]] void raiseNotCallable(std::string_view name) {
  throw platform::AutomationError(platform::errsource::kRuntime, platform::errnum::kTypeMismatch,
                                  "Type mismatch: '" + std::string(name) + "'");
}

std::vector<std::int32_t> subscripts(std::span<Value> arguments) {
  std::vector<std::int32_t> result;
  result.reserve(arguments.size());
  for (const Value& argument : arguments) {
    // An omitted subscript, as in "a(1, )", is reported as out of range before any conversion is
    // tried.
    if (argument.isMissing()) platform::raiseSubscriptOutOfRange();
    result.push_back(platform::toInt32(argument));
  }
  return result;
}

// Where an element is: most arrays have few dimensions, whose subscripts need no allocation.
std::size_t elementOffset(const platform::ValueArray& array, std::span<Value> arguments) {
  constexpr std::size_t kFew = 4;
  // Both paths must treat missing subscripts and conversions alike. Up to four subscripts stay on
  // the stack and a fifth moves to the vector.
  if (arguments.size() > kFew) return array.offsetOf(subscripts(arguments));
  std::array<std::int32_t, kFew> few{};
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i].isMissing()) platform::raiseSubscriptOutOfRange();
    few[i] = platform::toInt32(arguments[i]);
  }
  // The span covers only the subscripts given, so the zeros that fill the rest of the array are
  // not passed on.
  return array.offsetOf(std::span<const std::int32_t>(few.data(), arguments.size()));
}

}  // namespace

// Returns the value as it stands, which may be an object. Operators and plain assignment reduce it
// through valueOf(), while Set, Is and arguments need the object itself.
Value PageInterpreter::evaluate(const Expr& expression) {
  // Expression trees are evaluated by recursion, so the stack is checked on each entry, before
  // going deeper.
  checkStack();
  switch (expression.kind) {
    case ExprKind::Number: {
      const auto& number = as<NumberExpr>(expression);
      // The parser chose the type to fit the value, so the integer casts lose nothing. Doubles
      // take the default branch.
      switch (number.type) {
        case ValueType::Int16: return Value(static_cast<std::int16_t>(number.value));
        case ValueType::Int32: return Value(static_cast<std::int32_t>(number.value));
        case ValueType::Date: return Value(platform::DateValue{number.value});
        default: return Value(number.value);
      }
    }
    case ExprKind::Text: return Value(as<TextExpr>(expression).text);
    case ExprKind::Constant:
      switch (as<ConstantExpr>(expression).which) {
        case ConstantKind::True: return Value(platform::kTrue);
        case ConstantKind::False: return Value(platform::kFalse);
        case ConstantKind::Empty: return Value();
        case ConstantKind::Null: return Value(platform::NullValue{});
        case ConstantKind::Nothing: return Value(platform::ObjectRef());
      }
      return Value();  // unreachable: every constant is handled above
    case ExprKind::Name: return evaluateName(as<NameExpr>(expression));
    // In an expression the page's text does not tell a property from a method, so both kinds are
    // allowed.
    case ExprKind::Member: return invokeMember(as<MemberExpr>(expression), platform::kGet | platform::kCall, {});
    case ExprKind::Call: return evaluateCall(as<CallExpr>(expression), platform::kGet | platform::kCall);
    case ExprKind::Unary: {
      const auto& unary = as<UnaryExpr>(expression);
      return applyUnary(unary.op, valueOf(evaluate(*unary.operand)));
    }
    case ExprKind::Binary: return evaluateBinary(as<BinaryExpr>(expression));
    case ExprKind::Parenthesized: return evaluate(*as<ParenthesizedExpr>(expression).inner);
    case ExprKind::New: return newInstance(as<NewExpr>(expression));
  }
  return Value();  // unreachable: every expression kind is handled above
}

// A left-deep chain such as "a & b & c & ..." is walked, not recursed, however long it is; the value so
// far moves from one link to the next, so a chain of "&" grows one string.
Value PageInterpreter::evaluateBinary(const BinaryExpr& binary) {
  const auto apply = [&](const BinaryExpr& node, Value left) {
    // Is compares the objects themselves, so neither side is reduced to its default member.
    if (node.op == Operator::Is) return applyBinary(node.op, left, evaluate(*node.right));
    if (node.op == Operator::Concatenate) return concatenate(valueOf(std::move(left)), valueOf(evaluate(*node.right)));
    // Both sides are evaluated for every operator, And and Or included. A test on the left
    // therefore does not keep the right side from running.
    return applyBinary(node.op, valueOf(std::move(left)), valueOf(evaluate(*node.right)),
                       {isLiteral(*node.left), isLiteral(*node.right)});
  };
  // A single operator over a plain left side skips the collecting of links below.
  if (binary.left->kind != ExprKind::Binary) return apply(binary, evaluate(*binary.left));
  std::size_t length = 0;
  const Expr* node = &binary;
  // Counts the operators down the left side and leaves node at the innermost left operand, the
  // first one to be evaluated.
  for (; node->kind == ExprKind::Binary; node = as<BinaryExpr>(*node).left) ++length;
  // Most chains are short: their links are kept here, longer ones on the heap.
  constexpr std::size_t kShortChain = 16;
  std::array<const BinaryExpr*, kShortChain> shortChain;
  std::vector<const BinaryExpr*> longChain(length > kShortChain ? length : 0);
  const BinaryExpr** links = length > kShortChain ? longChain.data() : shortChain.data();
  std::size_t filled = 0;
  // Links are stored from the outermost inwards. For "a & b & c" links[0] is the node that appends
  // c and links[1] the one that joins a and b.
  for (const Expr* link = &binary; link->kind == ExprKind::Binary; link = as<BinaryExpr>(*link).left) {
    links[filled++] = &as<BinaryExpr>(*link);
  }
  Value value = evaluate(*node);
  // Runs backwards, innermost link first, which keeps the page's order from left to right. The
  // comparison happens before the decrement, so the unsigned index ends correctly at 0.
  for (std::size_t link = length; link-- > 0;) value = apply(*links[link], std::move(value));
  return value;
}

// Reduces an object to its default member, one step only: if that member gives another object,
// that object is the result. An object without a default member is passed on as it is, and a
// variable holding Nothing raises the error.
Value PageInterpreter::valueOf(Value value) {
  if (value.type() != ValueType::Object) return value;
  if (!value.object()) {
    throw platform::AutomationError(platform::errsource::kRuntime, kObjectNotSet, "Object variable not set");
  }
  const std::string_view member = value.object()->defaultMember();
  if (member.empty()) return value;
  return platform::invoke(value.object(), member, platform::kGet | platform::kCall);
}

// The order of the tests is the order in which names hide each other: a function's own result,
// variables, members of the class, procedures, then built-ins.
Value PageInterpreter::evaluateName(const NameExpr& name) {
  // Inside function F a bare F reads the result so far. Only F with parentheses, or F as a
  // statement, calls it again.
  if (isOwnResult(name.name)) return frames_.back()->result;
  if (Variable* variable = findVariable(name)) return variable->slot();
  if (const ClassMember* member = ownClassMember(name.name); member != nullptr && member->get != nullptr) {
    return callProcedure(*member->get, {}, frames_.back()->self);
  }
  if (name.procedure != nullptr) return callProcedure(*name.procedure, {});
  if (name.builtin >= 0) {
    Value result = callBuiltin(name.builtin, builtins_, {});
    // The built-in has already run when this is raised, so its effects stand and an error of its
    // own comes first.
    if (builtinHasNoValue(name.builtin)) platform::raiseTypeMismatch();
    return result;
  }
  if (program_.optionExplicit) raiseUndefined(name.name);
  // Reading an unknown name gives Empty and creates no variable; only assignment does that.
  return Value();
}

Value PageInterpreter::evaluateCall(const CallExpr& call, unsigned memberKinds) {
  const Expr& callee = *call.callee;
  if (callee.kind == ExprKind::Member) {
    // Arguments are evaluated before the object they are for: in "a(1).b(f())" f runs first. The
    // branch below keeps the same order.
    ValueListPool::Lease arguments = evaluateArguments(call.arguments);
    return invokeMember(as<MemberExpr>(callee), memberKinds, arguments);
  }
  if (callee.kind != ExprKind::Name) {
    ValueListPool::Lease arguments = evaluateArguments(call.arguments);
    return applyArguments(evaluate(callee), arguments);
  }
  const auto& name = as<NameExpr>(callee);
  if (isOwnResult(name.name)) return callProcedure(*frames_.back()->procedure, call.arguments);
  // Variables come before procedures and built-ins, so a variable of the same name turns "x(1)"
  // into an index into its value.
  if (Variable* variable = findVariable(name)) {
    ValueListPool::Lease arguments = evaluateArguments(call.arguments);
    return applyArguments(variable->slot(), arguments);
  }
  if (const ClassMember* member = ownClassMember(name.name); member != nullptr && member->get != nullptr) {
    return callProcedure(*member->get, call.arguments, frames_.back()->self);
  }
  // Procedures receive the argument expressions, not values, so how each one is passed is left to
  // callProcedure(). Built-ins get values.
  if (name.procedure != nullptr) return callProcedure(*name.procedure, call.arguments);
  if (name.builtin >= 0) {
    const ValueListPool::Lease arguments = evaluateArguments(call.arguments);
    Value result = callBuiltin(name.builtin, builtins_, arguments);
    // A built-in without a value is refused only where a value is wanted. As a statement, with
    // kCall alone, it is fine, and there the next test refuses the built-ins whose result must be
    // used.
    if ((memberKinds & platform::kGet) && builtinHasNoValue(name.builtin)) platform::raiseTypeMismatch();
    if (memberKinds == platform::kCall && builtinResultRequired(name.builtin)) {
      throw platform::AutomationError(platform::errsource::kRuntime, kUnsupportedType,
                                      "Variable uses an Automation type not supported: '" +
                                          std::string(builtinName(name.builtin)) + "' called as a statement");
    }
    return result;
  }
  // Unlike a bare name, an unknown name with arguments fails even without Option Explicit, since
  // Empty can be neither called nor indexed.
  raiseNotCallable(name.name);
}

// Runs a call whose result the page does not use, so members are invoked with kCall alone. A bare
// name must be something callable; a variable is not.
Value PageInterpreter::callStatement(const Expr& call) {
  switch (call.kind) {
    case ExprKind::Member: return invokeMember(as<MemberExpr>(call), platform::kCall, {});
    case ExprKind::Call: return evaluateCall(as<CallExpr>(call), platform::kCall);
    case ExprKind::Name: {
      const auto& name = as<NameExpr>(call);
      // As a statement the function's own name is a recursive call, whereas evaluateName() reads
      // its result.
      if (isOwnResult(name.name)) return callProcedure(*frames_.back()->procedure, {});
      if (const ClassMember* member = ownClassMember(name.name); member != nullptr && member->get != nullptr) {
        return callProcedure(*member->get, {}, frames_.back()->self);
      }
      if (name.procedure != nullptr) return callProcedure(*name.procedure, {});
      // A variable named like a built-in hides it, and the statement then fails as not callable.
      if (name.builtin >= 0 && findVariable(name) == nullptr) return callBuiltin(name.builtin, builtins_, {});
      raiseNotCallable(name.name);
    }
    default: break;
  }
  raiseNotCallable("");
}

// `target(arguments)` for a value already in hand: an array element or the object's default member.
Value PageInterpreter::applyArguments(Value target, std::span<Value> arguments) {
  if (target.type() == ValueType::Array) {
    const platform::ValueArray& array = *target.array();
    return array.elements[elementOffset(array, arguments)];
  }
  if (target.type() == ValueType::Object) {
    return platform::invoke(target.object(), defaultMemberOf(target.object()), platform::kGet | platform::kCall,
                            arguments);
  }
  // Empty parentheses after a plain value change nothing, while "x(1)" on a number or a text is a
  // type mismatch.
  if (arguments.empty()) return target;
  platform::raiseTypeMismatch();
}

platform::ObjectRef PageInterpreter::objectOf(const MemberExpr& member) {
  // A member written with a leading dot has no object of its own and uses the innermost With. The
  // parser accepts it only inside one, so the stack is not empty here.
  if (member.object == nullptr) return platform::toObjectRef(withObjects_.back());
  return platform::toObjectRef(evaluate(*member.object));
}

Value PageInterpreter::invokeMember(const MemberExpr& member, unsigned kinds, std::span<Value> arguments) {
  return invokeAt(member, objectOf(member), kinds, arguments);
}

// Remembers in the syntax node which table entry the member led to last time, so a loop over
// objects of one kind looks the name up once. Objects with different tables at the same place
// still work, but each change of table binds again.
Value PageInterpreter::invokeAt(const MemberExpr& site, const platform::ObjectRef& object, unsigned kinds,
                                platform::Args arguments) {
  if (!object) return platform::invoke(object, site.member, kinds, arguments);  // Object required
  // Acquire pairs with the release store below: whoever reads the pointer also sees the binding it
  // points to as it was when stored.
  const platform::MemberBinding* bound = site.binding.load(std::memory_order_acquire);
  // The name is checked as well as the table, since a table that went may leave its place to another;
  // pages mostly write a member as its table does.
  const auto sameMember = [&] {
    return bound->name == site.member || platform::equalsIgnoringCase(bound->name, site.member);
  };
  // The order matters. The remembered pointer may be stale, so holds() must confirm that it lies
  // in this object's table before sameMember() reads through it.
  if (bound == nullptr || !object->members().holds(bound) || !sameMember()) {
    bound = object->bind(site.member);
    // A name the object cannot bind is invoked by name every time, and nothing is remembered for
    // it.
    if (bound == nullptr) return object->invoke(site.member, kinds, arguments);
    site.binding.store(bound, std::memory_order_release);
  }
  return object->invokeBound(*bound, kinds, arguments);
}

// Copies: by-reference parameters of objects see the values, the page's variables stay as they are.
ValueListPool::Lease PageInterpreter::evaluateArguments(const ArgumentList& arguments) {
  // The list is borrowed from a pool for as long as the lease lives. Arguments that contain calls
  // take leases of their own while this one is being filled.
  ValueListPool::Lease values(argumentLists_);
  values.reserve(arguments.count);
  for (const Expr* argument : arguments) {
    // An omitted argument still fills its position, so those after it keep their index and the
    // callee can tell it from Empty.
    values.push_back(argument != nullptr ? evaluate(*argument) : Value(platform::MissingArgument{}));
  }
  return values;
}

void PageInterpreter::assign(const Expr& target, Value value, bool byReference) {
  if (byReference) {
    // Called for its check alone; the reference it returns is not used.
    platform::toObjectRef(value);  // Set takes objects only
  } else {
    // Without Set an object is replaced by its default member, so "x = Err" stores the number and
    // "Set x = Err" the object.
    value = valueOf(std::move(value));
  }
  const unsigned putKind = byReference ? platform::kPutRef : platform::kPut;
  switch (target.kind) {
    case ExprKind::Name: {
      const auto& name = as<NameExpr>(target);
      // Inside a class, a property of its own is assigned through its Let or Set.
      const ClassMember* member = ownClassMember(name.name);
      const Procedure* property = member == nullptr ? nullptr : byReference ? member->set : member->let;
      // Three things take precedence over the property: a field of that name, the running
      // function's own result, and a local variable. Without the result test, an assignment to the
      // function's own name could call a property and not set what the function returns.
      if (property != nullptr && member->field < 0 && !isOwnResult(name.name) &&
          !frames_.back()->variables.contains(name.name)) {
        callWithValues(*property, platform::Args(&value, 1), frames_.back()->self);
        return;
      }
      assignableSlot(name) = std::move(value);
      return;
    }
    case ExprKind::Member: {
      const auto& member = as<MemberExpr>(target);
      setProperty(objectOf(member), member, putKind, value);
      return;
    }
    case ExprKind::Call: {
      const auto& call = as<CallExpr>(target);
      // Subscripts are evaluated before the variable is looked up. They may call procedures that
      // change variables, so the slot is fetched only afterwards.
      ValueListPool::Lease arguments = evaluateArguments(call.arguments);
      if (call.callee->kind == ExprKind::Member) {
        const auto& member = as<MemberExpr>(*call.callee);
        const platform::ObjectRef object = objectOf(member);
        // The new value travels as the last argument, after the subscripts: obj.Item("x") = 1
        // passes "x" and then 1.
        arguments.push_back(std::move(value));
        invokeAt(member, object, putKind, arguments);
        return;
      }
      if (call.callee->kind == ExprKind::Name) {
        const auto& name = as<NameExpr>(*call.callee);
        // `Session("x") = 1` assigns through the object: the constant that names it stays as it is.
        if (Variable* variable = isOwnResult(name.name) ? nullptr : findVariable(name);
            variable != nullptr && variable->constant && variable->slot().type() == ValueType::Object) {
          arguments.push_back(std::move(value));
          platform::invoke(variable->slot().object(), defaultMemberOf(variable->slot().object()), putKind, arguments);
          return;
        }
        // Reached for ordinary variables, and refuses other constants. If the slot holds neither
        // an array nor an object, "x(1) = 2" ends in the type mismatch below.
        Value& slot = assignableSlot(name);
        if (slot.type() == ValueType::Array) {
          platform::ValueArray& array = platform::ownArray(slot);
          array.elements[elementOffset(array, arguments)] = std::move(value);
          return;
        }
        if (slot.type() == ValueType::Object) {
          arguments.push_back(std::move(value));
          platform::invoke(slot.object(), defaultMemberOf(slot.object()), putKind, arguments);
          return;
        }
      }
      // `Response.Cookies("prefs")("lang") = value`: the default member of the object a call gives.
      if (call.callee->kind == ExprKind::Call) {
        // Keeps the object that the inner call returned alive while its member is set.
        const Value object = evaluate(*call.callee);
        if (object.type() == ValueType::Object) {
          arguments.push_back(std::move(value));
          platform::invoke(object.object(), defaultMemberOf(object.object()), putKind, arguments);
          return;
        }
      }
      platform::raiseTypeMismatch();
    }
    default: break;
  }
  // Targets that name no place to store into, such as a literal or an operator's result, end here.
  throw platform::AutomationError(platform::errsource::kRuntime, platform::errnum::kIllegalAssignment,
                                  "Illegal assignment");
}

// Sets a member and, when a watcher is present, tells it whether the object accepted the value. A
// null object skips the watcher, since there is nothing to report on.
void PageInterpreter::setProperty(const platform::ObjectRef& object, const MemberExpr& site, unsigned putKind,
                                  Value& value) {
  if (watch_ == nullptr || !object) {
    invokeAt(site, object, putKind, platform::Args(&value, 1));
    return;
  }
  const std::string_view name = site.member;
  // The value as the page gave it: a member may change its argument in place.
  const Value given = value;
  try {
    invokeAt(site, object, putKind, platform::Args(&value, 1));
  } catch (const platform::AutomationError& error) {
    // The watcher is told first and then the same error goes on, so the page's error handling
    // works as if nobody watched.
    watch_->refused(*object, name, given, error);
    throw;
  }
  // Outside the try block, so an error thrown by the watcher itself is not reported as a refusal.
  watch_->taken(*object, name, given);
}

// Finds the place an assignment writes to. Without Option Explicit the first assignment creates
// the variable in the current frame, so inside a procedure it is local to that call.
Value& PageInterpreter::assignableSlot(const NameExpr& name) {
  Frame& frame = *frames_.back();
  // Comes first because in function F the line "F = 1" sets the return value, though F is also a
  // procedure's name, which is refused below.
  if (isOwnResult(name.name)) return frame.result;
  Variable* variable = findVariable(name);
  // A procedure's name is no variable: assigning to it is as illegal as assigning to a constant.
  const bool procedure =
      variable == nullptr && (name.procedure != nullptr || ownClassMember(name.name) != nullptr);
  if (variable == nullptr && !procedure) {
    if (program_.optionExplicit) raiseUndefined(name.name);
    variable = &frame.variables[name.name];
  }
  // The procedure test must stay in front: in that case variable is null and must not be read.
  if (procedure || variable->constant) {
    throw platform::AutomationError(platform::errsource::kRuntime, platform::errnum::kIllegalAssignment,
                                    "Illegal assignment: '" + std::string(name.name) + "'");
  }
  return variable->slot();
}

PageInterpreter::Variable* PageInterpreter::findVariable(std::string_view name) {
  Frame& frame = *frames_.back();
  // Locals hide the fields of the class, and those hide the page's variables. With no procedure
  // running, the search begins at the fields.
  if (frame.procedure != nullptr) {
    if (Variable* found = frame.variables.find(name)) return found;
  }
  if (Variable* field = ownField(frame, name)) return field;
  return globals_.variables.find(name);
}

// The same search as by name alone, in the same order, starting where the name was found before.
PageInterpreter::Variable* PageInterpreter::findVariable(const NameExpr& name) {
  Frame& frame = *frames_.back();
  if (frame.procedure != nullptr) {
    // The slot kept in the node is where the search starts, and the name is passed along with it.
    if (Variable* found = frame.variables.find(name.name, name.localSlot)) return found;
  }
  if (Variable* field = ownField(frame, name.name)) return field;
  // The page's variables are only ever added to: a name missing at this count is missing still.
  std::uint32_t& missed = globalMisses_[name.index];
  // With 10 page variables a miss is stored as 11. Once another variable is added the stamp is 12,
  // the entry no longer matches and the search runs again. The plus one keeps the stamp of an
  // empty table from being 0. Removing variables would break this, since an old count could come
  // back with other names behind it.
  const auto stamp = static_cast<std::uint32_t>(globals_.variables.size() + 1);
  if (missed == stamp) return nullptr;
  Variable* found = globals_.variables.find(name.name, name.globalSlot);
  if (found == nullptr) missed = stamp;
  return found;
}

// Returns a pointer into the current instance, or null outside a class. Members whose field index
// is negative are methods or properties and hold no storage.
PageInterpreter::Variable* PageInterpreter::ownField(Frame& frame, std::string_view name) {
  if (frame.instance == nullptr) return nullptr;
  const auto& members = frame.instance->definition().members;
  if (const auto found = members.find(name); found != members.end() && found->second.field >= 0) {
    return &frame.instance->field(static_cast<std::size_t>(found->second.field));
  }
  return nullptr;
}

bool PageInterpreter::isOwnResult(std::string_view name) const {
  const Procedure* procedure = frames_.back()->procedure;
  // Only functions have a result to assign, so a Sub's name is no match. The plain comparison
  // suffices because the parser lowers the names it puts in the tree.
  return procedure != nullptr && procedure->isFunction && procedure->name == name;
}

void PageInterpreter::raiseUndefined(std::string_view name) const {
  throw platform::AutomationError(platform::errsource::kRuntime, platform::errnum::kVariableUndefined,
                                  "Variable is undefined: '" + std::string(name) + "'");
}

}  // namespace tavrin::host
