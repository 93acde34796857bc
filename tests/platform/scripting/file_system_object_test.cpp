#include "platform/scripting/file_system_object.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/automation/error.h"
#include "platform/classes/class_registry.h"
#include "platform/text/text_decoding.h"
#include "support/non_regular_files.h"
#include "support/raised_error.h"
#include "support/scratch_folder.h"
#include "support/windows_path.h"

namespace tavrin::platform {
namespace {

using test_support::raisedBy;
using test_support::RaisedError;

const std::string kTextData = std::string(TAVRIN_TEST_DATA_DIR) + "/text/";

using test_support::withBackslashes;

class FileSystemObjectTest : public ::testing::Test {
 protected:
  ObjectRef files = createObject("Scripting.FileSystemObject");

  bool exists(const std::string& path) { return static_cast<bool>(toTruth(callMethod(files, "FileExists", path))); }
  std::string readAll(const std::string& path) {
    const ObjectRef stream = toObject(callMethod(files, "OpenTextFile", path, std::int16_t{1}));
    return toText(callMethod(stream, "readAll"));
  }
};

TEST_F(FileSystemObjectTest, FileExistsOnlyForFiles) {
  EXPECT_TRUE(exists(kTextData + "site-menu.txt"));
  EXPECT_TRUE(exists(withBackslashes(kTextData + "site-menu.txt")));
  EXPECT_FALSE(exists(kTextData + "missing.txt"));
  EXPECT_FALSE(exists(kTextData));
  EXPECT_FALSE(exists(""));
}

TEST_F(FileSystemObjectTest, ReadsEveryEncodingAsTheSameUtf8) {
  const std::string expected = "1;Caf\u00e9;/cafe.asp\r\n2;Cr\u00e8me br\u00fbl\u00e9e\r\n1;Prix 5 \u20ac\r\n";
  for (const char* name :
       {"cafe-utf8.txt", "cafe-utf8-bom.txt", "cafe-utf16le-bom.txt", "cafe-utf16be-bom.txt", "cafe-windows1252.txt"}) {
    EXPECT_EQ(readAll(kTextData + name), expected) << name;
  }
  EXPECT_EQ(readAll(withBackslashes(kTextData + "cafe-utf8.txt")), expected);
}

TEST_F(FileSystemObjectTest, RefusesWhatItCannotOpenForReading) {
  struct Case {
    const char* label;
    Value path;
    Value mode;
    std::uint32_t number;
    std::string description;
  };
  const std::string missing = kTextData + "missing.txt";
  const Case cases[] = {
      {"missing file", Value(missing), Value(std::int16_t{1}), errnum::kFileNotFound, "File not found: " + missing},
      {"folder", Value(kTextData), Value(std::int16_t{1}), errnum::kPathFileAccess,
       "Path/File access error: " + kTextData + " (not a regular file)"},
      {"writing", Value(kTextData + "site-menu.txt"), Value(std::int16_t{2}), errnum::kBadFileMode,
       "Bad file mode: only reading (1) is supported"},
      {"appending", Value(kTextData + "site-menu.txt"), Value(std::int16_t{8}), errnum::kBadFileMode,
       "Bad file mode: only reading (1) is supported"},
  };
  for (const Case& c : cases) {
    const RaisedError error = raisedBy([&] { callMethod(files, "OpenTextFile", c.path, c.mode); });
    EXPECT_EQ(error.source, errsource::kFileSystem) << c.label;
    EXPECT_EQ(error.number, c.number) << c.label;
    EXPECT_EQ(error.description, c.description) << c.label;
  }
  EXPECT_EQ(raisedBy([&] { callMethod(files, "OpenTextFile", missing, "x"); }).number, errnum::kTypeMismatch);
  EXPECT_EQ(raisedBy([&] { callMethod(files, "OpenTextFile"); }).number, errnum::kWrongArguments);
}

TEST(DecodeFileText, AlwaysGivesUtf8) {
  using namespace std::string_view_literals;  // the bytes hold NUL characters
  struct Case {
    const char* label;
    std::string_view bytes;
    std::string_view expected;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"UTF-8 kept", "Caf\xC3\xA9 \xF0\x9F\x98\x80", "Caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"UTF-8 mark dropped",
       "\xEF\xBB\xBF"
       "a",
       "a"},
      {"UTF-8 mark alone", "\xEF\xBB\xBF", ""},
      {"windows-1252", "Caf\xE9 \x80", "Caf\xC3\xA9 \xE2\x82\xAC"},
      {"overlong form is no UTF-8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"encoded surrogate is no UTF-8", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {"above U+10FFFF is no UTF-8", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
      {"cut-off sequence is no UTF-8", "a\xC3", "a\xC3\x83"},
      {"UTF-8 mark then windows-1252", "\xEF\xBB\xBF\xE9", "\xC3\xA9"},
      {"UTF-16 little endian",
       "\xFF\xFE"
       "A\0\xE9\0"sv,
       "A\xC3\xA9"},
      {"UTF-16 big endian", "\xFE\xFF\0A\x20\xAC"sv, "A\xE2\x82\xAC"},
      {"UTF-16 surrogate pair", "\xFF\xFE\x3D\xD8\x00\xDE"sv, "\xF0\x9F\x98\x80"},
      {"UTF-16 lone high surrogate",
       "\xFF\xFE\x3D\xD8"
       "A\0"sv,
       "\xEF\xBF\xBD"
       "A"},
      {"UTF-16 lone low surrogate", "\xFF\xFE\x00\xDE"sv, "\xEF\xBF\xBD"},
      {"UTF-16 high surrogate last", "\xFF\xFE\x3D\xD8", "\xEF\xBF\xBD"},
      {"UTF-16 odd last byte",
       "\xFF\xFE"
       "A\0B"sv,
       "A\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decodeFileText(c.bytes), c.expected) << c.label;
    EXPECT_EQ(decodeFileText(std::string(c.bytes)), c.expected) << c.label << ", handed over";
  }
}

// Reading a device or a FIFO would never end or never start; a NUL would cut the name short.
TEST_F(FileSystemObjectTest, OpensOnlyRegularFilesAndNeverBlocks) {
  const test_support::ScratchFolder folder;
  const test_support::NonRegularFiles special(folder.path() / "special", kTextData + "site-menu.txt");
  for (const test_support::NonRegularPath& path : special.paths()) {
    EXPECT_FALSE(exists(path.path)) << path.label;
  }
  for (const test_support::NonRegularPath& path : special.nonRegular()) {
    const RaisedError error = raisedBy([&] { readAll(path.path); });
    EXPECT_EQ(error.number, errnum::kPathFileAccess) << path.label;
    EXPECT_EQ(error.description, "Path/File access error: " + path.path + " (not a regular file)") << path.label;
  }
  const RaisedError nul = raisedBy([&] { readAll(special.nulPath().path); });
  EXPECT_EQ(nul.number, errnum::kFileNotFound);
}

}  // namespace
}  // namespace tavrin::platform
