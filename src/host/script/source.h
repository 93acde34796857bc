#pragma once
// The tokens of a whole page in order, the text of every file it includes
// spliced in where its include directive stands.

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/script/lexer.h"
#include "host/script/syntax.h"
#include "platform/files/confined_file.h"

namespace tavrin::host {

// Where the page lies: includes are read relative to it.
struct PageLocation {
  std::string documentRoot;                  // empty: the page may include nothing
  std::string virtualPath = "/default.asp";  // named by error reports
  std::string physicalPath;                  // the page's own file, if it has one
  platform::FileRoot files;                  // what confines the included files; no folder: nothing
};

// The page's bytes as UTF-8: a byte-order mark dropped, windows-1252 text
// converted when the page's directive says CodePage=1252. Other code pages
// than 1252 and 65001 are refused.
std::string decodePageText(std::string_view bytes);

class PageSource {
 public:
  // `files` receives the page (first) and each file it includes.
  PageSource(std::string pageText, const PageLocation& location, std::vector<PageFile>& files);
  PageSource(const PageSource&) = delete;
  PageSource& operator=(const PageSource&) = delete;

  // Lexical faults throw SyntaxError naming the file and line.
  const Token& peek(std::size_t ahead = 0);
  Token take();

 private:
  struct OpenFile {
    std::unique_ptr<std::string> text;  // the lexer and the buffered tokens point into it
    PageLexer lexer;
    std::uint32_t file;
  };

  Token pull();
  void include(const Token& directive);

  const PageLocation& location_;
  std::vector<PageFile>& files_;
  std::vector<OpenFile> open_;                      // the include chain, innermost last
  std::vector<std::unique_ptr<std::string>> done_;  // finished files, still pointed into
  std::deque<Token> ahead_;
};

}  // namespace tavrin::host
