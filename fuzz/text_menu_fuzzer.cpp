// A text menu and separator with fuzzed settings through the string loader and both writers.

#include <cstddef>
#include <cstdint>

#include "fuzz_case.h"
#include "menudata/text_loaders.h"

// Reads one fuzz case from the input, loads its source as a text menu and passes the loaded
// document on to the writers. A case without a separator hands over MissingArgument, so a left-out
// separator is tried as well as a given one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tavrin::fuzz::FuzzCase fuzzCase = tavrin::fuzz::readFuzzCase(data, size);
  tavrin::menudata::MenuData menu;
  const tavrin::platform::Value separator = fuzzCase.separator
                                                ? tavrin::platform::Value(*fuzzCase.separator)
                                                : tavrin::platform::Value(tavrin::platform::MissingArgument{});
  tavrin::fuzz::loadChecked([&] { tavrin::menudata::loadTextString(menu, fuzzCase.tags, fuzzCase.source, separator); });
  tavrin::fuzz::writeMenuChecked(fuzzCase, menu.document);
  return 0;
}
