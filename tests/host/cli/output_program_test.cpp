// Where the host's output goes when it cannot all go: a reader that leaves, a
// full disk, the output limit, a kill half-way through a file; and the inputs
// that are no regular files.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "support/host_program.h"

namespace tavrin::host::testing {
namespace {

// Every item a top-level entry of its own: a bar cell of some 860 bytes each.
std::string flatMenu(std::size_t items) {
  std::string xml = "<TREE>";
  // With 5000 items at some 860 bytes each, the menu comes to about 4.3 MB, far more than a pipe
  // holds or the 256k disk below can take.
  for (std::size_t i = 0; i < items; ++i) xml += "<ITEM><TITLE>Item " + std::to_string(i) + "</TITLE></ITEM>";
  return xml + "</TREE>";
}

// Small, but its rendering has to exceed 300 bytes, since the limit tests count on that value
// being too low.
constexpr const char* kSmallMenu =
    "<TREE><ITEM><TITLE>Shop</TITLE><ITEM><TITLE>Tools</TITLE></ITEM></ITEM><ITEM><TITLE>Help</TITLE></ITEM></TREE>";

TEST_F(HostProgramTest, TheOutputLimitEndsThePageAfterWhatWentBefore) {
  // Three pieces of 10, 10 and 4 bytes, 24 in total.
  writeFile(site / "page.asp", "0123456789<% Response.Write \"abcdefghij\" %>tail");
  // The first piece fits; the second would bring the total to 20, above 15, so it is dropped whole
  // and not cut after five bytes.
  const HostRun page = run({"run", "page.asp", "--max-output", "15"});
  EXPECT_EQ(page.status, 3);
  EXPECT_EQ(page.out, "0123456789");
  EXPECT_EQ(page.err, "tavrin-popup run: page output exceeds 15 bytes\n");
  // The limit itself is allowed: 24 bytes pass with a limit of 24.
  EXPECT_EQ(run({"run", "page.asp", "--max-output=24"}).out, "0123456789abcdefghijtail");

  writeFile(site / "menu.xml", kSmallMenu);
  const std::string full = run({"render", "menu.xml"}).out;
  const HostRun menu = run({"render", "menu.xml", "--max-output", "300"});
  EXPECT_EQ(menu.status, 3);
  EXPECT_EQ(menu.err, "tavrin-popup render: page output exceeds 300 bytes\n");
  // Where the menu is cut depends on the pieces it is written in, so the test asks for a non-empty
  // start of the full output within the limit and not for an exact length.
  EXPECT_FALSE(menu.out.empty());
  EXPECT_LE(menu.out.size(), 300u);
  EXPECT_TRUE(full.starts_with(menu.out));
  EXPECT_EQ(run({"render", "menu.xml", "--max-output", std::to_string(full.size())}).status, 0);

  // A file is written whole or not at all: the old one stays, and nothing is left beside it.
  writeFile(site / "out" / "page.html", "old page");
  const HostRun file = run({"render", "menu.xml", "--page", "-o", "out/page.html", "--max-output", "300"});
  EXPECT_EQ(file.status, 3);
  EXPECT_EQ(file.err, "tavrin-popup render: page output exceeds 300 bytes\n");
  EXPECT_EQ(readFile(site / "out" / "page.html"), "old page");
  // One entry is page.html itself; a leftover temporary file or a copied client file would make it
  // two.
  EXPECT_EQ(std::distance(fs::directory_iterator(site / "out"), fs::directory_iterator()), 1);
}

TEST_F(HostProgramTest, MaxOutputTakesANumberOfBytes) {
  writeFile(site / "page.asp", "text");
  // The long number is 2 to the 64th, one more than an unsigned 64-bit integer can hold. It has to
  // be refused, not wrapped to 0, and a plus sign or an empty value is refused as well.
  for (const char* value : {"-1", "many", "", "18446744073709551616", "+5"}) {
    const HostRun result = run({"run", "page.asp", "--max-output", value});
    EXPECT_EQ(result.status, 2) << value;
    EXPECT_NE(result.err.find("--max-output"), std::string::npos) << value << ": " << result.err;
  }
  EXPECT_NE(run({"run", "--help"}).out.find("--max-output BYTES"), std::string::npos);
  // The default is 2 to the 30th bytes, 1 GiB.
  EXPECT_NE(run({"render", "--help"}).out.find("(default: 1073741824)"), std::string::npos);
}

TEST_F(HostProgramTest, AFailedWriteEndsThePageWithTheSystemsReason) {
  writeFile(site / "menu.xml", flatMenu(5000));
  writeFile(site / "page.asp",
            "<% Set menu = Server.CreateObject(\"Tavrin.TavrinPopUp\")\r\n"
            "menu.loadDataFromXMLFile \"/menu.xml\"\r\nmenu.insertMenu %>");
  struct Case {
    const char* label;
    // Ends by echoing the host's own status. In the pipelines that takes PIPESTATUS[0], because $?
    // would be the status of `head`.
    std::string script;
    std::string err;
  };
  // `head` leaves after 10 bytes with megabytes still to come, and /dev/full refuses each write as
  // a full disk does. To report "Broken pipe" and return 3, the host must get the failed write
  // back as an error; ended by SIGPIPE, it would print nothing and the shell would show 141.
  const Case cases[] = {
      {"render, reader gone", "HOST render menu.xml | head -c 10 >/dev/null; echo \"${PIPESTATUS[0]}\"",
       "tavrin-popup render: cannot write to standard output: Broken pipe\n"},
      {"run, reader gone", "HOST run page.asp | head -c 10 >/dev/null; echo \"${PIPESTATUS[0]}\"",
       "tavrin-popup run: cannot write to standard output: Broken pipe\n"},
      {"render, full disk", "HOST render menu.xml >/dev/full; echo $?",
       "tavrin-popup render: cannot write to standard output: No space left on device\n"},
      {"run, full disk", "HOST run page.asp >/dev/full; echo $?",
       "tavrin-popup run: cannot write to standard output: No space left on device\n"},
  };
  for (const Case& c : cases) {
    const HostRun result = shell(c.script);
    // The page goes to the pipe or the device, so the echoed status is the one thing left on
    // standard output.
    EXPECT_EQ(result.out, "3\n") << c.label;
    EXPECT_EQ(result.err, c.err) << c.label;
  }
}

// A small disk of its own: a tmpfs in a mount namespace, where the system allows one.
TEST_F(HostProgramTest, AFullDiskLeavesTheOldFileAndNothingBesideIt) {
  writeFile(site / "menu.xml", flatMenu(5000));
  fs::create_directories(site / "disk");
  // The script stands in single quotes, so its variables are expanded by the inner bash, where $0
  // is the host's path passed after the script. HOST is defined in there because the inner shell
  // is a new process. The mount is seen in its own namespace alone, and exit code 99 marks a mount
  // that was refused.
  const HostRun result = shell(
      "unshare -rm bash -c 'mount -t tmpfs -o size=256k tmpfs disk || exit 99\n"
      "printf \"old page\" >disk/page.html\n"
      "HOST() { timeout 60 \"$0\" \"$@\"; }\n"
      "HOST render menu.xml --page -o disk/page.html; echo \"status $?\"\n"
      "cat disk/page.html; echo; ls -A disk' " +
      shellQuoted(TAVRIN_HOST_PATH));
  // Output is empty when unshare itself is refused, before the script can reach its exit 99. Both
  // cases skip the test.
  if (result.status == 99 || result.out.empty()) GTEST_SKIP() << "no tmpfs can be mounted here: " << result.err;
  // `ls -A` lists hidden files too, so a temporary file with a leading dot would show up after
  // page.html.
  EXPECT_EQ(result.out, "status 3\nold page\npage.html\n");
  EXPECT_EQ(result.err, "tavrin-popup render: cannot write to 'disk/page.html': No space left on device\n");
}

TEST_F(HostProgramTest, APageAppearsOnlyWithItsClientFiles) {
  writeFile(site / "menu.xml", kSmallMenu);
  writeFile(site / "out" / "page.html", "old page");
  // Where the client script should go stands a folder: it cannot be copied.
  fs::create_directories(site / "out" / "TavrinPopUp.js");
  const HostRun result = run({"render", "menu.xml", "--page", "-o", "out/page.html"});
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.err, "tavrin-popup render: cannot write to 'out/TavrinPopUp.js': not a regular file\n");
  // The copy of the client script fails, and the old page must still be there: the new one may
  // take its place only after the client files are written.
  EXPECT_EQ(readFile(site / "out" / "page.html"), "old page");
}

// The file is renamed into place only once complete, so a kill at any moment
// leaves either the old file or the whole new one.
TEST_F(HostProgramTest, AKilledRenderLeavesTheOldFileOrTheWholeNewOne) {
  writeFile(site / "menu.xml", flatMenu(30000));
  // One undisturbed run gives both the time over which the kills are spread and the complete page
  // to compare with. It writes to another folder, so it leaves nothing in `out`.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(run({"render", "menu.xml", "--page", "-o", "new/page.html"}).status, 0);
  const auto duration = std::chrono::steady_clock::now() - started;
  const std::string complete = readFile(site / "new" / "page.html");

  // Full paths, because the spawned host inherits the working folder of the test process. Both
  // strings have to outlive the loop, as `arguments` holds pointers into them.
  const std::string target = (site / "out" / "page.html").string();
  const std::string menu = (site / "menu.xml").string();
  const char* const arguments[] = {TAVRIN_HOST_PATH, "render", menu.c_str(), "--page", "-o", target.c_str(), nullptr};
  // Spawned directly and not through a shell, so that the process id is the host's own and the
  // kill reaches it. Its output goes to /dev/null.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  int replaced = 0;
  // Kill number k waits 5(2k + 1)/64 of the measured time: about 8 percent for k = 0 and 117
  // percent for k = 7.
  constexpr int kKills = 8;
  // Inside the loop the counter hides the system function of the same name, which is therefore
  // called as ::kill.
  for (int kill = 0; kill < kKills; ++kill) {
    // Puts the old page back, since an earlier round may have got as far as replacing it.
    writeFile(target, "old page");
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, TAVRIN_HOST_PATH, &actions, nullptr, const_cast<char* const*>(arguments), environ),
              0);
    // Spread over the whole run, from loading the menu to renaming the file, and a little past it.
    std::this_thread::sleep_for(duration * 5 * (2 * kill + 1) / (8 * kKills));
    ::kill(child, SIGKILL);
    // The status is not examined, because a host that finished before the kill is a valid outcome.
    // Waiting still matters: the file is read only after the process has ended, and no zombie is
    // left behind.
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string left = readFile(target);
    EXPECT_TRUE(left == "old page" || left == complete) << "kill " << kill << " left " << left.size() << " bytes";
    // Adds 1 when the new page was found in place.
    replaced += left == complete;
  }
  posix_spawn_file_actions_destroy(&actions);
  // Not a check on timing: shows in the log how many kills came after the rename.
  RecordProperty("kills after the rename", replaced);
}

