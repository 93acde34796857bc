// The answer cache over real sockets: a kept answer is the answer a run gives,
// byte for byte; each input of the request has answers of its own; a changed
// menu file or include is seen once the cache looks again; sessions and pages it
// cannot vouch for always run; the access log tells which answers were kept ones.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <thread>

#include "serve_process.h"

namespace tavrin::host::serve::testing {
namespace {

constexpr std::string_view kInternetExplorer = "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)\r\n";
constexpr std::string_view kOtherBrowser = "User-Agent: Mozilla/5.0 (X11; Linux x86_64) Firefox/120.0\r\n";

constexpr std::string_view kMenuPage =
    "<% Set m = Server.CreateObject(\"Tavrin.TavrinPopUp\") : m.loadDataFromXMLFile \"/menu.xml\" %>"
    "[<% m.insertMenu %>]";

std::string menuFile(std::string_view title) {
  return "<?xml version=\"1.0\"?><TREE><ITEM><TITLE>" + std::string(title) + "</TITLE><HREF>#a</HREF></ITEM></TREE>";
}

// Dates a file back, so that every cache counts it as settled.
void age(const fs::path& file) {
  const timespec past[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 60, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), past, 0), 0);
}

// Longer than a kept answer is given without its files being looked at again.
void pastTheRecheck() { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); }

// Every field but Date, which each answer has fresh, in order.
std::vector<std::pair<std::string, std::string>> fieldsOf(const Answer& answer) {
  std::vector<std::pair<std::string, std::string>> fields;
  for (const auto& field : answer) {
    if (field.name() != http::field::date) fields.emplace_back(field.name_string(), field.value());
  }
  return fields;
}

class AnswerCacheServe : public ServeTest {
 protected:
  // Writes and dates back a file of the site.
  void put(const std::string& name, std::string_view text) {
    writeFile(site / name, std::string(text));
    age(site / name);
  }

  void startLogged(std::vector<std::string> arguments = {}) {
    arguments.insert(arguments.end(), {"--access-log", (folder / "access.log").string()});
    start(std::move(arguments));
  }

  // How many answers the access log marks as given from the cache; the server is stopped first.
  std::size_t keptAnswersGiven() {
    EXPECT_EQ(server->stop(), 0);
    const std::string log = readFile(folder / "access.log");
    std::size_t count = 0;
    for (std::size_t at = log.find(" cached\n"); at != std::string::npos; at = log.find(" cached\n", at + 1)) ++count;
    return count;
  }
};

TEST_F(AnswerCacheServe, AKeptAnswerIsTheRunAnswerWithAFreshDate) {
  put("menu.xml", menuFile("Home"));
  put("page.asp", kMenuPage);
  startLogged();
  const Answer ran = server->get("/page.asp");
  const Answer kept = server->get("/page.asp");
  ASSERT_EQ(ran.result_int(), 200u) << ran.body();
  EXPECT_NE(ran.body().find("Home"), std::string::npos) << ran.body();
  EXPECT_EQ(kept.body(), ran.body());
  EXPECT_EQ(fieldsOf(kept), fieldsOf(ran));
  EXPECT_FALSE(kept[http::field::date].empty());
  EXPECT_EQ(keptAnswersGiven(), 1u);
}

TEST_F(AnswerCacheServe, AHeadAnswerIsKeptApartFromTheGetAnswer) {
  put("page.asp", "<%= Request.ServerVariables(\"REQUEST_METHOD\") %>");
  startLogged();
  Connection(server->port()).exchange(request("HEAD", "/page.asp"), true);
  const Answer head = Connection(server->port()).exchange(request("HEAD", "/page.asp"), true);
  EXPECT_EQ(head[http::field::content_length], "4");
  EXPECT_TRUE(head.body().empty());
  EXPECT_EQ(server->get("/page.asp").body(), "GET");
  EXPECT_EQ(server->get("/page.asp").body(), "GET");
  EXPECT_EQ(keptAnswersGiven(), 2u);
}

