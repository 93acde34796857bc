/*
 * Drives the scripting file object by member name, as a script would, and compares its results and
 * raised errors with files in the test data folder and in scratch folders. The stream tests run a
 * table of steps on one open stream, so each step starts from the position the earlier ones left.
 * The confinement test replaces the fixture's object with one limited to a site root and tries the
 * same paths with links followed and not followed. The decoding test needs no object and calls the
 * decoder on raw bytes.
 */
#include "platform/scripting/file_system_object.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/automation/error.h"
#include "platform/classes/class_registry.h"
#include "platform/files/confined_file.h"
#include "platform/text/text_decoding.h"
#include "support/non_regular_files.h"
#include "support/raised_error.h"
#include "support/scratch_folder.h"
#include "support/windows_path.h"

namespace tavrin::platform {
namespace {

using test_support::raisedBy;
using test_support::RaisedError;

// Ends in a slash, so a file name can be appended directly and the string by itself names a
// folder.
const std::string kTextData = std::string(TAVRIN_TEST_DATA_DIR) + "/text/";

using test_support::withBackslashes;

// GoogleTest builds a new fixture for each test, so a test may replace or confine `files` without
// affecting the next one.
class FileSystemObjectTest : public ::testing::Test {
 protected:
  ObjectRef files = createObject("Scripting.FileSystemObject");

