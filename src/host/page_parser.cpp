/*
 * Turns a page into a list of statements in three stages: splitPage cuts it, tokenizeScript breaks
 * up each script block, and a BlockParser reads that block's tokens by recursive descent.
 * Statement methods decide by the first few tokens and call parseExpression for values; argument
 * lists call it again, which is where nesting comes from. The parser methods share next_, the
 * cursor that peek reads and take advances. A fault leaves by exception, and parsePage turns a
 * SyntaxError into a result with an error and no statements.
 */
#include "host/page_parser.h"

#include <algorithm>

#include <charconv>
#include <cstdint>
#include <limits>

#include "host/page_lexer.h"
#include "host/page_segments.h"

namespace tavrin::host {
namespace {

using platform::Value;

// Statements of the page language that this host does not run (lower case).
bool isUnsupportedStatement(std::string_view keyword) {
  // Matched against the first word of a statement, so "end" covers End If too, and a variable with
  // one of these names cannot start a statement.
  static constexpr std::string_view kStatements[] = {
      "if",       "else",   "elseif",    "end",   "for",    "each",    "next",         "do",
      "loop",     "while",  "wend",      "until", "select", "case",    "sub",          "function",
      "property", "class",  "const",     "redim", "erase",  "on",      "exit",         "with",
      "private",  "public", "randomize", "goto",  "stop",   "execute", "executeglobal"};
  return std::find(std::begin(kStatements), std::end(kStatements), keyword) != std::end(kStatements);
}

// Operators spelt as words, which this host does not evaluate (lower case).
bool isOperatorWord(std::string_view word) {
  static constexpr std::string_view kOperators[] = {"and", "or", "xor", "eqv", "imp", "mod", "is"};
  return std::find(std::begin(kOperators), std::end(kOperators), word) != std::end(kOperators);
}

// The kind a classic page gives a number literal: Int16 when it fits, else Int32, else Double.
Value numberLiteral(const std::string& digits, bool negative) {
  if (digits.find('.') == std::string::npos) {
    std::int64_t magnitude = 0;
    const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (failure == std::errc() && end == digits.data() + digits.size()) {
      // The sign is applied before the range tests, so -32768 is still an Int16; 32768 becomes an
      // Int32 and 3000000000 a Double. Whole numbers too long for 64 bits fail from_chars and go
      // on to the Double below.
      const std::int64_t value = negative ? -magnitude : magnitude;
      if (value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max()) {
        return Value(static_cast<std::int16_t>(value));
      }
      if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()) {
        return Value(static_cast<std::int32_t>(value));
      }
    }
  }
  double number = 0.0;
  std::from_chars(digits.data(), digits.data() + digits.size(), number);
  return Value(negative ? -number : number);
}

std::optional<Value> namedConstant(const std::string& lowerName) {
  if (lowerName == "true") return Value(platform::kTrue);
  if (lowerName == "false") return Value(platform::kFalse);
  // Empty is a constant whose value is a default Value; the nullopt at the end means that the name
  // is no constant at all.
  if (lowerName == "empty") return Value();
  if (lowerName == "nothing") return Value(platform::ObjectRef());
  if (lowerName == "vbcrlf") return Value("\r\n");
  if (lowerName == "vbcr") return Value("\r");
  if (lowerName == "vblf") return Value("\n");
  if (lowerName == "vbtab") return Value("\t");
  return std::nullopt;
}

std::optional<Builtin> builtinFunction(const std::string& lowerName) {
  if (lowerName == "chr") return Builtin::Chr;
  if (lowerName == "createobject") return Builtin::CreateObject;
  return std::nullopt;
}

class BlockParser {
 public:
  explicit BlockParser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  void parseStatements(std::vector<Statement>& out) {
    while (!peek().is(TokenKind::EndOfBlock, "")) {
      if (peek().kind == TokenKind::EndOfStatement) {
        take();
        continue;
      }
      // Noted before parsing, as the cursor may be on a later line afterwards when the statement
      // is continued with an underscore.
      const std::size_t line = peek().line;
      if (auto action = parseStatement()) out.push_back({std::move(*action), line});
      expectEndOfStatement();
    }
  }

  // The one expression of a "<%= %>" block, line breaks around it allowed.
  Statement parseWriteValue() {
    skipLineBreaks();
    const std::size_t line = peek().line;
    Expression value = parseExpression();
    skipLineBreaks();
    if (peek().kind != TokenKind::EndOfBlock) fail("Expected '%>'");
    return {WriteValue{std::move(value)}, line};
  }

 private:
  using Action = decltype(Statement::action);

