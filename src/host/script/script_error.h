#pragma once
// Errors of the page script itself: syntax errors found before the page runs,
// and the failure that stopped a running page.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "host/script/syntax.h"
#include "platform/automation/error.h"

namespace tavrin::host {

// Source name of errors raised by the page script or the host itself.
inline constexpr const char* kScriptSource = "Page script";

namespace scripterr {
inline constexpr std::uint32_t kInvalidArgument = platform::errnum::kInvalidProcedureCall;
inline constexpr std::uint32_t kSyntax = 0x800A03EA;
inline constexpr std::uint32_t kUnterminatedString = 0x800A0409;
inline constexpr std::uint32_t kNameRedefined = 0x800A0411;
inline constexpr std::uint32_t kUnexpected = 0x80004005;
// A built-in of the language that this host leaves out ("doesn't support this action").
inline constexpr std::uint32_t kNotProvided = 0x800A01BD;
}  // namespace scripterr

// A fault in the page text; thrown while the page is read, before anything runs.
struct SyntaxError : std::exception {
  SyntaxError(std::size_t atLine, std::string what, std::uint32_t errorNumber = scripterr::kSyntax,
              std::uint32_t inFile = 0)
      : line(atLine), description(std::move(what)), number(errorNumber), file(inFile) {}

  const char* what() const noexcept override { return description.c_str(); }
  platform::AutomationError toAutomationError() const { return {kScriptSource, number, description}; }

  std::size_t line;  // 1-based, within `file`
  std::string description;
  std::uint32_t number;
  std::uint32_t file;  // index into PageProgram::files
};

// A construct of the page language that this host does not run: an error before
// the page runs, rather than a misleading complaint about what follows it.
// Throws "not supported by this page host: <construct>" at `where`.
[[noreturn]] inline void throwNotSupported(SourcePosition where, std::string_view construct) {
  throw SyntaxError(where.line, "not supported by this page host: " + std::string(construct), scripterr::kSyntax,
                    where.file);
}

// The error that stopped a page and the line on which the failing statement starts.
struct PageFailure {
  platform::AutomationError error;
  std::size_t line;
  std::uint32_t file = 0;  // index into PageProgram::files
};

}  // namespace tavrin::host