  bool exists(const std::string& path) { return static_cast<bool>(toTruth(callMethod(files, "FileExists", path))); }
  // Opens with mode 1, reading. The member is spelled "readAll" here and "ReadAll" in other tests,
  // so both spellings have to reach the same method.
  std::string readAll(const std::string& path) {
    const ObjectRef stream = toObject(callMethod(files, "OpenTextFile", path, std::int16_t{1}));
    return toText(callMethod(stream, "readAll"));
  }
};

// A missing file, a folder and an empty path all answer false instead of raising an error.
TEST_F(FileSystemObjectTest, FileExistsOnlyForFiles) {
  EXPECT_TRUE(exists(kTextData + "site-menu.txt"));
  EXPECT_TRUE(exists(withBackslashes(kTextData + "site-menu.txt")));
  EXPECT_FALSE(exists(kTextData + "missing.txt"));
  EXPECT_FALSE(exists(kTextData));
  EXPECT_FALSE(exists(""));
}

TEST_F(FileSystemObjectTest, ReadsEveryEncodingAsTheSameUtf8) {
  // The five files hold these same three lines in different encodings. A byte order mark must not
  // show up in the text, and the CR LF line ends stay as they are.
  const std::string expected = "1;Caf\u00e9;/cafe.asp\r\n2;Cr\u00e8me br\u00fbl\u00e9e\r\n1;Prix 5 \u20ac\r\n";
  for (const char* name :
       {"cafe-utf8.txt", "cafe-utf8-bom.txt", "cafe-utf16le-bom.txt", "cafe-utf16be-bom.txt", "cafe-windows1252.txt"}) {
    EXPECT_EQ(readAll(kTextData + name), expected) << name;
  }
  EXPECT_EQ(readAll(withBackslashes(kTextData + "cafe-utf8.txt")), expected);
}

TEST_F(FileSystemObjectTest, RefusesWhatItCannotOpenForReading) {
  // One refused call of OpenTextFile, with the error number and the full description it must
  // raise, including the path as it was passed.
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
      {"no such mode", Value(kTextData + "site-menu.txt"), Value(std::int16_t{3}), errnum::kBadFileMode,
       "Bad file mode: 3 is none of reading (1), writing (2) or appending (8)"},
      {"writing a missing file without leave to create", Value(missing), Value(std::int16_t{2}), errnum::kFileNotFound,
       "File not found: " + missing},
      {"appending in a missing folder", Value(kTextData + "absent/x.txt"), Value(std::int16_t{8}),
       errnum::kPathNotFound, "Path not found: " + kTextData + "absent/x.txt"},
  };
  for (const Case& c : cases) {
    const RaisedError error = raisedBy([&] { callMethod(files, "OpenTextFile", c.path, c.mode); });
    EXPECT_EQ(error.source, errsource::kFileSystem) << c.label;
    EXPECT_EQ(error.number, c.number) << c.label;
    EXPECT_EQ(error.description, c.description) << c.label;
  }
  // A mode that is not a number and a call without arguments fail before any file matters, so only
  // their error numbers are compared.
  EXPECT_EQ(raisedBy([&] { callMethod(files, "OpenTextFile", missing, "x"); }).number, errnum::kTypeMismatch);
  EXPECT_EQ(raisedBy([&] { callMethod(files, "OpenTextFile"); }).number, errnum::kWrongArguments);
}

TEST(DecodeFileText, AlwaysGivesUtf8) {
  using namespace std::string_view_literals;  // the bytes hold NUL characters
  // The bytes are views, not C strings, because UTF-16 input contains NUL bytes. Those literals
  // carry the sv suffix; without it the view would end at the first NUL.
  struct Case {
    const char* label;
    std::string_view bytes;
    std::string_view expected;
  };
  // A UTF-16 mark selects UTF-16, and a UTF-8 mark is only dropped: EF BB BF E9 still falls back
  // to windows-1252 and gives U+00E9. Without a mark, well-formed UTF-8 is kept and other input is
  // read as windows-1252, one character for each byte, so the overlong C0 AF becomes U+00C0
  // U+00AF. In UTF-16, an unpaired surrogate or an odd last byte becomes U+FFFD.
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
    // The same bytes passed as an expiring std::string must decode to the same text.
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
  // These paths must be refused with an access error, whereas the path with a NUL is opened
  // separately below because it is expected to count as not found.
  for (const test_support::NonRegularPath& path : special.nonRegular()) {
    const RaisedError error = raisedBy([&] { readAll(path.path); });
    EXPECT_EQ(error.number, errnum::kPathFileAccess) << path.label;
    EXPECT_EQ(error.description, "Path/File access error: " + path.path + " (not a regular file)") << path.label;
  }
  const RaisedError nul = raisedBy([&] { readAll(special.nulPath().path); });
  EXPECT_EQ(nul.number, errnum::kFileNotFound);
}

// A stream's operations in order, each with what it gives ("!" and the error number when it raises).
struct StreamStep {
  const char* member;
  Value argument;
  std::string expected;
};

// Runs one step and turns either its result or its error into a string, so that a table can list
// both in one column. A step marked as having no argument calls the member with an empty argument
// list. An error with number 0x800A0005 comes out as "!800a0005".
std::string outcomeOf(const ObjectRef& stream, const StreamStep& step) {
  try {
    const Value result =
        step.argument.isMissing() ? callMethod(stream, step.member) : callMethod(stream, step.member, step.argument);
    return toText(result);
  } catch (const AutomationError& error) {
    // The "!", eight hexadecimal digits and the terminator take ten bytes, so the text is never
    // cut.
    char number[16];
    std::snprintf(number, sizeof number, "!%08x", static_cast<unsigned>(error.number()));
    return number;
  }
}

// Marks a step without an argument; outcomeOf tests for it with isMissing().
const Value kNone{MissingArgument{}};

TEST_F(FileSystemObjectTest, ReadsLinesCharactersAndKnowsWhereItIs) {
  const test_support::ScratchFolder folder;
  const std::string path = folder.write("lines.txt", "ab\r\ncd\nef\rg\xC3\xA9\xE2\x82\xACh");
  // No mode is passed, and the Write step that raises an error shows that the stream is then open
  // for reading only.
  const ObjectRef stream = toObject(callMethod(files, "OpenTextFile", path));
  const StreamStep steps[] = {
      {"AtEndOfStream", kNone, "False"},
      {"Line", kNone, "1"},
      {"ReadLine", kNone, "ab"},
      {"Line", kNone, "2"},
      {"Column", kNone, "1"},
      {"Read", Value(std::int16_t{1}), "c"},
      {"Column", kNone, "2"},
      {"AtEndOfLine", kNone, "False"},
      {"Read", Value(std::int16_t{1}), "d"},
      {"AtEndOfLine", kNone, "True"},
      {"ReadLine", kNone, ""},
      {"Line", kNone, "3"},
      {"Skip", Value(std::int16_t{1}), ""},
      {"SkipLine", kNone, ""},
      {"Line", kNone, "4"},
      // Characters, not bytes: two of them take five bytes here.
      {"Read", Value(std::int16_t{3}), "g\xC3\xA9\xE2\x82\xAC"},
      {"Column", kNone, "4"},
      {"Read", Value(std::int16_t{-1}), "!800a0005"},
      {"Write", Value("x"), "!800a0036"},
      {"ReadAll", kNone, "h"},
      {"AtEndOfStream", kNone, "True"},
      {"AtEndOfLine", kNone, "True"},
      {"ReadAll", kNone, ""},
      {"ReadLine", kNone, "!800a003e"},
      {"Read", Value(std::int16_t{1}), "!800a003e"},
      {"SkipLine", kNone, "!800a003e"},
      {"Close", kNone, ""},
      {"ReadAll", kNone, "!800a0036"},
  };
  // The steps share one stream and must run in table order. The index goes into the message
  // because members such as Line and Read occur several times.
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_EQ(outcomeOf(stream, steps[i]), steps[i].expected) << "step " << i << ": " << steps[i].member;
  }
}

