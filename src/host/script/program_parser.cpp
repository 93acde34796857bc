/*
 * Turns the text of a page into a program tree by recursive descent. parsePage gives a token
 * source to one PageParser, whose parseBlock reads statements up to a word that ends a block, and
 * the method that opened the block reads that word. Nodes, names and page text go into the
 * program's arena, while declarations, procedures and classes are filed beside the body. Names are
 * bound to procedures only after the last token, because a call may stand before its Sub. A syntax
 * error is thrown from where it is found and ends the parse; parsePage turns it into a result.
 */
#include "host/script/program_parser.h"

#include <utility>

#include "host/script/parser_state.h"
#include "host/script/script_error.h"
#include "platform/text/ascii_case.h"

namespace tavrin::host {
namespace detail {
namespace {

using platform::equalsIgnoringCase;

// Words that start or end statements; they cannot name a variable.
constexpr std::string_view kStatementKeywords[] = {
    "dim",    "redim", "const", "option", "set", "call",     "if",     "then",     "else",  "elseif", "end",
    "select", "case",  "for",   "each",   "in",  "to",       "next",   "do",       "loop",  "while",  "until",
    "wend",   "with",  "exit",  "on",     "sub", "function", "public", "private",  "erase", "class",  "and",
    "or",     "not",   "xor",   "mod",    "is",  "eqv",      "imp",    "preserve", "stop",
};

// Words at which a block ends; the statement that opened it reads them.
constexpr std::string_view kBlockEnds[] = {"end", "else", "elseif", "case", "next", "loop", "wend"};

// Tests one word only: "end" counts whatever follows it, so the opener has to check the second
// word, as expectBlockEnd does. The token must be a Name, so other kinds of token with the same
// letters do not end a block.
bool isBlockEnd(const Token& token) {
  if (token.kind != TokenKind::Name) return false;
  for (std::string_view word : kBlockEnds) {
    if (equalsIgnoringCase(token.text, word)) return true;
  }
  return false;
}

// Links statements in order as they are read.
class BlockBuilder {
 public:
  // Null stands for a declaration or another statement with nothing to run. It is dropped here, so
  // callers can append a parse result without testing it.
  void append(const Stmt* statement) {
    if (statement == nullptr) return;
    // Arena nodes are built here and never changed once the block is done.
    Stmt* link = const_cast<Stmt*>(statement);
    *tail_ = link;
    tail_ = &link->next;
  }
  Block block() const { return first_; }

