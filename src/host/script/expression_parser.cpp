// Expressions of the page parser: operators by precedence climbing over one table.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

#include "host/script/builtins/builtin_constants.h"
#include "host/script/builtins/builtins.h"
#include "host/script/date_literal.h"
#include "host/script/parser_state.h"
#include "host/script/program_parser.h"
#include "host/script/script_error.h"
#include "platform/text/ascii_case.h"

namespace tavrin::host::detail {
namespace {

using platform::ValueType;

// One row per spelling of a binary operator. Several spellings may share an Operator, as "<>" and
// "><" do.
struct BinaryRule {
  std::string_view token;  // a symbol or, for the word operators, the lower-case word
  bool word;
  int precedence;  // higher binds tighter; all are left-associative
  Operator op;
};

// Not (6) sits between these levels; unary minus binds tighter than all of them, ^ too: -3 ^ 2 is 9.
constexpr BinaryRule kBinaryRules[] = {
    {"imp", true, 1, Operator::Imp},
    {"eqv", true, 2, Operator::Eqv},
    {"xor", true, 3, Operator::Xor},
    {"or", true, 4, Operator::Or},
    {"and", true, 5, Operator::And},
    {"=", false, 7, Operator::Equal},
    {"<>", false, 7, Operator::NotEqual},
    {"><", false, 7, Operator::NotEqual},
    {"<", false, 7, Operator::Less},
    {">", false, 7, Operator::Greater},
    {"<=", false, 7, Operator::LessEqual},
    {"=<", false, 7, Operator::LessEqual},
    {">=", false, 7, Operator::GreaterEqual},
    {"=>", false, 7, Operator::GreaterEqual},
    {"is", true, 7, Operator::Is},
    {"&", false, 8, Operator::Concatenate},
    {"+", false, 9, Operator::Add},
    {"-", false, 9, Operator::Subtract},
    {"mod", true, 10, Operator::Modulo},
    {"\\", false, 11, Operator::IntegerDivide},
    {"*", false, 12, Operator::Multiply},
    {"/", false, 12, Operator::Divide},
    {"^", false, 14, Operator::Power},
};
// Not takes comparisons and everything tighter into its operand but stops at And: "Not a = b And
// c" is (Not (a = b)) And c.
constexpr int kNotOperand = 7;
// One above the tightest binary level, so the operand of a sign ends before any binary operator.
constexpr int kNegateOperand = 15;

// Word operators match only Name tokens, in any case, and symbols only symbol tokens. Null means
// that the token does not continue the expression, which is what ends the loop in
// continueOperators().
const BinaryRule* binaryRule(const Token& token) {
  for (const BinaryRule& rule : kBinaryRules) {
    if (rule.word ? token.kind == TokenKind::Name && platform::equalsIgnoringCase(token.text, rule.token)
                  : token.isSymbol(rule.token)) {
      return &rule;
    }
  }
  return nullptr;
}

// The kind a classic page gives an integer: 16-bit when it fits, else 32-bit, else a double.
ValueType integerKind(double value) {
  if (value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max()) {
    return ValueType::Int16;
  }
  if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()) {
    return ValueType::Int32;
  }
  return ValueType::Double;
}

struct NamedConstant {
  std::string_view name;
  ConstantKind kind;
};
// Names here are lower-case, since parseNamed() compares them with the lowered word.
constexpr NamedConstant kKeywordConstants[] = {
    {"true", ConstantKind::True}, {"false", ConstantKind::False},     {"empty", ConstantKind::Empty},
    {"null", ConstantKind::Null}, {"nothing", ConstantKind::Nothing},
};

// Names that stand for constructs this host leaves out, and what the error calls them.
struct Unsupported {
  std::string_view name;
  std::string_view construct;
};
constexpr Unsupported kUnsupportedNames[] = {
    {"eval", "Eval"},
    {"execute", "Execute"},
    {"executeglobal", "ExecuteGlobal"},
};

}  // namespace

const Expr* PageParser::parseExpression() {
  // Nested expressions come back through here, so each level of parentheses or arguments holds its
  // own Nesting on expressionDepth_ until it is parsed.
  Nesting nesting(*this, expressionDepth_, "Expression");
  return parseOperators(0);
}

const Expr* PageParser::parseOperators(int minPrecedence) { return continueOperators(parseOperand(), minPrecedence); }

