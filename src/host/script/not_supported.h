#pragma once
// The error a page gets for a construct of the classic page language that this
// page host leaves out on purpose.

#include <string>
#include <string_view>

#include "host/script/script_error.h"
#include "host/script/syntax.h"

namespace tavrin::host {

// Throws the syntax error "not supported by this page host: <construct>" at `where`.
[[noreturn]] inline void throwNotSupported(SourcePosition where, std::string_view construct) {
  SyntaxError error = notSupported(where.line, std::string(construct));
  error.file = where.file;
  throw error;
}

}  // namespace tavrin::host
