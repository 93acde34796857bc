// Hostile menus, files and pages: each ends in a clear automation error or in
// the right output, never in a crash, a hang or memory without bound.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host/script/program_parser.h"
#include "menudata/menu_errors.h"
#include "platform/automation/error.h"
#include "support/menu_page.h"
#include "support/raised_error.h"
#include "support/scratch_folder.h"

namespace tavrin {
namespace {

using namespace std::string_literals;

// The default of outputLacks in the cases below: a page that shows this text has read a file it
// was not given.
constexpr std::string_view kSecret = "secret-from-a-local-file";

// A site folder holding a file the menus must never read, served as /default.asp.
struct HostileSite {
  HostileSite() {
    folder.write("secret.txt", kSecret);
    // Here the secret is the replacement text of the entity leak: a parser that fetched this DTD
    // would put it wherever a menu says &leak;.
    folder.write("secret.dtd", "<!ENTITY leak \""s + std::string(kSecret) + "\">");
  }
  std::string pathOf(const std::string& name) const { return (folder.path() / name).string(); }

  // folder is declared before page, which takes its path while being built.
  test_support::ScratchFolder folder;
  test_support::MenuPage page{test_support::kInternetExplorerOnWindows, folder.path().string()};
};

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out.append(piece);
  return out;
}

// Ten entities, each ten of the one before: a billion copies of "lol".
std::string entityBomb() {
  std::string xml = "<!DOCTYPE TREE [<!ENTITY e0 \"lol\">";
  for (int level = 1; level <= 9; ++level) {
    // Level 1 is ten times &e0;, 30 characters once expanded, and each level multiplies that by
    // ten, so e9 stands for 3,000,000,000 characters in a document of less than 1 kB.
    xml += "<!ENTITY e" + std::to_string(level) + " \"" + repeated("&e" + std::to_string(level - 1) + ";", 10) + "\">";
  }
  return xml + "]><TREE><ITEM><TITLE>&e9;</TITLE></ITEM></TREE>";
}

// One entity of 20,000 characters used 20,000 times: 400 MB from 80 kB.
std::string quadraticBlowup() {
  // Nothing nests here, so a limit on entity depth would not catch it; the amount of expanded text
  // has to be bounded.
  return "<!DOCTYPE TREE [<!ENTITY big \"" + repeated("x", 20'000) + "\">]><TREE><ITEM><TITLE>" +
         repeated("&big;", 20'000) + "</TITLE></ITEM></TREE>";
}

// A folder holding a folder, a million levels down.
std::string millionLevels() {
  // Deep enough to exhaust the stack if parsing, writing or freeing the tree took one nested call
  // per level.
  constexpr std::size_t kDepth = 1'000'000;
  return "<TREE>" + repeated("<ITEM><TITLE>t</TITLE>", kDepth) + repeated("</ITEM>", kDepth) + "</TREE>";
}

// The case below asks for 32,768 lines, one more than a signed 16-bit number can hold, and expects
// an overflow; the level of 40000 lies past the same bound.
std::string textLines(std::size_t count) { return repeated("1;Home;/default.asp\r\n", count); }

// Parentheses, not braces: this is 10 << 20 = 10,485,760 copies of one letter, where braces would
// be read as a list of characters.
const std::string kTenMegabyteTitle(10u << 20, 't');

struct HostileCase {
  const char* label;
  std::function<void(HostileSite&)> act;
  std::uint32_t error;      // the number raised; 0 when the output is the answer
  std::string outputHolds;  // when no error is raised
  std::string outputLacks = std::string(kSecret);
};

TEST(HostileInput, EndsInAClearErrorOrTheRightOutput) {
  const HostileCase cases[] = {
      {"entity expansion bomb", [](HostileSite& s) { s.page.loadXml(entityBomb()); }, menudata::kErrorInvalidXml, ""},
      {"quadratic blowup entity", [](HostileSite& s) { s.page.loadXml(quadraticBlowup()); }, menudata::kErrorInvalidXml,
       ""},
      {"external entity naming a local file",
       [](HostileSite& s) {
         // The reference to the file adds nothing, the text around it closes up to "ab", and the
         // load goes on without an error.
         s.page.loadXml("<!DOCTYPE TREE [<!ENTITY leak SYSTEM \"file://" + s.pathOf("secret.txt") +
                        "\">]><TREE><ITEM><TITLE>a&leak;b</TITLE><HREF>/h</HREF></ITEM></TREE>");
         s.page.insertMenu();
       },
       0, ">ab</TD>"},
      {"external DTD naming a local file",
       [](HostileSite& s) {
         // The DTD is left unread, so its declaration of leak never takes effect and the reference
         // adds nothing to the title.
         s.page.loadXml("<!DOCTYPE TREE SYSTEM \"" + s.pathOf("secret.dtd") +
                        "\"><TREE><ITEM><TITLE>a&leak;b</TITLE><HREF>/h</HREF></ITEM></TREE>");
         s.page.insertMenu();
       },
       0, ">ab</TD>"},
      {"menu nested a million deep, written by insertMenu",
       [](HostileSite& s) {
         s.page.loadXml(millionLevels());
         s.page.insertMenu();
       },
       0, "<TD id = \"_elMenu1popupMenu1\" class = \"MenuFolder\""},
      {"text of 32,768 lines", [](HostileSite& s) { s.page.loadText(textLines(32'768)); }, platform::errnum::kOverflow,
       ""},
      {"line of 10 MB",
       [](HostileSite& s) {
         s.page.loadText("1;" + kTenMegabyteTitle + ";/big.asp");
         s.page.insertMenu();
       },
       0, ">" + kTenMegabyteTitle + "</TD>"},
      {"invalid UTF-8 in an XML file",
       [](HostileSite& s) {
         // C3 opens a two-byte UTF-8 sequence, but 28 is an opening parenthesis and no
         // continuation byte.
         s.folder.write("menu.xml", "<TREE><ITEM><TITLE>bad \xC3\x28 byte</TITLE></ITEM></TREE>");
         s.page.loadXmlFile("/menu.xml");
       },
       menudata::kErrorInvalidXml, ""},
      {"invalid UTF-8 in a text file, read as windows-1252",
       [](HostileSite& s) {
         // In windows-1252 the single byte E9 is an e with an acute accent; the page writes it as
         // UTF-8, C3 A9.
         s.folder.write("menu.txt", "1;Caf\xE9;/cafe.asp\r\n");
         s.page.loadTextFile("/menu.txt");
         s.page.insertMenu();
       },
       0, ">Caf\xC3\xA9</TD>"},
      {"NUL character inside an XML text",
       [](HostileSite& s) { s.page.loadXml("<TREE><ITEM><TITLE>a\0b</TITLE></ITEM></TREE>"s); },
       menudata::kErrorInvalidXml, ""},
      {"NUL character as a reference in XML",
       [](HostileSite& s) { s.page.loadXml("<TREE><ITEM><TITLE>a&#0;b</TITLE></ITEM></TREE>"); },
       menudata::kErrorInvalidXml, ""},
      {"NUL character inside a text menu",
       [](HostileSite& s) {
         // The s suffix keeps the literal whole, where a plain C string would end at the NUL. A
         // text menu carries the character through to the page, while XML refuses it.
         s.page.loadText("1;a\0b;/x\r\n"s);
         s.page.insertMenu();
       },
       0, ">a\0b</TD>"s},
      {"level of 40000", [](HostileSite& s) { s.page.loadText("1;Home\r\n40000;Deep\r\n"); },
       platform::errnum::kOverflow, ""},
      {"XML path climbing above the root", [](HostileSite& s) { s.page.loadXmlFile("/../../etc/passwd"); },
       platform::errnum::kPathFileAccess, ""},
      {"text path climbing above the root", [](HostileSite& s) { s.page.loadTextFile("menus/../../secret.txt"); },
       platform::errnum::kPathFileAccess, ""},
      {"page with an unterminated string literal",
       [](HostileSite&) {
         const host::PageParseResult page = host::parsePage("<% menu.name = \"never closed\r\nmenu.insertMenu %>");
         // parsePage returns its error instead of throwing it, so it is thrown here for raisedBy
         // to catch like the others.
         if (!page) throw page.error->toAutomationError();
       },
       host::scripterr::kUnterminatedString, ""},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case gets a new site, so no menu or output of an earlier one is left to match.
    HostileSite site;
    const test_support::RaisedError raised = test_support::raisedBy([&] { c.act(site); });
    EXPECT_EQ(raised.number, c.error) << std::hex << "raised 0x" << raised.number;
    if (raised.number != 0) {
      EXPECT_FALSE(raised.source.empty());
      EXPECT_FALSE(raised.description.empty());
    }
    if (c.error == 0) {
      EXPECT_NE(site.page.written().find(c.outputHolds), std::string::npos);
    }
    // Checked after an error too, because a page may have written something before it failed.
    EXPECT_EQ(site.page.written().find(c.outputLacks), std::string::npos);
  }
}

}  // namespace
}  // namespace tavrin
