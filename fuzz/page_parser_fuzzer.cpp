// Page text through the host's page parser: it must answer with statements
// or one syntax error, whatever the bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/script/program_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tavrin::host::PageParseResult result =
      tavrin::host::parsePage(std::string_view(reinterpret_cast<const char*>(data), size));
  if (result.error && (result.error->description.empty() || result.error->line == 0)) {
    std::fprintf(stderr, "fuzz check failed: a syntax error without a description or a line\n");
    std::abort();
  }
  return 0;
}