TEST_F(HostProgramTest, InputsMustBeRegularFilesAndNeverBlock) {
  // Nothing ever writes to this FIFO, so a plain open for reading would wait forever. The host has
  // to find out what kind of file it is without blocking.
  ASSERT_EQ(::mkfifo((site / "fifo").c_str(), 0600), 0);
  writeFile(site / "page.asp",
            "<% Set files = Server.CreateObject(\"Scripting.FileSystemObject\")\r\n"
            "Set stream = files.OpenTextFile(\"" +
                (site / "fifo").string() + "\") %>");
  // Read up to the NUL, the name would be that of a menu that exists.
  writeFile(site / "menu.xml", kSmallMenu);
  // Unlike the other cases, the path here is built inside the page, because a command line
  // argument can't carry a NUL.
  writeFile(site / "nul.asp",
            "<% Set menu = Server.CreateObject(\"Tavrin.TavrinPopUp\")\r\n"
            "menu.loadDataFromXMLFile \"/menu.xml\" & Chr(0) & \".old\" %>");
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    int status;
    // Compared with the start of standard error only, since for menus the host's own line with the
    // reason comes after it.
    std::string errStart;
  };
  // `render fifo` is taken for a text menu and `--format xml` makes it an XML one, hence the two
  // different reports for the same FIFO. The page and the component library are refused by the
  // host in its own words, without an error number.
  const Case cases[] = {
      {"page from a FIFO", {"run", "fifo"}, 1, "tavrin-popup run: cannot open 'fifo': not a regular file\n"},
      {"page from a device",
       {"run", "/dev/zero"},
       1,
       "tavrin-popup run: cannot open '/dev/zero': not a regular file\n"},
      {"page from a folder", {"run", "."}, 1, "tavrin-popup run: cannot open '.': not a regular file\n"},
      {"XML menu from a FIFO",
       {"render", "fifo", "--format", "xml"},
       1,
       "Tavrin.TavrinPopup error '80040003'\nInvalid XML source (Error 3)  \ncommand line, SOURCE fifo\n"},
      {"text menu from a FIFO",
       {"render", "fifo"},
       1,
       "Tavrin.TavrinPopup error '80040002'\nFile not found. (2)  \ncommand line, SOURCE fifo\n"},
      {"text file of a page from a FIFO",
       {"run", "page.asp"},
       1,
       "File system object error '800a004b'\nPath/File access error: " + (site / "fifo").string() +
           " (not a regular file)\n/page.asp, line 2\n"},
      {"component library from a FIFO",
       {"render", "menu.xml", "--component", "fifo"},
       1,
       "tavrin-popup render: the component library " + (site / "fifo").string() +
           " could not be loaded: not a regular file\n"},
      {"menu path with a NUL",
       {"run", "nul.asp"},
       1,
       "Tavrin.TavrinPopup error '80040003'\nInvalid XML source (Error 3)  \n/nul.asp, line 2\n"},
  };
  for (const Case& c : cases) {
    const HostRun result = run(c.arguments);
    EXPECT_EQ(result.status, c.status) << c.label;
    EXPECT_TRUE(result.err.starts_with(c.errStart)) << c.label << ": " << result.err;
  }
}

}  // namespace
}  // namespace tavrin::host::testing
