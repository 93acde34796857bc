#pragma once
// Tokens of one script block.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii_case.h"

namespace tavrin::host {

enum class TokenKind {
  Name,            // a keyword or identifier, as written
  Text,            // a string literal, its doubled quotes already made single
  Number,          // digits, optionally with a decimal fraction
  Symbol,          // one of = . , ( ) & -
  EndOfStatement,  // a line break or ":"
  EndOfBlock,      // always the last token
};

struct Token {
  TokenKind kind;
  std::string text;
  std::size_t line;  // 1-based line of the page file

  bool is(TokenKind k, std::string_view t) const { return kind == k && text == t; }
  bool isSymbol(char symbol) const { return kind == TokenKind::Symbol && text.size() == 1 && text[0] == symbol; }
};

// Tokens of a block whose text starts on `firstLine`. Comments ("'" and Rem)
// and line continuations (" _") are dropped. Lexical faults throw SyntaxError.
std::vector<Token> tokenizeScript(std::string_view code, std::size_t firstLine);

// Keywords and variable names ignore letter case.
using platform::lowerAscii;

}  // namespace tavrin::host
