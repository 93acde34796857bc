// Sessions, the application and global.asa under the server, over real
// sockets: the session cookie's life, one session's pages in turn, values
// every visitor shares, and the events around them.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>

#include "serve_process.h"

namespace tavrin::host::serve::testing {
namespace {

// Plays several visitors against one server and reads session and application state back from what
// the pages print. A visitor is known only by the cookie: cookieId takes the identifier from an
// answer, cookieHeader puts it into the next request, and a request without it comes from someone
// new. A global.asa has to be written before the server starts, because the application's start
// event runs then. The page here prints 1 in a new session and one more each time that session
// returns, so its body alone tells whether a session was kept.
constexpr const char* kCounter = "<% Session(\"n\") = Session(\"n\") + 1 %><%= Session(\"n\") %>";

// The identifier a Set-Cookie gives the session cookie; empty when the answer sets none.
std::string cookieId(const Answer& answer) {
  // The whole header must match, so a changed attribute or an identifier that is not 32 lower-case
  // hex digits fails the test. Group 1 is the identifier; Secure is optional because it depends on
  // how the visitor came.
  static const std::regex kCookie("tavrin_session=([0-9a-f]{32}); Path=/; HttpOnly; SameSite=Lax(; Secure)?");
  std::smatch match;
  const std::string header(answer[http::field::set_cookie]);
  // This return comes before the check, so an answer that sets no cookie is not reported as a
  // malformed one.
  if (header.empty()) return {};
  EXPECT_TRUE(std::regex_match(header, match, kCookie)) << header;
  // After a failed match there are no groups, so the result is empty here too, with the failure
  // already reported.
  return match.size() > 1 ? match[1].str() : std::string();
}

// Another cookie goes first, so the server has to find its own among several.
std::string cookieHeader(const std::string& id) { return "Cookie: a=1; tavrin_session=" + id + "\r\n"; }

// Adds nothing to ServeTest but a suite name, which also becomes part of each test's folder name.
class StateServe : public ServeTest {};

TEST_F(StateServe, ASessionIsNewThenKeptThenEndedByAbandonAndNeverTheOneARequestNames) {
  writeFile(site / "count.asp", kCounter);
  writeFile(site / "abandon.asp", "<% Session.Abandon %><%= Session(\"n\") %>");
  writeFile(site / "plain.asp", "plain");
  start();

  const Answer first = server->get("/count.asp");
  EXPECT_EQ(first.body(), "1");
  const std::string id = cookieId(first);
  ASSERT_EQ(id.size(), 32u);
  // The second page of the session prints 2, which shows that the identifier led back to the
  // stored value.
  const Answer kept = server->get("/count.asp", cookieHeader(id));
  EXPECT_EQ(kept.body(), "2");
  EXPECT_EQ(kept.count(http::field::set_cookie), 0u) << "the browser has the cookie already";

  const Answer stateless = server->get("/plain.asp");
  EXPECT_EQ(stateless.count(http::field::set_cookie), 0u) << "a page that does not use Session starts none";
  EXPECT_EQ(server->get("/plain.asp", cookieHeader(id)).count(http::field::set_cookie), 0u);

  // Well formed but never given out by the server. Taking it over would let a client choose its
  // session's identifier, so a fresh one is expected instead.
  const std::string named = "0123456789abcdef0123456789abcdef";
  const Answer unknown = server->get("/count.asp", cookieHeader(named));
  EXPECT_EQ(unknown.body(), "1");
  const std::string fresh = cookieId(unknown);
  EXPECT_NE(fresh, named);
  EXPECT_NE(fresh, id);
  // Had the request above stored a session under this name, the count would now be 2.
  EXPECT_EQ(server->get("/count.asp", cookieHeader(named)).body(), "1") << "the named one was never made";
  // A value of the wrong form is treated like an unknown one: the page runs in a new session.
  EXPECT_EQ(server->get("/count.asp", "Cookie: tavrin_session=../../x\r\n").body(), "1");

  const Answer abandoned = server->get("/abandon.asp", cookieHeader(id));
  EXPECT_EQ(abandoned.body(), "2") << "Abandon ends the session after the page";
  // An empty value with Max-Age=0 makes the browser drop the cookie. The text is compared directly
  // because cookieId accepts only a full identifier.
  EXPECT_EQ(abandoned[http::field::set_cookie], "tavrin_session=; Max-Age=0; Path=/; HttpOnly; SameSite=Lax");
  const Answer after = server->get("/count.asp", cookieHeader(id));
  EXPECT_EQ(after.body(), "1");
  EXPECT_NE(cookieId(after), id);
  // This session began with the unknown name above and stood at 1, so 2 shows that ending the
  // first one left it alone.
  EXPECT_EQ(server->get("/count.asp", cookieHeader(fresh)).body(), "2") << "other sessions are untouched";
}

TEST_F(StateServe, TheCookieIsSecureWhenTheVisitorCameOverHttps) {
  writeFile(site / "count.asp", kCounter);
  start({"--trust-proxy", "127.0.0.1"});
  const Answer proxied = server->get("/count.asp", "X-Forwarded-Proto: https\r\n");
  EXPECT_TRUE(std::string(proxied[http::field::set_cookie]).ends_with("; SameSite=Lax; Secure"));
  const Answer plain = server->get("/count.asp");
  // Secure would come after SameSite=Lax, so a header that ends there does not have it.
  EXPECT_TRUE(std::string(plain[http::field::set_cookie]).ends_with("; SameSite=Lax"));
  EXPECT_EQ(server->stop(), 0);

  start();  // from anyone but the trusted proxy the header could be forged
  const Answer forged = server->get("/count.asp", "X-Forwarded-Proto: https\r\n");
  EXPECT_TRUE(std::string(forged[http::field::set_cookie]).ends_with("; SameSite=Lax"));
}

TEST_F(StateServe, NewSessionsTakeTheServersTimeoutAndKeepTheOneAPageSets) {
  // The timeout changes only when the request carries "set", so the same page can later read the
  // value without touching it.
  writeFile(site / "timeout.asp",
            "<% If Request(\"set\") <> \"\" Then Session.Timeout = Request(\"set\")\n%>"
            "<%= Session.Timeout %>");
  start({"--session-timeout", "7"});
  const Answer first = server->get("/timeout.asp");
  EXPECT_EQ(first.body(), "7");
  const std::string cookie = cookieHeader(cookieId(first));
  EXPECT_EQ(server->get("/timeout.asp?set=90", cookie).body(), "90");
  // The 90 was set by an earlier request, so it must be kept with the session and not just for the
  // page that set it.
  EXPECT_EQ(server->get("/timeout.asp", cookie).body(), "90");
}

TEST_F(StateServe, PagesOfOneSessionRunInTurnAndSeeEachOthersWrites) {
  // The long loop between reading and writing n gives overlapping pages time to read the same
  // value, if the server let them.
  writeFile(site / "slow.asp",
            "<% n = Session(\"n\")\nFor i = 1 To 100000 : Next\nSession(\"n\") = n + 1 %><%= Session(\"n\") %>");
  // With several threads the requests could run side by side, so turns have to come from the
  // session and not from a lack of threads.
  start({"--threads", "4"});
  const std::string id = cookieId(server->get("/slow.asp"));
  ASSERT_FALSE(id.empty());
  constexpr int kPages = 4;
  std::vector<std::string> bodies(kPages);
  std::vector<std::thread> visitors;
  for (int i = 0; i < kPages; ++i) {
    // Each thread writes only its own element of a vector already at full size, and the bodies are
    // read after the joins, so no lock is needed.
    visitors.emplace_back(
        [&, i] { bodies[static_cast<std::size_t>(i)] = server->get("/slow.asp", cookieHeader(id)).body(); });
  }
  for (std::thread& visitor : visitors) visitor.join();
  // The first page left n at 1; four pages in turn print 2 to 5, in whatever order the threads
  // were served.
  EXPECT_EQ(std::set<std::string>(bodies.begin(), bodies.end()), (std::set<std::string>{"2", "3", "4", "5"}));
}

TEST_F(StateServe, TheApplicationIsSharedByEveryVisitor) {
  writeFile(site / "hits.asp",
            "<% Application.Lock\nApplication(\"hits\") = Application(\"hits\") + 1\nApplication.Unlock %>"
            "<%= Application(\"hits\") %>");
  // This page never unlocks, so a lock that outlived it would hold up the next hits.asp.
  writeFile(site / "holds.asp", "<% Application.Lock %>held");
  start();
  // No request here sends a cookie, so each count comes from a different visitor and the sum can
  // only be in the application.
  EXPECT_EQ(server->get("/hits.asp").body(), "1");
  EXPECT_EQ(server->get("/hits.asp").body(), "2");
  EXPECT_EQ(server->get("/holds.asp").body(), "held");
  EXPECT_EQ(server->get("/hits.asp").body(), "3") << "a lock ends with the page that took it";
}

TEST_F(StateServe, PastMaxSessionsTheOneIdleLongestEndsAndTheLogCountsIt) {
  writeFile(site / "count.asp", kCounter);
  start({"--max-sessions", "2"});
  const std::string oldest = cookieId(server->get("/count.asp"));
  const std::string newer = cookieId(server->get("/count.asp"));
  // The third session is one more than the two allowed, so the one idle longest, the first, has to
  // go.
  EXPECT_FALSE(cookieId(server->get("/count.asp")).empty());
  // The cookie of the ended session is treated as unknown, so counting starts at 1 and not 2.
  EXPECT_EQ(server->get("/count.asp", cookieHeader(oldest)).body(), "1");
  // stop() waits for the process to end, so the log read next is complete.
  EXPECT_EQ(server->stop(), 0);
  EXPECT_NE(server->err().find("session store full (--max-sessions 2): 1 idle session ended early so far"),
            std::string::npos)
      << server->err();
}

constexpr const char* kGlobalAsa =
    "<!-- the site's events -->\r\n"
    "<SCRIPT LANGUAGE=\"VBScript\" RUNAT=\"Server\">\r\n"
    "Sub Application_OnStart\r\n"
    "  Application(\"started\") = \"yes\"\r\n"
    "End Sub\r\n"
    "Sub Session_OnStart\r\n"
    "  Application(\"sessions\") = Application(\"sessions\") + 1\r\n"
    "  Session(\"visit\") = Application(\"sessions\")\r\n"
    "End Sub\r\n"
    "Sub Session_OnEnd\r\n"
    "  Application(\"ended\") = Application(\"ended\") + 1\r\n"
    "End Sub\r\n"
    "Sub Application_OnEnd\r\n"
    "  x = 1 / 0\r\n"
    "End Sub\r\n"
    "</SCRIPT>\r\n";

TEST_F(StateServe, GlobalAsaRunsAroundTheApplicationAndItsSessionsAndIsNeverSent) {
  writeFile(site / "global.asa", kGlobalAsa);
  // CInt turns the count of ended sessions, unset until one ends, into 0, so the last field always
  // has a number.
  writeFile(site / "status.asp",
            "<%= Application(\"started\") & \"|\" & Session(\"visit\") & \"|\" & Application(\"sessions\") & \"|\" & "
            "CInt(Application(\"ended\")) %>");
  writeFile(site / "plain.asp", "plain");
  writeFile(site / "abandon.asp", "<% Session.Abandon %>");
  fs::create_directories(site / "sub");
  writeFile(site / "sub" / "other.asa", "secret");
  start();

  const Answer first = server->get("/status.asp");
  EXPECT_EQ(first.body(), "yes|1|1|0");
  const std::string one = cookieId(first);
  EXPECT_EQ(server->get("/status.asp", cookieHeader(one)).body(), "yes|1|1|0");
  // This visitor without a cookie is the second session, although the page itself never uses
  // Session.
  const Answer plain = server->get("/plain.asp");
  EXPECT_FALSE(cookieId(plain).empty()) << "Session_OnStart ran for it, so its session is kept";
  const Answer second = server->get("/status.asp");
  // The first session took number 1 and the plain page number 2, so this visitor is 3 of 3, with
  // none ended.
  EXPECT_EQ(second.body(), "yes|3|3|0");
  server->get("/abandon.asp", cookieHeader(one));
  // Asking with the second visitor's cookie begins no new session, so only the last field moves,
  // from 0 to 1, through Session_OnEnd.
  EXPECT_EQ(server->get("/status.asp", cookieHeader(cookieId(second))).body(), "yes|3|3|1");

  // The name in capitals and another .asa file in a subfolder show that the refusal goes by
  // extension, in any case, and not by one exact path.
  for (const char* hidden : {"/global.asa", "/GLOBAL.ASA", "/sub/other.asa"}) {
    const Answer answer = server->get(hidden);
    EXPECT_EQ(answer.result_int(), 404u) << hidden;
    EXPECT_EQ(answer.body().find("Sub"), std::string::npos) << hidden;
  }
  // The failing Application_OnEnd leaves the exit status at 0; it shows only in the log.
  EXPECT_EQ(server->stop(), 0);
  EXPECT_NE(server->err().find("Application_OnEnd failed:\n"), std::string::npos);
  EXPECT_NE(server->err().find("/global.asa, line 14"), std::string::npos) << server->err();
}

TEST_F(StateServe, AGlobalAsaThatCannotRunStopsTheServerOrItsPageWithItsLine) {
  const struct {
    const char* label;
    const char* text;
    const char* error;
  } refused[] = {
      {"syntax", "<script runat=server>\nSub Session_OnStart\nIf x Then\nEnd Sub\n</script>", "/global.asa, line 4"},
      {"declared objects", "\n<object runat=\"server\" id=\"x\" progid=\"Scripting.Dictionary\"></object>",
       "/global.asa, line 2: <object runat=server> is not supported by this page host"},
      {"another language", "<script language=\"JScript\" runat=\"server\">\nfunction f() {}\n</script>",
       "/global.asa, line 1: a server script in jscript is not supported by this page host"},
      {"Application_OnStart fails", "<script runat=server>\nSub Application_OnStart\nx = 1 / 0\nEnd Sub</script>",
       "Application_OnStart failed:"},
  };
  for (const auto& c : refused) {
    writeFile(site / "global.asa", c.text);
    // The process is made directly because start() expects a port, which a server that refuses to
    // run never announces.
    ServeProcess process(folder, {site.string(), "--port", "0"});
    EXPECT_NE(process.wait(), 0) << c.label;
    EXPECT_NE(process.err().find(c.error), std::string::npos) << c.label << ": " << process.err();
  }

  writeFile(site / "global.asa", "<script runat=server>\nSub Session_OnStart\n\nx = 1 / 0\nEnd Sub\n</script>");
  writeFile(site / "count.asp", kCounter);
  start();
  const Answer answer = server->get("/count.asp");
  EXPECT_EQ(answer.result_int(), 500u);
  EXPECT_NE(answer.body().find("/global.asa, line 4"), std::string::npos) << answer.body();
}

}  // namespace
}  // namespace tavrin::host::serve::testing
