#include "host/serve/page_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/scratch_folder.h"

namespace tavrin::host::serve {
namespace {

// The text the parsed page writes first.
std::string firstText(const ParsedPage& page) {
  const Block body = page.result.program.body;
  if (body == nullptr || body->kind != StmtKind::WriteText) return {};
  return std::string(static_cast<const WriteTextStmt&>(*body).text);
}

TEST(PageCache, APageChangedJustNowIsParsedAtEveryRequest) {
  // A second change within the file system's time stamp tick may leave size and time as they were.
  const test_support::ScratchFolder folder;
  const std::string path = folder.write("page.asp", "one");
  PageCache cache;
  const PageLocation location{folder.path().string(), "/page.asp", path, {folder.path().string()}};
  EXPECT_EQ(firstText(*cache.page(location)), "one");
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  folder.write("page.asp", "two");
  const timespec sameTime[2] = {{0, UTIME_OMIT}, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), sameTime, 0), 0);
  EXPECT_EQ(firstText(*cache.page(location)), "two");
}

}  // namespace
}  // namespace tavrin::host::serve
