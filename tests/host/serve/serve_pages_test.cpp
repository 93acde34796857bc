// Pages under the server: what they see of the request, how their failures and
// limits are answered and logged, and many of them at once.
#include <gtest/gtest.h>

#include <atomic>

#include "serve_process.h"

namespace tavrin::host::serve::testing {
namespace {

// Writes small ASP pages into the site, starts the server with the options under test, and
// compares what a client receives and what reaches the error log. A test that changes options
// stops the running server before the next start, and the test that reads the error log does so
// after the stop, when the output is complete. The last test leaves the fixture's site aside: it
// takes the output of the host's run command as the reference and compares the answers to many
// parallel clients with it.
constexpr const char* kAgentPage = "[<%= Request.ServerVariables(\"HTTP_USER_AGENT\") %>]";

class PageServe : public ServeTest {};

TEST_F(PageServe, PresentsTheUserAgentAsTold) {
  writeFile(site / "agent.asp", kAgentPage);
  // compat and forward are keywords; other text is presented as it stands. Only with forward does
  // the page depend on the client's own header, so only then must Vary tell caches to keep the
  // answers apart. A field that is absent reads as an empty string, which is what the other rows
  // expect.
  const struct {
    const char* mode;
    const char* expected;
    const char* vary;
  } cases[] = {
      {"compat", "[Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)]", ""},
      {"forward", "[Probe/1.0]", "User-Agent"},
      {"Custom Agent 2", "[Custom Agent 2]", ""},
  };
  for (const auto& c : cases) {
    start({"--user-agent", c.mode});
    const Answer answer = server->get("/agent.asp", "User-Agent: Probe/1.0\r\n");
    EXPECT_EQ(answer.body(), c.expected) << c.mode;
    EXPECT_EQ(answer[http::field::vary], c.vary) << c.mode;
    EXPECT_EQ(server->stop(), 0);
  }
}

TEST_F(PageServe, BelievesForwardingHeadersOnlyFromTheTrustedProxy) {
  writeFile(site / "origin.asp",
            "<%= Request.ServerVariables(\"REMOTE_ADDR\") %>|<%= Request.ServerVariables(\"HTTPS\") %>");
  // A proxy appends the address it saw, so the rightmost entry is the trusted proxy's word and the
  // one on the left is only what the client claimed.
  const std::string forwarded = "X-Forwarded-For: 203.0.113.9, 198.51.100.7\r\nX-Forwarded-Proto: https\r\n";
  start({"--trust-proxy", "127.0.0.1"});
  EXPECT_EQ(server->get("/origin.asp", forwarded).body(), "198.51.100.7|on");
  EXPECT_EQ(server->get("/origin.asp").body(), "127.0.0.1|off");
  EXPECT_EQ(server->stop(), 0);
  start({"--trust-proxy", "10.0.0.1"});
  EXPECT_EQ(server->get("/origin.asp", forwarded).body(), "127.0.0.1|off");
}

TEST_F(PageServe, PageErrorsKeepPhysicalPathsInTheErrorLog) {
  writeFile(site / "broken.asp",
            "<%= 1 %><% Set m = Server.CreateObject(\"Tavrin.TavrinPopUp\")\r\n"
            "m.loadDataFromXMLFile \"/nothing.xml\" %>");
  // Neither the string nor the block is closed, so this failure is one of syntax, while broken.asp
  // fails as it runs.
  writeFile(site / "unclosed.asp", "ok<% x = \"open");
  writeFile(site / "direction.asp",
            "<% Set m = Server.CreateObject(\"Tavrin.TavrinPopUp\")\r\nm.MenuDirection = \"sideways\" %>fine");
  start();
  // A wrong direction is no failure: the page runs to its end and only the log gets a warning.
  EXPECT_EQ(server->get("/direction.asp").body(), "fine");
  const Answer answer = server->get("/broken.asp");
  EXPECT_EQ(answer.result_int(), 500u);
  // The leading 1 is what the page wrote before it failed; the report follows it instead of
  // replacing it.
  EXPECT_EQ(answer.body(),
            "1Tavrin.TavrinPopup error '80040003'<br>\r\nInvalid XML source (Error 3)  <br>\r\n/broken.asp, line "
            "2<br>\r\n");
  // The visitor sees the virtual path only; the physical one is looked for in the log below.
  EXPECT_EQ(answer.body().find(site.string()), std::string::npos);
  const Answer syntax = server->get("/unclosed.asp");
  EXPECT_EQ(syntax.result_int(), 500u);
  EXPECT_NE(syntax.body().find("/unclosed.asp, line 1"), std::string::npos) << syntax.body();
  EXPECT_EQ(server->stop(), 0);
  const std::string errors = server->err();
  EXPECT_NE(
      errors.find("GET /broken.asp (" + (site / "broken.asp").string() + ")\nTavrin.TavrinPopup error '80040003'\n"),
      std::string::npos)
      << errors;
  EXPECT_NE(errors.find("tavrin-popup serve: The file \"" + (site / "nothing.xml").string() + "\" cannot be opened"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("tavrin-popup serve: warning: MenuDirection is HORIZONTAL or VERTICAL for the menu; "
                        "\"sideways\" is passed on as it stands\n"),
            std::string::npos)
      << errors;
}

TEST_F(PageServe, OutputPastTheLimitEndsThePageWith500) {
  // Three writes of 10 bytes meet a limit of 25: two make 20 and are kept, the third would make 30
  // and ends the page, with the message in the answer.
  writeFile(site / "large.asp", "<%= \"0123456789\" %><%= \"0123456789\" %><%= \"0123456789\" %>");
  start({"--max-output", "25"});
  const Answer answer = server->get("/large.asp");
  EXPECT_EQ(answer.result_int(), 500u);
  EXPECT_EQ(answer.body().substr(0, 20), "01234567890123456789");
  EXPECT_NE(answer.body().find("page output exceeds 25 bytes"), std::string::npos) << answer.body();
  EXPECT_EQ(server->get("/large.asp").result_int(), 500u);  // the worker went on
}

TEST_F(PageServe, AnEditedPageOrIncludeIsParsedAgain) {
  writeFile(site / "edit.asp", "<%= \"first\" %>|<!-- #include file=\"part.inc\" -->");
  writeFile(site / "part.inc", "part one");
  start();
  EXPECT_EQ(server->get("/edit.asp").body(), "first|part one");
  // Asked for twice, so that the edits below meet a page that has already been served unchanged.
  EXPECT_EQ(server->get("/edit.asp").body(), "first|part one");
  // The new text also differs in length, so the change shows in the file's size even if its time
  // looks the same.
  writeFile(site / "edit.asp", "<%= \"second, longer\" %>|<!-- #include file=\"part.inc\" -->");
  EXPECT_EQ(server->get("/edit.asp").body(), "second, longer|part one");
  // Only the include changes here. A check of the page's own file would miss it and go on serving
  // "part one".
  writeFile(site / "part.inc", "part two!");
  EXPECT_EQ(server->get("/edit.asp").body(), "second, longer|part two!");
}

TEST_F(PageServe, PagesReadTheRequestAndShapeTheResponse) {
  writeFile(site / "fields.asp",
            "<%= Request.QueryString(\"q\") %>|<%= Request.Form(\"f\") %>|<%= Request.Cookies(\"c\") %>");
  writeFile(site / "head.asp",
            "<% Response.Status = \"404 Not Here\"\r\nResponse.ContentType = \"text/plain\"\r\n"
            "Response.AddHeader \"X-Made-By\", \"page\"\r\nResponse.AddHeader \"Content-Length\", \"1\" %>gone");
  writeFile(site / "move.asp", "<% Response.Redirect \"/elsewhere.asp\" %>never");
  writeFile(site / "spin.asp", "<% Do\r\nLoop %>");
  // What the request sent and what the page sets are kept apart: the page reads size from the
  // visitor's prefs cookie, yet the prefs it sends back holds only the lang it set.
  writeFile(site / "cookies.asp",
            "<% Response.Cookies(\"theme\") = \"dark\"\r\nResponse.Cookies(\"prefs\")(\"lang\") = \"fr\"\r\n"
            "Response.Cookies(\"prefs\").HttpOnly = True %><%= Request.Cookies(\"prefs\")(\"size\") %>|"
            "<%= Server.ScriptTimeout %>|<%= Request.ServerVariables(\"SERVER_PROTOCOL\") %>|"
            "<%= Request.ServerVariables(\"PATH_TRANSLATED\") = Server.MapPath(\"/cookies.asp\") %>");
  start({"--script-timeout", "1"});

  Connection connection(server->port());
  // Both ways of writing a space are covered, %20 in the query and + in the form. The
  // Content-Length of 5 is the length of f=x+y.
  const Answer fields = connection.exchange(
      request("POST", "/fields.asp?q=a%20b",
              "Cookie: c=crumb\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 5\r\n") +
      "f=x+y");
  EXPECT_EQ(fields.body(), "a b|x y|crumb");

  const Answer head = server->get("/head.asp");
  EXPECT_EQ(head.result_int(), 404u);
  EXPECT_EQ(head.reason(), "Not Here");
  EXPECT_EQ(head[http::field::content_type], "text/plain");
  EXPECT_EQ(head["X-Made-By"], "page");
  EXPECT_EQ(head.body(), "gone");  // the page's Content-Length does not frame the answer

  const Answer cookies = server->get("/cookies.asp", "Cookie: prefs=size=12&lang=de\r\n");
  // In order: the size from the cookie, the limit given with --script-timeout, the protocol, and
  // whether PATH_TRANSLATED equals what MapPath gives.
  EXPECT_EQ(cookies.body(), "12|1|HTTP/1.1|True");
  std::vector<std::string> setCookies;
  // Each cookie has a Set-Cookie line of its own, and a plain lookup by name would return only the
  // first.
  for (auto [field, end] = cookies.equal_range("Set-Cookie"); field != end; ++field) {
    setCookies.emplace_back(field->value());
  }
  EXPECT_EQ(setCookies, (std::vector<std::string>{"theme=dark; path=/", "prefs=lang=fr; path=/; HttpOnly"}));

  const Answer moved = server->get("/move.asp");
  EXPECT_EQ(moved.result_int(), 302u);
  EXPECT_EQ(moved[http::field::location], "/elsewhere.asp");
  // Redirect ends the page, so the text after it must not be in the answer.
  EXPECT_EQ(moved.body().find("never"), std::string::npos);

  const auto begin = std::chrono::steady_clock::now();
  const Answer spin = server->get("/spin.asp");
  EXPECT_EQ(spin.result_int(), 500u);
  EXPECT_NE(spin.body().find("the page ran longer than its limit of 1 s, which serve --script-timeout sets"),
            std::string::npos)
      << spin.body();
  // Wide enough for a busy machine, yet it shows that the endless loop was cut and did not end by
  // some longer timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
  // Without a form or a cookie, two of the three fields are empty. The answer also shows that
  // pages still run after one was cut off.
  EXPECT_EQ(server->get("/fields.asp?q=still").body(), "still||");
}

// The example site's page, as `run` writes it, is what every client gets, however many at once.
TEST_F(PageServe, ParallelClientsGetTheSameBytesAsRun) {
  const fs::path example = fs::path(TAVRIN_SOURCE_DIR) / "examples/site";
  const std::string command = std::string(TAVRIN_HOST_PATH) + " run " + (example / "default.asp").string() +
                              " --root " + example.string() + " > " + (folder / "run.html").string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string expected = readFile(folder / "run.html");
  // With an empty reference, a server that sent 200 and no body would pass.
  ASSERT_FALSE(expected.empty());
  // Built by hand because it serves the example folder and not the fixture's site.
  server = std::make_unique<ServeProcess>(folder, std::vector<std::string>{example.string(), "--port", "0"});
  // A port of 0 means the server never came to listen, so the test stops before it starts the
  // clients.
  ASSERT_NE(server->port(), 0);

  constexpr int kClients = 64;
  constexpr int kRequests = 200;
  // Shared by all the client threads, hence atomic. The clients only count, and the total is
  // judged once after they have ended.
  std::atomic<int> wrong{0};
  std::vector<std::thread> clients;
  for (int client = 0; client < kClients; ++client) {
    clients.emplace_back([&] {
      // An exception that left the thread's function would end the whole test program. A broken
      // connection therefore counts as one wrong answer and ends that client, however many
      // requests it had left.
      try {
        Connection connection(server->port());
        // Each client keeps one connection for its 200 requests, 12800 over all 64, so reuse of
        // connections is tested along with parallel work.
        for (int index = 0; index < kRequests; ++index) {
          const Answer answer = connection.exchange(request("GET", "/"));
          if (answer.result_int() != 200 || answer.body() != expected) ++wrong;
        }
      } catch (const std::exception&) {
        ++wrong;
      }
    });
  }
  // The clients hold references to locals of this test, so all of them must end before the count
  // is read and the server stopped.
  for (std::thread& client : clients) client.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(server->stop(), 0);
}

}  // namespace
}  // namespace tavrin::host::serve::testing