TEST_F(AnswerCacheServe, EachInputThePageReadsHasAnswersOfItsOwn) {
  put("page.asp",
      "<%= Request.QueryString(\"q\") & \"|\" & Request.Cookies(\"c\") & \"|\" & Request.Form(\"f\") & \"|\" & "
      "Request.ServerVariables(\"HTTP_ACCEPT\") %>");
  start();
  struct Case {
    std::string method, target, headers, body, expected;
  };
  const std::vector<Case> cases = {
      {"GET", "/page.asp?q=1", "", "", "1|||"},
      {"GET", "/page.asp?q=2", "", "", "2|||"},
      {"GET", "/page.asp", "Cookie: c=1\r\n", "", "|1||"},
      {"GET", "/page.asp", "Cookie: c=2\r\n", "", "|2||"},
      {"GET", "/page.asp", "Cookie: a=0\r\nCookie: c=3\r\n", "", "|3||"},
      {"GET", "/page.asp", "Accept: text/a\r\n", "", "|||text/a"},
      {"GET", "/page.asp", "Accept: text/b\r\n", "", "|||text/b"},
      {"POST", "/page.asp", "Content-Type: application/x-www-form-urlencoded\r\n", "f=1", "||1|"},
      {"POST", "/page.asp", "Content-Type: application/x-www-form-urlencoded\r\n", "f=2", "||2|"},
      {"POST", "/page.asp", "Content-Type: text/plain\r\n", "f=2", "|||"},
  };
  // Twice over: the second round is answered from the cache, and must not mix the answers up.
  for (int round = 0; round < 2; ++round) {
    for (const Case& item : cases) {
      const std::string sent = item.method + " " + item.target + " HTTP/1.1\r\nHost: x\r\n" + item.headers +
                               "Content-Length: " + std::to_string(item.body.size()) + "\r\n\r\n" + item.body;
      EXPECT_EQ(Connection(server->port()).exchange(sent).body(), item.expected) << round << ": " << sent;
    }
  }
}

TEST_F(AnswerCacheServe, TheBrowserGateVerdictHasAnswersOfItsOwn) {
  put("menu.xml", menuFile("Home"));
  put("page.asp", kMenuPage);
  startLogged({"--user-agent", "forward"});
  for (int round = 0; round < 2; ++round) {
    EXPECT_NE(server->get("/page.asp", kInternetExplorer).body().find("Home"), std::string::npos) << round;
    EXPECT_EQ(server->get("/page.asp", kOtherBrowser).body(), "[]") << round;
    EXPECT_NE(server->get("/page.asp", "User-Agent: MSIE 7.0 on Windows\r\n").body().find("Home"), std::string::npos);
  }
  // Both Internet Explorers share the kept answer; the other browser's page notes in the error log why
  // it has no menu, so it runs each time to say so.
  EXPECT_EQ(keptAnswersGiven(), 3u);
  EXPECT_NE(server->err().find("No menu written"), std::string::npos);
}

TEST_F(AnswerCacheServe, AChangedMenuFileOrIncludeIsSeenOnceLookedAtAgain) {
  put("menu.xml", menuFile("Home"));
  put("inc.inc", "one");
  put("page.asp", std::string(kMenuPage) + "<!-- #include file=\"inc.inc\" -->");
  start();
  server->get("/page.asp");
  EXPECT_NE(server->get("/page.asp").body().find("Home"), std::string::npos);
  put("menu.xml", menuFile("Start"));
  pastTheRecheck();
  const std::string menuChanged = server->get("/page.asp").body();
  EXPECT_NE(menuChanged.find("Start"), std::string::npos) << menuChanged;
  EXPECT_EQ(server->get("/page.asp").body(), menuChanged);
  put("inc.inc", "two");
  pastTheRecheck();
  EXPECT_NE(server->get("/page.asp").body().find("]two"), std::string::npos);
}

