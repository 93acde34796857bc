#include "platform/xml/document_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_folder.h"
#include "xml_test_support.h"

namespace tavrin::platform {
namespace {

using test_support::ScratchFolder;
using xml_testing::markupOf;

// Dates the file `seconds` after the start of 2020, long settled, as a
// deployed site's menu is.
void setModified(const std::string& path, std::time_t seconds, long nanoseconds = 0) {
  const timespec times[2] = {{0, UTIME_OMIT}, {1'577'836'800 + seconds, nanoseconds}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::string loadedMarkup(const std::string& path, const FileRoot& root = {}) {
  xml::CopyOnWriteTree tree;
  EXPECT_TRUE(xml::loadFile(tree, path, root)) << path;
  return markupOf(tree.read());
}

// Each test starts from an empty cache of the default size that looks at a
// cached file's identity on every load, unless a test says otherwise.
class XmlDocumentCache : public ::testing::Test {
 protected:
  XmlDocumentCache() {
    reset();
    xml::setDocumentRecheckInterval(std::chrono::steady_clock::duration::zero());
  }
  ~XmlDocumentCache() override {
    reset();
    xml::setDocumentRecheckInterval(xml::kDefaultDocumentRecheckInterval);
  }
  static void reset() {
    xml::setDocumentCacheLimit(0);
    xml::setDocumentCacheLimit(xml::kDefaultDocumentCacheBytes);
  }
  ScratchFolder folder;
};

TEST_F(XmlDocumentCache, KeepsASettledFileAndParsesItAgainOnceItChanged) {
  const std::string path = folder.write("menu.xml", "<TREE><ITEM>a</ITEM></TREE>");
  setModified(path, 0);
  EXPECT_EQ(loadedMarkup(path), "<TREE><ITEM>a</ITEM></TREE>");
  const std::size_t cached = xml::documentCacheBytes();
  EXPECT_GT(cached, 0u);
  EXPECT_EQ(xml::documentCacheBytes(), cached);
  // Served from the cache: bytes changed behind the same identity are not read.
  folder.write("menu.xml", "<TREE><ITEM>z</ITEM></TREE>");
  setModified(path, 0);
  EXPECT_EQ(loadedMarkup(path), "<TREE><ITEM>a</ITEM></TREE>");

  struct Edit {
    const char* label;
    const char* content;
    std::time_t seconds;
    long nanoseconds;
  };
  const Edit edits[] = {
      {"same size, one nanosecond later", "<TREE><ITEM>b</ITEM></TREE>", 0, 1},
      {"same time, another size", "<TREE><ITEM>cc</ITEM></TREE>", 0, 1},
      {"same size, a time before", "<TREE><ITEM>d</ITEM></TREE>", -1, 0},
  };
  for (const Edit& edit : edits) {
    folder.write("menu.xml", edit.content);
    setModified(path, edit.seconds, edit.nanoseconds);
    EXPECT_EQ(loadedMarkup(path), edit.content) << edit.label;
    EXPECT_EQ(loadedMarkup(path), edit.content) << edit.label << ", again";
  }

  // A new file in the old one's place is another inode.
  const std::string replacement = folder.write("new.xml", "<TREE><ITEM>e</ITEM></TREE>");
  setModified(replacement, 0);
  std::filesystem::rename(replacement, path);
  EXPECT_EQ(loadedMarkup(path), "<TREE><ITEM>e</ITEM></TREE>");
}

TEST_F(XmlDocumentCache, AFileChangedJustNowIsReadAtEveryLoad) {
  // Its time stamp may not change again when it changes again within the same tick.
  const std::string path = folder.write("menu.xml", "<TREE><ITEM>a</ITEM></TREE>");
  EXPECT_EQ(loadedMarkup(path), "<TREE><ITEM>a</ITEM></TREE>");
  EXPECT_EQ(xml::documentCacheBytes(), 0u);
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  folder.write("menu.xml", "<TREE><ITEM>b</ITEM></TREE>");
  const timespec sameTime[2] = {{0, UTIME_OMIT}, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), sameTime, 0), 0);
  EXPECT_EQ(loadedMarkup(path), "<TREE><ITEM>b</ITEM></TREE>");
}

TEST_F(XmlDocumentCache, LoadsShareOneTreeUntilOneChangesIt) {
  const std::string path = folder.write("menu.xml", "<TREE><ITEM>a</ITEM></TREE>");
  setModified(path, 0);
  xml::CopyOnWriteTree first;
  ASSERT_TRUE(xml::loadFile(first, path));
  xml::CopyOnWriteTree second;
  ASSERT_TRUE(xml::loadFile(second, path));
  EXPECT_EQ(&first.read(), &second.read());
  xml::Tree& changed = first.write();
  changed.setText(changed.documentElement(), "changed by one page");
  xml::Tree& grown = second.write();
  grown.appendChild(grown.documentElement(), grown.createElement("MORE"));
  EXPECT_EQ(markupOf(first.read()), "<TREE>changed by one page</TREE>");
  EXPECT_EQ(markupOf(second.read()), "<TREE><ITEM>a</ITEM><MORE/></TREE>");
  EXPECT_EQ(loadedMarkup(path), "<TREE><ITEM>a</ITEM></TREE>");
}

// An empty tree is no loaded one: nothing may reuse what was written from it, and a page that builds on it
// builds on a tree of its own.
TEST_F(XmlDocumentCache, AnEmptyTreeIsNeverSharedAsALoadedOne) {
  xml::CopyOnWriteTree built;
  EXPECT_EQ(built.unchanged(), nullptr);
  xml::Tree& own = built.write();
  own.appendChild(xml::kDocumentNode, own.createElement("TREE"));
  EXPECT_EQ(built.unchanged(), nullptr);
  EXPECT_EQ(markupOf(built.read()), "<TREE/>");
  const xml::CopyOnWriteTree later;
  EXPECT_EQ(later.unchanged(), nullptr);
  EXPECT_EQ(markupOf(later.read()), "");
}

TEST_F(XmlDocumentCache, TrustsALookAtTheFileForTheRecheckInterval) {
  const std::string path = folder.write("menu.xml", "<TREE><ITEM>a</ITEM></TREE>");
  setModified(path, 0);
  xml::setDocumentRecheckInterval(std::chrono::hours(1));
  EXPECT_EQ(loadedMarkup(path), "<TREE><ITEM>a</ITEM></TREE>");
  // Within the interval the file is not looked at: neither a new version nor its removal is seen.
  folder.write("menu.xml", "<TREE><ITEM>b</ITEM></TREE>");
  setModified(path, 1);
  EXPECT_EQ(loadedMarkup(path), "<TREE><ITEM>a</ITEM></TREE>");
  // The same path under a root, or with links followed, is another path: it is opened and confined.
  const FileRoot root{folder.path().string()};
  EXPECT_EQ(loadedMarkup(path, root), "<TREE><ITEM>b</ITEM></TREE>");
  EXPECT_EQ(loadedMarkup(path, {root.folder, true}), "<TREE><ITEM>b</ITEM></TREE>");
  std::filesystem::remove(path);
  xml::CopyOnWriteTree tree;
  EXPECT_FALSE(xml::loadFile(tree, path, {(folder.path() / "elsewhere").string()}));
  EXPECT_EQ(loadedMarkup(path), "<TREE><ITEM>a</ITEM></TREE>");
  // Past it, the file is looked at again.
  xml::setDocumentRecheckInterval(std::chrono::steady_clock::duration::zero());
  EXPECT_FALSE(xml::loadFile(tree, path));
  EXPECT_EQ(tree.read().nodeCount(), 1u);
  // A file that cannot be opened is not remembered, even under a long interval.
  xml::setDocumentRecheckInterval(std::chrono::hours(1));
  EXPECT_FALSE(xml::loadFile(tree, path));
}

TEST_F(XmlDocumentCache, FailuresAreNotKeptAndTheLimitBoundsWhatIs) {
  const std::string broken = folder.write("broken.xml", "<TREE>");
  setModified(broken, 0);
  xml::CopyOnWriteTree tree;
  EXPECT_FALSE(xml::loadFile(tree, broken));
  EXPECT_FALSE(xml::loadFile(tree, broken));
  EXPECT_EQ(tree.read().nodeCount(), 1u);
  EXPECT_FALSE(xml::loadFile(tree, folder.path().string()));
  EXPECT_EQ(xml::documentCacheBytes(), 0u);

  std::vector<std::string> paths;
  for (int i = 0; i < 8; ++i) {
    paths.push_back(
        folder.write("menu" + std::to_string(i) + ".xml", "<TREE><ITEM>" + std::to_string(i) + "</ITEM></TREE>"));
    setModified(paths.back(), 0);
  }
  ASSERT_TRUE(xml::loadFile(tree, paths[0]));
  const std::size_t one = xml::documentCacheBytes();
  xml::setDocumentCacheLimit(3 * one);
  for (const std::string& path : paths) ASSERT_TRUE(xml::loadFile(tree, path));
  EXPECT_LE(xml::documentCacheBytes(), 3 * one);
  EXPECT_GE(xml::documentCacheBytes(), one);
  EXPECT_EQ(loadedMarkup(paths[0]), "<TREE><ITEM>0</ITEM></TREE>");  // evicted long ago, read again

  xml::setDocumentCacheLimit(one - 1);  // smaller than any tree: nothing is kept
  EXPECT_EQ(xml::documentCacheBytes(), 0u);
  EXPECT_EQ(loadedMarkup(paths[7]), "<TREE><ITEM>7</ITEM></TREE>");
  EXPECT_EQ(xml::documentCacheBytes(), 0u);
}

TEST_F(XmlDocumentCache, ServesPagesOnManyThreadsAtOnce) {
  std::vector<std::string> paths;
  for (int i = 0; i < 4; ++i) {
    paths.push_back(
        folder.write("menu" + std::to_string(i) + ".xml", "<TREE><ITEM>" + std::to_string(i) + "</ITEM></TREE>"));
    setModified(paths.back(), 0);
  }
  xml::setDocumentCacheLimit(2 * 1024);  // small enough that threads evict each other's entries
  xml::setDocumentRecheckInterval(std::chrono::seconds(1));
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (std::size_t t = 0; t < wrong.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round) {
        const std::size_t i = (t + static_cast<std::size_t>(round)) % paths.size();
        xml::CopyOnWriteTree tree;
        if (!xml::loadFile(tree, paths[i]) ||
            markupOf(tree.read()) != "<TREE><ITEM>" + std::to_string(i) + "</ITEM></TREE>") {
          ++wrong[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t t = 0; t < wrong.size(); ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace tavrin::platform