 private:
  const Stmt* first_ = nullptr;
  // The link to fill next: first_ while the block is empty, then the last statement's next. It
  // starts out pointing into the builder itself, so a copy of an empty builder would write into
  // the original.
  const Stmt** tail_ = &first_;
};

}  // namespace

// The limit is tested before the count goes up. When fail() throws, the destructor of this object
// does not run, so an earlier increment would never be undone.
PageParser::Nesting::Nesting(PageParser& parser, std::size_t& depth, const char* whatNests) : depth_(depth) {
  // A thread with a small stack reaches its end before the fixed limit: the same error then.
  if (depth_ >= kMaxPageNesting || !parser.stack_.available()) {
    parser.fail(std::string(whatNests) + " nested too deeply");
  }
  ++depth_;
}

// Reports the position of the next unread token, so a check has to fail before it takes the
// offending token. Callers that notice an error only later keep a position and throw SyntaxError
// themselves.
void PageParser::fail(std::string description) {
  throw SyntaxError{peek().line, std::move(description), scripterr::kSyntax, peek().file};
}

bool PageParser::isKeyword(std::string_view keyword, std::size_t ahead) {
  const Token& token = peek(ahead);
  return token.kind == TokenKind::Name && equalsIgnoringCase(token.text, keyword);
}

// Consumes the token only on a match, so callers can try one word after another, or ignore the
// result where the word is optional.
bool PageParser::takeKeyword(std::string_view keyword) {
  if (!isKeyword(keyword)) return false;
  take();
  return true;
}

void PageParser::expectKeyword(std::string_view keyword, std::string_view expected) {
  if (!takeKeyword(keyword)) fail("Expected '" + std::string(expected) + "'");
}

bool PageParser::takeSymbol(std::string_view symbol) {
  if (!peek().isSymbol(symbol)) return false;
  take();
  return true;
}

void PageParser::expectSymbol(std::string_view symbol) {
  if (!takeSymbol(symbol)) fail("Expected '" + std::string(symbol) + "'");
}

// Accepts any Name token, reserved words included, which is why parseExit can read "For" or "Sub"
// with it.
std::string_view PageParser::expectName() {
  if (peek().kind != TokenKind::Name) fail("Expected identifier");
  return take().text;
}

// Only looks, and takes nothing. Page text and a write block end a statement too, as in "<% x = 1
// %>text"; they stay unread because parseBlock has to make statements of them.
bool PageParser::atEndOfStatement() {
  const TokenKind kind = peek().kind;
  return kind == TokenKind::EndOfStatement || kind == TokenKind::EndOfFile || kind == TokenKind::PageText ||
         kind == TokenKind::WriteOpen;
}

void PageParser::expectEndOfStatement() {
  if (!atEndOfStatement()) fail("Expected end of statement");
}

void PageParser::skipLineBreaks() {
  while (peek().kind == TokenKind::EndOfStatement && peek().text == "\n") take();
}

// Gives the one arena copy of a name, made at its first use. The tree keeps views of names, so
// they must point into the arena and not at a token or a local string. The name must already be in
// lower case, or two spellings would get two copies.
std::string_view PageParser::intern(std::string_view lowerName) {
  const auto found = names_.find(std::string(lowerName));
  if (found != names_.end()) return found->second;
  const std::string_view stored = program_.arena->copy(lowerName);
  names_.emplace(std::string(lowerName), stored);
  return stored;
}

// Compares exactly, so the caller lowers the name first.
bool PageParser::isStatementKeyword(std::string_view lowerName) {
  for (std::string_view keyword : kStatementKeywords) {
    if (lowerName == keyword) return true;
  }
  return false;
}

void PageParser::parseProgram() {
  scopes_.push_back({&program_.globals, {}});
  program_.body = parseBlock();
  // parseBlock also stops at a block end that nothing opened, such as a stray "Next", so anything
  // but the end of the file is an error here.
  if (peek().kind != TokenKind::EndOfFile) fail("Unexpected '" + std::string(peek().text) + "'");
  // Every procedure is known now, wherever it stands in the page: each name is bound to its own.
  for (const auto& [lowerName, node] : nameNodes_) {
    const auto procedure = program_.procedures.find(lowerName);
    // A name without a procedure gets null. Where a Sub was defined twice, the map holds the later
    // one, so calls that stand before both are bound to the later one as well.
    node->procedure = procedure == program_.procedures.end() ? nullptr : procedure->second;
  }
}

Block PageParser::parseBlock() {
  BlockBuilder block;
  while (true) {
    while (peek().kind == TokenKind::EndOfStatement) take();
    // The ending word stays unread for the caller. A block without statements gives null.
    if (peek().kind == TokenKind::EndOfFile || isBlockEnd(peek())) return block.block();
    block.append(parseStatement());
  }
}

// One statement and the end of statement after it; null for declarations, which run before the scope does.
const Stmt* PageParser::parseStatement() {
  const Token& token = peek();
  if (token.kind == TokenKind::PageText) {
    auto* text = makeStatement<WriteTextStmt>(position());
    // The node got its position before take() moves on. The text is copied because the program
    // outlives the token source, which parsePage drops when it returns.
    text->text = program_.arena->copy(take().text);
    return text;
  }
  if (token.kind == TokenKind::WriteOpen) return parseWriteValue();
  const Stmt* statement = parseSimpleStatement();
  // Page text and write blocks have returned above: they need no separator after them, while a
  // statement in code does.
  if (!endsProcedureOnThisLine()) expectEndOfStatement();
  return statement;
}

// "x = 1 End Sub": the end of a procedure or class may follow its last statement on the same line.
bool PageParser::endsProcedureOnThisLine() {
  // Looks two tokens ahead and takes none, so the method that opened the procedure or class still
  // finds its "End". "End If" is not among the pairs; parseOneLineBody handles it.
  if (!isKeyword("end")) return false;
  return isKeyword("sub", 1) || isKeyword("function", 1) || isKeyword("property", 1) || isKeyword("class", 1);
}

// The one expression of a "<%= %>" block, line breaks around it allowed.
const Stmt* PageParser::parseWriteValue() {
  take();
  skipLineBreaks();
  auto* write = makeStatement<WriteValueStmt>(position());
  write->value = parseExpression();
  skipLineBreaks();
  // parseExpression stops where the expression does, so a second expression or a stray word in the
  // block ends up here.
  if (!peek().closesBlock()) fail("Expected '%>'");
  take();
  return write;
}

// Chooses by the first word, without reading the separator after the statement; that is left to
// parseStatement or parseOneLineBody. Some branches take the keyword and others leave it, because
// parseClass, parseProcedure, parseReDim and the block methods take it themselves: a new branch
// must match the method it calls.
const Stmt* PageParser::parseSimpleStatement() {
  const SourcePosition where = position();
  if (peek().kind == TokenKind::Symbol && peek().isSymbol(".")) return parseAssignmentOrCall(false);
  if (peek().kind != TokenKind::Name) fail("Expected statement");
  refuseUnsupportedStatement();
  const std::string keyword = platform::lowerAscii(peek().text);
  if (keyword == "dim") {
    take();
    parseDim();
    return nullptr;
  }
  if (keyword == "const") {
    take();
    parseConst();
    return nullptr;
  }
  if (keyword == "option") {
    take();
    if (!platform::equalsIgnoringCase(expectName(), "explicit")) fail("Expected 'Explicit'");
    program_.optionExplicit = true;
    return nullptr;
  }
  if (keyword == "class") {
    parseClass();
    return nullptr;
  }
  if (keyword == "stop") {
    take();  // a breakpoint for a debugger; this host has none
    return nullptr;
  }
  // Visibility changes nothing at page level: the word is dropped, and parseProcedure marks each
  // procedure public.
  if (keyword == "public" || keyword == "private") {
    if (isKeyword("sub", 1) || isKeyword("function", 1)) {
      take();
      parseProcedure();
      return nullptr;
    }
    if (isKeyword("const", 1)) {
      take();
      take();
      parseConst();
      return nullptr;
    }
    take();  // "Public x" declares like Dim
    parseDim();
    return nullptr;
  }
  if (keyword == "sub" || keyword == "function") {
    parseProcedure();
    return nullptr;
  }
  if (keyword == "set") {
    take();
    return parseAssignmentOrCall(true);
  }
  if (keyword == "call") {
    take();
    return parseCall();
  }
  if (keyword == "redim") return parseReDim(where);
  if (keyword == "erase") {
    take();
    auto* erase = makeStatement<EraseStmt>(where);
    erase->array = expectVariableName();
    return erase;
  }
  if (keyword == "if") return parseIf(where);
  if (keyword == "select") return parseSelect(where);
  if (keyword == "for") return parseFor(where);
  if (keyword == "do") return parseDo(where);
  if (keyword == "while") return parseWhile(where);
  if (keyword == "with") return parseWith(where);
  if (keyword == "exit") return parseExit(where);
  if (keyword == "on") return parseOnError(where);
  // Reached by reserved words that start no statement, such as "then", or "loop" in the one-line
  // "If c Then Loop". Without this test they would be read as the name of a variable or procedure.
  if (isStatementKeyword(keyword)) fail("Expected statement");
  return parseAssignmentOrCall(false);
}

// Looks only at the first word of a statement, so a member call such as "conn.Execute sql" is not
// refused.
void PageParser::refuseUnsupportedStatement() {
  if (isKeyword("execute")) throwNotSupported(position(), "Execute");
  if (isKeyword("executeglobal")) throwNotSupported(position(), "ExecuteGlobal");
}

// "target = value", "Set target = value", or a call: "Name args", "object.Member(args)".
const Stmt* PageParser::parseAssignmentOrCall(bool byReference) {
  const SourcePosition where = position();
  // Reads a name with its members and argument lists but no operators, so the "=" in "x = 1" is
  // still unread and marks an assignment, not a comparison.
  const Expr* target = parsePostfix(peek().isSymbol(".") ? parsePrimary() : expectVariableName());
  if (takeSymbol("=")) {
    auto* assign = makeStatement<AssignStmt>(where);
    assign->target = target;
    assign->value = parseExpression();
    assign->byReference = byReference;
    return assign;
  }
  if (byReference) fail("Expected '='");
  auto* call = makeStatement<CallStmt>(where);
  if (atEndOfStatement()) {
    call->call = target;
    // Only a single, present argument is wrapped. "S(a, b)" and a plain "S" keep the expression as
    // it was parsed.
    if (target->kind == ExprKind::Call && as<CallExpr>(*target).arguments.count == 1 &&
        as<CallExpr>(*target).arguments.items[0] != nullptr) {
      // "S(x)" without Call: the parentheses belong to x, which then passes by value.
      const auto& parenthesized = as<CallExpr>(*target);
      // A new node is built because the parsed one is reached through a pointer to const; only the
      // callee is shared.
      auto* byValueCall = make<CallExpr>();
      byValueCall->callee = parenthesized.callee;
      byValueCall->arguments = toArgumentList({byValue(parenthesized.arguments.items[0])});
      call->call = byValueCall;
    }
    return call;
  }
  auto* withArguments = make<CallExpr>();
  if (target->kind == ExprKind::Call && as<CallExpr>(*target).arguments.count == 1 &&
      as<CallExpr>(*target).arguments.items[0] != nullptr) {
    // "Response.Write (a) & b": the parentheses held the start of the first argument, not the list.
    const auto& parenthesized = as<CallExpr>(*target);
    // parsePostfix has already taken "(a)" as an argument list, so its item becomes the left
    // operand and parsing goes on from there. For "S (a) & b, , c" the items become a & b, null
    // for the omitted argument, and c.
    std::vector<const Expr*> items{byValue(continueOperators(parenthesized.arguments.items[0], 0))};
    while (takeSymbol(",")) items.push_back(peek().isSymbol(",") || atEndOfStatement() ? nullptr : parseExpression());
    withArguments->callee = parenthesized.callee;
    withArguments->arguments = toArgumentList(items);
  } else if (target->kind == ExprKind::Name || target->kind == ExprKind::Member) {
    withArguments->callee = target;
    withArguments->arguments = parseArguments(false);
  } else {
    // What is left is, for example, "S(a, b) c": a complete argument list followed by more text on
    // the line.
    fail("Expected end of statement");
  }
  call->call = withArguments;
  return call;
}

// With Call the parentheses are the argument list itself, so "Call S(x)" keeps x as it was parsed,
// while the plain "S(x)" of parseAssignmentOrCall passes it by value.
const Stmt* PageParser::parseCall() {
  auto* call = makeStatement<CallStmt>(position());
  // "Call (New C).M()" and "Call (F)(x)" start with an expression in parentheses.
  const bool primary = peek().isSymbol(".") || peek().isSymbol("(");
  call->call = parsePostfix(primary ? parsePrimary() : expectVariableName());
  if (call->call->kind != ExprKind::Call && call->call->kind != ExprKind::Name &&
      call->call->kind != ExprKind::Member) {
    fail("Expected procedure name");
  }
  return call;
}

// Adds to the innermost scope. The names set also holds the parameters of the procedure being
// read, so "Dim x" inside "Sub S(x)" is refused. The declaration is copied into the arena and
// linked at the tail, which keeps the list in source order.
void PageParser::declare(const Declaration& declaration, SourcePosition where) {
  Scope& scope = scopes_.back();
  if (!scope.names.insert(declaration.name).second) {
    throw SyntaxError{where.line, "Name redefined: '" + std::string(declaration.name) + "'", scripterr::kNameRedefined,
                      where.file};
  }
  auto* stored = make<Declaration>();
  *stored = declaration;
  *scope.tail = stored;
  scope.tail = &stored->next;
}

// Bounds must be constants here, from 0 to 0x7FFFFFFF so that they fit the signed 32-bit array.
// "Dim a(3, 4)" is stored as the upper bounds 3 and 4 with dimensions 2.
void PageParser::parseDim() {
  do {
    const SourcePosition where = position();
    Declaration declaration{};
    declaration.name = expectVariableName()->name;
    if (takeSymbol("(")) {
      std::vector<std::int32_t> bounds;
      while (!peek().isSymbol(")")) {
        // A copy, since parseExpression moves the source on; an error then names the line of the
        // bound and not that of the token after it.
        const Token bound = peek();
        const Expr* value = parseExpression();
        if (value->kind != ExprKind::Number || !as<NumberExpr>(*value).integral || as<NumberExpr>(*value).value < 0 ||
            as<NumberExpr>(*value).value > 0x7FFFFFFF) {
          throw SyntaxError{bound.line, "Expected integer constant", scripterr::kSyntax, bound.file};
        }
        bounds.push_back(static_cast<std::int32_t>(as<NumberExpr>(*value).value));
        if (!takeSymbol(",")) break;
      }
      expectSymbol(")");
      // "Dim a()" declares a dynamic array, sized later by ReDim.
      auto* stored = program_.arena->makeArray<std::int32_t>(bounds.size());
      std::copy(bounds.begin(), bounds.end(), stored);
      declaration.upperBounds = stored;
      declaration.dimensions = static_cast<std::uint32_t>(bounds.size());
      // Gives "Dim a()" an array of one element to point at, although dimensions is 0, so that
      // upperBounds is set for an array even when it has no bounds.
      if (bounds.empty()) declaration.upperBounds = program_.arena->makeArray<std::int32_t>(1);
    }
    declare(declaration, where);
  } while (takeSymbol(","));
}

// The value is kept as an expression and is not computed here.
void PageParser::parseConst() {
  do {
    const SourcePosition where = position();
    Declaration declaration{};
    declaration.name = expectVariableName()->name;
    expectSymbol("=");
    declaration.constant = parseExpression();
    declare(declaration, where);
  } while (takeSymbol(","));
}

// Unlike in Dim, a bound may be any expression, as it is not checked for being a constant. The
// parentheses need at least one bound, and each must be present: parseArguments can leave null for
// an omitted item, which has no meaning as a size.
const Stmt* PageParser::parseReDim(SourcePosition where) {
  take();
  auto* redim = makeStatement<ReDimStmt>(where);
  redim->preserve = takeKeyword("preserve");
  const Dimensioned** tail = &redim->items;
  do {
    auto* item = make<Dimensioned>();
    item->name = expectVariableName();
    item->upperBounds = parseArguments(true);
    for (const Expr* bound : item->upperBounds) {
      if (bound == nullptr) fail("Expected expression");
    }
    if (item->upperBounds.count == 0) fail("Expected expression");
    *tail = item;
    tail = &item->next;
  } while (takeSymbol(","));
  return redim;
}

// A Sub or Function belongs to the page wherever it stands, inside a block as well: it exists
// before the page runs, whether or not the block does. A later one of the same name replaces it.
void PageParser::parseProcedure() {
  // The global scope is the first entry and each procedure being read adds one, so more than one
  // entry means a procedure is still open.
  if (scopes_.size() > 1) fail("Sub and Function may not stand inside another procedure");
  const SourcePosition where = position();
  const Procedure* procedure = parseProcedureDefinition(true);
  // Only variables and constants declared so far are in this set. Procedures are never added to
  // it, which is what lets a later Sub replace an earlier one.
  if (scopes_.front().names.contains(procedure->name)) {
    throw SyntaxError{where.line, "Name redefined: '" + std::string(procedure->name) + "'", scripterr::kNameRedefined,
                      where.file};
  }
  program_.procedures[procedure->name] = procedure;
}

// Reads the header, opens a scope for parameters and locals, reads the body and then its End. What
// parseExit consults (procedure_, inProperty_ and the loop counts) is set for the body and put
// back afterwards. On an error nothing is put back, because the whole parse is given up.
Procedure* PageParser::parseProcedureDefinition(bool isPublic) {
  const SourcePosition where = position();
  const std::string form = platform::lowerAscii(take().text);
  std::string accessor;
  if (form == "property") {
    accessor = platform::lowerAscii(expectName());
    if (accessor != "get" && accessor != "let" && accessor != "set") fail("Expected 'Get', 'Let' or 'Set'");
  }
  auto* procedure = make<Procedure>();
  // Property Get counts as a function, Let and Set do not.
  procedure->isFunction = form == "function" || accessor == "get";
  procedure->isPublic = isPublic;
  procedure->where = where;
  procedure->name = expectVariableName()->name;
  scopes_.push_back({&procedure->locals, {}});
  std::vector<Parameter> parameters;
  if (takeSymbol("(")) {
    while (!peek().isSymbol(")")) {
      bool byReference = true;  // the language's default
      if (takeKeyword("byval")) {
        byReference = false;
      } else {
        takeKeyword("byref");
      }
      const std::string_view name = expectVariableName()->name;
      // Empty parentheses after a parameter, as in "Sub S(a())", are accepted but not recorded.
      if (takeSymbol("(")) expectSymbol(")");
      // Parameters go into the scope's names but not into its list of declarations, so they clash
      // with a later Dim without being declared a second time.
      if (!scopes_.back().names.insert(name).second) fail("Name redefined: '" + std::string(name) + "'");
      parameters.push_back({name, byReference});
      if (!takeSymbol(",")) break;
    }
    expectSymbol(")");
  }
  // The value being assigned arrives as a parameter, so a Let or Set without one could not receive
  // it.
  if (!accessor.empty() && accessor != "get" && parameters.empty()) fail("Property Let and Set need a parameter");
  auto* stored = program_.arena->makeArray<Parameter>(parameters.size());
  std::copy(parameters.begin(), parameters.end(), stored);
  procedure->parameters = stored;
  procedure->parameterCount = static_cast<std::uint32_t>(parameters.size());
  procedure_ = procedure;
  const bool inProperty = std::exchange(inProperty_, !accessor.empty());
  // The blocks around the definition are no blocks of its body: Exit For there has no loop to leave.
  const std::size_t loopsFor = std::exchange(loopsFor_, 0);
  // The counts start at 0 for the body and return to their old values after it. For a Sub inside
  // one For loop loopsFor_ goes 1, 0, 1, so "Exit For" is valid again after End Sub. blockDepth_
  // is left alone, because the enclosing calls are still on the stack.
  const std::size_t loopsDo = std::exchange(loopsDo_, 0);
  const std::size_t withs = std::exchange(withs_, 0);
  procedure->body = parseBlock();  // its first statement may follow the header on the same line
  loopsFor_ = loopsFor;
  loopsDo_ = loopsDo;
  withs_ = withs;
  inProperty_ = inProperty;
  if (form == "property") {
    expectBlockEnd("property", "End Property");
  } else {
    expectBlockEnd(form, form == "function" ? "End Function" : "End Sub");
  }
  // Null is enough in place of an earlier value: procedures do not nest, as parseProcedure and
  // parseClass both refuse to start inside one.
  procedure_ = nullptr;
  scopes_.pop_back();
  return procedure;
}

// "Class Name ... End Class": fields (Public, Private or Dim) and procedures, each Public unless Private.
void PageParser::parseClass() {
  if (scopes_.size() > 1 || blockDepth_ > 0) fail("Class may only stand outside every other block");
  take();
  const SourcePosition where = position();
  // The name keeps its spelling for the definition; the lower case form below serves as the key
  // and in error messages.
  const std::string_view name = program_.arena->copy(expectName());
  const std::string lowerName = platform::lowerAscii(name);
  expectEndOfStatement();
  ClassDefinition definition;
  definition.name = name;
  const auto redefined = [&](std::string_view member, SourcePosition at) {
    throw SyntaxError{at.line, "Name redefined: '" + std::string(member) + "'", scripterr::kNameRedefined, at.file};
  };
  // Each round reads one member: a procedure, or a line of fields. "End Class" is only looked at
  // here and is taken after the loop by expectBlockEnd.
  while (true) {
    while (peek().kind == TokenKind::EndOfStatement) take();
    if (isKeyword("end") && isKeyword("class", 1)) break;
    const SourcePosition at = position();
    bool isPublic = true;
    bool visibility = false;
    if (isKeyword("public") || isKeyword("private")) {
      isPublic = platform::equalsIgnoringCase(take().text, "public");
      visibility = true;
    }
    // The order of the tests matters: "default" is taken only after an explicit Public, and
    // otherwise stays to be read as an ordinary word.
    const bool isDefault = isPublic && visibility && takeKeyword("default");
    if (isKeyword("sub") || isKeyword("function") || isKeyword("property")) {
      const bool property = isKeyword("property");
      // Read ahead, because parseProcedureDefinition takes the word. That method also checks that
      // it is Get, Let or Set.
      const std::string accessor = property ? platform::lowerAscii(peek(1).text) : std::string();
      Procedure* procedure = parseProcedureDefinition(isPublic);
      ClassMember& member = definition.members[procedure->name];
      // One member has up to three procedures. Sub, Function and Property Get share the get slot,
      // so "Property Get P" and "Property Let P" go together, while "Function P" and "Property Get
      // P" are a redefinition.
      const Procedure*& slot = accessor == "let" ? member.let : accessor == "set" ? member.set : member.get;
      if (slot != nullptr || member.field >= 0) redefined(procedure->name, at);
      slot = procedure;
      if (isDefault) {
        if (!definition.defaultMember.empty()) fail("Only one member of a class may be its default");
        definition.defaultMember = procedure->name;
      }
      // The hooks have to be procedures without a result: a Function or Property Get called
      // class_initialize is just a member.
      if (procedure->name == "class_initialize" && !procedure->isFunction) definition.initialize = procedure;
      if (procedure->name == "class_terminate" && !procedure->isFunction) definition.terminate = procedure;
    } else {
      if (isDefault) fail("Expected 'Sub', 'Function' or 'Property'");
      // Without Public or Private a field needs Dim. Any other word cannot start a member, so the
      // class should have ended here.
      if (!visibility && !takeKeyword("dim")) fail("Expected 'End Class'");
      takeKeyword("dim");
      do {
        const SourcePosition fieldAt = position();
        ClassField field{expectVariableName()->name, isPublic, nullptr, 0};
        if (takeSymbol("(")) {
          std::vector<std::int32_t> bounds;
          while (!peek().isSymbol(")")) {
            const Expr* value = parseExpression();
            if (value->kind != ExprKind::Number || !as<NumberExpr>(*value).integral ||
                as<NumberExpr>(*value).value < 0 || as<NumberExpr>(*value).value > 0x7FFFFFFF) {
              fail("Expected integer constant");
            }
            bounds.push_back(static_cast<std::int32_t>(as<NumberExpr>(*value).value));
            if (!takeSymbol(",")) break;
          }
          expectSymbol(")");
          // At least one element, as in parseDim, so that "Public a()" has an array to point at
          // while dimensions is 0.
          auto* stored = program_.arena->makeArray<std::int32_t>(std::max<std::size_t>(bounds.size(), 1));
          std::copy(bounds.begin(), bounds.end(), stored);
          field.upperBounds = stored;
          field.dimensions = static_cast<std::uint32_t>(bounds.size());
        }
        ClassMember& member = definition.members[field.name];
        // A field shares its name with nothing, whereas the procedures of a property may share
        // one.
        if (member.field >= 0 || member.get != nullptr || member.let != nullptr || member.set != nullptr) {
          redefined(field.name, fieldAt);
        }
        // The index is taken before the push, so the first field gets 0 and the next one 1. An
        // index of 0 or more is what marks a member as a field.
        member.field = static_cast<std::int32_t>(definition.fields.size());
        definition.fields.push_back(field);
      } while (takeSymbol(","));
    }
    if (!endsProcedureOnThisLine()) expectEndOfStatement();
  }
  expectBlockEnd("class", "End Class");
  if (program_.classes.contains(lowerName)) {
    throw SyntaxError{where.line, "Name redefined: '" + lowerName + "'", scripterr::kNameRedefined, where.file};
  }
  // The map's key is a view, so it must come from the arena: lowerName ends with this call.
  const std::string_view key = intern(lowerName);
  program_.classes.emplace(key, std::move(definition));
}

void PageParser::expectBlockEnd(std::string_view keyword, std::string_view expected) {
  // Both words are tested before either is taken, so the error points at the place where the end
  // was expected.
  if (!isKeyword("end") || !isKeyword(keyword, 1)) fail("Expected '" + std::string(expected) + "'");
  take();
  take();
}

// Builds a linked list of branches, the first for If and one for each ElseIf, with the Else body
// kept apart. ElseIf branches are read in a loop and not by recursion, so a long chain adds only
// one level of nesting.
const Stmt* PageParser::parseIf(SourcePosition where) {
  Nesting nesting(*this, blockDepth_, "Statements");
  take();
  auto* statement = makeStatement<IfStmt>(where);
  auto* branch = make<IfBranch>();
  statement->branches = branch;
  branch->condition = parseExpression();
  expectKeyword("then", "Then");
  // "If c Then : a" is the one-line form too: only a line break after Then opens a block.
  if (!atEndOfStatement() || (peek().kind == TokenKind::EndOfStatement && peek().text == ":")) {
    // One line: "If c Then a : b Else d", ended by the line end.
    branch->body = parseOneLineBody();
    // In "If a Then If b Then x Else y" the inner If is read as part of the outer body and comes
    // here first, so the Else belongs to it.
    if (takeKeyword("else")) statement->otherwise = parseOneLineBody();
    if (isKeyword("end") && isKeyword("if", 1)) expectBlockEnd("if", "End If");
    return statement;
  }
  branch->body = parseBlock();
  while (isKeyword("elseif")) {
    take();
    auto* next = make<IfBranch>();
    next->condition = parseExpression();
    expectKeyword("then", "Then");
    next->body = parseBlock();
    branch->next = next;
    branch = next;
  }
  // Else must come last: an ElseIf or a second Else after it ends the block and then fails the
  // check for "End If".
  if (takeKeyword("else")) statement->otherwise = parseBlock();
  expectBlockEnd("if", "End If");
  return statement;
}

// Reads statements separated by ":" up to Else, "End If" or the end of the line, and leaves
// whichever it finds unread for its caller. The body may be empty, as in "If c Then Else d", and
// is null then.
Block PageParser::parseOneLineBody() {
  BlockBuilder block;
  while (true) {
    while (peek().kind == TokenKind::EndOfStatement && peek().text == ":") take();
    if (atEndOfStatement()) return block.block();
    if (isKeyword("else") || (isKeyword("end") && isKeyword("if", 1))) return block.block();
    block.append(parseSimpleStatement());
    if (peek().kind == TokenKind::EndOfStatement && peek().text == ":") {
      take();
      continue;
    }
    // Any "End" may follow, not just "End If": in "If c Then x End Sub" the word is passed up to
    // parseStatement, which accepts the end of a procedure there.
    if (!isKeyword("else") && !isKeyword("end")) expectEndOfStatement();
    return block.block();
  }
}

const Stmt* PageParser::parseSelect(SourcePosition where) {
  Nesting nesting(*this, blockDepth_, "Statements");
  take();
  expectKeyword("case", "Case");
  auto* select = makeStatement<SelectStmt>(where);
  select->subject = parseExpression();
  expectEndOfStatement();
  // Nothing can be written between Select Case and the first Case: blank page text there is dropped.
  while (peek().kind == TokenKind::EndOfStatement ||
         (peek().kind == TokenKind::PageText && peek().text.find_first_not_of(" \t\r\n") == std::string_view::npos)) {
    take();
  }
  const CaseClause** tail = &select->cases;
  bool sawElse = false;
  while (isKeyword("case")) {
    // Case Else has to be the last clause, so a further Case is refused.
    if (sawElse) fail("Expected 'End Select'");
    take();
    auto* clause = make<CaseClause>();
    if (takeKeyword("else")) {
      sawElse = true;
    } else {
      std::vector<const Expr*> values;
      do values.push_back(parseExpression());
      while (takeSymbol(","));
      // A Case has at least one value. Case Else skips this step, so its values are left as make()
      // created them.
      clause->values = toArgumentList(values);
    }
    clause->body = parseBlock();
    *tail = clause;
    tail = &clause->next;
  }
  // Page text other than blanks before the first Case also ends up here, since the loop above
  // starts only at "Case".
  expectBlockEnd("select", "End Select");
  return select;
}

const Stmt* PageParser::parseFor(SourcePosition where) {
  Nesting nesting(*this, blockDepth_, "Statements");
  take();
  const Stmt* result = nullptr;
  // Counts open For loops of both forms so that parseExit can tell whether "Exit For" has a loop
  // to leave.
  ++loopsFor_;
  if (takeKeyword("each")) {
    auto* loop = makeStatement<ForEachStmt>(where);
    loop->element = expectVariableName();
    expectKeyword("in", "In");
    loop->group = parseExpression();
    expectEndOfStatement();
    loop->body = parseBlock();
    result = loop;
  } else {
    auto* loop = makeStatement<ForStmt>(where);
    loop->counter = expectVariableName();
    expectSymbol("=");
    loop->from = parseExpression();
    expectKeyword("to", "To");
    loop->to = parseExpression();
    if (takeKeyword("step")) loop->step = parseExpression();
    expectEndOfStatement();
    loop->body = parseBlock();
    result = loop;
  }
  --loopsFor_;
  expectKeyword("next", "Next");
  // The name is taken without being compared with the loop's counter.
  if (peek().kind == TokenKind::Name) take();  // the counter may be named again
  return result;
}

const Stmt* PageParser::parseDo(SourcePosition where) {
  Nesting nesting(*this, blockDepth_, "Statements");
  take();
  auto* loop = makeStatement<LoopStmt>(where);
  // Reads an optional While or Until with its expression and tells whether there was one. It
  // serves both ends of the loop, and without a match it leaves the condition untouched.
  const auto condition = [&] {
    if (isKeyword("while") || isKeyword("until")) {
      loop->until = platform::equalsIgnoringCase(take().text, "until");
      loop->condition = parseExpression();
      return true;
    }
    return false;
  };
  loop->testFirst = condition();
  expectEndOfStatement();
  ++loopsDo_;
  loop->body = parseBlock();
  --loopsDo_;
  expectKeyword("loop", "Loop");
  // Tried only when the head had no condition. After "Do While a" a "Loop Until b" thus leaves
  // "Until" unread, and the check for the end of the statement refuses it. With no condition at
  // either end the loop has none at all.
  if (!loop->testFirst) condition();
  return loop;
}

// Shares its node with Do but leaves loopsDo_ alone, so "Exit Do" in a While block is valid only
// if a Do loop stands around it.
const Stmt* PageParser::parseWhile(SourcePosition where) {
  Nesting nesting(*this, blockDepth_, "Statements");
  take();
  auto* loop = makeStatement<LoopStmt>(where);
  loop->testFirst = true;
  loop->condition = parseExpression();
  expectEndOfStatement();
  loop->body = parseBlock();
  expectKeyword("wend", "Wend");
  return loop;
}

const Stmt* PageParser::parseWith(SourcePosition where) {
  Nesting nesting(*this, blockDepth_, "Statements");
  take();
  auto* with = makeStatement<WithStmt>(where);
  with->object = parseExpression();
  expectEndOfStatement();
  // Raised for the body only: the object expression above is read with the count of the enclosing
  // With blocks.
  ++withs_;
  with->body = parseBlock();
  --withs_;
  expectBlockEnd("with", "End With");
  return with;
}

const Stmt* PageParser::parseExit(SourcePosition where) {
  take();
  auto* exit = makeStatement<ExitStmt>(where);
  const std::string what = platform::lowerAscii(expectName());
  // Stays false for an unknown word too, so one test below covers both that and an Exit with
  // nothing to leave. For loops it is enough that one is open: "Exit For" inside a Do inside a For
  // is valid.
  bool valid = false;
  if (what == "for") {
    exit->which = ExitKind::For;
    valid = loopsFor_ > 0;
  } else if (what == "do") {
    exit->which = ExitKind::Do;
    valid = loopsDo_ > 0;
  } else if (what == "sub") {
    exit->which = ExitKind::Sub;
    // inProperty_ is needed besides isFunction: a Property Get is marked as a function and a Let
    // or Set is not, yet only "Exit Property" may leave them.
    valid = procedure_ != nullptr && !procedure_->isFunction && !inProperty_;
  } else if (what == "function") {
    exit->which = ExitKind::Function;
    valid = procedure_ != nullptr && procedure_->isFunction && !inProperty_;
  } else if (what == "property") {
    exit->which = ExitKind::Property;
    valid = inProperty_;
  }
  if (!valid) throw SyntaxError{where.line, "Invalid 'exit' statement", scripterr::kSyntax, where.file};
  return exit;
}

const Stmt* PageParser::parseOnError(SourcePosition where) {
  take();
  expectKeyword("error", "Error");
  auto* onError = makeStatement<OnErrorStmt>(where);
  if (takeKeyword("resume")) {
    expectKeyword("next", "Next");
    onError->resumeNext = true;
  } else {
    expectKeyword("goto", "GoTo");
    // The digits are compared as text, so only a plain "0" passes. resumeNext is not set in this
    // form.
    if (peek().kind != TokenKind::Number || peek().text != "0") fail("Expected '0'");
    take();
  }
  return onError;
}

}  // namespace detail

PageParseResult parsePage(std::string_view page, const PageLocation& location) {
  PageParseResult result;
  try {
    // The source gets the program's own file list, so what it records there is still at hand after
    // a failed parse.
    PageSource source(decodePageText(page), location, result.program.files);
    detail::PageParser(source, result.program).parseProgram();
    std::size_t lines = 1;
    for (char c : page) lines += c == '\n';
    // A line break at the very end starts no new line: "a\nb\n" counts 1 + 2 = 3 and is corrected
    // to 2. An empty page counts as one line.
    if (!page.empty() && page.back() == '\n' && lines > 1) --lines;
    result.program.lastLine = static_cast<std::uint32_t>(lines);
  } catch (SyntaxError& error) {
    // The half-built program is thrown away, but the files are moved out first and put back,
    // because the error names its place by file and line. Exceptions of other types pass through
    // to the caller.
    std::vector<PageFile> files = std::move(result.program.files);
    result.program = {};
    result.program.files = std::move(files);
    result.error = std::move(error);
  }
  return result;
}

}  // namespace tavrin::host
