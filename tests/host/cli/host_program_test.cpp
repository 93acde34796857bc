// Runs the built tavrin-popup program as a user would.
#include "support/host_program.h"

namespace tavrin::host::testing {
namespace {

// Drives `run` and the general options from end to end: pages are written to the `site` folder or
// passed as standard input, and the response, the error text and the exit status are compared.
// Most of the pages print what the host told them, such as the URL, the user agent or a mapped
// path, so the options and defaults can be read off the response. Relative paths on the command
// line are expected to resolve against `site`. Where several command lines share one check, they
// stand in a table that a loop runs through.
TEST_F(HostProgramTest, WritesTheResponseByteForByte) {
  // Mixes the bytes most easily altered on the way: a byte order mark, CR LF, a lone LF, a
  // two-byte UTF-8 letter and a lone CR at the end.
  writeFile(site / "shop" / "page.asp",
            "\xEF\xBB\xBF<%@ CodePage=65001 %>\r\n<p>\xC3\xA9</p>\n"
            "<%= Request.ServerVariables(\"HTTP_USER_AGENT\") %>|<%= Server.MapPath(\"menus\\main.xml\") %>\r\n"
            "<% Response.Write \"a\" & vbCrLf & \"b\" %>\r");
  // Gives option values in both forms, after a space and after an equals sign.
  const HostRun result = run({"run", "shop/page.asp", "--root", ".", "--url", "/shop/page.asp", "--user-agent=UA x"});
  // The byte order mark and the directive are gone, but the CR LF after the directive stays. The
  // relative path maps from the folder of the page's URL, /shop, and its backslash becomes a
  // slash.
  EXPECT_EQ(result.out, "\r\n<p>\xC3\xA9</p>\nUA x|" + (site / "shop/menus/main.xml").string() + "\r\na\r\nb\r");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

TEST_F(HostProgramTest, UsesItsDefaultsAndReadsStandardInput) {
  const HostRun result =
      run({"run", "-"}, "<%= Request.ServerVariables(\"HTTP_USER_AGENT\") %>|<%= Server.MapPath(\"x\") %>");
  // With no page file and no --root, "x" maps into the folder the host runs in.
  EXPECT_EQ(result.out, "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)|" + (site / "x").string());
  EXPECT_EQ(result.status, 0);
  // An empty user agent is a value of its own and must not fall back to the default.
  EXPECT_EQ(run({"run", "-", "--user-agent", ""}, "[<%= Request.ServerVariables(\"HTTP_USER_AGENT\") %>]").out, "[]");
}

TEST_F(HostProgramTest, StopsAtAnErrorWithTheThreeLineReport) {
  writeFile(site / "page.asp", "before\r\n<% Response.Write \"in\"\r\n\r\nSet x = \"text\" %>\r\nafter\r\n");
  const HostRun result = run({"run", "page.asp", "--url", "/shop/page.asp"});
  // What was written before the error stays, without the text that follows the script.
  EXPECT_EQ(result.out, "before\r\nin");
  EXPECT_EQ(result.err, "Automation runtime error '800a01a8'\nObject required\n/shop/page.asp, line 4\n");
  EXPECT_EQ(result.status, 1);
}

TEST_F(HostProgramTest, WritesNothingForAPageWithASyntaxError) {
  writeFile(site / "page.asp", "text\r\n<% x = 1\r\ny = \"open\r\n%>");
  const HostRun result = run({"run", "page.asp"});
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Page script error '800a0409'\nUnterminated string constant\n/page.asp, line 3\n");
  EXPECT_EQ(result.status, 1);
}

TEST_F(HostProgramTest, TakesTheSiteAndTheUrlFromThePage) {
  // Prints the URL, the root's folder and the folder for relative names, divided by "|".
  const std::string page =
      "<%= Request.ServerVariables(\"URL\") %>|<%= Server.MapPath(\"/\") %>|<%= Server.MapPath(\"m.xml\") %>";
  writeFile(site / "www/shop/page.asp", page);
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    std::string out;
  };
  const std::string www = (site / "www").string();
  const std::string shop = (site / "www/shop").string();
  // Without --root the page's own folder is the root, hence /page.asp; with www as the root, the
  // same file is /shop/page.asp. A given URL also moves relative names, so /a/b.asp maps m.xml to
  // www/a/m.xml although no such folder is made. A page outside the root is treated as if it lay
  // directly in it.
  const Case cases[] = {
      {"the page's folder is the root", {"run", "www/shop/page.asp"}, "/page.asp|" + shop + "|" + shop + "/m.xml"},
      {"the URL below a given root",
       {"run", "www/shop/page.asp", "--root", "www"},
       "/shop/page.asp|" + www + "|" + shop + "/m.xml"},
      {"a given URL",
       {"run", "www/shop/page.asp", "--root", "www", "--url", "/a/b.asp"},
       "/a/b.asp|" + www + "|" + www + "/a/m.xml"},
      {"a page outside the root",
       {"run", "www/shop/page.asp", "--root", "www/other"},
       "/page.asp|" + www + "/other|" + www + "/other/m.xml"},
  };
  for (const Case& c : cases) {
    const HostRun result = run(c.arguments);
    EXPECT_EQ(result.out, c.out) << c.label << ": " << result.err;
  }
}

TEST_F(HostProgramTest, RunsWithoutTheComponentUntilAPageAsksForIt) {
  // The relative library path names nothing that exists. A page that creates no object must still
  // succeed, so the library can't be needed at the start.
  const std::vector<std::string> noComponent = {"run", "-", "--component", "missing/TavrinPopUp.so"};
  EXPECT_EQ(run(noComponent, "plain").status, 0);

  const HostRun result = run(noComponent, "<% Set menu = Server.CreateObject(\"Tavrin.TavrinPopUp\") %>");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("note: the component library " + (site / "missing/TavrinPopUp.so").string() +
                            " could not be loaded"),
            std::string::npos)
      << result.err;
  // The leading line feed makes sure the error text starts a line of its own and is not part of
  // the note.
  EXPECT_NE(result.err.find("\nInvalid class string\n/default.asp, line 1\n"), std::string::npos) << result.err;
}

TEST_F(HostProgramTest, AnswersUsageHelpAndVersion) {
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    int status;
    // Text to be found somewhere in the output. An empty string is found in any text, so "" here
    // or in inErr leaves that stream unchecked.
    const char* inOut;
    const char* inErr;
  };
  // Status 2 stands for a command line that cannot be used, 1 for a page that cannot be opened,
  // and 0 for help and version, which also work after a command.
  const Case cases[] = {
      {"no arguments", {}, 2, "", "tavrin-popup: no command given\n"},
      {"unknown command", {"rnder"}, 2, "", "unknown command 'rnder'; did you mean 'render'?"},
      {"no page", {"run"}, 2, "", "tavrin-popup run: PAGE is required\nUsage: tavrin-popup run [OPTIONS] PAGE\n"},
      {"two pages", {"run", "a.asp", "b.asp"}, 2, "", "unexpected argument 'b.asp'"},
      {"unknown option", {"run", "a.asp", "--verbose"}, 2, "", "unknown option '--verbose'\n"},
      {"mistyped option", {"run", "a.asp", "--roots=x"}, 2, "", "unknown option '--roots'; did you mean '--root'?"},
      {"option without value", {"run", "a.asp", "--root"}, 2, "", "--root: 1 required DIR missing"},
      {"missing page file", {"run", "absent.asp"}, 1, "", "cannot open 'absent.asp'"},
      {"help", {"--help"}, 0, "  run ", ""},
      {"command help", {"run", "--help"}, 0, "--user-agent UA", ""},
      {"short command help", {"render", "-h"}, 0, "Usage: tavrin-popup render [OPTIONS] SOURCE", ""},
      {"version", {"--version"}, 0, "tavrin-popup 1.0.0\n", ""},
      {"command version", {"run", "--version"}, 0, "tavrin-popup 1.0.0\n", ""},
      {"version names the build and libraries", {"--version"}, 0, " build, with expat ", ""},
  };
  for (const Case& c : cases) {
    const HostRun result = run(c.arguments);
    EXPECT_EQ(result.status, c.status) << c.label;
    EXPECT_NE(result.out.find(c.inOut), std::string::npos) << c.label << ": " << result.out;
    EXPECT_NE(result.err.find(c.inErr), std::string::npos) << c.label << ": " << result.err;
  }
}

TEST_F(HostProgramTest, EveryHelpFitsEightyColumns) {
  // The first element spells out its type because the bare braces after it give the compiler
  // nothing to deduce from.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"run", "--help"}, {"render", "--help"}}) {
    const HostRun result = run(arguments);
    ASSERT_EQ(result.status, 0) << arguments.front();
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
      // size() counts bytes, so a character outside ASCII in a help text would weigh more than its
      // one column.
      EXPECT_LE(line.size(), 80u) << arguments.front() << ": " << line;
    }
  }
}

}  // namespace
}  // namespace tavrin::host::testing