// Reads the file in binary mode, so that line ends are compared exactly as stored. A file that
// can't be opened gives an empty string, so only a comparison with non-empty text proves that it
// exists.
std::string contentOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST_F(FileSystemObjectTest, WritesCreatesAndAppendsInUtf8WithCrLfLines) {
  const test_support::ScratchFolder folder;
  const std::string path = (folder.path() / "out.txt").string();
  const ObjectRef created = toObject(callMethod(files, "CreateTextFile", path));
  const StreamStep steps[] = {
      {"Write", Value("Caf\xC3\xA9"), ""},
      {"Column", kNone, "5"},
      {"WriteLine", Value(" au lait"), ""},
      {"WriteLine", kNone, ""},
      {"WriteBlankLines", Value(std::int16_t{2}), ""},
      {"Line", kNone, "5"},
      {"ReadLine", kNone, "!800a0036"},
      {"WriteBlankLines", Value(std::int16_t{-1}), "!800a0005"},
      {"Close", kNone, ""},
      {"Write", Value("late"), "!800a0036"},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_EQ(outcomeOf(created, steps[i]), steps[i].expected) << "step " << i << ": " << steps[i].member;
  }
  EXPECT_EQ(contentOf(path), "Caf\xC3\xA9 au lait\r\n\r\n\r\n\r\n");

  // The stream is a temporary released at the end of the statement without a Close, and its text
  // must be in the file by the next line.
  callMethod(toObject(callMethod(files, "OpenTextFile", path, kForAppending)), "Write", "more");
  EXPECT_EQ(contentOf(path), "Caf\xC3\xA9 au lait\r\n\r\n\r\n\r\nmore");
  // Opening for writing discards the old content, so the shorter "new" leaves nothing of the
  // earlier text behind.
  callMethod(toObject(callMethod(files, "OpenTextFile", path, kForWriting)), "Write", "new");
  EXPECT_EQ(contentOf(path), "new");

  // A call that must raise, wrapped in a function so that calls to different members fit in one
  // table.
  struct Refusal {
    const char* label;
    std::function<void()> call;
    std::uint32_t number;
  };
  const std::string absent = (folder.path() / "absent.txt").string();
  const Refusal refusals[] = {
      {"CreateTextFile without overwrite", [&] { callMethod(files, "CreateTextFile", path, kFalse); },
       errnum::kFileAlreadyExists},
      {"CreateTextFile in a missing folder",
       [&] { callMethod(files, "CreateTextFile", (folder.path() / "no" / "x.txt").string()); }, errnum::kPathNotFound},
      {"appending to a missing file", [&] { callMethod(files, "OpenTextFile", absent, kForAppending); },
       errnum::kFileNotFound},
      {"writing to a folder", [&] { callMethod(files, "OpenTextFile", folder.path().string(), kForWriting); },
       errnum::kPathFileAccess},
  };
  for (const Refusal& r : refusals) EXPECT_EQ(raisedBy(r.call).number, r.number) << r.label;
  // The refused append must not have left an empty file behind. The next call also relies on the
  // file still being absent.
  EXPECT_FALSE(exists(absent));
  // With leave to create, a missing file is made, for reading as for writing.
  EXPECT_EQ(toText(callMethod(toObject(callMethod(files, "OpenTextFile", absent, kForReading, kTrue)), "ReadAll")), "");
  EXPECT_TRUE(exists(absent));
}

