// Pages on their workers: a slow page holds up no other request, a full queue
// is refused with 503, and a page is held to its memory and its time even
// inside one long operation.
#include <gtest/gtest.h>

#include "serve_process.h"

namespace tavrin::host::serve::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The thread sanitizer's runtime brings its own allocation functions, which take
// the place of the server's: a page's memory budget cannot be kept there.
#if defined(__SANITIZE_THREAD__)
constexpr bool kMemoryBudgetHolds = false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kMemoryBudgetHolds = false;
#else
constexpr bool kMemoryBudgetHolds = true;
#endif
#else
constexpr bool kMemoryBudgetHolds = true;
#endif

class WorkersServe : public ServeTest {
 protected:
  void SetUp() override {
    ServeTest::SetUp();
    writeFile(site / "index.html", "inside");
    writeFile(site / "loop.asp", "<% Do : Loop %>");
    writeFile(site / "hello.asp", "hello");
  }
};

TEST_F(WorkersServe, ASlowPageHoldsUpNoFileOnTheSameNetworkThread) {
  start({"--threads", "1", "--workers", "1", "--script-timeout", "60", "--drain", "0"});
  Connection slow(server->port());
  slow.send(request("GET", "/loop.asp"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // One network thread: today's connection, a new one and a pipelined request on it all share it with the page.
  Connection other(server->port());
  other.send(request("GET", "/index.html") + request("GET", "/index.html"));
  EXPECT_EQ(other.receive().body(), "inside");
  EXPECT_EQ(other.receive().body(), "inside");
  EXPECT_EQ(server->get("/index.html").body(), "inside");
  EXPECT_FALSE(slow.answerWaiting());  // the page still runs
}

// Connections are dealt to the loops in turn: whichever loops the slow pages' connections are on,
// the others there still get their files, and a page beyond the workers is refused.
TEST_F(WorkersServe, SlowPagesOnEveryWorkerHoldUpNoLoop) {
  for (const char* threads : {"2", "3"}) {
    start({"--threads", threads, "--workers", "2", "--queue", "0", "--script-timeout", "60", "--drain", "0"});
    Connection first(server->port());
    first.send(request("GET", "/loop.asp"));
    Connection second(server->port());
    second.send(request("GET", "/loop.asp"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Connection other(server->port());
    other.send(request("GET", "/index.html") + request("GET", "/index.html"));
    EXPECT_EQ(other.receive().body(), "inside") << threads;
    EXPECT_EQ(other.receive().body(), "inside") << threads;
    EXPECT_EQ(server->get("/hello.asp").result_int(), 503u) << threads;
    EXPECT_FALSE(first.answerWaiting()) << threads;
    EXPECT_FALSE(second.answerWaiting()) << threads;
    EXPECT_EQ(server->stop(), 0);
  }
}

TEST_F(WorkersServe, AFullQueueAnswers503WithRetryAfter) {
  start({"--workers", "1", "--queue", "1", "--script-timeout", "60", "--drain", "0"});
  Connection running(server->port());
  running.send(request("GET", "/loop.asp"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Connection waiting(server->port());
  waiting.send(request("GET", "/hello.asp"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const Answer refused = server->get("/hello.asp");
  EXPECT_EQ(refused.result_int(), 503u);
  EXPECT_EQ(refused[http::field::retry_after], "1");
  EXPECT_EQ(server->get("/index.html").body(), "inside");  // files need no worker
}

TEST_F(WorkersServe, APagePastItsMemoryEndsInOutOfMemoryAlone) {
  if (!kMemoryBudgetHolds) GTEST_SKIP() << "the sanitizer's allocator stands in for the server's";
  writeFile(site / "grow.asp", "<% s = \"x\"\r\nDo\r\ns = s & s\r\nLoop %>");
  writeFile(site / "trapped.asp",
            "<% On Error Resume Next\r\ns = \"x\"\r\nDo While Err.Number = 0\r\ns = s & s\r\nLoop\r\n"
            "s = \"\"\r\nResponse.Write Err.Number %>");
  start({"--max-page-memory", std::to_string(16 << 20)});
  const Answer grown = server->get("/grow.asp");
  EXPECT_EQ(grown.result_int(), 500u);
  EXPECT_NE(grown.body().find("Out of memory"), std::string::npos) << grown.body();
  EXPECT_NE(grown.body().find("line 3"), std::string::npos) << grown.body();
  EXPECT_EQ(server->get("/trapped.asp").body(), "7");
  EXPECT_EQ(server->get("/hello.asp").body(), "hello");
}

TEST_F(WorkersServe, APageEndsNearItsLimitEvenInsideOneLongBuiltIn) {
  // Each match of a case-blind Replace reads the whole text again: one call runs for minutes.
  writeFile(site / "replace.asp", "<% s = Replace(String(400000, \"a\"), \"a\", \"b\", 1, -1, 1) %>");
  start({"--script-timeout", "1"});
  const auto begin = Clock::now();
  const Answer answer = server->get("/replace.asp");
  EXPECT_EQ(answer.result_int(), 500u);
  EXPECT_LT(Clock::now() - begin, std::chrono::seconds(3));
}

}  // namespace
}  // namespace tavrin::host::serve::testing
