/*
 * Turns the text of one script block into a flat token list. ScriptLexer looks at one character at
 * a time and lets a helper read the rest of a string, number or name; each branch of step moves
 * position_ forward or throws, which is what ends the loop in run. line_ grows where a line break
 * is consumed, in step and in continuesLine, so that push can stamp tokens with their page line.
 */
#include "host/page_lexer.h"

#include "host/script_error.h"

namespace tavrin::host {
namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool isSymbol(char c) { return std::string_view("=.,()&-").find(c) != std::string_view::npos; }

class ScriptLexer {
 public:
  ScriptLexer(std::string_view code, std::size_t firstLine) : code_(code), line_(firstLine) {}

  std::vector<Token> run() {
    while (position_ < code_.size()) step();
    // The parser repeats the last token when it looks past the end, so this one must be there even
    // for an empty block.
    push(TokenKind::EndOfBlock, "");
    return std::move(tokens_);
  }

 private:
  void step() {
    const char c = code_[position_];
    if (c == '\n') {
      // Pushed before line_ grows, so the break belongs to the line it ends.
      push(TokenKind::EndOfStatement, "\n");
      ++line_;
      ++position_;
    } else if (isBlank(c)) {
      ++position_;
    } else if (c == '\'') {
      skipToLineEnd();
    } else if (c == '_' && continuesLine()) {
      // the next line belongs to this statement
    } else if (c == '"') {
      lexText();
    } else if (isDigit(c)) {
      lexNumber();
    } else if (isLetter(c)) {
      lexName();
    } else if (c == ':') {
      push(TokenKind::EndOfStatement, ":");
      ++position_;
    } else if (isSymbol(c)) {
      push(TokenKind::Symbol, std::string(1, c));
      ++position_;
    } else if (std::string_view("+*/\\^<>").find(c) != std::string_view::npos) {
      throw notSupported(line_, "the operator " + std::string(1, c));
    } else {
      // Bytes of 0x80 and above fail this test whether char is signed or not, so the message never
      // quotes a fragment of a UTF-8 character.
      const bool printable = c > ' ' && c < 0x7f;
      throw SyntaxError{line_, printable ? "Invalid character '" + std::string(1, c) + "'" : "Invalid character"};
    }
  }

  void push(TokenKind kind, std::string text) { tokens_.push_back({kind, std::move(text), line_}); }

  bool atStatementStart() const { return tokens_.empty() || tokens_.back().kind == TokenKind::EndOfStatement; }

  void skipToLineEnd() {
    const std::size_t end = code_.find('\n', position_);
    position_ = end == std::string_view::npos ? code_.size() : end;
  }

  // " _" before the line end; consumes it with the line break.
  bool continuesLine() {
    // Without a blank before it, or with other text after it on the line, the underscore ends up
    // as an invalid character. Carriage returns count as blanks, so CRLF pages can continue lines
    // too.
    if (position_ == 0 || !isBlank(code_[position_ - 1])) return false;
    std::size_t next = position_ + 1;
    while (next < code_.size() && isBlank(code_[next])) ++next;
    if (next < code_.size() && code_[next] != '\n') return false;
    if (next < code_.size()) {
      ++line_;
      ++next;
    }
    position_ = next;
    return true;
  }

  void lexText() {
    std::string text;
    const std::size_t startLine = line_;
    ++position_;
    while (true) {
      if (position_ >= code_.size() || code_[position_] == '\n') {
        throw SyntaxError{startLine, "Unterminated string constant", scripterr::kUnterminatedString};
      }
      const char c = code_[position_++];
      if (c != '"') {
        text += c;
      } else if (position_ < code_.size() && code_[position_] == '"') {
        text += '"';
        ++position_;
      } else {
        break;
      }
    }
    push(TokenKind::Text, std::move(text));
  }

  void lexNumber() {
    const std::size_t start = position_;
    while (position_ < code_.size() && isDigit(code_[position_])) ++position_;
    // The point is taken only with a digit after it: 1.5 is one token, while 1. gives the number 1
    // and a point symbol.
    if (position_ + 1 < code_.size() && code_[position_] == '.' && isDigit(code_[position_ + 1])) {
      ++position_;
      while (position_ < code_.size() && isDigit(code_[position_])) ++position_;
    }
    push(TokenKind::Number, std::string(code_.substr(start, position_ - start)));
  }

  void lexName() {
    const std::size_t start = position_;
    while (position_ < code_.size() &&
           (isLetter(code_[position_]) || isDigit(code_[position_]) || code_[position_] == '_')) {
      ++position_;
    }
    const std::string_view name = code_.substr(start, position_ - start);
    // Rem opens a comment only where a statement may start; elsewhere it stays a name. The line
    // break is left for step.
    if (atStatementStart() && lowerAscii(name) == "rem") {
      skipToLineEnd();
      return;
    }
    push(TokenKind::Name, std::string(name));
  }

  std::string_view code_;
  std::size_t position_ = 0;
  std::size_t line_;
  std::vector<Token> tokens_;
};

}  // namespace

std::vector<Token> tokenizeScript(std::string_view code, std::size_t firstLine) {
  return ScriptLexer(code, firstLine).run();
}

}  // namespace tavrin::host