  const Token& peek(std::size_t ahead = 0) const {
    const std::size_t index = next_ + ahead;
    // Looking past the end gives the last token, so lookahead needs no bounds check. tokens_ must
    // not be empty, which tokenizeScript ensures with its EndOfBlock.
    return index < tokens_.size() ? tokens_[index] : tokens_.back();
  }
  const Token& take() { return tokens_[next_ < tokens_.size() - 1 ? next_++ : next_]; }
  [[noreturn]] void fail(std::string description) const { throw SyntaxError{peek().line, std::move(description)}; }

  bool takeSymbol(char symbol) {
    if (!peek().isSymbol(symbol)) return false;
    take();
    return true;
  }
  void expectSymbol(char symbol) {
    if (!takeSymbol(symbol)) fail(std::string("Expected '") + symbol + "'");
  }
  std::string expectName() {
    if (peek().kind != TokenKind::Name) fail("Expected identifier");
    return take().text;
  }
  bool atEndOfStatement() const {
    return peek().kind == TokenKind::EndOfStatement || peek().kind == TokenKind::EndOfBlock;
  }
  void expectEndOfStatement() {
    // An expression stops at the first token it cannot use, so in "x = a And b" the word And turns
    // up here. Naming the operator tells more than the general message below.
    if (peek().kind == TokenKind::Name && isOperatorWord(lowerAscii(peek().text))) {
      throw notSupported(peek().line, "the operator " + peek().text);
    }
    if (peek().isSymbol('=')) throw notSupported(peek().line, "the comparison =");
    if (!atEndOfStatement()) fail("Expected end of statement");
  }
  // A colon is an EndOfStatement too, but it is not skipped, so one beside the value of a write
  // block is an error.
  void skipLineBreaks() {
    while (peek().kind == TokenKind::EndOfStatement && peek().text == "\n") take();
  }

  // Nothing for the statements that are accepted and ignored (Dim, Option Explicit).
  std::optional<Action> parseStatement() {
    if (peek().kind != TokenKind::Name) fail("Expected statement");
    const std::string keyword = lowerAscii(peek().text);
    if (isUnsupportedStatement(keyword)) throw notSupported(peek().line, "the statement " + peek().text);
    if (keyword == "dim") {
      take();
      do expectName();
      while (takeSymbol(','));
      return std::nullopt;
    }
    if (keyword == "option") {
      take();
      if (lowerAscii(expectName()) != "explicit") fail("Expected 'Explicit'");
      return std::nullopt;
    }
    if (keyword == "set") {
      take();
      return parseAssignment(true);
    }
    if (keyword == "call") {
      take();
      MemberCall call = parseMemberName();
      if (peek().isSymbol('(')) call.arguments = parseParenthesizedArguments();
      return CallStatement{std::move(call)};
    }
    // Tokens 0 to 3 of "v.Member = 1" are v, the point, Member and the equals sign, so an equals
    // sign at 3 means a put, left to parseAssignment. In Response.Write "x" a text stands there,
    // and it is a call.
    if (peek(1).isSymbol('.') && !peek(3).isSymbol('=')) {
      MemberCall call = parseMemberName();
      call.arguments = peek().isSymbol('(') ? parseParenthesizedArguments() : parseBareArguments();
      return CallStatement{std::move(call)};
    }
    return parseAssignment(false);
  }

  Action parseAssignment(bool byReference) {
    const std::string variable = expectName();
    if (takeSymbol('.')) {
      MemberCall target{lowerAscii(variable), expectName(), {}};
      expectSymbol('=');
      return AssignMember{std::move(target), parseExpression(), byReference};
    }
    if (!peek().isSymbol('=')) fail("Expected '=' or '.' after '" + variable + "'");
    take();
    return AssignVariable{lowerAscii(variable), parseExpression(), byReference};
  }

  MemberCall parseMemberName() {
    MemberCall call;
    call.object = lowerAscii(expectName());
    expectSymbol('.');
    call.member = expectName();
    return call;
  }

  // "a, , c": an empty slot is an argument left out.
  std::vector<ExpressionPtr> parseArgumentList(char closing) {
    std::vector<ExpressionPtr> arguments;
    // A zero closing stands for a bare list, which ends with the statement instead of a bracket.
    const auto atListEnd = [&] { return closing ? peek().isSymbol(closing) : atEndOfStatement(); };
    if (atListEnd()) return arguments;
    while (true) {
      // A slot is empty when a comma or the end comes where a value was due: "a, , c" gives three
      // slots with the second null, and "a," gives two with the last null.
      if (peek().isSymbol(',') || atListEnd()) {
        arguments.push_back(nullptr);
      } else {
        arguments.push_back(std::make_unique<Expression>(parseExpression()));
      }
      if (!takeSymbol(',')) return arguments;
    }
  }

