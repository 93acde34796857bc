// Hostile menus, files and pages: each ends in a clear automation error or in
// the right output, never in a crash, a hang or memory without bound.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include "host/page_parser.h"
#include "menudata/menu_data.h"
#include "menudata/menu_errors.h"
#include "menudata/tag_names.h"
#include "menudata/text_loaders.h"
#include "menudata/xml_loaders.h"
#include "output/menu_bar.h"
#include "output/script_block.h"
#include "platform/error.h"
#include "platform/page_host.h"
#include "support/raised_error.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr const char* kInternetExplorerOnWindows = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";
constexpr std::string_view kSecret = "secret-from-a-local-file";

// A site folder holding a file the menus must never read, served as /default.asp.
class HostileSite {
 public:
  explicit HostileSite(const fs::path& root)
      : root_(root),
        page_(platform::makePage(sink_, {root.string(), "/default.asp"},
                                 {{"HTTP_USER_AGENT", kInternetExplorerOnWindows}})),
        request_(page_.request),
        response_(page_.response),
        server_(page_.server) {
    fs::create_directories(root_);
    writeFile("secret.txt", kSecret);
    writeFile("secret.dtd", "<!ENTITY leak \""s + std::string(kSecret) + "\">");
  }

  void writeFile(const std::string& name, std::string_view bytes) const {
    std::ofstream(root_ / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string pathOf(const std::string& name) const { return (root_ / name).string(); }

  void loadXmlString(std::string_view xml) { menudata::loadXmlString(data_, xml); }
  void loadXmlFile(std::string_view path) { menudata::loadXmlFile(data_, server_, path); }
  void loadTextString(std::string_view text) { menudata::loadTextString(data_, tags_, text, noSeparator()); }
  void loadTextFile(std::string_view path) { menudata::loadTextFile(data_, tags_, server_, path, noSeparator()); }
  void insertJS() { output::insertJS(context()); }
  void insertMenu() { output::insertMenu(context()); }
  const std::string& written() const { return sink_.text(); }

 private:
  static platform::Value noSeparator() { return platform::Value(platform::MissingArgument{}); }
  output::OutputContext context() const { return {request_, response_, settings_, classNames_, tags_, data_.document}; }

  fs::path root_;
  platform::StringSink sink_;
  platform::Page page_;
  platform::ObjectRef request_, response_, server_;
  menudata::MenuData data_;
  menudata::TagNames tags_;
  output::OutputSettings settings_;
  output::FixedClassNames classNames_;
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
    xml += "<!ENTITY e" + std::to_string(level) + " \"" + repeated("&e" + std::to_string(level - 1) + ";", 10) + "\">";
  }
  return xml + "]><TREE><ITEM><TITLE>&e9;</TITLE></ITEM></TREE>";
}

// One entity of 20,000 characters used 20,000 times: 400 MB from 80 kB.
std::string quadraticBlowup() {
  return "<!DOCTYPE TREE [<!ENTITY big \"" + repeated("x", 20'000) + "\">]><TREE><ITEM><TITLE>" +
         repeated("&big;", 20'000) + "</TITLE></ITEM></TREE>";
}

// A folder holding a folder, a million levels down.
std::string millionLevels() {
  constexpr std::size_t kDepth = 1'000'000;
  return "<TREE>" + repeated("<ITEM><TITLE>t</TITLE>", kDepth) + repeated("</ITEM>", kDepth) + "</TREE>";
}

std::string textLines(std::size_t count) { return repeated("1;Home;/default.asp\r\n", count); }

const std::string kTenMegabyteTitle(10u << 20, 't');

struct HostileCase {
  const char* label;
  std::function<void(HostileSite&)> act;
  std::uint32_t error;      // the number raised; 0 when the output is the answer
  std::string outputHolds;  // when no error is raised
  std::string outputLacks = std::string(kSecret);
};

TEST(HostileInput, EndsInAClearErrorOrTheRightOutput) {
  const fs::path root = fs::temp_directory_path() / ("hostile-input-" + std::to_string(getpid()));
  const std::string secretPath = (root / "secret.txt").string();
  const HostileCase cases[] = {
      {"entity expansion bomb", [](HostileSite& s) { s.loadXmlString(entityBomb()); }, menudata::kErrorInvalidXml, ""},
      {"quadratic blowup entity", [](HostileSite& s) { s.loadXmlString(quadraticBlowup()); },
       menudata::kErrorInvalidXml, ""},
      {"external entity naming a local file",
       [&](HostileSite& s) {
         s.loadXmlString("<!DOCTYPE TREE [<!ENTITY leak SYSTEM \"file://" + secretPath +
                         "\">]><TREE><ITEM><TITLE>a&leak;b</TITLE><HREF>/h</HREF></ITEM></TREE>");
         s.insertMenu();
       },
       0, ">ab</TD>"},
      {"external DTD naming a local file",
       [&](HostileSite& s) {
         s.loadXmlString("<!DOCTYPE TREE SYSTEM \"" + s.pathOf("secret.dtd") +
                         "\"><TREE><ITEM><TITLE>a&leak;b</TITLE><HREF>/h</HREF></ITEM></TREE>");
         s.insertMenu();
       },
       0, ">ab</TD>"},
      {"menu nested a million deep, written by insertMenu",
       [](HostileSite& s) {
         s.loadXmlString(millionLevels());
         s.insertMenu();
       },
       0, "<TD id = \"_elMenu1popupMenu1\" class = \"MenuFolder\""},
      {"text of 32,768 lines", [](HostileSite& s) { s.loadTextString(textLines(32'768)); }, platform::errnum::kOverflow,
       ""},
      {"line of 10 MB",
       [](HostileSite& s) {
         s.loadTextString("1;" + kTenMegabyteTitle + ";/big.asp");
         s.insertMenu();
       },
       0, ">" + kTenMegabyteTitle + "</TD>"},
      {"invalid UTF-8 in an XML file",
       [](HostileSite& s) {
         s.writeFile("menu.xml", "<TREE><ITEM><TITLE>bad \xC3\x28 byte</TITLE></ITEM></TREE>");
         s.loadXmlFile("/menu.xml");
       },
       menudata::kErrorInvalidXml, ""},
      {"invalid UTF-8 in a text file, read as windows-1252",
       [](HostileSite& s) {
         s.writeFile("menu.txt", "1;Caf\xE9;/cafe.asp\r\n");
         s.loadTextFile("/menu.txt");
         s.insertMenu();
       },
       0, ">Caf\xC3\xA9</TD>"},
      {"NUL character inside an XML text",
       [](HostileSite& s) { s.loadXmlString("<TREE><ITEM><TITLE>a\0b</TITLE></ITEM></TREE>"s); },
       menudata::kErrorInvalidXml, ""},
      {"NUL character as a reference in XML",
       [](HostileSite& s) { s.loadXmlString("<TREE><ITEM><TITLE>a&#0;b</TITLE></ITEM></TREE>"); },
       menudata::kErrorInvalidXml, ""},
      {"NUL character inside a text menu",
       [](HostileSite& s) {
         s.loadTextString("1;a\0b;/x\r\n"s);
         s.insertMenu();
       },
       0, ">a\0b</TD>"s},
      {"level of 40000", [](HostileSite& s) { s.loadTextString("1;Home\r\n40000;Deep\r\n"); },
       platform::errnum::kOverflow, ""},
      {"XML path climbing above the root", [](HostileSite& s) { s.loadXmlFile("/../../etc/passwd"); },
       platform::errnum::kPathFileAccess, ""},
      {"text path climbing above the root", [](HostileSite& s) { s.loadTextFile("menus/../../secret.txt"); },
       platform::errnum::kPathFileAccess, ""},
      {"page with an unterminated string literal",
       [](HostileSite&) {
         const host::PageParseResult page = host::parsePage("<% menu.name = \"never closed\r\nmenu.insertMenu %>");
         if (!page) throw page.error->toAutomationError();
       },
       host::scripterr::kUnterminatedString, ""},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.label);
    HostileSite site(root);
    const test_support::RaisedError raised = test_support::raisedBy([&] { c.act(site); });
    EXPECT_EQ(raised.number, c.error) << std::hex << "raised 0x" << raised.number;
    if (raised.number != 0) {
      EXPECT_FALSE(raised.source.empty());
      EXPECT_FALSE(raised.description.empty());
    }
    if (c.error == 0) {
      EXPECT_NE(site.written().find(c.outputHolds), std::string::npos);
    }
    EXPECT_EQ(site.written().find(c.outputLacks), std::string::npos);
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace tavrin