TEST_F(FileSystemObjectTest, ConfinedReachesOnlyFilesInItsSiteRoot) {
  const test_support::ScratchFolder folder;
  // The root is the "site" folder, and secret.txt lies beside it. Of the links in the root,
  // link.txt and up lead outside, while inner.txt and shortcut stay inside.
  const std::string inside = folder.write("site/data/notes.txt", "inside");
  const std::string outside = folder.write("secret.txt", "outside");
  std::filesystem::create_symlink(outside, folder.path() / "site" / "link.txt");
  std::filesystem::create_directory_symlink(folder.path(), folder.path() / "site" / "up");
  // A relative link target is resolved from the folder that holds the link, so this one means
  // site/data/notes.txt.
  std::filesystem::create_symlink("data/notes.txt", folder.path() / "site" / "inner.txt");
  std::filesystem::create_directory_symlink("data", folder.path() / "site" / "shortcut");
  const std::string root = (folder.path() / "site").string();

  for (const bool followLinks : {false, true}) {
    SCOPED_TRACE(followLinks ? "links followed" : "links not followed");
    files = createObject("Scripting.FileSystemObject");
    // The cast to a reference throws std::bad_cast if the object can't be confined, so the test
    // can't go on with an unconfined one.
    dynamic_cast<RootConfinable&>(*files).confineTo({root, followLinks});
    EXPECT_EQ(readAll(inside), "inside");
    EXPECT_EQ(readAll(withBackslashes(inside)), "inside");
    // A path with ".." is allowed as long as it resolves to a place inside the root.
    EXPECT_TRUE(exists(root + "/data/../data/notes.txt"));
    // The second pass finds new.txt left by the first, so it also shows that CreateTextFile
    // overwrites when no overwrite argument is given.
    const ObjectRef written = toObject(callMethod(files, "CreateTextFile", root + "/data/new.txt"));
    callMethod(written, "Write", "ok");
    EXPECT_EQ(contentOf(root + "/data/new.txt"), "ok");

    struct Case {
      const char* label;
      std::string path;
      std::string description;
    };
    const std::string denied = "Permission denied: ";
    const std::string notFollowed = " is reached through a symbolic link, and links are not followed";
    const std::string leadsOut = " lies outside the site root " + root + " (a link on its path leads out of it)";
    // The last path is refused even though it ends inside the root: "up" leads to the scratch
    // folder, and "site/data/notes.txt" leads back in. Leaving the root at any point on the way is
    // enough.
    std::vector<Case> cases = {
        {"beside the root", outside, denied + outside + " lies outside the site root " + root},
        {"climbing out", root + "/../secret.txt",
         denied + root + "/../secret.txt lies outside the site root " + root},
        {"a link to a file outside", root + "/link.txt",
         denied + root + "/link.txt" + (followLinks ? leadsOut : notFollowed)},
        {"a link to a folder outside", root + "/up/secret.txt",
         denied + root + "/up/secret.txt" + (followLinks ? leadsOut : notFollowed)},
        {"a link out that leads back in", root + "/up/site/data/notes.txt",
         denied + root + "/up/site/data/notes.txt" + (followLinks ? leadsOut : notFollowed)},
    };
    // These links stay inside the root, so they are refused only while links are not followed. The
    // other pass opens them further down.
    if (!followLinks) {
      cases.push_back({"a link to a file inside", root + "/inner.txt", denied + root + "/inner.txt" + notFollowed});
      cases.push_back({"a link to a folder inside", root + "/shortcut/notes.txt",
                       denied + root + "/shortcut/notes.txt" + notFollowed});
    }
    for (const Case& c : cases) {
      // Every path is tried in five ways, and each must raise the same error. That includes
      // FileExists, which raises here instead of answering false. The lambdas refer to `c` and are
      // called within the same iteration.
      for (const auto& [how, call] : std::vector<std::pair<const char*, std::function<void()>>>{
               {"read", [&] { readAll(c.path); }},
               {"exists", [&] { exists(c.path); }},
               {"create", [&] { callMethod(files, "CreateTextFile", c.path); }},
               {"append", [&] { callMethod(files, "OpenTextFile", c.path, kForAppending, kTrue); }},
               {"get", [&] { callMethod(files, "GetFile", c.path); }},
           }) {
        const RaisedError error = raisedBy(call);
        EXPECT_EQ(error.number, errnum::kPermissionDenied) << c.label << ", " << how;
        EXPECT_EQ(error.description, c.description) << c.label << ", " << how;
      }
    }
    if (followLinks) {
      // Links that stay inside lead where they point, for writing as for reading.
      EXPECT_EQ(readAll(root + "/inner.txt"), "inside");
      EXPECT_EQ(readAll(root + "/shortcut/notes.txt"), "inside");
      // The append must go to the file the link points to and leave the link itself in place, not
      // put a regular file where the link was.
      callMethod(toObject(callMethod(files, "OpenTextFile", root + "/inner.txt", kForAppending)), "Write", "+");
      EXPECT_EQ(contentOf(inside), "inside+");
      EXPECT_TRUE(std::filesystem::is_symlink(root + "/inner.txt"));
      // Cuts the appended "+" off again, leaving the six bytes of "inside".
      std::filesystem::resize_file(inside, 6);
    }
  }
  // Checked after both passes, since a refused create or append could have changed the file before
  // raising its error.
  EXPECT_EQ(contentOf(outside), "outside");
}

