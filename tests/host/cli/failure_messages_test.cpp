// What `run` and `render` tell the user when something fails: the error report,
// then the line that names the file or option and the reason, and the exit status.
#include <unistd.h>

#include <string>

#include "support/host_program.h"

namespace tavrin::host::testing {
namespace {

// Writes small menus and pages into the `site` folder, runs the built host on them and compares
// its exit status and standard error with literal text. FailureMessagesTest lays out one good menu
// and several broken ones before each test, so a test can name them by relative path. A menu that
// fails to load goes through expectBothCommands, which meets the same file once through `render`
// and once through a generated page. Other tests loop over tables of cases or compare runs with
// each other. Since page.asp is overwritten from one case to the next, each run has to follow the
// write of its own page.
constexpr const char* kMenuXml = "<TREE><ITEM><TITLE>Home</TITLE><HREF>/</HREF></ITEM></TREE>";

// A menu file that fails to load, as `render FILE` and as a page loading "./FILE" meet it.
struct MenuFailure {
  // Takes no part in the run; it is printed with a failed expectation to tell which row of the
  // table broke.
  const char* label;
  // Relative to the site's folder. `render` gets it as it stands and repeats it in its location
  // line, while the page puts "./" before it.
  const char* file;
  // Chooses the load method that the page calls. `render` is given no --format here, so the flag
  // has to agree with the format that `render` settles on for the file.
  bool xml;
  // Has to end in a line feed, because the location line is appended to it directly.
  const char* report;  // the error's first two lines, as the Parts fix them
  // Shared by both commands, which put their own prefix before it and a line feed after it.
  std::string detail;  // "<site>" stands for the site's folder
};

// Puts the site's path in place of each "<site>", so that the tables can be written before the
// folder's name is known. The path must not hold the marker itself, because the search resumes at
// the start of the text just put in.
std::string withSite(std::string text, const fs::path& site) {
  for (std::size_t at = text.find("<site>"); at != std::string::npos; at = text.find("<site>", at)) {
    // 6 is the length of "<site>".
    text.replace(at, 6, site.string());
  }
  return text;
}

// Gives each test the same set of menu files and one check that sends a failing menu through both
// commands. The files it writes are named again in the expected messages, so their names, line
// ends and columns can't change alone.
class FailureMessagesTest : public HostProgramTest {
 protected:
  void SetUp() override {
    // An override replaces the base set-up unless it calls it, and the files below are to be
    // written after that set-up.
    HostProgramTest::SetUp();
    writeFile(site / "menu.xml", kMenuXml);
    writeFile(site / "bad.xml", "<TREE>\n  <ITEM><TITLE>A</TITLE></ITEMS>\n</TREE>");
    writeFile(site / "level.txt", "1;Home\r\nx;Docs\r\n");
    writeFile(site / "climb.txt", "2;Deep\r\n1;Up\r\n");
    // Folders with the names of menu files: they exist, so the reason has to be "not a regular
    // file" and not "No such file or directory".
    fs::create_directories(site / "folder.xml");
    fs::create_directories(site / "folder.txt");
  }

