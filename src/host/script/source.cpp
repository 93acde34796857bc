/*
 * Turns page bytes into UTF-8 and delivers the tokens of a page and its includes as one stream.
 * peek() fills a lookahead queue from pull(), which reads the innermost open file, and take()
 * empties it. Include directives stay inside pull(): include() reads the file and puts it on the
 * open chain, and its end drops back to the including file. Tokens and errors carry indexes into
 * the caller's file list.
 */
#include "host/script/source.h"

#include <optional>

#include "host/script/script_error.h"
#include "platform/automation/error.h"
#include "platform/automation/page_abort.h"
#include "platform/files/virtual_path.h"
#include "platform/files/whole_file.h"
#include "platform/text/ascii_case.h"
#include "platform/text/utf8.h"
#include "platform/text/windows1252.h"

namespace tavrin::host {
namespace {

// The CodePage value of the directive that opens the page, or an empty view.
std::string_view directiveCodePage(std::string_view text) {
  const std::size_t open = text.find("<%");
  if (open == std::string_view::npos || text.compare(open, 3, "<%@") != 0) return {};
  const std::size_t close = text.find("%>", open);
  // Lowering ASCII keeps the length, so offsets found in this copy hold in `text` too. An unclosed
  // directive runs to the end of the text.
  const std::string directive = platform::lowerAscii(text.substr(open, close - open));
  std::size_t at = directive.find("codepage");
  if (at == std::string::npos) return {};
  at = directive.find_first_not_of(" \t\r\n", at + 8);
  if (at == std::string::npos || directive[at] != '=') return {};
  at = directive.find_first_not_of(" \t\r\n\"", at + 1);
  if (at == std::string::npos) return {};
  const std::size_t end = directive.find_first_not_of("0123456789", at);
  // Cut from `text`, since `directive` dies on return. With <%@ CodePage="1252" %> at the start,
  // `at` is 14 and `end` 18.
  return text.substr(open + at, (end == std::string::npos ? directive.size() : end) - at);
}

bool isMissing(const std::error_code& error) {
  return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

}  // namespace

std::string decodePageText(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const std::string_view codePage = directiveCodePage(bytes);
  if (codePage.empty() || codePage == "65001") return std::string(bytes);
  if (codePage != "1252") throwNotSupported({0, 1}, "CodePage=" + std::string(codePage));
  std::string text;
  text.reserve(bytes.size());
  for (const char byte : bytes)
    platform::appendUtf8(text, platform::windows1252CodePoint(static_cast<unsigned char>(byte)));
  return text;
}

PageSource::PageSource(std::string pageText, const PageLocation& location, std::vector<PageFile>& files)
    : location_(location), files_(files) {
  // The page's tokens are stamped with file 0, so `files` must be empty on entry.
  files_.push_back({location.virtualPath, location.physicalPath, std::nullopt});
  // On the heap, so that views into the characters stay valid when open_ moves its elements.
  auto text = std::make_unique<std::string>(std::move(pageText));
  PageLexer lexer(*text);
  open_.push_back({std::move(text), lexer, 0});
}

// The reference survives further peeks, as a deque's push_back moves no element, but not the
// take() that removes its token.
const Token& PageSource::peek(std::size_t ahead) {
  while (ahead_.size() <= ahead) {
    // Past the end, the end repeats.
    if (!ahead_.empty() && ahead_.back().kind == TokenKind::EndOfFile) return ahead_.back();
    ahead_.push_back(pull());
  }
  return ahead_[ahead];
}

Token PageSource::take() {
  peek();
  Token token = ahead_.front();
  // The end token stays queued, so taking it again repeats it.
  if (token.kind != TokenKind::EndOfFile) ahead_.pop_front();
  return token;
}

Token PageSource::pull() {
  while (true) {
    OpenFile& current = open_.back();
    Token token;
    try {
      token = current.lexer.next();
    } catch (SyntaxError& error) {
      error.file = current.file;
      throw;
    }
    token.file = current.file;
    if (token.kind == TokenKind::Include) {
      // May grow open_ and leave `current` dangling, so the loop fetches it afresh.
      include(token);
      continue;
    }
    if (token.kind == TokenKind::EndOfFile && open_.size() > 1) {
      // Tokens still in the lookahead may view this text.
      done_.push_back(std::move(current.text));
      open_.pop_back();
      continue;
    }
    return token;
  }
}

void PageSource::include(const Token& directive) {
  const std::string path(directive.text);
  const auto refuse = [&](const std::string& why) {
    throw SyntaxError{directive.line, "The include file '" + path + "' " + why, scripterr::kSyntax, directive.file};
  };
  if (location_.documentRoot.empty()) refuse("cannot be read: the page has no site folder");
  // Valid only until files_ grows further down.
  const PageFile& including = files_[directive.file];
  std::string virtualPath;
  try {
    // file="..." is relative to the including file, virtual="..." to the site root unless it is relative.
    std::string_view relative = path;
    // For file=, "/inc/a.inc" becomes "inc/a.inc" and so stays relative to the including file.
    if (!directive.flag) {
      while (!relative.empty() && (relative.front() == '/' || relative.front() == '\\')) relative.remove_prefix(1);
    }
    virtualPath = platform::mapVirtualPath("/", including.virtualPath, relative);
  } catch (const platform::AutomationError&) {
    refuse("lies outside the site root");
  }
  const std::string physical = platform::mapVirtualPath(location_.documentRoot, "/", virtualPath);
  // Only the open chain counts: a page may include one file twice in turn, but A including B
  // including A is refused.
  for (const OpenFile& open : open_) {
    if (files_[open.file].physicalPath == physical) refuse("includes itself");
  }
  std::uint32_t index = 0;
  while (index < files_.size() && files_[index].physicalPath != physical) ++index;
  // A file included again keeps its first entry. virtualPath may be moved from here, so later
  // messages read it from files_.
  if (index == files_.size()) files_.push_back({std::move(virtualPath), physical, std::nullopt});

  // Opened by the rule every file of the site is opened by: no link out of the root.
  const platform::RegularFile file =
      platform::openRegularFileInRoot(location_.files, platform::nativePhysicalPath(physical));
  // A missing include stays listed, without identity, so that a cache looks for it again.
  if (isMissing(file.error)) refuse("was not found");
  if (file.error) refuse("cannot be read: " + file.error.message());
  platform::WholeFile bytes = platform::readWholeFile(file.descriptor.get());
  if (bytes.error == platform::fileChangingError()) {
    throw platform::PageAbort(platform::PageAbort::Reason::FileChanging,
                              "the include file '" + files_[index].virtualPath + "' kept changing while it was read");
  }
  if (bytes.error) refuse("cannot be read: " + bytes.error.message());
  files_[index].identity = bytes.identity;

  std::unique_ptr<std::string> text;
  try {
    text = std::make_unique<std::string>(decodePageText(bytes.bytes));
  } catch (SyntaxError& error) {
    // decodePageText() reports file 0, whichever file the bytes came from.
    error.file = index;
    throw;
  }
  PageLexer lexer(*text);
  // pull() reads this file next, while the including file's lexer keeps its place.
  open_.push_back({std::move(text), lexer, index});
}

}  // namespace tavrin::host
