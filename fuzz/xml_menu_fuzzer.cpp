// An XML menu with fuzzed settings through the string loader and both writers.

#include <cstddef>
#include <cstdint>

#include "fuzz_case.h"
#include "menudata/xml_loaders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tavrin::fuzz::FuzzCase fuzzCase = tavrin::fuzz::readFuzzCase(data, size);
  tavrin::menudata::MenuData menu;
  tavrin::fuzz::loadChecked([&] { tavrin::menudata::loadXmlString(menu, fuzzCase.source); });
  tavrin::fuzz::writeMenuChecked(fuzzCase, menu.document);
  return 0;
}
