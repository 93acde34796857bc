/*
 * Runs a parsed page program statement by statement against the page's host objects. servePage
 * creates the interpreter, run passes each statement to execute, and execute and evaluate dispatch
 * on the statement or expression type with std::visit, recursing into nested expressions.
 * Variables live in one map, which also holds the built-in objects, so member calls on both take
 * the same path through invokeMember. The first error stops the program and becomes a PageFailure
 * with that statement's line, whereas a PageAbort passes through to runThenEndPage, which ends the
 * page before rethrowing it.
 */
#include "host/page_interpreter.h"

#include <exception>
#include <new>
#include <vector>

#include "host/page_ending.h"
#include "platform/class_registry.h"
#include "platform/page_abort.h"
#include "platform/utf8.h"

namespace tavrin::host {
namespace {

using platform::Value;

// Takes the number as a Unicode code point and returns its UTF-8 bytes: 65 gives "A", and 8364
// gives the three bytes of the euro sign.
std::string characterOf(const Value& code) {
  const std::int32_t codePoint = platform::toInt32(code);
  // The range 0xD800 to 0xDFFF holds surrogates, which are not characters and have no valid UTF-8
  // form.
  const bool valid = codePoint >= 0 && codePoint <= 0x10FFFF && !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
  if (!valid) {
    throw platform::AutomationError(kScriptSource, scripterr::kInvalidArgument,
                                    "Invalid procedure call or argument: 'Chr'");
  }
  std::string text;
  platform::appendUtf8(text, static_cast<char32_t>(codePoint));
  return text;
}

}  // namespace

PageInterpreter::PageInterpreter(const platform::Page& page) : response_(*page.response) {
  // The built-in objects are ordinary variables that a script can reassign. Literal text and
  // written values still reach the page then, because they go through response_ and not through
  // this map.
  variables_["response"] = Value(platform::ObjectRef(page.response));
  variables_["request"] = Value(platform::ObjectRef(page.request));
  variables_["server"] = Value(platform::ObjectRef(page.server));
  variables_["scriptingcontext"] = Value(platform::ObjectRef(page.context));
}

std::optional<PageFailure> PageInterpreter::run(const PageProgram& program) {
  for (const Statement& statement : program.statements) {
    try {
      execute(statement);
    } catch (const platform::AutomationError& error) {
      return PageFailure{error, statement.line};
    } catch (const platform::PageAbort&) {
      // Must be caught ahead of std::exception, so that an abort can never be turned into a page
      // failure.
      throw;  // ends the page at once; the host reports it
    } catch (const std::bad_alloc&) {
      // bad_alloc derives from std::exception, so this handler has to come first to report out of
      // memory and not the general error.
      return PageFailure{platform::outOfMemoryError(), statement.line};
    } catch (const std::exception& error) {
      // A fault below the automation boundary still ends as a page error, never a crash.
      return PageFailure{{kScriptSource, scripterr::kUnexpected, error.what()}, statement.line};
    }
  }
  return std::nullopt;
}

void PageInterpreter::execute(const Statement& statement) {
  std::visit(Overloaded{
                 [&](const WriteText& text) { response_.write(text.text); },
                 [&](const WriteValue& write) { response_.write(platform::toText(evaluate(write.value))); },
                 [&](const AssignVariable& assign) {
                   // Evaluated before the map is touched, so a failing right-hand side leaves the
                   // variable with its old value.
                   Value value = evaluate(assign.value);
                   if (assign.byReference) platform::toObjectRef(value);  // Set takes objects only
                   variables_[assign.variable] = std::move(value);
                 },
                 [&](const AssignMember& assign) {
                   // The value is computed before the target object is looked up, so an error in
                   // the value is the one reported when both would fail.
                   Value value = evaluate(assign.value);
                   const unsigned kind = assign.byReference ? platform::kPutRef : platform::kPut;
                   platform::invoke(platform::toObjectRef(variable(assign.target.object)), assign.target.member, kind,
                                    platform::Args(&value, 1));
                 },
                 [&](const CallStatement& call) { invokeMember(call.call, platform::kCall); },
             },
             statement.action);
}

// A member in an expression is invoked as property read or method call, since both look alike
// there; a call statement asks for a method call only.
Value PageInterpreter::evaluate(const Expression& expression) {
  return std::visit(Overloaded{
                        [&](const Literal& literal) { return literal.value; },
                        [&](const VariableRead& read) { return variable(read.name); },
                        [&](const MemberCall& call) { return invokeMember(call, platform::kGet | platform::kCall); },
                        [&](const Concatenation& joined) {
                          std::string text;
                          // Parts are evaluated from left to right, and each is converted to text
                          // by itself, so numbers are joined and not added.
                          for (const Expression& part : joined.parts) text += platform::toText(evaluate(part));
                          return Value(std::move(text));
                        },
                        [&](const BuiltinCall& call) {
                          const Value argument = evaluate(*call.argument);
                          switch (call.function) {
                            case Builtin::Chr: return Value(characterOf(argument));
                            case Builtin::CreateObject:
                              return Value(platform::createObject(platform::toText(argument)));
                          }
                          return Value();  // unreachable: every builtin is handled above
                        },
                    },
                    expression.node);
}

// The target is resolved before the arguments, so a variable that holds no object fails before any
// argument has side effects.
Value PageInterpreter::invokeMember(const MemberCall& call, unsigned kinds) {
  const platform::ObjectRef target = platform::toObjectRef(variable(call.object));
  // Copies: by-reference parameters see the values, the page's variables stay as they are.
  std::vector<Value> arguments;
  arguments.reserve(call.arguments.size());
  for (const ExpressionPtr& argument : call.arguments) {
    // A null pointer marks an argument left out. It still fills its place: a call written (1, , 3)
    // passes three values, the middle one missing.
    arguments.push_back(argument ? evaluate(*argument) : Value(platform::MissingArgument{}));
  }
  return platform::invoke(target, call.member, kinds, arguments);
}

// An unknown name reads as an empty Value and is not added to the map.
Value PageInterpreter::variable(const std::string& name) const {
  const auto found = variables_.find(name);
  return found == variables_.end() ? Value() : found->second;
}

std::optional<PageFailure> servePage(const PageProgram& program, const platform::Page& page) {
  std::optional<PageFailure> failure;
  const std::optional<platform::AutomationError> ending =
      runThenEndPage(page, [&] { failure = PageInterpreter(page).run(program); });
  // A script failure takes precedence. An error from ending the page belongs to no statement, so
  // it is given the program's last line.
  if (ending && !failure) failure = PageFailure{*ending, program.lastLine};
  return failure;
}

}  // namespace tavrin::host
