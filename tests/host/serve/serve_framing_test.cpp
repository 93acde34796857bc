// How a request's body and header are framed: chunked bodies with their size
// lines, extensions and trailers bounded; the framing and host rules that keep
// a request from being read two ways; Expect; the forwarding header's entries.
#include <gtest/gtest.h>

#include "serve_process.h"

namespace tavrin::host::serve::testing {
namespace {

// Sends hand-built request bytes over raw connections to a server process and checks the status,
// the body or the closing of the connection. The fixture writes a static page and a page that
// echoes a form field; each test then starts the server with the options it needs before it opens
// a connection. The two status tables go through statusOf and follow each row with
// expectStillServing, so damage done by one row is reported under that row's label.
class FramingServe : public ServeTest {
 protected:
  void SetUp() override {
    ServeTest::SetUp();
    writeFile(site / "index.html", "inside");
    writeFile(site / "echo.asp", "[<%= Request.Form(\"a\") %>]");
  }

  // ASSERT_TRUE returns from this helper alone: when the server has died, the request below is
  // skipped but the caller's loop goes on to its next row.
  void expectStillServing(const std::string& label) {
    ASSERT_TRUE(server->running()) << "after " << label << ": " << server->err();
    const Answer answer = server->get("/index.html");
    EXPECT_EQ(answer.result_int(), 200u) << "after " << label;
    EXPECT_EQ(answer.body(), "inside") << "after " << label;
  }

