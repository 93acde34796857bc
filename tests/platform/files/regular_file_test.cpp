// Input files must be regular files, and opening one never blocks.
#include "platform/files/regular_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/non_regular_files.h"
#include "support/scratch_folder.h"

namespace tavrin::platform {
namespace {

namespace fs = std::filesystem;

class RegularFileTest : public ::testing::Test {
 protected:
  // Declared first because folder_ refers to its path and real_ is written through it; members are
  // initialised in this order.
  test_support::ScratchFolder scratch_;
  const fs::path& folder_ = scratch_.path();
  std::string real_ = scratch_.write("menu.xml", "<TREE/>");
};

TEST_F(RegularFileTest, ReadsARegularFileWhole) {
  // Larger than one read, and not a multiple of it.
  const std::string content(200 * 1024 + 7, 'x');
  // The temporary stream closes at the end of this statement, so all 204807 bytes are in the file
  // before it is opened for reading.
  std::ofstream(real_, std::ios::binary) << content;
  const RegularFile file = openRegularFile(real_);
  ASSERT_FALSE(file.error) << file.error.message();
  // readRest appends to the buffer it is given; the prefix would be lost if it replaced the
  // contents.
  std::string bytes = "kept:";
  EXPECT_FALSE(readRest(file.descriptor.get(), bytes));
  EXPECT_EQ(bytes, "kept:" + content);
}

TEST_F(RegularFileTest, RefusesWhatIsNoRegularFileWithoutBlocking) {
  const test_support::NonRegularFiles special(folder_ / "special", real_);
  for (const test_support::NonRegularPath& path : special.nonRegular()) {
    // An open that blocked would hang the test here instead of failing an expectation.
    const RegularFile file = openRegularFile(path.path);
    EXPECT_EQ(file.error, notRegularFileError()) << path.label;
    EXPECT_EQ(file.error.message(), "not a regular file") << path.label;
    EXPECT_FALSE(file.descriptor) << path.label;
  }
}

TEST_F(RegularFileTest, APathWithANulOrNoFileBehindItIsNotFound) {
  const test_support::NonRegularFiles special(folder_ / "special", real_);
  // A NUL inside the path would cut it short as a C string, and the shorter name could be another
  // file that exists.
  for (const std::string& path : {special.nulPath().path, (folder_ / "absent.xml").string(), std::string()}) {
    const RegularFile file = openRegularFile(path);
    EXPECT_EQ(file.error, std::errc::no_such_file_or_directory) << path;
    EXPECT_EQ(file.error.message(), "No such file or directory") << path;
  }
}

TEST_F(RegularFileTest, SaysWhyTheSystemRefusedTheOpen) {
  // A regular file used as a folder makes the system report ENOTDIR, which must not be turned into
  // "not found".
  const RegularFile file = openRegularFile(real_ + "/below");
  EXPECT_EQ(file.error.message(), "Not a directory");
}

}  // namespace
}  // namespace tavrin::platform