// Takes the left side already parsed, so a caller holding an operand can go on from it. Each round
// makes the tree so far the left child of a new node, which is why a run of equal operators leans
// left.
const Expr* PageParser::continueOperators(const Expr* left, int minPrecedence) {
  while (const BinaryRule* rule = binaryRule(peek())) {
    // The operator is only peeked at here. Leaving it untaken hands it to the outer call that
    // accepts its precedence.
    if (rule->precedence < minPrecedence) break;
    take();
    auto* binary = make<BinaryExpr>();
    binary->op = rule->op;
    binary->left = left;
    {
      Nesting nesting(*this, expressionDepth_, "Expression");
      // The plus one makes operators left-associative. In "10 - 4 - 3" the right side of the first
      // minus is parsed at 10, stops before the second minus at 9 and yields just 4, giving (10 -
      // 4) - 3 = 3.
      binary->right = parseOperators(rule->precedence + 1);
    }
    left = binary;
  }
  return left;
}

const Expr* PageParser::parseOperand() {
  if (isKeyword("not")) {
    take();
    Nesting nesting(*this, expressionDepth_, "Expression");
    auto* unary = make<UnaryExpr>();
    unary->op = Operator::Not;
    unary->operand = parseOperators(kNotOperand);
    return unary;
  }
  // A sign is read as an operand, so it may also follow a binary operator, as in "2 ^ -3". Unary
  // plus leaves no node behind.
  if (peek().isSymbol("-") || peek().isSymbol("+")) {
    const bool minus = take().text == "-";
    Nesting nesting(*this, expressionDepth_, "Expression");
    const Expr* operand = parseOperators(kNegateOperand);
    return minus ? negate(operand) : operand;
  }
  // Calls and member access are attached before a sign or Not applies: "-a.b(1)" negates what
  // a.b(1) gives.
  return parsePostfix(parsePrimary());
}

// A negated number literal is a literal itself, of its digits' kind ("-32768" is as wide as 32768),
// wider only where the negative value needs it ("-&H8000").
const Expr* PageParser::negate(const Expr* operand) {
  if (operand->kind == ExprKind::Number) {
    const auto& number = as<NumberExpr>(*operand);
    auto* negative = make<NumberExpr>();
    negative->value = -number.value;
    // std::max needs ValueType to order these kinds from narrow to wide. "&H8000" is the Int16
    // -32768; its negation 32768 no longer fits, so integerKind() gives Int32 and that wins. For
    // "-32768" the literal 32768 is already Int32 and stays so.
    negative->type = number.integral ? std::max(number.type, integerKind(negative->value)) : number.type;
    negative->integral = number.integral;
    return negative;
  }
  auto* unary = make<UnaryExpr>();
  unary->op = Operator::Negate;
  unary->operand = operand;
  return unary;
}

// Wraps the primary in one node per "(...)" or ".name", from left to right, so in "a.b(1).c" the
// outermost node is the member c.
const Expr* PageParser::parsePostfix(const Expr* primary) {
  const Expr* result = primary;
  while (true) {
    // A literal cannot be called, so a parenthesis after one ends the chain and is left to the
    // caller.
    if (peek().isSymbol("(") && result->kind != ExprKind::Number && result->kind != ExprKind::Text &&
        result->kind != ExprKind::Constant) {
      auto* call = make<CallExpr>();
      // "(F)(x)" calls F itself: parentheses around a callee's name change nothing.
      const bool parenthesizedName = result->kind == ExprKind::Parenthesized &&
                                     as<ParenthesizedExpr>(*result).inner->kind == ExprKind::Name;
      call->callee = parenthesizedName ? as<ParenthesizedExpr>(*result).inner : result;
      call->arguments = parseArguments(true);
      // The new call becomes the next callee, which lets "x(1)(2)" index the result of the first
      // call.
      result = call;
    } else if (peek().isSymbol(".") && !peek().flag) {
      take();
      auto* member = make<MemberExpr>();
      member->object = result;
      member->member = program_.arena->copy(expectName());
      // The object's name is compared exactly because makeName() gets lower-case names; the member
      // keeps the page's spelling and needs the comparison without case. The page is refused when
      // parsed, not when the call is reached.
      if (result->kind == ExprKind::Name && as<NameExpr>(*result).name == "server" &&
          (platform::equalsIgnoringCase(member->member, "execute") ||
           platform::equalsIgnoringCase(member->member, "transfer"))) {
        throwNotSupported(position(), "Server." + std::string(member->member));
      }
      result = member;
    } else {
      return result;
    }
  }
}

