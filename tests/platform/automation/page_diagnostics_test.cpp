// The per-page diagnostics list, and what the file-system object and the XML
// document service record on it.
#include "platform/automation/page_diagnostics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/automation/object.h"
#include "platform/classes/class_registry.h"

namespace tavrin::platform {
namespace {

using Kind = PageDiagnostics::Kind;

std::vector<std::string> texts(const PageDiagnostics& diagnostics) {
  std::vector<std::string> result;
  for (const PageDiagnostics::Entry& entry : diagnostics.entries()) result.push_back(entry.text);
  return result;
}

// Scopes nest: the inner one diverts entries to its own list, and when it ends the outer list
// receives them again. So "a" and "c" land in the first list and "b" in the second.
TEST(PageDiagnostics, GoToThePageOfTheThreadThatRecordsThem) {
  PageDiagnostics first;
  PageDiagnostics second;
  // Without an open scope on this thread the entry has nowhere to go, and the call must simply do
  // nothing.
  addPageDetail("no page runs: dropped");
  {
    const DiagnosticsScope outer(first);
    addPageDetail("a");
    {
      const DiagnosticsScope inner(second);
      addPageWarning("b", PageDiagnostics::Topic::LineEnds);
    }
    addPageNote("c");
    addPageNote("c");  // said once
  }
  addPageDetail("after: dropped");
  ASSERT_EQ(first.entries().size(), 2u);
  EXPECT_EQ(first.entries()[0].kind, Kind::Detail);
  EXPECT_EQ(first.entries()[1].kind, Kind::Note);
  EXPECT_EQ(texts(first), (std::vector<std::string>{"a", "c"}));
  ASSERT_EQ(second.entries().size(), 1u);
  EXPECT_EQ(second.entries()[0].topic, PageDiagnostics::Topic::LineEnds);
}

TEST(PageDiagnostics, PagesOnParallelThreadsKeepTheirOwn) {
  // The list has its full size before the threads start, so the references they hold stay valid.
  std::vector<PageDiagnostics> pages(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    threads.emplace_back([&pages, i] {
      const DiagnosticsScope scope(pages[i]);
      // The text names page and entry, so an entry that strays into another page's list would show
      // in the count or in the last text.
      for (int n = 0; n < 1000; ++n) addPageDetail("page " + std::to_string(i) + " entry " + std::to_string(n));
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    ASSERT_EQ(pages[i].entries().size(), 1000u);
    EXPECT_EQ(pages[i].entries().back().text, "page " + std::to_string(i) + " entry 999");
  }
}

// The limit counts bytes, and the dots appear just when something was cut. In the last case byte 3
// is the first half of a letter, so the cut moves back to 2.
TEST(PageDiagnostics, QuotedExcerptsStopAtACharacterBoundary) {
  EXPECT_EQ(quotedExcerpt("short"), "\"short\"");
  EXPECT_EQ(quotedExcerpt("abcdef", 4), "\"abcd...\"");
  EXPECT_EQ(quotedExcerpt("ab\xC3\xA9z", 3), "\"ab...\"");  // never half of the two-byte letter
}

class FileDiagnosticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the test's name, which keeps tests that run at the same time apart.
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("diagnostics-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Leftovers of an interrupted run would otherwise mix with the new files.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string file(const std::string& name, std::string_view bytes) const {
    const std::filesystem::path path = folder_ / name;
    // Binary mode keeps the line ends as given, and the temporary stream closes with this
    // statement, so the file is complete before it is read.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  std::filesystem::path folder_;
};

TEST_F(FileDiagnosticsTest, AFailedXmlLoadSaysWhy) {
  struct Case {
    const char* label;
    std::string location;
    std::string detail;
  };
  const std::string missing = (folder_ / "absent.xml").string();
  // Columns count from 1: two spaces, the six characters of the opening tag and "</" fill columns
  // 1 to 10, so the mismatched name starts at 11.
  const std::string bad = file("bad.xml", "<TREE>\n  <ITEM></ITEMS>\n</TREE>");
  const Case cases[] = {
      {"missing", missing, "The file \"" + missing + "\" cannot be opened: No such file or directory"},
      {"malformed", bad, "The file \"" + bad + "\" is not well-formed XML: mismatched tag (line 2, column 11)"},
      {"empty location", "", ""},
  };
  for (const Case& c : cases) {
    // A new list for each case, declared before its scope so that the scope closes first. The
    // empty location fails without leaving an entry.
    PageDiagnostics diagnostics;
    const DiagnosticsScope scope(diagnostics);
    EXPECT_FALSE(toTruth(callMethod(createObject("Microsoft.XMLDOM"), "Load", c.location))) << c.label;
    EXPECT_EQ(texts(diagnostics), c.detail.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.detail})
        << c.label;
  }
  PageDiagnostics diagnostics;
  const DiagnosticsScope scope(diagnostics);
  EXPECT_FALSE(toTruth(callMethod(createObject("Microsoft.XMLDOM"), "LoadXML", "<a>\n<b>")));
  // The text ends after the three characters of the second line, so the missing end is reported at
  // column 4.
  EXPECT_EQ(texts(diagnostics),
            std::vector<std::string>{"The XML text is not well-formed XML: no element found (line 2, column 4)"});
}

TEST_F(FileDiagnosticsTest, FileExistsSaysWhyNot) {
  const ObjectRef files = createObject("Scripting.FileSystemObject");
  const std::string missing = (folder_ / "absent.txt").string();
  PageDiagnostics diagnostics;
  const DiagnosticsScope scope(diagnostics);
  EXPECT_TRUE(toTruth(callMethod(files, "FileExists", file("menu.txt", "1;A\r\n"))));
  EXPECT_FALSE(toTruth(callMethod(files, "FileExists", missing)));
  EXPECT_FALSE(toTruth(callMethod(files, "FileExists", folder_.string())));
  // Three calls leave two entries: a file that exists records nothing, while a folder is refused
  // with a reason of its own.
  EXPECT_EQ(texts(diagnostics),
            (std::vector<std::string>{"The file \"" + missing + "\" cannot be opened: No such file or directory",
                                      "The file \"" + folder_.string() + "\" cannot be opened: not a regular file"}));
}

// The menu format's line ends are the component's concern: a page's own text file is read as it is.
TEST_F(FileDiagnosticsTest, ReadingATextFileWithLineFeedsOnlyIsNoConcernOfTheFileSystemObject) {
  const ObjectRef files = createObject("Scripting.FileSystemObject");
  PageDiagnostics diagnostics;
  const DiagnosticsScope scope(diagnostics);
  // The 1 opens the file for reading. A lone line feed ends ReadLine, and ReadAll returns the rest
  // with its line feed kept.
  const ObjectRef stream = toObject(callMethod(files, "OpenTextFile", file("lf.txt", "a\nb\n"), std::int16_t{1}));
  EXPECT_EQ(toText(callMethod(stream, "ReadLine")), "a");
  EXPECT_EQ(toText(callMethod(stream, "ReadAll")), "b\n");
  EXPECT_TRUE(diagnostics.entries().empty());
}

}  // namespace
}  // namespace tavrin::platform
