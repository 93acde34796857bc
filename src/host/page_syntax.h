#pragma once
// The parsed page: statements in page order, each with the line it starts on.

#include <cstddef>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/value.h"

namespace tavrin::host {

struct Expression;
// An argument slot; null where the caller left the argument out.
using ExpressionPtr = std::unique_ptr<Expression>;

// `object.member` with its arguments; `object` is a variable name in lower case.
struct MemberCall {
  std::string object;
  std::string member;
  std::vector<ExpressionPtr> arguments;
};

struct Literal {
  platform::Value value;
};

struct VariableRead {
  std::string name;  // lower case
};

struct Concatenation {
  std::vector<Expression> parts;
};

enum class Builtin { Chr, CreateObject };

struct BuiltinCall {
  Builtin function;
  ExpressionPtr argument;
};

struct Expression {
  std::variant<Literal, VariableRead, MemberCall, Concatenation, BuiltinCall> node;
};

// Page text outside the blocks.
struct WriteText {
  std::string text;
};

// "<%= value %>".
struct WriteValue {
  Expression value;
};

// "v = value" and, with `byReference`, "Set v = value".
struct AssignVariable {
  std::string variable;  // lower case
  Expression value;
  bool byReference;
};

// "v.Member = value" (put) and "Set v.Member = value" (put by reference).
struct AssignMember {
  MemberCall target;  // without arguments
  Expression value;
  bool byReference;
};

// "v.Member args", "v.Member(args)" and "Call v.Member(args)".
struct CallStatement {
  MemberCall call;
};

struct Statement {
  std::variant<WriteText, WriteValue, AssignVariable, AssignMember, CallStatement> action;
  std::size_t line;  // 1-based line of the page file on which the statement starts
};

// Visits a statement's action or an expression's node with one handler per alternative.
template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
// Spelled out for compilers that do not deduce an aggregate's arguments (clang 14).
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

struct PageProgram {
  std::vector<Statement> statements;
  std::size_t lastLine = 1;  // where failures after the last statement are reported
};

}  // namespace tavrin::host