const Expr* PageParser::parsePrimary() {
  const Token& token = peek();
  switch (token.kind) {
    case TokenKind::Number: return parseNumber(take());
    case TokenKind::Date: {
      const std::optional<platform::DateValue> date = parseDateLiteral(token.text);
      // The check comes before take(), while the failing literal is still the current token.
      if (!date) fail("Invalid date literal #" + std::string(token.text) + "#");
      take();
      auto* literal = make<NumberExpr>();
      literal->type = ValueType::Date;
      literal->value = date->serial;
      return literal;
    }
    case TokenKind::Text: {
      const Token text = take();
      auto* literal = make<TextExpr>();
      if (!text.flag) {
        literal->text = program_.arena->copy(text.text);
      } else {
        std::string unquoted;
        // The text a""b becomes a"b: the first quote is appended and the second is skipped by the
        // extra step.
        for (std::size_t i = 0; i < text.text.size(); ++i) {
          unquoted += text.text[i];
          if (text.text[i] == '"') ++i;  // a doubled quote stands for one
        }
        literal->text = program_.arena->copy(unquoted);
      }
      return literal;
    }
    case TokenKind::Symbol:
      if (token.isSymbol("(")) {
        take();
        const Expr* inner = parseExpression();
        expectSymbol(")");
        // byValue() keeps the parentheses visible in the tree where they could matter.
        return byValue(inner);
      }
      if (token.isSymbol(".")) {
        // The null object set below means the innermost With, which the interpreter reads from the
        // back of its With stack. This check keeps such a node from being made outside a With.
        if (withs_ == 0) fail("Invalid or unqualified reference");
        take();
        auto* member = make<MemberExpr>();
        member->object = nullptr;
        member->member = program_.arena->copy(expectName());
        return member;
      }
      break;
    case TokenKind::Name: return parseNamed();
    default: break;
  }
  // Symbols other than "(" and "." also end here, after the break above.
  fail("Expected expression");
}

// The order of the tests decides what a word means: refused names, keyword constants, built-in
// constants, New, statement keywords, and only then a name of the page's own.
const Expr* PageParser::parseNamed() {
  const std::string lower = platform::lowerAscii(peek().text);
  for (const Unsupported& unsupported : kUnsupportedNames) {
    if (lower == unsupported.name) throwNotSupported(position(), unsupported.construct);
  }
  for (const NamedConstant& constant : kKeywordConstants) {
    if (lower == constant.name) {
      take();
      auto* literal = make<ConstantExpr>();
      literal->which = constant.kind;
      return literal;
    }
  }
  if (const BuiltinConstant* constant = findBuiltinConstant(lower)) {
    take();
    if (constant->type == ValueType::Text) {
      auto* literal = make<TextExpr>();
      literal->text = constant->text;  // static storage outlives every program
      return literal;
    }
    auto* literal = make<NumberExpr>();
    literal->value = constant->number;
    literal->type = constant->type;
    // Marks the constant as a whole number, so negate() may widen its kind just as it does for
    // digits.
    literal->integral = true;
    return literal;
  }
  if (lower == "new") {
    take();
    auto* instance = make<NewExpr>();
    instance->className = intern(platform::lowerAscii(expectName()));
    return instance;
  }
  if (isStatementKeyword(lower)) fail("Expected expression");
  take();
  // The lowered word is a local string, so the node gets the interned text, which outlasts this
  // call.
  return makeName(intern(lower));
}

// Only a Name or a Call needs the wrapper, so that code looking at the node's kind can tell "(x)"
// from "x". Other kinds come back as they are: "(a + b)" is the Binary node itself.
const Expr* PageParser::byValue(const Expr* expression) {
  if (expression->kind != ExprKind::Name && expression->kind != ExprKind::Call) return expression;
  auto* parenthesized = make<ParenthesizedExpr>();
  parenthesized->inner = expression;
  return parenthesized;
}

// One node per name: nodes never change, so every use of a name shares it.
const NameExpr* PageParser::makeName(std::string_view lowerName) {
  // A reference into the map, so storing the new node below also enters it for the next use.
  NameExpr*& shared = nameNodes_[lowerName];
  if (shared == nullptr) {
    auto* name = make<NameExpr>();
    name->name = lowerName;
    // Negative when the name is no built-in; the interpreter tests for zero or more.
    name->builtin = static_cast<std::int16_t>(builtinIndex(lowerName));
    // Numbers run on from the program's name count, one per distinct name, and the interpreter
    // indexes its table of missed lookups with them.
    name->index = program_.nameCount++;
    shared = name;
  }
  return shared;
}

