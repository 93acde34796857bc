// Requests meant to break out of the site or to wear the server down: each is
// answered as it should be, and a normal request right after still succeeds.
#include <gtest/gtest.h>

#include "serve_process.h"

namespace tavrin::host::serve::testing {
namespace {

// Surrounds a small site with things a wrong path check would reach, then sends climbing,
// malformed, oversized, slow and surplus requests to a server process. The file beside the site
// says "outside" and the page within says "inside", so a body tells which one was read. Each test
// starts the server after the fixture has laid out the files, and those that try to upset it end
// with expectStillServing or with an ordinary request that must succeed.
class HostileServe : public ServeTest {
 protected:
  void SetUp() override {
    ServeTest::SetUp();
    writeFile(site / "index.html", "inside");
    writeFile(folder / "secret.txt", "outside");
    // One link leads to a file outside, one to the folder that holds the site, and alias.html to a
    // page inside. The last shows that links are refused as such, not just when they leave the
    // site.
    fs::create_symlink(folder / "secret.txt", site / "leak.txt");
    fs::create_symlink(folder, site / "up");
    fs::create_symlink(site / "index.html", site / "alias.html");
  }

  // The server still serves an ordinary request.
  void expectStillServing(const std::string& label) {
    ASSERT_TRUE(server->running()) << "after " << label << ": " << server->err();
    const Answer answer = server->get("/index.html");
    EXPECT_EQ(answer.result_int(), 200u) << "after " << label << "\n" << server->err();
    EXPECT_EQ(answer.body(), "inside") << "after " << label;
  }
};

TEST_F(HostileServe, NoTargetReachesOutsideTheSite) {
  start();
  // Targets refused as written give 400; well-formed ones that lead to nothing served give 404.
  // For example, %252e decodes once to %2e, an odd name and not a dot, so it is a 404; decoding it
  // twice would turn it into a climb. Dots that stay below the root, as in /sub/../index.html, are
  // resolved and served.
  const struct {
    const char* target;
    unsigned status;
  } cases[] = {
      {"/../secret.txt", 400},
      {"/a/../../secret.txt", 400},
      {"/%2e%2e/secret.txt", 400},
      {"/.%2E/secret.txt", 400},
      {"/%2E./secret.txt", 400},
      {"/..%2fsecret.txt", 400},
      {"/%2e%2e%2fsecret.txt", 400},
      {"/..%5csecret.txt", 400},
      {"/..\\secret.txt", 400},
      {"/%00index.html", 400},
      {"/index.html%00.txt", 400},
      {"/%0d%0aSet-Cookie:x", 400},
      {"/%zz", 400},
      {"/%2", 400},
      {"secret.txt", 400},
      {"http://localhost/../secret.txt", 400},
      {"/leak.txt", 404},
      {"/up/secret.txt", 404},
      {"/up/site/index.html", 404},  // links are followed only with --follow-symlinks
      {"/%252e%252e/secret.txt", 404},
      {"//secret.txt", 404},
      {"/./index.html", 200},
      {"/sub/../index.html", 200},
      {"/alias.html", 404},
      {"http://localhost/index.html", 200},
  };
  for (const auto& c : cases) {
    // Each target has its own connection, so a close after a 400 cannot fail the next row.
    const Answer answer = Connection(server->port()).exchange(request("GET", c.target));
    EXPECT_EQ(answer.result_int(), c.status) << c.target;
    // Checked apart from the status, since an error answer could still carry the file's text.
    EXPECT_EQ(answer.body().find("outside"), std::string::npos) << c.target;
  }
  expectStillServing("climbing targets");
}

TEST_F(HostileServe, MalformedAndOversizedRequestsAreRefused) {
  start();
  // The body is refused on its announced length alone: none of the 99999999 bytes is sent.
  const struct {
    const char* label;
    std::string bytes;
    unsigned status;
  } cases[] = {
      {"bad method", "BREW /index.html HTTP/1.1\r\nHost: x\r\n\r\n", 405},
      {"HTTP/1.1 without Host", "GET /index.html HTTP/1.1\r\n\r\n", 400},
      {"not HTTP at all", "hello there\r\n\r\n", 400},
      {"oversized header", request("GET", "/index.html", "X-A: " + std::string(20000, 'a') + "\r\n"), 431},
      {"many headers",
       request("GET", "/index.html",
               [] {
                 std::string lines;
                 // 20890 bytes in all, about as much as the single oversized field above, but in
                 // 2000 fields.
                 for (int i = 0; i < 2000; ++i) lines += "X-" + std::to_string(i) + ": v\r\n";
                 return lines;
               }()),
       431},
      {"oversized body", request("POST", "/index.asp", "Content-Length: 99999999\r\n"), 413},
  };
  for (const auto& c : cases) {
    Connection connection(server->port());
    EXPECT_EQ(connection.exchange(c.bytes).result_int(), c.status) << c.label;
    expectStillServing(c.label);
  }
}

TEST_F(HostileServe, HeaderSentInPiecesStillMeetsTheLimit) {
  start();
  Connection connection(server->port());
  connection.send("GET /index.html HTTP/1.1\r\nHost: x\r\n");
  try {
    // Forty lines of 507 or 508 bytes make 20310 bytes, and the blank line that would end the
    // header is never sent. The 431 must therefore come from the running total, not from one read
    // or from a finished header.
    for (int line = 0; line < 40; ++line) {
      connection.send("X-" + std::to_string(line) + ": " + std::string(500, 'p') + "\r\n");
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  } catch (const boost::system::system_error&) {
    // refused half-way: the answer is waiting
  }
  EXPECT_EQ(connection.receive().result_int(), 431u);
  expectStillServing("a header in pieces");
}

TEST_F(HostileServe, OldClientWithoutHostIsServed) {
  start();
  Connection connection(server->port());
  // Host is required from HTTP/1.1 on; the same request line with that version is a 400 in the
  // table above.
  const Answer answer = connection.exchange("GET /index.html HTTP/1.0\r\n\r\n");
  EXPECT_EQ(answer.result_int(), 200u);
  EXPECT_EQ(answer.body(), "inside");
  EXPECT_TRUE(connection.closedWithin(std::chrono::milliseconds(2000)));  // 1.0 closes unless asked to keep alive
}

TEST_F(HostileServe, PipelinedRequestsAreAnsweredInOrder) {
  writeFile(site / "b.txt", "second");
  start();
  Connection connection(server->port());
  // The HEAD stands between two GETs because its answer announces the 6 bytes of "second" without
  // sending them. A body sent by mistake would be read as the start of the next answer.
  connection.send(request("GET", "/index.html") + request("HEAD", "/b.txt") + request("GET", "/b.txt") +
                  request("GET", "/missing"));
  EXPECT_EQ(connection.receive().body(), "inside");
  const Answer head = connection.receive(true);
  EXPECT_EQ(head.result_int(), 200u);
  EXPECT_EQ(head[http::field::content_length], "6");
  EXPECT_EQ(connection.receive().body(), "second");
  EXPECT_EQ(connection.receive().result_int(), 404u);
}

TEST_F(HostileServe, SlowAndIdleClientsAreDropped) {
  start();
  Connection idle(server->port());
  Connection slow(server->port());
  const auto begin = std::chrono::steady_clock::now();
  // A byte every second: the request never completes within the request timeout.
  const std::string bytes = request("GET", "/index.html");
  bool dropped = false;
  // The wait in closedWithin also sets the pace of one byte a second. The request line alone is 26
  // bytes, so the loop ends by the drop and not by running out of bytes.
  for (std::size_t at = 0; at < bytes.size() && !dropped; ++at) {
    try {
      slow.send(bytes.substr(at, 1));
    } catch (const boost::system::system_error&) {
      // The drop may show up first as a failed send or as a close seen below; either one ends the
      // loop.
      dropped = true;
    }
    if (!dropped) dropped = slow.closedWithin(std::chrono::milliseconds(1000));
  }
  const auto slowFor = std::chrono::steady_clock::now() - begin;
  EXPECT_TRUE(dropped);
  // If each byte restarted the clock, the connection would outlast this bound. The lower bound
  // shows that a slow request still gets its time.
  EXPECT_LT(slowFor, std::chrono::seconds(13));
  EXPECT_GT(slowFor, std::chrono::seconds(8));
  // The idle connection went long before.
  EXPECT_TRUE(idle.closedWithin(std::chrono::milliseconds(10)));
  expectStillServing("slow clients");
}

TEST_F(HostileServe, ConnectionsBeyondTheLimitGet503) {
  start({"--max-connections", "2"});
  Connection first(server->port());
  Connection second(server->port());
  first.send("GET /index.html HTTP/1.1\r\n");  // under way, holding its place
  // Lets the server take in both connections before the third arrives.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Connection third(server->port());
  // The third client has sent nothing, so the 503 answers the connection itself and not a request.
  // The second, silent too, counts towards the limit.
  EXPECT_EQ(third.receive().result_int(), 503u);
  first.send("Host: x\r\n\r\n");
  EXPECT_EQ(first.receive().result_int(), 200u);
}

}  // namespace
}  // namespace tavrin::host::serve::testing