  // `render FILE` and a page that loads it, each with its own location line and prefix.
  void expectBothCommands(const MenuFailure& failure) {
    // Both commands are expected to name the full path, even though they are given a relative one,
    // so one text serves for both.
    const std::string detail = withSite(failure.detail, site);
    const HostRun render = run({"render", failure.file});
    EXPECT_EQ(render.status, 1) << failure.label;
    EXPECT_EQ(render.out, "") << failure.label;
    // The order is fixed: the two report lines, the location, then the host's own line. For
    // level.txt the location reads "command line, SOURCE level.txt".
    EXPECT_EQ(render.err, std::string(failure.report) + "command line, SOURCE " + failure.file +
                              "\ntavrin-popup render: " + detail + "\n")
        << failure.label;

    writeFile(site / "page.asp", std::string("<% Set menu = Server.CreateObject(\"Tavrin.TavrinPopUp\")\r\n") +
                                     (failure.xml ? "menu.loadDataFromXMLFile" : "menu.loadDataFromTextFile") +
                                     " \"./" + failure.file + "\" %>");
    const HostRun page = run({"run", "page.asp"});
    EXPECT_EQ(page.status, 1) << failure.label;
    EXPECT_EQ(page.err, std::string(failure.report) + "/page.asp, line 2\ntavrin-popup run: " + detail + "\n")
        << failure.label;
  }
};

// The two spaces before the line feed are part of the compared text here and in kFileNotFound; an
// editor that trims them inside the string breaks the tests.
constexpr const char* kInvalidXml = "Tavrin.TavrinPopup error '80040003'\nInvalid XML source (Error 3)  \n";
constexpr const char* kFileNotFound = "Tavrin.TavrinPopup error '80040002'\nFile not found. (2)  \n";

TEST_F(FailureMessagesTest, AMenuThatDoesNotLoadNamesTheFileAndTheReason) {
  // A missing file and a folder each come once as XML and once as text: the reason is worded
  // alike, but the report differs, 80040003 for XML and 80040002 for text. The absent files are
  // the ones SetUp does not write.
  const MenuFailure failures[] = {
      {"missing XML file", "absent.xml", true, kInvalidXml,
       "The file \"<site>/absent.xml\" cannot be opened: No such file or directory"},
      {"missing text file", "absent.txt", false, kFileNotFound,
       "The file \"<site>/absent.txt\" cannot be opened: No such file or directory"},
      {"XML folder", "folder.xml", true, kInvalidXml,
       "The file \"<site>/folder.xml\" cannot be opened: not a regular file"},
      {"text folder", "folder.txt", false, kFileNotFound,
       "The file \"<site>/folder.txt\" cannot be opened: not a regular file"},
      {"malformed XML", "bad.xml", true, kInvalidXml,
       "The file \"<site>/bad.xml\" is not well-formed XML: mismatched tag (line 2, column 27)"},
      {"level that is no number", "level.txt", false, "Automation runtime error '800a000d'\nType mismatch\n",
       "Line 2 of the text menu \"<site>/level.txt\" (level \"x\"): the level is not a whole number from -32768 to "
       "32767"},
      {"level that climbs past the root", "climb.txt", false,
       "XML document service error '80042002'\nThe document already has a root element\n",
       "Line 2 of the text menu \"<site>/climb.txt\" (level \"1\"): the level climbs past the root element; the "
       "first item line needs level 1, and no later line a level below 1"},
  };
  for (const MenuFailure& failure : failures) expectBothCommands(failure);
}

TEST_F(FailureMessagesTest, AnUnreadableFileGivesTheSystemsReason) {
  writeFile(site / "locked.xml", kMenuXml);
  // Permissions go after the content is written, since the file could not be opened for writing
  // afterwards by an ordinary user.
  fs::permissions(site / "locked.xml", fs::perms::none);
  // The superuser reads any file: the host then runs as nobody, whom the file refuses.
  if (::geteuid() == 0) runAs = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  // The report is the same as for a missing XML file, so the last line alone tells the user that
  // permissions are the cause.
  expectBothCommands({"unreadable file", "locked.xml", true, kInvalidXml,
                      "The file \"<site>/locked.xml\" cannot be opened: Permission denied"});
}

TEST_F(FailureMessagesTest, ATextMenuWithLineFeedsOnlyWarnsAndRenderCanConvertIt) {
  // The same two items with both kinds of line end. Without a CR LF the first file counts as a
  // single line, which is what the warning says.
  writeFile(site / "lf.txt", "1;Home;/\n1;Docs\n");
  writeFile(site / "crlf.txt", "1;Home;/\r\n1;Docs\r\n");
  // The doubled backslash leaves \r as two characters in the message, so the user sees a sed
  // command that can be typed as shown. The path appears twice, once as the subject and once as
  // the argument of sed.
  const std::string warning = "warning: The file \"" + (site / "lf.txt").string() +
                              "\" has LF line ends only, so as a text menu it is one line: the format ends lines in "
                              "CR LF. Convert it with sed -i 's/$/\\r/' " +
                              (site / "lf.txt").string() +
                              ", or have tavrin-popup render convert it as it reads it: --line-ends lf\n";
  // A warning is no failure: the status stays 0 and standard error holds nothing but the prefixed
  // warning.
  const HostRun render = run({"render", "lf.txt"});
  EXPECT_EQ(render.status, 0);
  EXPECT_EQ(render.err, "tavrin-popup render: " + warning);

  writeFile(site / "page.asp",
            "<% Set menu = Server.CreateObject(\"Tavrin.TavrinPopUp\")\r\nmenu.loadDataFromTextFile \"./lf.txt\" %>");
  const HostRun page = run({"run", "page.asp"});
  EXPECT_EQ(page.status, 0);
  EXPECT_EQ(page.err, "tavrin-popup run: " + warning);

  // With the conversion asked for, the warning disappears and the result must equal that of the CR
  // LF file, which shows that both items were read as separate lines.
  const HostRun converted = run({"render", "lf.txt", "--line-ends", "lf"});
  EXPECT_EQ(converted.err, "");
  EXPECT_EQ(converted.out, run({"render", "crlf.txt"}).out);
}

// A page's slips with the component: the error stays the language's, the host's line says what was meant.
TEST_F(FailureMessagesTest, APageThatMisnamesOrMisfillsAPropertyHearsWhich) {
  struct Case {
    const char* label;
    const char* statement;
    // 1 where the statement stops the page with an error, 0 where it draws a warning or nothing.
    int status;
    // The whole of standard error. Where no member has a similar name, as with Colour, it ends at
    // the location line and no host line follows.
    std::string err;
  };
  // The language's error depends on the value: "wide" is no number and gives a type mismatch,
  // while 40000 is one but lies above 32767, the top of a 16-bit integer, and gives an overflow.
  // The host's line has the same form for both. Directions are compared with regard to case, so
  // "horizontal" draws the warning that "VERTICAL" does not, and a property set inside With is
  // checked like any other.
  const Case cases[] = {
      {"a misspelt property", "menu.MenuDirecton = \"VERTICAL\"", 1,
       "Automation runtime error '800a01b6'\nObject doesn't support this property or method: 'MenuDirecton'\n"
       "/page.asp, line 2\ntavrin-popup run: The object has no member 'MenuDirecton'; did you mean MenuDirection?\n"},
      {"a misspelt method", "menu.insertJs2", 1,
       "Automation runtime error '800a01b6'\nObject doesn't support this property or method: 'insertJs2'\n"
       "/page.asp, line 2\ntavrin-popup run: The object has no member 'insertJs2'; did you mean insertJS?\n"},
      {"a name like none", "menu.Colour = 1", 1,
       "Automation runtime error '800a01b6'\nObject doesn't support this property or method: 'Colour'\n"
       "/page.asp, line 2\n"},
      {"a property that is only set", "x = menu.MenuBorder", 1,
       "Automation runtime error '800a01b6'\nObject doesn't support this property or method: 'MenuBorder'\n"
       "/page.asp, line 2\ntavrin-popup run: MenuBorder can only be set\n"},
      {"text for a number", "menu.MenuChildOffset = \"wide\"", 1,
       "Automation runtime error '800a000d'\nType mismatch\n/page.asp, line 2\n"
       "tavrin-popup run: MenuChildOffset takes a 16-bit integer, which \"wide\" is not\n"},
      {"a number too large", "menu.MenuPadding = 40000", 1,
       "Automation runtime error '800a0006'\nOverflow\n/page.asp, line 2\n"
       "tavrin-popup run: MenuPadding takes a 16-bit integer, which 40000 is not\n"},
      {"a direction the menu does not know", "menu.MenuDirection = \"horizontal\"", 0,
       "tavrin-popup run: warning: MenuDirection is HORIZONTAL or VERTICAL for the menu; \"horizontal\" is passed on "
       "as it stands\n"},
      {"inside With", "With menu : .MenuDirection = \"DIAGONAL\" : End With", 0,
       "tavrin-popup run: warning: MenuDirection is HORIZONTAL or VERTICAL for the menu; \"DIAGONAL\" is passed on "
       "as it stands\n"},
      {"a direction it knows", "menu.MenuDirection = \"VERTICAL\"", 0, ""},
  };
  for (const Case& c : cases) {
    writeFile(site / "page.asp",
              std::string("<% Set menu = Server.CreateObject(\"Tavrin.TavrinPopUp\")\r\n") + c.statement + " %>");
    const HostRun page = run({"run", "page.asp"});
    EXPECT_EQ(page.status, c.status) << c.label;
    EXPECT_EQ(page.err, c.err) << c.label;
  }
}

TEST_F(FailureMessagesTest, CommandLinesThatCannotBeUsedSayWhatToFix) {
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    int status;
    std::string err;  // the whole of standard error, or its first line where usage lines follow
  };
  // The messages repeat the setting as `--set NAME=VALUE` even where it was given as
  // `--set=NAME=VALUE`. No page.asp is written in this test, so the unknown option of `run` has to
  // be reported before the page is looked for.
  const Case cases[] = {
      {"--set value of the wrong type",
       {"render", "menu.xml", "--set", "MenuPadding=x"},
       2,
       "tavrin-popup render: --set MenuPadding=x: MenuPadding takes a 16-bit integer, which \"x\" is not\n"},
      {"--set value out of range",
       {"render", "menu.xml", "--set=MenuBorder=40000"},
       2,
       "tavrin-popup render: --set MenuBorder=40000: MenuBorder takes a 16-bit integer, which \"40000\" is not\n"},
      {"--set truth value",
       {"render", "menu.xml", "--set", "MenuShowPopupOnClick=yes"},
       2,
       "tavrin-popup render: --set MenuShowPopupOnClick=yes: MenuShowPopupOnClick takes a truth value, which "
       "\"yes\" is not\n"},
      {"--set of a mistyped property",
       {"render", "menu.xml", "--set", "menupading=3"},
       2,
       "tavrin-popup render: --set menupading=3: the component has no property menupading; did you mean "
       "MenuPadding?\n"},
      {"unknown render option",
       {"render", "menu.xml", "--pgae"},
       2,
       "tavrin-popup render: unknown option '--pgae'; did you mean '--page'?\n"},
      {"unknown run option",
       {"run", "page.asp", "--rot", "."},
       2,
       "tavrin-popup run: unknown option '--rot'; did you mean '--root'?\n"},
  };
  for (const Case& c : cases) {
    const HostRun result = run(c.arguments);
    EXPECT_EQ(result.status, c.status) << c.label;
    EXPECT_EQ(result.out, "") << c.label;
    // Keeps the first line with its line feed. Without a line feed, npos + 1 wraps to 0 and the
    // piece is empty, so such output fails the comparison too.
    EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1), c.err) << c.label;
  }
}

