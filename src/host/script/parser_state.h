#pragma once
// The page parser's state, shared by its statement and expression halves.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/script/script_error.h"
#include "host/script/source.h"
#include "host/script/stack_budget.h"
#include "host/script/syntax.h"

namespace tavrin::host::detail {

class PageParser {
 public:
  PageParser(PageSource& source, PageProgram& program) : source_(source), program_(program) {}

  void parseProgram();

 private:
  // Names declared in one scope, and where its declarations go.
  struct Scope {
    const Declaration** tail;
    std::unordered_set<std::string_view> names;
  };

  // Counts one level of nesting while it lives; too deep a page is a syntax error.
  class Nesting {
   public:
    Nesting(PageParser& parser, std::size_t& depth, const char* whatNests);
    ~Nesting() { --depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    std::size_t& depth_;
  };

  // Tokens.
  const Token& peek(std::size_t ahead = 0) { return source_.peek(ahead); }
  Token take() { return source_.take(); }
  SourcePosition position() { return {peek().file, peek().line}; }
  [[noreturn]] void fail(std::string description);
  bool isKeyword(std::string_view keyword, std::size_t ahead = 0);
  bool takeKeyword(std::string_view keyword);
  void expectKeyword(std::string_view keyword, std::string_view expected);
  bool takeSymbol(std::string_view symbol);
  void expectSymbol(std::string_view symbol);
  std::string_view expectName();
  bool atEndOfStatement();
  bool endsProcedureOnThisLine();
  void expectEndOfStatement();
  void skipLineBreaks();
  std::string_view intern(std::string_view lowerName);
  static bool isStatementKeyword(std::string_view lowerName);

  // Statements (page_parser.cpp).
  Block parseBlock();
  const Stmt* parseStatement();
  const Stmt* parseWriteValue();
  const Stmt* parseSimpleStatement();
  const Stmt* parseAssignmentOrCall(bool byReference);
  const Stmt* parseCall();
  const Stmt* parseIf(SourcePosition where);
  Block parseOneLineBody();
  const Stmt* parseSelect(SourcePosition where);
  const Stmt* parseFor(SourcePosition where);
  const Stmt* parseDo(SourcePosition where);
  const Stmt* parseWhile(SourcePosition where);
  const Stmt* parseWith(SourcePosition where);
  const Stmt* parseExit(SourcePosition where);
  const Stmt* parseOnError(SourcePosition where);
  const Stmt* parseReDim(SourcePosition where);
  void parseDim();
  void parseConst();
  void parseProcedure();
  // From Sub, Function or Property through its End; the caller files it.
  Procedure* parseProcedureDefinition(bool isPublic);
  void parseClass();
  void declare(const Declaration& declaration, SourcePosition where);
  void expectBlockEnd(std::string_view keyword, std::string_view expected);
  void refuseUnsupportedStatement();

  // Expressions (page_expression_parser.cpp).
  const Expr* parseExpression();
  const Expr* parseOperators(int minPrecedence);
  const Expr* continueOperators(const Expr* left, int minPrecedence);
  const Expr* parseOperand();
  const Expr* parsePostfix(const Expr* primary);
  const Expr* parsePrimary();
  const Expr* parseNamed();
  const Expr* parseNumber(const Token& token);
  const Expr* negate(const Expr* operand);
  // A bare variable name wrapped so that it passes by value; anything else as it is.
  const Expr* byValue(const Expr* expression);
  ArgumentList parseArguments(bool parenthesized);
  ArgumentList toArgumentList(const std::vector<const Expr*>& items);
  const NameExpr* makeName(std::string_view lowerName);
  const NameExpr* expectVariableName();

  template <class Node>
  Node* make() {
    return program_.arena->make<Node>();
  }
  template <class Node>
  Node* makeStatement(SourcePosition where) {
    Node* node = make<Node>();
    node->where = where;
    return node;
  }

  PageSource& source_;
  PageProgram& program_;
  std::unordered_map<std::string, std::string_view> names_;  // lower case -> arena copy
  std::unordered_map<std::string_view, NameExpr*> nameNodes_;
  std::vector<Scope> scopes_;  // global, then the procedure being read
  const Procedure* procedure_ = nullptr;
  std::size_t blockDepth_ = 0;
  std::size_t expressionDepth_ = 0;
  StackBudget stack_;
  std::size_t loopsFor_ = 0;
  std::size_t loopsDo_ = 0;
  std::size_t withs_ = 0;
  bool inProperty_ = false;
};

}  // namespace tavrin::host::detail
