/*
 * Splits a page that mixes markup and script into tokens, switching between two modes held in
 * inCode_. Outside the blocks nextInPage returns stretches of markup whole, steps over directives
 * and hands include comments to lexInclude; an opening "<%" switches to nextInCode, which reads
 * script until "%>" switches back. The readers share position_ and line_, and a token is made
 * before the line breaks it covers are counted, so that it carries the line it starts on. Token
 * texts are slices of the page, so the page must outlive them.
 */
#include "host/script/lexer.h"

#include "host/script/script_error.h"
#include "platform/text/ascii_case.h"

namespace tavrin::host {
namespace {

using platform::equalsIgnoringCase;

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool isSpace(char c) { return isBlank(c) || c == '\n'; }
bool isSymbol(char c) { return std::string_view("=.,()&+-*/\\^<>").find(c) != std::string_view::npos; }

// The offset must not exceed text.size(), or the unsigned subtraction wraps round. Callers keep to
// this by starting from a place already matched or scanned.
bool startsWithIgnoringCase(std::string_view text, std::size_t at, std::string_view prefix) {
  return text.size() - at >= prefix.size() && equalsIgnoringCase(text.substr(at, prefix.size()), prefix);
}

std::size_t skipSpaces(std::string_view text, std::size_t at) {
  while (at < text.size() && isSpace(text[at])) ++at;
  return at;
}

// "<!--" followed by "#include": the start of an include directive.
bool isIncludeAt(std::string_view page, std::size_t at) {
  if (page.compare(at, 4, "<!--") != 0) return false;
  return startsWithIgnoringCase(page, skipSpaces(page, at + 4), "#include");
}

// "<script" whose tag says runat="server": script the page host would have to run.
bool isServerScriptAt(std::string_view page, std::size_t at) {
  if (!startsWithIgnoringCase(page, at, "<script") || at + 7 >= page.size()) return false;
  if (!isSpace(page[at + 7])) return false;
  const std::size_t tagEnd = page.find('>', at);
  // With no ">" the tag is taken to the page end. Lowering the case and dropping spaces and quotes
  // lets one search match several spellings: <SCRIPT RUNAT = "Server"> becomes
  // <scriptrunat=server.
  std::string tag(page.substr(at, tagEnd == std::string_view::npos ? std::string_view::npos : tagEnd - at));
  tag = platform::lowerAscii(tag);
  std::erase_if(tag, [](char c) { return isSpace(c) || c == '"' || c == '\''; });
  return tag.find("runat=server") != std::string::npos;
}

}  // namespace

Token PageLexer::make(TokenKind kind, std::size_t start, std::size_t end, bool flag) const {
  return Token{kind, page_.substr(start, end - start), line_, 0, flag};
}

void PageLexer::fail(std::string description, std::uint32_t number) const {
  throw SyntaxError{line_, std::move(description), number == 0 ? scripterr::kSyntax : number};
}

void PageLexer::countLines(std::string_view text) {
  for (char c : text) line_ += c == '\n';
}

Token PageLexer::next() { return inCode_ ? nextInCode() : nextInPage(); }

Token PageLexer::nextInPage() {
  const std::size_t start = position_;
  std::size_t mark = start;
  // The next "<%", include directive or server-side script tag ends the page text.
  while ((mark = page_.find('<', mark)) != std::string_view::npos) {
    if (page_.compare(mark, 2, "<%") == 0 || isIncludeAt(page_, mark) || isServerScriptAt(page_, mark)) break;
    ++mark;
  }
  if (mark == std::string_view::npos) mark = page_.size();
  // Text before the mark goes out first; the next call starts on the mark itself, finds no text
  // and falls through to the checks below.
  if (mark > start) {
    Token text = make(TokenKind::PageText, start, mark);
    countLines(text.text);
    position_ = mark;
    return text;
  }
  if (position_ >= page_.size()) return make(TokenKind::EndOfFile, position_, position_);
  if (isIncludeAt(page_, position_)) return lexInclude(position_);
  if (isServerScriptAt(page_, position_)) throwNotSupported({0, line_}, "<script runat=server>");

  // Only "<%" can be left at this point. Its line is kept because nextInCode moves line_ on and
  // needs the opening line for the unclosed-block error.
  blockLine_ = line_;
  position_ += 2;
  if (position_ < page_.size() && page_[position_] == '@') {
    skipDirective();
    return next();
  }
  inCode_ = true;
  statementStart_ = true;
  if (position_ < page_.size() && page_[position_] == '=') {
    ++position_;
    return make(TokenKind::WriteOpen, position_ - 3, position_);
  }
  return next();
}

// Leaves position_ just past "%>". The search fails before any line is counted, so the error names
// the line where the directive opens.
void PageLexer::skipDirective() {
  const std::size_t close = page_.find("%>", position_);
  if (close == std::string_view::npos) fail("The script block opened here is not closed with '%>'");
  countLines(page_.substr(position_, close - position_));
  position_ = close + 2;
}

// Turns an include comment into one token holding only the quoted path, with the flag telling
// virtual from file. The path may be empty here, but nothing other than white space may stand
// between its closing quote and "-->".
Token PageLexer::lexInclude(std::size_t start) {
  const std::size_t close = page_.find("-->", start);
  if (close == std::string_view::npos) fail("The include directive is not closed with '-->'");
  // Cutting only the tail keeps offsets equal to those in page_, and no later search can run past
  // the closing "-->".
  const std::string_view directive = page_.substr(0, close);
  std::size_t at = skipSpaces(directive, skipSpaces(directive, start + 4) + 8);
  const bool isVirtual = startsWithIgnoringCase(directive, at, "virtual");
  if (!isVirtual && !startsWithIgnoringCase(directive, at, "file")) {
    fail("Expected 'file' or 'virtual' in the include directive");
  }
  at = skipSpaces(directive, at + (isVirtual ? 7 : 4));
  const bool assigned = at < directive.size() && directive[at] == '=';
  if (assigned) at = skipSpaces(directive, at + 1);
  const std::size_t endQuote =
      at < directive.size() && directive[at] == '"' ? directive.find('"', at + 1) : std::string_view::npos;
  if (!assigned || endQuote == std::string_view::npos || skipSpaces(directive, endQuote + 1) != close) {
    fail("Expected file=\"...\" or virtual=\"...\" in the include directive");
  }
  Token include = make(TokenKind::Include, at + 1, endQuote, isVirtual);
  countLines(page_.substr(start, close - start));
  position_ = close + 3;
  return include;
}

// Skips blanks, comments and joined lines in the loop and returns at the first real token. The
// order of the tests matters: "%>" comes first, and the number tests come before the symbol test,
// which would otherwise take the "." of ".5" and the "&" of "&H1F".
Token PageLexer::nextInCode() {
  while (true) {
    if (position_ >= page_.size()) {
      line_ = blockLine_;
      fail("The script block opened here is not closed with '%>'");
    }
    const char c = page_[position_];
    if (c == '%' && position_ + 1 < page_.size() && page_[position_ + 1] == '>') {
      inCode_ = false;
      position_ += 2;
      // Closing a block also ends the statement; a line break after "%>" is left for the page
      // text.
      return make(TokenKind::EndOfStatement, position_ - 2, position_, true);
    }
    if (isBlank(c)) {
      ++position_;
      continue;
    }
    if (c == '\'') {
      skipComment();
      continue;
    }
    // A join leaves statementStart_ alone, so Rem on the joined line is a comment only if no token
    // came before it in the statement. An "_" that joins nothing ends up as an invalid character.
    if (c == '_' && continuesLine()) continue;
    const bool atStatementStart = statementStart_;
    statementStart_ = false;
    if (c == '\n' || c == ':') {
      statementStart_ = true;
      Token end = make(TokenKind::EndOfStatement, position_, position_ + 1);
      ++position_;
      if (c == '\n') ++line_;
      return end;
    }
    if (c == '"') return lexText();
    if (c == '#') return lexDate();
    const bool fractionFirst = c == '.' && position_ + 1 < page_.size() && isDigit(page_[position_ + 1]);
    if (isDigit(c) || fractionFirst) return lexNumber();
    if (c == '&' && startsRadixNumber()) return lexHexadecimal();
    if (isLetter(c)) {
      const std::size_t start = position_;
      while (position_ < page_.size() &&
             (isLetter(page_[position_]) || isDigit(page_[position_]) || page_[position_] == '_')) {
        ++position_;
      }
      Token name = make(TokenKind::Name, start, position_);
      if (atStatementStart && equalsIgnoringCase(name.text, "rem")) {
        skipComment();
        statementStart_ = true;
        continue;
      }
      return name;
    }
    if (isSymbol(c)) {
      // " .Member" after a space starts a With reference; "a.Member" reads a member of a.
      const bool spaced = c == '.' && position_ > 0 && isSpace(page_[position_ - 1]);
      const std::size_t start = position_++;
      if (position_ < page_.size()) {
        const char second = page_[position_];
        if ((c == '<' && (second == '=' || second == '>')) || (c == '>' && (second == '=' || second == '<')) ||
            (c == '=' && (second == '>' || second == '<'))) {
          ++position_;
        }
      }
      return make(TokenKind::Symbol, start, position_, spaced);
    }
    const bool printable = c > ' ' && c < 0x7f;
    fail(printable ? "Invalid character '" + std::string(1, c) + "'" : "Invalid character");
  }
}

// A comment runs to the line end or to the "%>" that closes the block.
void PageLexer::skipComment() {
  // The terminator is not consumed, so the caller's loop still sees it and emits the
  // EndOfStatement.
  while (position_ < page_.size() && page_[position_] != '\n' && page_.compare(position_, 2, "%>") != 0) {
    ++position_;
  }
}

// "_" before the line end joins the next line to this statement; no name starts with "_".
bool PageLexer::continuesLine() {
  // Only blanks may stand between "_" and the line break; otherwise position_ is left untouched.
  // At the page end it also counts as a join, and the loop then reports the unclosed block.
  std::size_t next = position_ + 1;
  while (next < page_.size() && isBlank(page_[next])) ++next;
  if (next < page_.size() && page_[next] != '\n') return false;
  if (next < page_.size()) {
    ++line_;
    ++next;
  }
  position_ = next;
  return true;
}

// Doubled quotes stay as written: "a""b" gives the slice a""b with the flag set, so turning them
// into single quotes is left to the reader of the token.
Token PageLexer::lexText() {
  const std::size_t start = ++position_;
  bool doubled = false;
  while (true) {
    // "%>" closes the block wherever it stands, inside a string literal too.
    if (position_ >= page_.size() || page_[position_] == '\n' || page_.compare(position_, 2, "%>") == 0) {
      fail("Unterminated string constant", scripterr::kUnterminatedString);
    }
    if (page_[position_++] != '"') continue;
    if (position_ < page_.size() && page_[position_] == '"') {
      doubled = true;
      ++position_;
      continue;
    }
    return make(TokenKind::Text, start, position_ - 1, doubled);
  }
}

Token PageLexer::lexNumber() {
  const std::size_t start = position_;
  const auto digits = [&] {
    while (position_ < page_.size() && isDigit(page_[position_])) ++position_;
  };
  digits();
  // "10." and ".5" are numbers too; "1.Member" is not.
  if (position_ < page_.size() && page_[position_] == '.' &&
      (position_ + 1 >= page_.size() || !isLetter(page_[position_ + 1]))) {
    ++position_;
    digits();
  }
  if (position_ < page_.size() && (page_[position_] == 'e' || page_[position_] == 'E')) {
    // The exponent is looked at through a separate index, so that "2e" or "2e+" without a digit
    // stays the number 2 and the "e" is read next as a name.
    std::size_t exponent = position_ + 1;
    if (exponent < page_.size() && (page_[exponent] == '+' || page_[exponent] == '-')) ++exponent;
    if (exponent < page_.size() && isDigit(page_[exponent])) {
      position_ = exponent;
      digits();
    }
  }
  return make(TokenKind::Number, start, position_);
}

// "#12/25/2026#": the text between the signs, read by the parser.
Token PageLexer::lexDate() {
  const std::size_t start = ++position_;
  while (position_ < page_.size() && page_[position_] != '#') {
    if (page_[position_] == '\n' || page_.compare(position_, 2, "%>") == 0) fail("Expected '#' to end the date literal");
    ++position_;
  }
  if (position_ >= page_.size()) fail("Expected '#' to end the date literal");
  return make(TokenKind::Date, start, position_++);
}

// "&H1F" or "&O17"; otherwise "&" is the concatenation operator.
bool PageLexer::startsRadixNumber() const {
  // The radix letter and one valid digit are both required, so "&O8" is read as "&" and the name
  // O8.
  if (position_ + 2 >= page_.size()) return false;
  const char radix = platform::lowerAscii(page_[position_ + 1]);
  const char digit = page_[position_ + 2];
  return (radix == 'h' && isHexDigit(digit)) || (radix == 'o' && digit >= '0' && digit <= '7');
}

// Called only after startsRadixNumber said yes, so the letter after "&" is h or o and a digit
// follows. The token keeps its prefix and suffix: "&H1F&" stays whole.
Token PageLexer::lexHexadecimal() {
  const std::size_t start = position_;
  const bool octal = page_[position_ + 1] == 'O' || page_[position_ + 1] == 'o';
  position_ += 2;
  while (position_ < page_.size() &&
         (octal ? (page_[position_] >= '0' && page_[position_] <= '7') : isHexDigit(page_[position_]))) {
    ++position_;
  }
  if (position_ < page_.size() && page_[position_] == '&') ++position_;  // the Long suffix
  return make(TokenKind::Number, start, position_);
}

}  // namespace tavrin::host
