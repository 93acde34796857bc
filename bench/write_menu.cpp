// Writes a generated menu to a file, for measuring the host on it:
//   tavrin-bench-menu xml|text|flat|chain|typical COUNT FILE

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <string_view>

#include "menu_generator.h"

namespace {

// `typical` ignores `count`, and `chain` gives count + 1 items. For `xml` and `text` a count below
// 8 throws, because those shapes have 8 top-level folders.
std::string menuFor(std::string_view kind, std::size_t count) {
  using namespace tavrin::bench;
  if (kind == "xml") return xmlMenu(scaledShape(count));
  if (kind == "text") return textMenu(scaledShape(count));
  if (kind == "flat") return xmlMenu(flatShape(count));
  if (kind == "chain") return nestedChainXml(count);
  if (kind == "typical") return xmlMenu(typicalPageShape());
  throw std::invalid_argument("unknown menu kind '" + std::string(kind) + "'");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: tavrin-bench-menu xml|text|flat|chain|typical COUNT FILE\n");
    return 2;
  }
  try {
    // The menu is finished before the file is opened, so a bad kind or count leaves an existing
    // file as it was. COUNT must be a number even for `typical`.
    const std::string menu = menuFor(argv[1], std::stoul(argv[2]));
    std::ofstream file(argv[3], std::ios::binary);
    // Flushed here because a write error met in the stream's destructor would go unreported.
    if (!file.write(menu.data(), static_cast<std::streamsize>(menu.size())) || !file.flush()) {
      throw std::runtime_error(std::string("cannot write ") + argv[3]);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tavrin-bench-menu: %s\n", error.what());
    return 1;
  }
  return 0;
}
