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

TEST_F(LifecycleServe, AStopEndsTheRunningPagesAtTheDrainDeadline) {
  writeFile(site / "loop.asp", "<% Do : Loop %>");
  start({"--drain", "1", "--script-timeout", "60"});
  Connection page(server->port());
  page.send(request("GET", "/loop.asp"));
  Connection halfWay(server->port());
  halfWay.send("GET /index.html HTTP/1.1\r\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto begin = std::chrono::steady_clock::now();
  std::thread stopper([&] { EXPECT_EQ(server->stop(SIGTERM), 0); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_THROW(Connection(server->port()).exchange(request("GET", "/index.html")), boost::system::system_error);
  const Answer answer = page.receive();
  EXPECT_EQ(answer.result_int(), 503u);
  EXPECT_EQ(answer[http::field::connection], "close");
  EXPECT_TRUE(halfWay.closedWithin(std::chrono::milliseconds(1000)));
  stopper.join();
  const auto took = std::chrono::steady_clock::now() - begin;
  EXPECT_GE(took, std::chrono::milliseconds(900));
  EXPECT_LT(took, std::chrono::milliseconds(2500));
  EXPECT_NE(server->err().find("stopping"), std::string::npos) << server->err();
  EXPECT_NE(server->err().find("requests cut: 2\n"), std::string::npos) << server->err();
}

TEST_F(LifecycleServe, TimesARequestFromItsFirstByteAndCountsTheBytesSent) {
  start({"--access-log", (folder / "access.log").string()});
  Connection connection(server->port());
  connection.send("GET /index.html HTTP/1.1\r\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  connection.send("Host: x\r\n\r\n");
  EXPECT_EQ(connection.receive().body(), "hello");
  connection.exchange(request("HEAD", "/index.html"), true);
  EXPECT_EQ(server->stop(), 0);
  std::istringstream log(readFile(folder / "access.log"));
  std::string first;
  std::string second;
  std::getline(log, first);
  std::getline(log, second);
  const std::size_t space = first.rfind(' ');
  // The server's clock starts when it reads the first byte, which may be a little after the client sent it;
  // a clock started at the end of the header would show next to nothing.
  EXPECT_GE(std::stol(first.substr(space + 1)), 250000) << first;
  EXPECT_NE(first.find("\" 200 5 "), std::string::npos) << first;
  EXPECT_NE(second.find("\"HEAD /index.html HTTP/1.1\" 200 - "), std::string::npos) << second;
}

TEST_F(LifecycleServe, HangupsReopenTheAccessLog) {
  const fs::path log = folder / "access.log";
  // A line is written once its answer is sent, which may be after the client has it.
  const auto awaitLine = [&] {
    for (int attempt = 0; attempt < 200 && readFile(log).empty(); ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  start({"--access-log", log.string()});
  server->get("/index.html");
  awaitLine();
  for (const int signal : {SIGHUP, SIGUSR1}) {
    fs::rename(log, log.string() + "." + std::to_string(signal));
    kill(server->pid(), signal);
    for (int attempt = 0; attempt < 200 && !fs::exists(log); ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(server->running());
    server->get("/index.html");
    awaitLine();
  }
  EXPECT_EQ(server->stop(), 0);
  for (const fs::path& file : {fs::path(log.string() + "." + std::to_string(SIGHUP)),
                               fs::path(log.string() + "." + std::to_string(SIGUSR1)), log}) {
    const std::string text = readFile(file);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << file << ": " << text;
  }
}

// Seconds of processor time the process has used.
double cpuSeconds(pid_t pid) {
  std::istringstream stat(readFile("/proc/" + std::to_string(pid) + "/stat"));
  std::string field;
  // The name (field 2) may hold spaces but not here; user and system time are fields 14 and 15.
  std::vector<std::string> fields;
  while (stat >> field) fields.push_back(field);
  return static_cast<double>(std::stol(fields[13]) + std::stol(fields[14])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

TEST_F(LifecycleServe, RunningOutOfDescriptorsWaitsInsteadOfSpinning) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers that come with it (undefined behaviour) need descriptors of their
  // own to check a virtual call, and report a fault when there are none.
  GTEST_SKIP() << "the sanitizers need descriptors the test takes away";
#endif
  // Few loops: each holds descriptors of its own.
  start({"--max-connections", "500", "--threads", "2"}, {"/bin/sh", "-c", "ulimit -n 40 && exec \"$0\" \"$@\""});
  std::vector<std::unique_ptr<Connection>> hogs;
  for (int i = 0; i < 60; ++i) hogs.push_back(std::make_unique<Connection>(server->port()));
  const double before = cpuSeconds(server->pid());
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_LT(cpuSeconds(server->pid()) - before, 0.3);
  EXPECT_NE(server->err().find("descriptors hold"), std::string::npos) << server->err();
  hogs.clear();
  EXPECT_EQ(server->get("/index.html").body(), "hello");
}

}  // namespace
}  // namespace tavrin::host::serve::testing
