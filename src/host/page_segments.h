#pragma once
// Cutting a page into literal text and the script blocks between "<%" and "%>".

#include <cstddef>
#include <string_view>
#include <vector>

namespace tavrin::host {

enum class SegmentKind {
  Text,        // written as it stands
  Code,        // "<% ... %>": statements
  Expression,  // "<%= ... %>": one value to write
  Directive,   // "<%@ ... %>": ignored
};

struct PageSegment {
  SegmentKind kind;
  std::string_view text;  // a slice of the page, without the block marks
  std::size_t line;       // 1-based line on which `text` starts
};

// The page's segments in order; an unclosed block throws SyntaxError.
std::vector<PageSegment> splitPage(std::string_view page);

// Number of lines the page file counts (its last line, for errors after the last statement).
std::size_t countLines(std::string_view page);

}  // namespace tavrin::host