  // Sends `bytes` whole (the server may answer and stop reading half-way) and reads
  // the answer's status; 0 when the connection ended without one.
  unsigned statusOf(const std::string& bytes) {
    // A connection of its own for each call, since a refused request may leave the old one closed
    // or out of step.
    Connection connection(server->port());
    try {
      connection.send(bytes);
    } catch (const boost::system::system_error&) {
      // refused half-way: the answer is waiting
    }
    try {
      return connection.receive().result_int();
    } catch (const boost::system::system_error&) {
      // No row expects 0, so a lost answer fails under its label instead of ending the test with
      // an exception.
      return 0;
    }
  }
};

// `chunks` follows the header untouched: the caller supplies the size lines, the line ends and the
// closing zero chunk, or leaves them out to make a body that never ends.
std::string chunkedPost(const std::string& chunks) {
  return "POST /echo.asp HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "Transfer-Encoding: chunked\r\n\r\n" +
         chunks;
}

TEST_F(FramingServe, ChunkedBodiesAreBoundedInEveryPart) {
  // Chunk sizes are hexadecimal, so 300 in the last row is 768 bytes: one such chunk fits in 1000,
  // two make 1536 and give 413. The trailer rows carry a body of 3 bytes, so their 431 cannot come
  // from this limit.
  start({"--max-body", "1000"});
  // Two rows never end their line: 1 MiB of extension or of zeros comes without a line end, and
  // the server has to answer from the amount read. The extension of 5000 bytes does end, and is a
  // 400.
  const struct {
    const char* label;
    std::string bytes;
    unsigned status;
  } cases[] = {
      {"a plain chunked body", chunkedPost("3\r\na=1\r\n0\r\n\r\n"), 200},
      {"a small trailer", chunkedPost("3\r\na=1\r\n0\r\nX-T: v\r\n\r\n"), 200},
      {"a trailer of 65534 bytes", chunkedPost("3\r\na=1\r\n0\r\nX-T: " + std::string(65534, 't') + "\r\n\r\n"), 431},
      {"a trailer of 70000 bytes", chunkedPost("3\r\na=1\r\n0\r\nX-T: " + std::string(70000, 't') + "\r\n\r\n"), 431},
      {"many trailers",
       chunkedPost("3\r\na=1\r\n0\r\n" +
                   [] {
                     std::string lines;
                     // Lines of 8 to 11 bytes, 53890 in all: fewer bytes than the single long
                     // trailers above, but spread over 5000 fields.
                     for (int i = 0; i < 5000; ++i) lines += "X-" + std::to_string(i) + ": v\r\n";
                     return lines;
                   }() +
                   "\r\n"),
       431},
      {"a long chunk extension", chunkedPost("3;e=" + std::string(5000, 'e') + "\r\na=1\r\n0\r\n\r\n"), 400},
      {"an endless chunk extension", chunkedPost("3;e=" + std::string(1 << 20, 'e')), 431},
      {"an endless chunk size", chunkedPost(std::string(1 << 20, '0')), 431},
      {"chunks past --max-body", chunkedPost("300\r\n" + std::string(768, 'a') + "\r\n300\r\n" + std::string(768, 'a') +
                                             "\r\n0\r\n\r\n"),
       413},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(statusOf(c.bytes), c.status) << c.label;
    expectStillServing(c.label);
  }
}

TEST_F(FramingServe, ATrailerPassesForNoHeader) {
  writeFile(site / "host.asp", "[<%= Request.ServerVariables(\"HTTP_X_LATE\") %>]");
  start();
  Connection connection(server->port());
  // X-Late comes after the closing chunk. Were trailers merged into the header, the page would
  // print [1].
  const Answer answer = connection.exchange(
      "POST /host.asp HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n0\r\nX-Late: 1\r\n\r\n");
  EXPECT_EQ(answer.body(), "[]");
}

TEST_F(FramingServe, AmbiguousFramingAndHostsAreRefused) {
  start();
  // A request whose last transfer coding is not chunked gives no way to find the end of its body.
  // The rows with 200 hold the Host check from the other side: a port, a bracketed IPv6 address
  // and an empty value must still pass.
  const struct {
    const char* label;
    std::string bytes;
    unsigned status;
  } cases[] = {
      {"TE not ending in chunked", "POST /echo.asp HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\n", 400},
      {"TE chunked then gzip", "POST /echo.asp HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked, gzip\r\n\r\n", 400},
      {"two Host lines", "GET /index.html HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
      {"Host with a path", "GET /index.html HTTP/1.1\r\nHost: a/b\r\n\r\n", 400},
      {"Host with a user", "GET /index.html HTTP/1.1\r\nHost: u@a\r\n\r\n", 400},
      {"Host with a bad port", "GET /index.html HTTP/1.1\r\nHost: a:8x\r\n\r\n", 400},
      {"Host with a bad IPv6", "GET /index.html HTTP/1.1\r\nHost: [zz]:80\r\n\r\n", 400},
      {"Host <script>", "GET /index.html HTTP/1.1\r\nHost: <script>\r\n\r\n", 400},
      {"Host with a port", "GET /index.html HTTP/1.1\r\nHost: example.org:8080\r\n\r\n", 200},
      {"Host IPv6", "GET /index.html HTTP/1.1\r\nHost: [::1]:8080\r\n\r\n", 200},
      {"an empty Host", "GET /index.html HTTP/1.1\r\nHost:\r\n\r\n", 200},
      {"an unknown expectation", "GET /index.html HTTP/1.1\r\nHost: x\r\nExpect: magic\r\n\r\n", 417},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(statusOf(c.bytes), c.status) << c.label;
    expectStillServing(c.label);
  }
}

TEST_F(FramingServe, TheRestOfAnUnframedBodyIsNoNextRequest) {
  start();
  Connection connection(server->port());
  // Both requests go in one send, so the GET lies where the body of the POST would be. It must not
  // be answered: a 400 and then the close are expected.
  connection.send("POST /echo.asp HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: identity\r\n\r\n"
                  "GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(connection.receive().result_int(), 400u);
  EXPECT_TRUE(connection.closedWithin(std::chrono::milliseconds(3000)));
}

TEST_F(FramingServe, AClientThatExpectsContinueGetsItBeforeSendingItsBody) {
  start();
  Connection connection(server->port());
  connection.send("POST /echo.asp HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                  "Content-Length: 3\r\nExpect: 100-continue\r\n\r\n");
  // A 100 has no body, so receive is told not to wait for one, as for a HEAD answer; the final
  // answer is then read from the same connection.
  const Answer interim = connection.receive(true);
  EXPECT_EQ(interim.result_int(), 100u);
  connection.send("a=1");
  const Answer answer = connection.receive();
  EXPECT_EQ(answer.result_int(), 200u);
  EXPECT_EQ(answer.body(), "[1]");
}

TEST_F(FramingServe, ThePageSeesTheRightmostForwardedAddressWhenItIsOne) {
  writeFile(site / "origin.asp", "<%= Request.ServerVariables(\"REMOTE_ADDR\") %>");
  start({"--trust-proxy", "127.0.0.1"});
  const struct {
    const char* headers;
    const char* address;
  } cases[] = {
      {"X-Forwarded-For: 203.0.113.9\r\nX-Forwarded-For: 198.51.100.7\r\n", "198.51.100.7"},
      {"X-Forwarded-For: 1.1.1.1, 2.2.2.2\r\nX-Forwarded-For: 203.0.113.9, 2001:db8::1\r\n", "2001:db8::1"},
      {"X-Forwarded-For: 198.51.100.7\r\nX-Forwarded-For: <b>forged</b>\r\n", "127.0.0.1"},
      {"X-Forwarded-For: 198.51.100.7, \r\n", "127.0.0.1"},
      {"X-Forwarded-For: 198.51.100.7:443\r\n", "127.0.0.1"},
  };
  for (const auto& c : cases) EXPECT_EQ(server->get("/origin.asp", c.headers).body(), c.address) << c.headers;
}

TEST_F(FramingServe, APageMayNotSendAnInterimStatus) {
  writeFile(site / "interim.asp", "<% Response.Status = \"100 Continue\" %>body");
  writeFile(site / "switch.asp", "<% Response.Status = \"101 Switching Protocols\" %>body");
  start();
  // A 100 would leave the client waiting for another answer, and a 101 would end HTTP on the
  // connection. The second exchange shows that the connection stays in step after the 500.
  for (const char* page : {"/interim.asp", "/switch.asp"}) {
    Connection connection(server->port());
    EXPECT_EQ(connection.exchange(request("GET", page)).result_int(), 500u) << page;
    EXPECT_EQ(connection.exchange(request("GET", "/index.html")).body(), "inside") << page;
  }
}

}  // namespace
}  // namespace tavrin::host::serve::testing
