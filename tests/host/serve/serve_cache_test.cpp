// The page cache against files that change under it, over real sockets: an
// include that goes and comes back, or is replaced by another file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "serve_process.h"

namespace tavrin::host::serve::testing {
namespace {

// Dates a file back, so that it counts as settled and the cache keeps what it made of it.
void age(const fs::path& file) {
  const timespec past[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 60, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), past, 0), 0);
}

using CacheServe = ServeTest;

TEST_F(CacheServe, AnIncludeThatComesBackIsUsedOnTheNextRequest) {
  writeFile(site / "page.asp", "<!-- #include file=\"inc.inc\" -->page");
  writeFile(site / "inc.inc", "inc ");
  age(site / "page.asp");
  age(site / "inc.inc");
  // The parsed pages alone: a kept answer is looked at again only once a second.
  start({"--answer-cache", "off"});
  EXPECT_EQ(server->get("/page.asp").body(), "inc page");
  fs::rename(site / "inc.inc", folder / "inc.inc");
  const Answer gone = server->get("/page.asp");
  EXPECT_EQ(gone.result_int(), 500u);
  EXPECT_NE(gone.body().find("The include file 'inc.inc' was not found"), std::string::npos) << gone.body();
  fs::rename(folder / "inc.inc", site / "inc.inc");
  EXPECT_EQ(server->get("/page.asp").body(), "inc page");
  // Replaced by another file under the same name: that one is read.
  writeFile(site / "next.inc", "next ");
  age(site / "next.inc");
  fs::rename(site / "next.inc", site / "inc.inc");
  EXPECT_EQ(server->get("/page.asp").body(), "next page");
}

}  // namespace
}  // namespace tavrin::host::serve::testing