TEST_F(FileSystemObjectTest, GetFileAndFolderExists) {
  const test_support::ScratchFolder folder;
  const std::string path = folder.write("a/b.txt", "12345");
  // GetFile has to accept backslashes as separators, and Name must still be just the last part of
  // the path.
  const ObjectRef file = toObject(callMethod(files, "GetFile", withBackslashes(path)));
  EXPECT_EQ(toText(getProperty(file, "Name")), "b.txt");
  EXPECT_EQ(toText(getProperty(file, "Size")), "5");
  // The time depends on when the test runs, so only the type of the value is checked.
  EXPECT_EQ(getProperty(file, "DateLastModified").type(), ValueType::Date);
  // Without arguments the stream is opened for reading.
  EXPECT_EQ(toText(callMethod(toObject(callMethod(file, "OpenAsTextStream")), "ReadAll")), "12345");
  EXPECT_EQ(raisedBy([&] { callMethod(files, "GetFile", path + "x"); }).number, errnum::kFileNotFound);
  EXPECT_TRUE(toTruth(callMethod(files, "FolderExists", (folder.path() / "a").string())));
  // FolderExists answers false for a file, the counterpart of FileExists answering false for a
  // folder.
  EXPECT_FALSE(toTruth(callMethod(files, "FolderExists", path)));
  EXPECT_FALSE(toTruth(callMethod(files, "FolderExists", (folder.path() / "z").string())));
}

}  // namespace
}  // namespace tavrin::platform
