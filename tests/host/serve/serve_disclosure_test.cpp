// What a site does not publish stays unpublished over real sockets: script
// sources, files pages include, dot-files, denied paths, and anything a link
// leads to outside the site, whether a URL, an include, a menu file or the
// file-system object asks for it.
#include <gtest/gtest.h>

#include "serve_process.h"

namespace tavrin::host::serve::testing {
namespace {

constexpr const char* kCreateMenu = "<% Set m = Server.CreateObject(\"Tavrin.TavrinPopUp\")\r\n";

class DisclosureServe : public ServeTest {
 protected:
  void SetUp() override {
    ServeTest::SetUp();
    // Every file a visitor must not read holds SECRET; no page writes that word.
    writeFile(folder / "outside.txt", "SECRET outside");
    writeFile(folder / "outside.xml", "<TREE><ITEM><TEXT>SECRET</TEXT></ITEM></TREE>");
    writeFile(site / "index.html", "inside");
    writeFile(
        site / "default.asp",
        "<!-- #include file=\"shared/menu.inc\" --><!-- #include virtual=\"/parts/header.txt\" --><%= \"page\" %>");
    writeFile(site / "shared/menu.inc", "<% secret = \"SECRET include\" %>");
    writeFile(site / "parts/header.txt", "<% secret = \"SECRET header\" %>");
    writeFile(site / "global.asa", "SECRET application");
    writeFile(site / ".env", "SECRET=1");
    writeFile(site / ".git/config", "SECRET git");
    writeFile(site / "sub/.hidden", "SECRET hidden");
    writeFile(site / ".well-known/security.txt", "contact");
    writeFile(site / "notes.bak", "backup");
    writeFile(site / "private/plan.txt", "SECRET plan");
    fs::create_symlink("default.asp", site / "view.txt");
    fs::create_symlink("index.html", site / "alias.html");
    fs::create_symlink("shared/menu.inc", site / "inc-link.txt");
    fs::create_symlink("parts/header.txt", site / "header-link.html");
    fs::create_symlink(folder / "outside.txt", site / "leak.txt");
    fs::create_symlink("../outside.txt", site / "relative-leak.txt");
    fs::create_symlink(folder, site / "up");
    fs::create_symlink(folder / "outside.txt", site / "passwd.txt");
    fs::create_symlink(folder / "outside.xml", site / "menu-link.xml");
    writeFile(site / "evil.asp", "<!-- #include file=\"passwd.txt\" -->");
    writeFile(site / "menu.asp", std::string(kCreateMenu) + "m.loadDataFromXMLFile \"/menu-link.xml\" %>");
    writeFile(site / "text.asp", std::string(kCreateMenu) + "m.loadDataFromTextFile \"/leak.txt\", \"|\" %>");
    writeFile(site / "fso.asp",
              "<% Set f = Server.CreateObject(\"Scripting.FileSystemObject\")\r\n"
              "Response.Write f.OpenTextFile(Server.MapPath(\"/leak.txt\"), 1).readAll %>");
    // The language's own CreateObject confines the files of what it makes as Server.CreateObject does.
    writeFile(site / "fso-plain.asp",
              "<% Set f = CreateObject(\"Scripting.FileSystemObject\")\r\n"
              "Response.Write f.OpenTextFile(Server.MapPath(\"/up/outside.txt\"), 1).readAll %>");
    writeFile(site / "dom-plain.asp",
              "<% Set d = CreateObject(\"Microsoft.XMLDOM\")\r\n"
              "Response.Write d.Load(Server.MapPath(\"/menu-link.xml\")) %>");
    writeFile(site / "dom.asp",
              "<% Set d = Server.CreateObject(\"Microsoft.XMLDOM\")\r\n"
              "Response.Write d.Load(Server.MapPath(\"/menu-link.xml\")) %>");
  }

  struct Row {
    const char* target;
    unsigned status;
    const char* body = nullptr;  // the whole body, when it matters
  };

  void expectAnswers(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      const Answer answer = server->get(row.target);
      EXPECT_EQ(answer.result_int(), row.status) << row.target << "\n" << answer.body();
      EXPECT_EQ(answer.body().find("SECRET"), std::string::npos) << row.target << "\n" << answer.body();
      if (row.body != nullptr) {
        EXPECT_EQ(answer.body(), row.body) << row.target;
      }
    }
  }
};

TEST_F(DisclosureServe, NothingPrivateIsReadWithTheDefaults) {
  start();
  expectAnswers({
      // Asked before any page ran: the server parsed the site's pages when it started.
      {"/parts/header.txt", 404},
      {"/shared/menu.inc", 404},
      {"/global.asa", 404},
      {"/.env", 404},
      {"/.git/config", 404},
      {"/.git/", 404},
      {"/sub/.hidden", 404},
      {"/.well-known/security.txt", 404},
      {"/view.txt", 404},
      {"/alias.html", 404},
      {"/inc-link.txt", 404},
      {"/leak.txt", 404},
      {"/relative-leak.txt", 404},
      {"/up/outside.txt", 404},
      {"/up/site/index.html", 404},
      {"/evil.asp", 500},
      {"/menu.asp", 500},
      {"/text.asp", 500},
      {"/fso.asp", 500},
      {"/fso-plain.asp", 500},
      {"/dom.asp", 200, "False"},
      {"/dom-plain.asp", 200, "False"},
      {"/default.asp", 200, "page"},
      {"/", 200, "page"},
      {"/index.html", 200, "inside"},
      {"/notes.bak", 200, "backup"},
  });
  EXPECT_EQ(server->stop(), 0);
  const std::string errors = server->err();
  EXPECT_NE(errors.find("The include file 'passwd.txt' cannot be read: it is a symbolic link, and links are not "
                        "followed"),
            std::string::npos)
      << errors;
}

TEST_F(DisclosureServe, LinksInsideAreFollowedOnlyWhenAskedAndNeverOut) {
  start({"--follow-symlinks", "--allow-dotfiles", "--deny", "*.bak", "--deny", "/private/*", "--deny", ".git", "--deny",
         ".env"});
  expectAnswers({
      // A link to a page is that page: it runs, its source is not sent.
      {"/view.txt", 200, "page"},
      {"/alias.html", 200, "inside"},
      {"/inc-link.txt", 404},
      {"/header-link.html", 404},
      {"/up/site/index.html", 404},  // its link leads out, even though the path comes back in
      {"/leak.txt", 404},
      {"/relative-leak.txt", 404},
      {"/up/outside.txt", 404},
      {"/evil.asp", 500},
      {"/menu.asp", 500},
      {"/text.asp", 500},
      {"/fso.asp", 500},
      {"/fso-plain.asp", 500},
      {"/dom.asp", 200, "False"},
      {"/dom-plain.asp", 200, "False"},
      {"/.well-known/security.txt", 200, "contact"},
      {"/.env", 404},
      {"/.git/config", 404},
      {"/notes.bak", 404},
      {"/NOTES.BAK", 404},
      {"/private/plan.txt", 404},
  });
  EXPECT_EQ(server->stop(), 0);
  EXPECT_NE(server->err().find("it lies outside the site folder"), std::string::npos) << server->err();
}

TEST_F(DisclosureServe, APageAddedLaterHidesWhatItIncludes) {
  start();
  writeFile(site / "late.asp", "<!-- #include file=\"late.txt\" -->late");
  writeFile(site / "late.txt", "<% secret = \"SECRET late\" %>");
  // The site is looked through again once its last look is older than two seconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  expectAnswers({{"/late.txt", 404}, {"/late.asp", 200, "late"}});
}

}  // namespace
}  // namespace tavrin::host::serve::testing