TEST_F(FailureMessagesTest, ADirectionTheMenuDoesNotKnowIsPassedOnWithAWarning) {
  const HostRun result = run({"render", "menu.xml", "--set", "MenuDirection=DIAGONAL"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err,
            "tavrin-popup render: warning: --set MenuDirection=DIAGONAL: MenuDirection is HORIZONTAL or VERTICAL for "
            "the menu; \"DIAGONAL\" is passed on as it stands\n");
  // The warning does not change the value: the unknown direction has to reach the script that is
  // written.
  EXPECT_NE(result.out.find("popupMenu1.MenuDirection = 'DIAGONAL';"), std::string::npos);
  EXPECT_EQ(run({"render", "menu.xml", "--set", "MenuDirection=VERTICAL"}).err, "");
}

TEST_F(FailureMessagesTest, StandardInputAndTheEndOfOptions) {
  // Names that start with a dash would be taken for options, unless "--" ends the options before
  // them.
  writeFile(site / "-dash.xml", kMenuXml);
  writeFile(site / "-dash.asp", "[<%= Request.ServerVariables(\"URL\") %>]");
  // Serves as the reference: the same XML read from standard input and from -dash.xml has to give
  // identical output.
  const HostRun fromFile = run({"render", "menu.xml"});
  ASSERT_EQ(fromFile.status, 0) << fromFile.err;

  // "-" has no file ending to show the format, so the test names it.
  const HostRun menuFromInput = run({"render", "-", "--format", "xml"}, kMenuXml);
  EXPECT_EQ(menuFromInput.status, 0) << menuFromInput.err;
  EXPECT_EQ(menuFromInput.out, fromFile.out);
  const HostRun menuAfterDashes = run({"render", "--", "-dash.xml"});
  EXPECT_EQ(menuAfterDashes.status, 0) << menuAfterDashes.err;
  EXPECT_EQ(menuAfterDashes.out, fromFile.out);

  // A page from standard input has no name of its own and runs as /default.asp, whereas a page
  // given after "--" keeps its file name in the URL.
  const HostRun pageFromInput = run({"run", "-"}, "[<%= Request.ServerVariables(\"URL\") %>]");
  EXPECT_EQ(pageFromInput.out, "[/default.asp]");
  const HostRun pageAfterDashes = run({"run", "--", "-dash.asp"});
  EXPECT_EQ(pageAfterDashes.out, "[/-dash.asp]") << pageAfterDashes.err;
}

TEST_F(FailureMessagesTest, ABrowserThatGetsNoMenuIsNotedOnce) {
  const std::string note =
      "note: No menu written: the menu is written only for Internet Explorer on Windows, a user agent holding "
      "\"Win\" and \"MSIE\", and this one is \"Mozilla/5.0 (X11; Linux)\"; --user-agent gives the page another "
      "browser\n";
  // This user agent holds neither "Win" nor "MSIE", so nothing is written, yet the status is 0: a
  // missing menu is noted and not treated as a failure.
  const HostRun render = run({"render", "menu.xml", "--user-agent", "Mozilla/5.0 (X11; Linux)"});
  EXPECT_EQ(render.status, 0);
  EXPECT_EQ(render.out, "");
  EXPECT_EQ(render.err, "tavrin-popup render: " + note);

  // Calls both insertJS and insertMenu, two chances to write the note; the comparison below allows
  // it once.
  writeFile(site / "page.asp",
            "<% Set menu = Server.CreateObject(\"Tavrin.TavrinPopUp\")\r\nmenu.loadDataFromXMLFile \"./menu.xml\"\r\n"
            "menu.insertJS : menu.insertMenu %>");
  const HostRun page = run({"run", "page.asp", "--user-agent", "Mozilla/5.0 (X11; Linux)"});
  EXPECT_EQ(page.status, 0);
  EXPECT_EQ(page.err, "tavrin-popup run: " + note);
  // Without --user-agent the host's default browser passes the gate, so the same page leaves
  // standard error empty.
  EXPECT_EQ(run({"run", "page.asp"}).err, "");

  // A browser the gate lets through gets no note, even where the menu bar has nothing to write.
  const HostRun emptyBar = run({"render", "menu.xml", "--set", "XMLItemTag=NOSUCHTAG"});
  EXPECT_EQ(emptyBar.status, 0);
  EXPECT_EQ(emptyBar.err.find("note:"), std::string::npos) << emptyBar.err;
}

}  // namespace
}  // namespace tavrin::host::testing