// For places where the grammar needs a variable. It refuses the same unsupported names and
// statement keywords as parseNamed(), but does not look for constants or New.
const NameExpr* PageParser::expectVariableName() {
  if (peek().kind != TokenKind::Name) fail("Expected identifier");
  const std::string lower = platform::lowerAscii(peek().text);
  for (const Unsupported& unsupported : kUnsupportedNames) {
    if (lower == unsupported.name) throwNotSupported(position(), unsupported.construct);
  }
  if (isStatementKeyword(lower)) fail("Expected identifier");
  take();
  return makeName(intern(lower));
}

const Expr* PageParser::parseNumber(const Token& token) {
  auto* number = make<NumberExpr>();
  const std::string_view text = token.text;
  if (text.starts_with("&")) {
    // Any prefix letter other than o is read as hexadecimal.
    const bool octal = text[1] == 'o' || text[1] == 'O';
    const bool longSuffix = text.ends_with("&") && text.size() > 2;
    const std::string_view digits = text.substr(2, text.size() - 2 - (longSuffix ? 1 : 0));
    std::uint64_t magnitude = 0;
    const auto [end, failure] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, octal ? 8 : 16);
    // No digits, a digit foreign to the base and a value beyond 32 bits all end in this one error.
    if (failure != std::errc() || end != digits.data() + digits.size() || magnitude > 0xFFFFFFFFull) {
      fail("Overflow in the number " + std::string(text));
    }
    // Four hexadecimal digits or fewer make a 16-bit value, eight a 32-bit one, with the sign bit as written.
    // A trailing & reads the digits as 32 bits, and the value then takes the narrowest kind it fits.
    if (!longSuffix && magnitude <= 0xFFFF) {
      number->value = static_cast<std::int16_t>(static_cast<std::uint16_t>(magnitude));
      number->type = ValueType::Int16;
    } else {
      number->value = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
      number->type = longSuffix ? integerKind(number->value) : ValueType::Int32;
    }
    number->integral = true;
    return number;
  }
  double value = 0.0;
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc::result_out_of_range) {
    // Too small to tell from zero is zero; only too large overflows.
    const std::size_t exponent = text.find_first_of("eE");
    // The sign of the exponent tells the two cases apart: 1e-400 becomes 0, while 1e400 fails.
    const bool tiny = exponent != std::string_view::npos && exponent + 1 < text.size() && text[exponent + 1] == '-';
    if (!tiny) fail("Overflow in the number " + std::string(text));
    value = 0.0;
  }
  number->value = value;
  // The spelling decides, not the value: "5" is an Int16, while "5.0" and "5e0" are Doubles.
  // "3000000000" is integral and yet a Double, being too large for 32 bits.
  number->integral = text.find_first_of(".eE") == std::string_view::npos;
  number->type = number->integral ? integerKind(value) : ValueType::Double;
  return number;
}

// "(a, , c)" or, after a statement's procedure name, "a, , c" up to the end of the statement.
ArgumentList PageParser::parseArguments(bool parenthesized) {
  std::vector<const Expr*> items;
  if (parenthesized) expectSymbol("(");
  const auto atListEnd = [&] { return parenthesized ? peek().isSymbol(")") : atEndOfStatement(); };
  // Tested once before the loop so that "()" gives no arguments at all, not one omitted argument.
  if (!atListEnd()) {
    while (true) {
      // A null item keeps the place of an omitted argument. "(a, , c)" gives three items with the
      // second null, and "(a,)" gives two, since the list end after a comma counts as an omission.
      items.push_back(peek().isSymbol(",") || atListEnd() ? nullptr : parseExpression());
      if (!takeSymbol(",")) break;
    }
  }
  if (parenthesized) expectSymbol(")");
  return toArgumentList(items);
}

ArgumentList PageParser::toArgumentList(const std::vector<const Expr*>& items) {
  ArgumentList list;
  list.count = static_cast<std::uint32_t>(items.size());
  // The items move from the local vector into the program's arena, since the tree keeps pointing
  // at them after parsing.
  auto* stored = program_.arena->makeArray<const Expr*>(items.size());
  std::copy(items.begin(), items.end(), stored);
  list.items = stored;
  return list;
}

}  // namespace tavrin::host::detail
