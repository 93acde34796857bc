#pragma once
// Reading a whole page, with the files it includes, into a program before anything runs.

#include <optional>
#include <string_view>

#include "host/script/script_error.h"
#include "host/script/source.h"
#include "host/script/syntax.h"

namespace tavrin::host {

// Blocks nest up to this depth, and so do expressions; deeper pages get a syntax error.
inline constexpr std::size_t kMaxPageNesting = 1000;

struct PageParseResult {
  PageProgram program;               // program.files lists every file read, also after an error
  std::optional<SyntaxError> error;  // set: the page must not run

  explicit operator bool() const { return !error; }
};

// Parses the page's bytes (see decodePageText); includes are read relative to `location`.
PageParseResult parsePage(std::string_view page, const PageLocation& location = {});

}  // namespace tavrin::host
