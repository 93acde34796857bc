// An installed tavrin-popup finds its libraries and client files, minified and readable, under its prefix.
#include "support/host_program.h"

namespace tavrin::host::testing {
namespace {

// Installs the existing build under a prefix inside the test's folder and renders two pages with
// the installed program, once with the default client files and once with --readable-client. The
// commands go through std::system, with their output kept in log files that a failed assertion
// prints.
TEST_F(HostProgramTest, WorksFromAnInstallPrefix) {
  // The host is built in <build>/src; the install rules belong to <build>.
  const fs::path build = fs::path(TAVRIN_HOST_PATH).parent_path().parent_path();
  const fs::path prefix = site / "prefix";
  const std::string install = "cmake --install " + shellQuoted(build.string()) + " --prefix " +
                              shellQuoted(prefix.string()) + " >install.log 2>&1";
  // The log is named relative to the site's folder, so the cd has to come first.
  ASSERT_EQ(std::system(("cd " + shellQuoted(site.string()) + " && " + install).c_str()), 0)
      << readFile(site / "install.log");

  writeFile(site / "menu.xml", "<TREE><ITEM><TITLE>Docs</TITLE><ITEM><TITLE>Guide</TITLE></ITEM></ITEM></TREE>");
  // Starts the copy under the prefix, which is the one whose lookup of libraries and client files
  // is being checked. The `page` folder does not exist yet; the host has to create it.
  const std::string command = "cd " + shellQuoted(site.string()) + " && " +
                              shellQuoted((prefix / "bin/tavrin-popup").string()) +
                              " render menu.xml --page -o page/index.html >render.log 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << readFile(site / "render.log");
  EXPECT_NE(readFile(site / "page/index.html").find("popupMenu1.arMenu1 = new Array"), std::string::npos);
  const std::string readableRender = "cd " + shellQuoted(site.string()) + " && " +
                                     shellQuoted((prefix / "bin/tavrin-popup").string()) +
                                     " render menu.xml --page --readable-client -o readable/index.html >render.log 2>&1";
  ASSERT_EQ(std::system(readableRender.c_str()), 0) << readFile(site / "render.log");
  const fs::path built = fs::path(TAVRIN_HOST_PATH).parent_path();
  for (const char* name : {"TavrinPopUp.js", "TavrinPopUp.css"}) {
    // The default page gets the client files that the build placed beside the host; the readable
    // one gets those of the source tree, byte for byte.
    EXPECT_EQ(readFile(site / "page" / name), readFile(built / name)) << name;
    EXPECT_EQ(readFile(site / "readable" / name), readFile(fs::path(TAVRIN_SOURCE_DIR) / "client" / name)) << name;
  }
}

}  // namespace
}  // namespace tavrin::host::testing
