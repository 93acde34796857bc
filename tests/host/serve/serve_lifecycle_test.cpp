// The server's life: the announced URL, a port already taken, the access log,
// and a stop by signal that lets the requests in flight finish.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "serve_process.h"

namespace tavrin::host::serve::testing {
namespace {

class LifecycleServe : public ServeTest {
 protected:
  void SetUp() override {
    ServeTest::SetUp();
    writeFile(site / "index.html", "hello");
  }
};

TEST_F(LifecycleServe, AnnouncesItsUrlFirst) {
  start();
  EXPECT_EQ(server->out(),
            "serving " + site.string() + " at http://127.0.0.1:" + std::to_string(server->port()) + "/\n");
}

TEST_F(LifecycleServe, ListensOnIpv6) {
  server =
      std::make_unique<ServeProcess>(folder, std::vector<std::string>{site.string(), "--port", "0", "--bind", "::1"});
  if (server->port() == 0 && server->err().find("cannot listen") != std::string::npos) {
    GTEST_SKIP() << "no IPv6 loopback here: " << server->err();
  }
  EXPECT_NE(server->out().find("at http://[::1]:"), std::string::npos) << server->out();
}

TEST_F(LifecycleServe, AnAddressInUseEndsWithStatus1) {
  start();
  ServeProcess second(folder / "site", {site.string(), "--port", std::to_string(server->port())});
  EXPECT_EQ(second.wait(), 1);
  EXPECT_NE(
      second.err().find("cannot listen on 127.0.0.1:" + std::to_string(server->port()) + ": Address already in use"),
      std::string::npos)
      << second.err();
}

TEST_F(LifecycleServe, LogsEachRequestInTheCommonFormat) {
  start({"--access-log", (folder / "access.log").string()});
  server->get("/index.html");
  server->get("/missing");
  EXPECT_EQ(server->stop(), 0);
  // One line per request; a line is written once its answer is sent, so two answers may log in either order.
  std::istringstream log(readFile(folder / "access.log"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return a.find("/index.html") != std::string::npos && b.find("/index.html") == std::string::npos;
  });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0], ::testing::MatchesRegex("127\\.0\\.0\\.1 - - \\[[0-9]+/[A-Z][a-z]+/[0-9]+:[0-9:]+ \\+0000\\] "
                                                "\"GET /index\\.html HTTP/1\\.1\" 200 5 [0-9]+"));
  EXPECT_THAT(lines[1],
              ::testing::MatchesRegex("127\\.0\\.0\\.1 - - \\[.*\\] \"GET /missing HTTP/1\\.1\" 404 [0-9]+ [0-9]+"));
}

TEST_F(LifecycleServe, StopsOnSignalsAfterTheRequestsInFlight) {
  for (const int signal : {SIGTERM, SIGINT}) {
    start();
    Connection inFlight(server->port());
    Connection idle(server->port());
    inFlight.send("GET /index.html HTTP/1.1\r\nHost: x\r\n");  // not yet complete
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::thread stopper([&] { EXPECT_EQ(server->stop(signal), 0) << signal; });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    inFlight.send("\r\n");
    const Answer answer = inFlight.receive();
    EXPECT_EQ(answer.body(), "hello");
    EXPECT_EQ(answer[http::field::connection], "close");
    EXPECT_TRUE(idle.closedWithin(std::chrono::milliseconds(100)));
    stopper.join();
  }
}

}  // namespace
}  // namespace tavrin::host::serve::testing