  std::vector<ExpressionPtr> parseBareArguments() { return parseArgumentList('\0'); }

  std::vector<ExpressionPtr> parseParenthesizedArguments() {
    expectSymbol('(');
    std::vector<ExpressionPtr> arguments = parseArgumentList(')');
    expectSymbol(')');
    return arguments;
  }

  Expression parseExpression() {
    // Nested calls recurse: a bound keeps a pathological page from exhausting the stack.
    if (depth_ >= kMaxNesting) fail("Expression nested too deeply");
    // Counts the parseExpression calls now open. A throw skips the decrement, but it also leaves
    // the parser, which is not used again.
    ++depth_;
    Expression joined = parseConcatenation();
    --depth_;
    return joined;
  }

  Expression parseConcatenation() {
    Expression first = parseTerm();
    // A lone term is returned as it is; "a & b & c" becomes one node with three parts, not nested
    // pairs, so a long chain adds no recursion.
    if (!peek().isSymbol('&')) return first;
    Concatenation joined;
    joined.parts.push_back(std::move(first));
    while (takeSymbol('&')) joined.parts.push_back(parseTerm());
    return Expression{std::move(joined)};
  }

  Expression parseTerm() {
    const Token& token = peek();
    switch (token.kind) {
      case TokenKind::Text: return Expression{Literal{Value(take().text)}};
      case TokenKind::Number: return Expression{Literal{numberLiteral(take().text, false)}};
      case TokenKind::Symbol:
        if (token.isSymbol('-')) {
          // The minus is part of the number literal and not an operator, so -5 is accepted and -x
          // is not.
          take();
          if (peek().kind != TokenKind::Number) fail("Expected a number after '-'");
          return Expression{Literal{numberLiteral(take().text, true)}};
        }
        break;
      case TokenKind::Name: return parseNamedTerm();
      case TokenKind::EndOfStatement:
      case TokenKind::EndOfBlock: break;
    }
    fail("Expected expression");
  }

  Expression parseNamedTerm() {
    const std::string name = lowerAscii(peek().text);
    if (name == "new" || name == "not") throw notSupported(peek().line, "the operator " + peek().text);
    if (std::optional<Value> constant = namedConstant(name)) {
      take();
      return Expression{Literal{std::move(*constant)}};
    }
    // The bracket decides: Chr(65) is the built-in function, while chr on its own is a variable
    // read. Server.CreateObject starts with the name Server and so becomes a member call below.
    if (const std::optional<Builtin> function = builtinFunction(name); function && peek(1).isSymbol('(')) {
      take();
      take();
      Expression argument = parseExpression();
      expectSymbol(')');
      return Expression{BuiltinCall{*function, std::make_unique<Expression>(std::move(argument))}};
    }
    if (!peek(1).isSymbol('.')) {
      take();
      return Expression{VariableRead{name}};
    }
    MemberCall call = parseMemberName();
    if (peek().isSymbol('(')) call.arguments = parseParenthesizedArguments();
    return Expression{std::move(call)};
  }

  // An expression at depth 200 still parses; one nested inside it fails.
  static constexpr std::size_t kMaxNesting = 200;

  std::vector<Token> tokens_;
  std::size_t next_ = 0;
  std::size_t depth_ = 0;
};

void parseSegment(const PageSegment& segment, std::vector<Statement>& out) {
  switch (segment.kind) {
    // Copied because the segment is a slice of the page text, which the program may outlive.
    case SegmentKind::Text: out.push_back({WriteText{std::string(segment.text)}, segment.line}); return;
    // Each block gets a parser of its own, so a statement cannot run from one block into the next.
    case SegmentKind::Code: BlockParser(tokenizeScript(segment.text, segment.line)).parseStatements(out); return;
    case SegmentKind::Expression:
      out.push_back(BlockParser(tokenizeScript(segment.text, segment.line)).parseWriteValue());
      return;
    case SegmentKind::Directive: return;
  }
}

}  // namespace

PageParseResult parsePage(std::string_view page) {
  PageParseResult result;
  try {
    // splitPage finishes before the first segment is parsed, so an unclosed block near the end is
    // reported ahead of a syntax error further up.
    for (const PageSegment& segment : splitPage(page)) parseSegment(segment, result.program.statements);
    result.program.lastLine = countLines(page);
  } catch (SyntaxError& error) {
    // Drops the statements gathered before the error, so a failed result holds no half-read page.
    result.program = {};
    result.error = std::move(error);
  }
  return result;
}

}  // namespace tavrin::host