TEST_F(AnswerCacheServe, AFolderAnswerIsKeptAndAPathWithAFinalSlashIsNotThePage) {
  put("default.asp", "home");
  put("page.asp", "plain");
  startLogged();
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(server->get("/").body(), "home");
    EXPECT_EQ(server->get("/page.asp").body(), "plain");
    EXPECT_EQ(server->get("/page.asp/").result_int(), 404u);
  }
  EXPECT_EQ(keptAnswersGiven(), 2u);
}

TEST_F(AnswerCacheServe, ARemovedOrReplacedPageIsSeenOnceLookedAtAgain) {
  // Kept answers are found without opening the page; its route is taken again after a second.
  put("page.asp", "plain");
  fs::create_directories(site / "shop");
  put("shop/default.asp", "shop");
  start();
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(server->get("/page.asp").body(), "plain");
    EXPECT_EQ(server->get("/shop/").body(), "shop");
  }
  fs::remove(site / "page.asp");
  fs::remove(site / "shop/default.asp");
  put("shop/index.html", "static");
  pastTheRecheck();
  EXPECT_EQ(server->get("/page.asp").result_int(), 404u);
  EXPECT_EQ(server->get("/shop/").body(), "static");
}

TEST_F(AnswerCacheServe, AMenuFileThatAppearsIsSeen) {
  // The English menu while the French one is missing, then the French one once it is there.
  put("en.xml", menuFile("Home"));
  put("page.asp",
      "<% Set m = Server.CreateObject(\"Tavrin.TavrinPopUp\")\r\nOn Error Resume Next\r\n"
      "m.loadDataFromXMLFile \"/fr.xml\"\r\nIf Err.Number <> 0 Then m.loadDataFromXMLFile \"/en.xml\"\r\n%>"
      "[<% m.insertMenu %>]");
  start();
  server->get("/page.asp");
  EXPECT_NE(server->get("/page.asp").body().find("Home"), std::string::npos);
  put("fr.xml", menuFile("Accueil"));
  pastTheRecheck();
  EXPECT_NE(server->get("/page.asp").body().find("Accueil"), std::string::npos);
}

TEST_F(AnswerCacheServe, PagesItCannotVouchForRunEachTime) {
  put("now.asp", "<%= Now %>");
  put("broken.asp", "<% Err.Raise 5 %>");
  put("session.asp", "<% Session(\"n\") = 1 %>");
  startLogged();
  for (const char* page : {"/now.asp", "/now.asp", "/broken.asp", "/broken.asp"}) server->get(page);
  EXPECT_EQ(keptAnswersGiven(), 0u);
}

TEST_F(AnswerCacheServe, AVisitorWithASessionRunsThePage) {
  put("session.asp", "<% Session(\"n\") = 1 %>");
  put("page.asp", "plain");
  startLogged();
  const Answer started = server->get("/session.asp");
  const std::string cookie(started[http::field::set_cookie]);
  ASSERT_FALSE(cookie.empty());
  const std::string sent = "Cookie: " + cookie.substr(0, cookie.find(';')) + "\r\n";
  EXPECT_EQ(server->get("/page.asp", sent).body(), "plain");
  EXPECT_EQ(server->get("/page.asp", sent).body(), "plain");
  EXPECT_EQ(keptAnswersGiven(), 0u);
}

TEST_F(AnswerCacheServe, ASiteWithSessionEventsRunsEveryPage) {
  put("global.asa", "<script language=\"VBScript\" runat=\"server\">\r\nSub Session_OnStart\r\nEnd Sub\r\n</script>");
  put("page.asp", "plain");
  startLogged();
  server->get("/page.asp");
  server->get("/page.asp");
  EXPECT_EQ(keptAnswersGiven(), 0u);
}

TEST_F(AnswerCacheServe, OffKeepsNoAnswer) {
  put("page.asp", "plain");
  startLogged({"--answer-cache", "off"});
  EXPECT_EQ(server->get("/page.asp").body(), "plain");
  EXPECT_EQ(server->get("/page.asp").body(), "plain");
  EXPECT_EQ(keptAnswersGiven(), 0u);
}

}  // namespace
}  // namespace tavrin::host::serve::testing
