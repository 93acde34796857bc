#pragma once
// Tokens of one page file, read one at a time: the page text between the
// script blocks, and the tokens of the script inside them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrin::host {

enum class TokenKind : std::uint8_t {
  Name,            // a keyword or identifier, as written
  Text,            // a string literal: the characters between its quotes
  Number,          // digits with an optional fraction and exponent, or &H / &O digits
  Date,            // a date literal: the text between its # signs
  Symbol,          // = . , ( ) & + - * / \ ^ < > <= >= <>, and => =< >< spelled for >= <= <>
  EndOfStatement,  // a line break, ":" or the "%>" that closes a block
  PageText,        // page text outside the blocks, as it stands
  WriteOpen,       // the "<%=" that opens an expression block
  Include,         // <!-- #include file="..." --> (or virtual="..."): the path
  EndOfFile,
};

struct Token {
  TokenKind kind = TokenKind::EndOfFile;
  std::string_view text;   // a slice of the page file
  std::uint32_t line = 1;  // 1-based line of the file on which the token starts
  std::uint32_t file = 0;  // set by the reader that follows includes
  // Text: has doubled quotes; Include: virtual; EndOfStatement: "%>"; Symbol ".": a space before it.
  bool flag = false;

  bool isSymbol(std::string_view symbol) const { return kind == TokenKind::Symbol && text == symbol; }
  bool closesBlock() const { return kind == TokenKind::EndOfStatement && flag; }
};

// Reads a page file token by token. Lexical faults throw SyntaxError (with file 0:
// the caller names the file). Comments, line continuations and directives
// ("<%@ ... %>") yield no tokens.
class PageLexer {
 public:
  explicit PageLexer(std::string_view page) : page_(page) {}

  Token next();

 private:
  Token nextInPage();
  Token nextInCode();
  Token make(TokenKind kind, std::size_t start, std::size_t end, bool flag = false) const;
  Token lexText();
  Token lexNumber();
  Token lexDate();
  bool startsRadixNumber() const;
  Token lexHexadecimal();
  Token lexInclude(std::size_t start);
  void skipComment();
  bool continuesLine();
  void skipDirective();
  void countLines(std::string_view text);
  [[noreturn]] void fail(std::string description, std::uint32_t number = 0) const;

  std::string_view page_;
  std::size_t position_ = 0;
  std::uint32_t line_ = 1;
  std::uint32_t blockLine_ = 1;  // where the open block started
  bool inCode_ = false;
  bool statementStart_ = true;  // Rem is a comment only where a statement starts
};

}  // namespace tavrin::host
