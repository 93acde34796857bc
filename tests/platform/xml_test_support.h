#pragma once
// Shared helpers of the XML document service tests.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "platform/xml/markup.h"
#include "platform/xml/parser.h"
#include "platform/xml/tree.h"

namespace tavrin::platform::xml_testing {

// A tree parsed from UTF-8 text; the test fails when the text does not parse.
inline xml::Tree parsedTree(std::string_view text) {
  xml::Tree tree;
  const xml::ParseResult result = xml::parse(tree, text, xml::SourceEncoding::Utf8);
  EXPECT_TRUE(result) << result.description << " at " << result.line << ":" << result.column;
  return tree;
}

inline std::string markupOf(const xml::Tree& tree, xml::NodeId node = xml::kDocumentNode) {
  std::string markup;
  xml::appendMarkup(tree, node, markup);
  return markup;
}

// A folder of its own under the temporary folder, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("tavrin-xml-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes the bytes to a new file in the folder and returns its path.
  std::string write(const std::string& name, std::string_view bytes) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.string();
  }

 private:
  std::filesystem::path path_;
};

}  // namespace tavrin::platform::xml_testing
