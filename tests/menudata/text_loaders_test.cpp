/*
 * Checks how a text menu gets from a file or a string into a MenuData, and what state a failed
 * load leaves behind. The fixture hands the same MenuData, tag names and server to each load of a
 * test, so the separator, path, text and document that one load stores are what the next one
 * starts from. A test of a failing load first puts in a document of its own, catches the error
 * with raisedBy, then compares document identity and stored path to see how far the load got. The
 * last test gives several MenuData one cached tree and changes a process-wide interval, which it
 * restores at its end.
 */
#include "menudata/text_loaders.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>

#include <memory>
#include <string>

#include "menudata/menu_errors.h"
#include "platform/automation/error.h"
#include "platform/automation/page_diagnostics.h"
#include "platform/classes/class_registry.h"
#include "platform/pagehost/page.h"
#include "platform/xml/document.h"
#include "platform/xml/document_cache.h"
#include "support/non_regular_files.h"
#include "support/raised_error.h"
#include "support/scratch_folder.h"
#include "support/windows_path.h"
#include "text_test_support.h"

namespace tavrin::menudata {
namespace {

namespace errnum = platform::errnum;
using platform::MissingArgument;
using platform::Value;
using test_support::raisedBy;
using test_support::RaisedError;
using testing::kSiteMenuDocument;

const std::string kDataDir = TAVRIN_TEST_DATA_DIR;
const std::string kSiteMenuFile = kDataDir + "/text/site-menu.txt";
// Stands for an argument the page left out, which is a different value from an empty one or an
// empty text.
const Value kNoSeparator{MissingArgument{}};

using test_support::withBackslashes;

// The source is compared as well, so an error with the right number that came from the runtime and
// not from the component fails the check.
void expectComponentError(const RaisedError& error, std::uint32_t number, std::string_view description) {
  EXPECT_EQ(error.source, kComponentErrorSource);
  EXPECT_EQ(error.number, number);
  EXPECT_EQ(error.description, description);
}

// One component's text state, with a server for the site under the test data.
class TextLoadersTest : public ::testing::Test {
 protected:
  MenuData data;
  TagNames tags;
  // The page lies in the site root, so a path relative to the page and one from the root name the
  // same file. Tests replace this member to load with another server or with none.
  platform::ObjectRef server = std::make_shared<platform::Server>(platform::SiteLocation{kDataDir, "/default.asp"});

