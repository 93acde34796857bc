#pragma once
// Reading a whole page into statements before anything runs.

#include <optional>
#include <string_view>

#include "host/page_syntax.h"
#include "host/script_error.h"

namespace tavrin::host {

struct PageParseResult {
  PageProgram program;
  std::optional<SyntaxError> error;  // set: the page must not run

  explicit operator bool() const { return !error; }
};

// Parses page text (UTF-8, byte-order mark already removed).
PageParseResult parsePage(std::string_view page);

}  // namespace tavrin::host
