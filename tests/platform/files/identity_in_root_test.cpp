// The identity of a file inside a site root answers as opening the file there would.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/confined_file.h"
#include "support/scratch_folder.h"

namespace tavrin::platform {
namespace {

namespace fs = std::filesystem;

// What the opening walk gives: the identity of the file it opens, or nothing.
std::optional<FileIdentity> identityByOpening(const FileRoot& root, const std::string& path) {
  const RegularFile file = openRegularFileInRoot(root, path);
  struct stat status {};
  if (file.error || ::fstat(file.descriptor.get(), &status) != 0) return std::nullopt;
  return identityOf(status);
}

TEST(IdentityInRootTest, AgreesWithOpeningTheFile) {
  test_support::ScratchFolder scratch;
  const fs::path site = scratch.path() / "site";
  fs::create_directories(site / "shared" / "deeper");
  scratch.write("site/page.asp", "page");
  scratch.write("site/shared/header.inc", "header");
  scratch.write("site/shared/deeper/footer.inc", "footer");
  scratch.write("outside.inc", "outside");
  fs::create_symlink("header.inc", site / "shared" / "linked.inc");
  fs::create_symlink("shared", site / "linked-folder");
  fs::create_symlink(scratch.path() / "outside.inc", site / "escape.inc");
  ASSERT_EQ(::mkfifo((site / "pipe").c_str(), 0600), 0);

  const std::vector<std::string> paths = {
      "page.asp",
      "shared/header.inc",
      "shared/deeper/footer.inc",
      "shared/linked.inc",
      "linked-folder/header.inc",
      "escape.inc",
      "missing.inc",
      "shared",
      "pipe",
      "shared/missing/header.inc",
      "page.asp/more",
      "shared/../page.asp",
      "../outside.inc",
  };
  for (const bool followLinks : {false, true}) {
    const FileRoot root{site.string(), followLinks};
    for (const std::string& path : paths) {
      const std::string physical = (site / path).string();
      EXPECT_EQ(identityInRoot(root, physical), identityByOpening(root, physical))
          << path << (followLinks ? " following links" : "");
    }
  }
  // Plain files have an identity, whichever way it is taken.
  EXPECT_TRUE(identityInRoot({site.string(), false}, (site / "shared/deeper/footer.inc").string()));
}

}  // namespace
}  // namespace tavrin::platform
