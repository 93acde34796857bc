// The example files that the README shows work as it says, through the built host.
#include "support/host_program.h"

namespace tavrin::host::testing {
namespace {

const fs::path kExamples = fs::path(TAVRIN_TEST_DATA_DIR) / ".." / ".." / "examples";

TEST_F(HostProgramTest, TheReadmePageRunsWithItsMenuAndOpensFromDisk) {
  const HostRun page = run({"run", (kExamples / "readme/default.asp").string()});
  ASSERT_EQ(page.status, 0) << page.err;
  EXPECT_EQ(page.err, "");
  EXPECT_NE(page.out.find("<SCRIPT language='javascript1.2' src='./TavrinPopUp.js'>"), std::string::npos);
  EXPECT_NE(page.out.find("<link rel=\"stylesheet\" href=\"TavrinPopUp.css\">"), std::string::npos);
  EXPECT_NE(page.out.find("\"Catalogue\",\"/catalogue.asp\",\"\",\"_blank\""), std::string::npos) << page.out;
  EXPECT_TRUE(page.out.ends_with("</html>\n"));
}

TEST_F(HostProgramTest, TheReadmeTextMenuIsTheSameMenuAsItsXml) {
  // Checked out with CR LF line ends, it loads without a warning.
  const HostRun text = run({"render", (kExamples / "readme/menus/main.txt").string()});
  EXPECT_EQ(text.err, "");
  const HostRun xml = run({"render", (kExamples / "readme/menus/main.xml").string()});
  ASSERT_EQ(xml.status, 0) << xml.err;
  EXPECT_EQ(text.out, xml.out);
}

}  // namespace
}  // namespace tavrin::host::testing
