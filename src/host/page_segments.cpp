/*
 * Cuts the page in one pass that alternates between literal text and script blocks, without
 * copying: the segments are views into the page, so the caller must keep its text alive while they
 * are in use. The line number runs along with the position, counting the breaks of a slice after
 * the slice is stored.
 */
#include "host/page_segments.h"

#include <algorithm>

#include "host/script_error.h"

namespace tavrin::host {
namespace {

std::size_t lineBreaks(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

std::vector<PageSegment> splitPage(std::string_view page) {
  std::vector<PageSegment> segments;
  std::size_t line = 1;
  std::size_t position = 0;
  while (position < page.size()) {
    const std::size_t open = page.find("<%", position);
    // With no further mark, open is npos and substr clamps the length to the rest of the page.
    const std::string_view text = page.substr(position, open - position);
    if (!text.empty()) segments.push_back({SegmentKind::Text, text, line});
    line += lineBreaks(text);
    if (open == std::string_view::npos) break;

    std::size_t start = open + 2;
    SegmentKind kind = SegmentKind::Code;
    if (start < page.size() && page[start] == '=') {
      kind = SegmentKind::Expression;
      ++start;
    } else if (start < page.size() && page[start] == '@') {
      kind = SegmentKind::Directive;
      ++start;
    }
    // "%>" closes the block wherever it stands, inside a string literal too.
    const std::size_t close = page.find("%>", start);
    if (close == std::string_view::npos) {
      throw SyntaxError{line, "The script block opened here is not closed with '%>'"};
    }
    const std::string_view body = page.substr(start, close - start);
    segments.push_back({kind, body, line});
    line += lineBreaks(body);
    position = close + 2;
  }
  return segments;
}

std::size_t countLines(std::string_view page) {
  const std::size_t breaks = lineBreaks(page);
  // A final line break ends a line and opens no new one: "a\nb" and "a\nb\n" both count 2, and an
  // empty page counts 1.
  return (page.empty() || page.back() == '\n') ? std::max<std::size_t>(breaks, 1) : breaks + 1;
}

}  // namespace tavrin::host
