// What a failed page shows and to whom: the report to requests from this
// machine (or with --errors detailed), a generic page with a request
// identifier to everyone else, the report under that identifier in the error
// log, and the site's own error pages with their status.
#include <gtest/gtest.h>

#include "serve_process.h"

namespace tavrin::host::serve::testing {
namespace {

constexpr const char* kFromFarAway = "X-Forwarded-For: 198.51.100.7\r\n";

class ErrorServe : public ServeTest {
 protected:
  void SetUp() override {
    ServeTest::SetUp();
    writeFile(site / "menus/main.xml", "<TREE>\r\n<ITEM><TEXT>a</TEXT></ITEMS>\r\n</TREE>");
    writeFile(site / "broken.asp",
              "before<% Set m = Server.CreateObject(\"Tavrin.TavrinPopUp\")\r\n"
              "m.loadDataFromXMLFile \"/menus/main.xml\" %>");
    writeFile(site / "fine.asp", "fine");
  }

  // A generic answer names no detail of the failure, and gives the identifier its header has.
  static void expectGeneric(const Answer& answer) {
    EXPECT_EQ(answer.result_int(), 500u);
    const std::string id(answer["X-Request-Id"]);
    ASSERT_EQ(id.size(), 16u) << answer.body();
    EXPECT_NE(answer.body().find("under request " + id), std::string::npos) << answer.body();
    for (const char* detail : {"80040003", "Invalid XML", "broken.asp", "main.xml", "before"}) {
      EXPECT_EQ(answer.body().find(detail), std::string::npos) << detail << "\n" << answer.body();
    }
  }
};

TEST_F(ErrorServe, RemoteVisitorsSeeTheGenericPageAndTheLogHasTheReport) {
  start({"--trust-proxy", "127.0.0.1"});
  const Answer remote = server->get("/broken.asp", kFromFarAway);
  expectGeneric(remote);
  const Answer local = server->get("/broken.asp");
  EXPECT_EQ(local.result_int(), 500u);
  EXPECT_NE(local.body().find("Invalid XML source (Error 3)"), std::string::npos) << local.body();
  EXPECT_NE(std::string(local["X-Request-Id"]), std::string(remote["X-Request-Id"]));
  EXPECT_EQ(server->stop(), 0);
  // The identifier, the request, the report and the detail line with file, line, column and reason, together.
  const std::string errors = server->err();
  const std::string head = "tavrin-popup serve: [" + std::string(remote["X-Request-Id"]) + "] GET /broken.asp (" +
                           (site / "broken.asp").string() + ")\nTavrin.TavrinPopup error '80040003'\n";
  const std::size_t at = errors.find(head);
  ASSERT_NE(at, std::string::npos) << errors;
  EXPECT_EQ(errors.find("/broken.asp, line 2\ntavrin-popup serve: The file \"" + (site / "menus/main.xml").string() +
                            "\" is not well-formed XML: mismatched tag (line 2, column 23)",
                        at),
            at + head.size() + std::string("Invalid XML source (Error 3)  \n").size())
      << errors;
}

TEST_F(ErrorServe, TheErrorsOptionDecidesForEveryone) {
  start({"--errors", "generic"});
  expectGeneric(server->get("/broken.asp"));
  EXPECT_EQ(server->get("/fine.asp").body(), "fine");
  EXPECT_EQ(server->stop(), 0);
  start({"--errors", "detailed", "--trust-proxy", "127.0.0.1"});
  EXPECT_NE(server->get("/broken.asp", kFromFarAway).body().find("Invalid XML source"), std::string::npos);
}

TEST_F(ErrorServe, TheSiteErrorPagesAnswerWithTheirStatus) {
  writeFile(site / "404.html", "<p>no such page here</p>");
  writeFile(site / "500.html", "<p>sorry</p>");
  writeFile(site / "errors/gone.asp", "gone: <%= Request.ServerVariables(\"URL\") %>");
  writeFile(site / "errors/failing.asp", "<% x = 1 / 0 %>");
  start({"--errors", "generic"});
  const Answer missing = server->get("/nothing/here.html");
  EXPECT_EQ(missing.result_int(), 404u);
  EXPECT_EQ(missing.body(), "<p>no such page here</p>");
  EXPECT_EQ(missing[http::field::content_type], "text/html; charset=utf-8");
  // Even a request for the site's secrets gets the site's page, not a different answer.
  writeFile(site / "parts.inc", "x");
  EXPECT_EQ(server->get("/parts.inc").body(), "<p>no such page here</p>");
  const Answer failed = server->get("/broken.asp");
  EXPECT_EQ(failed.result_int(), 500u);
  EXPECT_EQ(failed.body(), "<p>sorry</p>");
  EXPECT_EQ(std::string(failed["X-Request-Id"]).size(), 16u);
  EXPECT_EQ(server->stop(), 0);

  start({"--error-page", "404=/errors/gone.asp", "--error-page", "500=/errors/failing.asp", "--errors", "generic"});
  const Answer ran = server->get("/missing.html");
  EXPECT_EQ(ran.result_int(), 404u);
  EXPECT_EQ(ran.body(), "gone: /errors/gone.asp");
  // An error page that fails itself leaves the server's own generic answer.
  expectGeneric(server->get("/broken.asp"));
}

TEST_F(ErrorServe, AnErrorPageMustNameAStatusAndAPath) {
  for (const char* wrong : {"404", "404=", "abc=/x.html", "200=/x.html", "404=x.html", "4044=/x.html"}) {
    ServeProcess refused(folder, {site.string(), "--port", "0", "--error-page", wrong});
    EXPECT_EQ(refused.wait(), 2) << wrong;
    EXPECT_NE(refused.err().find("--error-page needs CODE=VPATH"), std::string::npos) << wrong << refused.err();
  }
}

}  // namespace
}  // namespace tavrin::host::serve::testing