  void loadFile(std::string_view path, const Value& separator = kNoSeparator) {
    loadTextFile(data, tags, server, path, separator);
  }
  void loadString(std::string_view text, const Value& separator = kNoSeparator) {
    loadTextString(data, tags, text, separator);
  }
  // The held document, rendered.
  std::string held() const { return testing::render(platform::asNativeDocument(data.document)->tree()); }
  // Installs a held document of the page's own, to show which loads replace it.
  platform::ObjectRef holdPagesDocument() {
    data.document = platform::createObject("Microsoft.XMLDOM");
    return data.document;
  }
};

TEST_F(TextLoadersTest, ResolvesVirtualAndPhysicalPaths) {
  struct Case {
    const char* label;
    std::string path;
    std::string storedPath;
  };
  const std::string windowsFolder = withBackslashes(kDataDir + "/text");
  // A virtual path is stored as the file it maps to, a path with backslashes as it was written.
  // The last case mixes both separators: its forward slash sends it to the server first, as the
  // test without a server shows, and then it is used unchanged.
  const Case cases[] = {
      {"virtual from the site root", "/text/site-menu.txt", kSiteMenuFile},
      {"virtual from the page's folder", "text/site-menu.txt", kSiteMenuFile},
      {"physical with backslashes", withBackslashes(kSiteMenuFile), withBackslashes(kSiteMenuFile)},
      {"mapped, then taken as written", windowsFolder + "/site-menu.txt", windowsFolder + "/site-menu.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    loadFile(c.path);
    EXPECT_EQ(data.textFilePath, c.storedPath);
    EXPECT_EQ(held(), kSiteMenuDocument);
  }
}

TEST_F(TextLoadersTest, ReadsFilesInEveryEncodingAlike) {
  // The tree holds UTF-8 whatever the file held. The euro sign is the byte 80 in windows-1252 but
  // E2 82 AC in UTF-8, so a wrong guess at the encoding shows in the last title.
  const std::string expected =
      "<TREE><ITEM><TITLE>Caf\u00e9</TITLE><HREF>/cafe.asp</HREF>"
      "<ITEM><TITLE>Cr\u00e8me br\u00fbl\u00e9e</TITLE></ITEM></ITEM>"
      "<ITEM><TITLE>Prix 5 \u20ac</TITLE></ITEM></TREE>";
  for (const char* name :
       {"cafe-utf8.txt", "cafe-utf8-bom.txt", "cafe-utf16le-bom.txt", "cafe-utf16be-bom.txt", "cafe-windows1252.txt"}) {
    SCOPED_TRACE(name);
    loadFile(std::string("/text/") + name);
    EXPECT_EQ(held(), expected);
  }
}

TEST_F(TextLoadersTest, KeepsASeparatorForLaterLoads) {
  loadString("1|Home|/", Value("|"));
  EXPECT_EQ(held(), "<TREE><ITEM><TITLE>Home</TITLE><HREF>/</HREF></ITEM></TREE>");

  struct Case {
    const char* label;
    Value separator;
  };
  const Case keeping[] = {{"left out", kNoSeparator}, {"empty text", Value("")}, {"empty value", Value()}};
  for (const Case& c : keeping) {
    SCOPED_TRACE(c.label);
    // The semicolon in the address proves which separator is in force: with "|" kept it is plain
    // text, with ";" the line would be cut there.
    loadString("1|Next|/next;x", c.separator);
    EXPECT_EQ(held(), "<TREE><ITEM><TITLE>Next</TITLE><HREF>/next;x</HREF></ITEM></TREE>");
    EXPECT_EQ(data.separator, "|");
  }

  // A separator of two characters is matched as a whole, giving 1, Home and /default.asp; cutting
  // at each single bar would leave empty fields between them.
  loadString("1||Home||/default.asp", Value("||"));
  EXPECT_EQ(held(), "<TREE><ITEM><TITLE>Home</TITLE><HREF>/default.asp</HREF></ITEM></TREE>");

  // The file loader takes its separator even when the path is then refused.
  raisedBy([&] { loadFile("", Value("#")); });
  EXPECT_EQ(data.separator, "#");
}

TEST_F(TextLoadersTest, NamesElementsFromTheTagSettingsOfTheLoad) {
  tags.item = "entry";
  tags.title = "label";
  // A line without an address gets no HREF element, and the root keeps its name because only item
  // and title were changed.
  loadString("1;Home");
  EXPECT_EQ(held(), "<TREE><entry><label>Home</label></entry></TREE>");
}

TEST_F(TextLoadersTest, EmptyPathChangesNothingButTheSeparator) {
  const platform::ObjectRef before = holdPagesDocument();
  data.textFilePath = "/earlier/menu.txt";
  // The two spaces at the end belong to the description and are compared too.
  expectComponentError(raisedBy([&] { loadFile(""); }), kErrorSourceMissing,
                       "The source File must be specified (Error 1)  ");
  EXPECT_EQ(data.document, before);
  EXPECT_EQ(data.textFilePath, "/earlier/menu.txt");
}

TEST_F(TextLoadersTest, MissingFileLeavesANewEmptyDocument) {
  struct Case {
    const char* label;
    std::string path;
    std::string storedPath;
  };
  const Case cases[] = {
      {"virtual path", "/text/missing.txt", kDataDir + "/text/missing.txt"},
      {"a folder is no file", "/text", kDataDir + "/text"},
      // A bare name is not looked for: neither an older path nor the stored text is loaded instead.
      {"bare name", "site-menu.txt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    data.textFilePath = kSiteMenuFile;
    data.textString = "1;Stored";
    // before keeps the old document alive, so the new one cannot reuse its address and the
    // comparison below is reliable.
    const platform::ObjectRef before = holdPagesDocument();
    expectComponentError(raisedBy([&] { loadFile(c.path); }), kErrorFileNotFound, "File not found. (2)  ");
    EXPECT_NE(data.document, before);
    EXPECT_EQ(held(), "");
    EXPECT_EQ(data.textFilePath, c.storedPath);
  }
}

TEST_F(TextLoadersTest, WhatIsNoRegularFileIsAMissingFileAtOnce) {
  const test_support::ScratchFolder folder;
  const test_support::NonRegularFiles special(folder.path() / "special", kSiteMenuFile);
  // The scratch folder lies outside the site, so its files are named by physical path. Opening a
  // named pipe for reading can block until a writer comes, which is why a load must not simply
  // open whatever it is given.
  for (const test_support::NonRegularPath& path : special.paths()) {
    expectComponentError(raisedBy([&] { loadFile(withBackslashes(path.path)); }), kErrorFileNotFound,
                         "File not found. (2)  ");
  }
}

TEST_F(TextLoadersTest, BareNameOnANewInstanceIsAMissingFile) {
  EXPECT_EQ(raisedBy([&] { loadFile("menu.txt"); }).number, kErrorFileNotFound);
  // Nothing was loaded before, so this empty document was made by the failed load itself.
  EXPECT_EQ(held(), "");
}

TEST_F(TextLoadersTest, FailedMappingChangesNothing) {
  struct Case {
    const char* label;
    platform::ObjectRef server;
    std::string path;
    std::uint32_t error;
  };
  // The third row copies the working server before the loop sets the member to null. Mapping comes
  // before any change to data, so unlike a missing file these failures leave the old document and
  // path in place.
  const Case cases[] = {
      {"no server", nullptr, "/text/site-menu.txt", errnum::kObjectRequired},
      {"no server, backslashes too", nullptr, withBackslashes(kDataDir) + "/text/site-menu.txt",
       errnum::kObjectRequired},
      {"mapping refused", server, "/../outside.txt", errnum::kPathFileAccess},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    server = c.server;
    data.textFilePath = "/earlier/menu.txt";
    const platform::ObjectRef before = holdPagesDocument();
    EXPECT_EQ(raisedBy([&] { loadFile(c.path); }).number, c.error);
    EXPECT_EQ(data.document, before);
    EXPECT_EQ(data.textFilePath, "/earlier/menu.txt");
  }
}

TEST_F(TextLoadersTest, StringLoadIgnoresAnEarlierFile) {
  loadFile("/text/site-menu.txt");
  loadString("1;Fresh");
  EXPECT_EQ(held(), "<TREE><ITEM><TITLE>Fresh</TITLE></ITEM></TREE>");
  // The string load clears the path and stores its text, so the two never describe different
  // menus.
  EXPECT_EQ(data.textFilePath, "");
  EXPECT_EQ(data.textString, "1;Fresh");
}

// The parser's own errors pass through as raised, on the new document.
TEST_F(TextLoadersTest, FailedParseKeepsWhatWasBuilt) {
  const platform::ObjectRef before = holdPagesDocument();
  // B skips from level 1 to 3 and is still put inside A. The line of level 0 has no parent to go
  // into and raises the error, after A and B were already added.
  const RaisedError error = raisedBy([&] { loadString("1;A\r\n3;B\r\n0;C"); });
  EXPECT_EQ(error.source, platform::errsource::kRuntime);
  EXPECT_EQ(error.number, errnum::kObjectRequired);
  EXPECT_NE(data.document, before);
  EXPECT_EQ(held(), "<TREE><ITEM><TITLE>A</TITLE><ITEM><TITLE>B</TITLE></ITEM></ITEM></TREE>");
}

// A settled text menu is read once: its loads share the tree while the file,
// the separator and the tag names stay the same, and each load still warns.
TEST_F(TextLoadersTest, LoadsOfAnUnchangedFileShareOneTree) {
  // With no interval each load looks at the file again, so the change made further down is noticed
  // without waiting.
  platform::xml::setDocumentRecheckInterval(std::chrono::steady_clock::duration::zero());
  test_support::ScratchFolder site;
  const std::string path = site.write("menu.txt", "1;A\n");
  const auto settle = [&] {
    // The first entry is the access time, left alone; the second dates the last write 60 seconds
    // back, so that the file counts as settled.
    const timespec past[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 60, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
  };
  settle();
  server = std::make_shared<platform::Server>(platform::SiteLocation{site.path().string(), "/default.asp", true});
  // Returns the address of the tree, since equal addresses are what proves sharing. The inner
  // block ends the diagnostics scope before its entries are counted.
  const auto load = [&](MenuData& into, const Value& separator, std::size_t& warnings) {
    platform::PageDiagnostics diagnostics;
    {
      const platform::DiagnosticsScope scope(diagnostics);
      loadTextFile(into, tags, server, "/menu.txt", separator);
    }
    warnings = diagnostics.entries().size();
    return &platform::asNativeDocument(into.document)->tree();
  };
  std::size_t warnings = 0;
  MenuData first;
  MenuData second;
  const platform::xml::Tree* shared = load(first, kNoSeparator, warnings);
  // The file ends in a lone LF, which stays in the title and gives one warning; the later version
  // ends in CR LF and gives none.
  EXPECT_EQ(warnings, 1u);
  EXPECT_EQ(load(second, kNoSeparator, warnings), shared);
  EXPECT_EQ(warnings, 1u);
  // Changing one document leaves the other as the file made it.
  platform::xml::Tree& changed = platform::asNativeDocument(first.document)->treeToChange();
  // treeToChange() has to give first a tree of its own; a write to the shared one would show up in
  // the next load into second.
  changed.setText(changed.documentElement(), "changed");
  EXPECT_EQ(testing::render(*load(second, kNoSeparator, warnings)), "<TREE><ITEM><TITLE>A\n</TITLE></ITEM></TREE>");

  MenuData other;
  // Under another separator the same line has no level.
  EXPECT_EQ(raisedBy([&] { load(other, Value("|"), warnings); }).number, errnum::kTypeMismatch);
  tags.title = "NAME";
  // The failed load left "|" as the separator of other, so ";" is passed here and then kept for
  // the last load.
  EXPECT_EQ(testing::render(*load(other, Value(";"), warnings)), "<TREE><ITEM><NAME>A\n</NAME></ITEM></TREE>");
  tags.title = "TITLE";
  site.write("menu.txt", "1;B\r\n");
  // Both versions are dated a minute back, possibly to the same second, so the date alone may not
  // tell them apart; their sizes, 4 and 5 bytes, do differ.
  settle();
  EXPECT_EQ(testing::render(*load(other, kNoSeparator, warnings)), "<TREE><ITEM><TITLE>B</TITLE></ITEM></TREE>");
  EXPECT_EQ(warnings, 0u);
  // The interval outlives this test, so the default is put back for the tests that run after it.
  platform::xml::setDocumentRecheckInterval(platform::xml::kDefaultDocumentRecheckInterval);
}

}  // namespace
}  // namespace tavrin::menudata
