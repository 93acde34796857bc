// Two servers that share one Redis store: a login on one is seen on the other,
// the application is one, and a store out of reach answers 503 until it is back.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "redis_process.h"
#include "serve_process.h"

namespace tavrin::host::serve::testing {
namespace {

// Runs server processes against a Redis that the tests start, stop and restart, and checks from
// the HTTP answers that session and application values live in the store and not in a server.
// SetUp writes the pages into one site folder; a test starts Redis before its servers, because a
// server that cannot reach its store at the start exits. The text before the first semicolon of
// Set-Cookie is the name and value that later requests send back to name the same session; an
// answer without that header gives an empty string.
std::string cookieOf(const Answer& answer) {
  const std::string header(answer[http::field::set_cookie]);
  const std::size_t end = header.find(';');
  return header.substr(0, end);
}

class RedisServe : public ServeTest {
 protected:
  // The skip returns from SetUp before a folder is made, and the test body is then not run, so
  // without Redis nothing else here is tried.
  void SetUp() override {
    if (!RedisProcess::available()) GTEST_SKIP() << "redis-server is not installed (scripts/setup.sh test)";
    ServeTest::SetUp();
    // The array is stored beside the plain string to show that structured values also come back
    // from the store.
    writeFile(site / "login.asp",
              "<% Session(\"user\") = Request(\"user\") : Session(\"cart\") = Array(1, \"two\") %>in");
    // For ann this prints "ann|1two|20": UBound of the two-item array is 1, c(1) is "two", and 20
    // is the session's timeout.
    writeFile(site / "whoami.asp",
              "<% c = Session(\"cart\") %><%= Session(\"user\") & \"|\" & UBound(c) & c(1) & \"|\" & "
              "Session.Timeout %>");
    // The lock spans both the read and the write, so visitors on two servers cannot both read the
    // same count and lose one.
    writeFile(site / "hits.asp",
              "<% Application.Lock\nApplication(\"hits\") = Application(\"hits\") + 1\nApplication.Unlock %>"
              "<%= Application(\"hits\") %>");
  }
};

TEST_F(RedisServe, ASessionBegunOnOneServerIsSeenOnTheOther) {
  RedisProcess redis;
  fs::create_directories(folder / "a");
  fs::create_directories(folder / "b");
  // Each server needs a folder of its own: ServeProcess truncates serve.out and serve.err there
  // and reads its port from the first. The site folder and the store URL are the same for both.
  ServeProcess a(folder / "a", {site.string(), "--port", "0", "--session-store", redis.url(3)});
  // Only b is told 7 minutes, so the 20 read through b below can only have come with the session
  // begun on a.
  ServeProcess b(folder / "b",
                 {site.string(), "--port", "0", "--session-store", redis.url(3), "--session-timeout", "7"});
  ASSERT_NE(a.port(), 0) << a.err();
  ASSERT_NE(b.port(), 0) << b.err();

  const Answer login = a.get("/login.asp?user=ann");
  const std::string cookie = cookieOf(login);
  ASSERT_FALSE(cookie.empty());
  EXPECT_EQ(b.get("/whoami.asp", "Cookie: " + cookie + "\r\n").body(), "ann|1two|20")
      << "the session keeps the timeout it began with";
  // Asked in turn, the servers count 1, 2, 3; counters kept in each process would give 1, 1, 2.
  EXPECT_EQ(a.get("/hits.asp").body(), "1");
  EXPECT_EQ(b.get("/hits.asp").body(), "2");
  EXPECT_EQ(a.get("/hits.asp").body(), "3");
}

TEST_F(RedisServe, PagesOfOneSessionOnTwoServersRunInTurn) {
  // The page reads n first and writes it only after a long loop, so pages that overlapped would
  // read the same n.
  writeFile(site / "slow.asp",
            "<% n = Session(\"n\")\nFor i = 1 To 100000 : Next\nSession(\"n\") = n + 1 %><%= Session(\"n\") %>");
  RedisProcess redis;
  fs::create_directories(folder / "a");
  fs::create_directories(folder / "b");
  ServeProcess a(folder / "a", {site.string(), "--port", "0", "--session-store", redis.url()});
  ServeProcess b(folder / "b", {site.string(), "--port", "0", "--session-store", redis.url()});
  // This first page leaves n at 1, so the four that follow must print 2 to 5.
  const std::string cookie = "Cookie: " + cookieOf(a.get("/slow.asp")) + "\r\n";
  std::vector<std::string> bodies(4);
  std::vector<std::thread> visitors;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    visitors.emplace_back([&, i] { bodies[i] = (i % 2 == 0 ? a : b).get("/slow.asp", cookie).body(); });
  }
  for (std::thread& visitor : visitors) visitor.join();
  // The threads finish in no fixed order, hence the sets. A lost update would repeat a number, as
  // in 2, 2, 3, 4, and leave the set too small.
  EXPECT_EQ(std::set<std::string>(bodies.begin(), bodies.end()), (std::set<std::string>{"2", "3", "4", "5"}));
}

TEST_F(RedisServe, AStoreOutOfReachAnswers503WithTheReasonLoggedThenRecovers) {
  RedisProcess redis;
  fs::create_directories(folder / "a");
  ServeProcess a(folder / "a", {site.string(), "--port", "0", "--session-store", redis.url()});
  ASSERT_NE(a.port(), 0) << a.err();
  const std::string cookie = cookieOf(a.get("/login.asp?user=ann"));

  redis.stop();
  // Both kinds of state are tried while Redis is down, since each has its own message in the log.
  const Answer session = a.get("/whoami.asp", "Cookie: " + cookie + "\r\n");
  EXPECT_EQ(session.result_int(), 503u);
  EXPECT_EQ(session.body().find("ann|"), std::string::npos);
  const Answer application = a.get("/hits.asp");
  EXPECT_EQ(application.result_int(), 503u);
  EXPECT_NE(a.err().find("sessions cannot be kept: " + redis.url()), std::string::npos) << a.err();
  EXPECT_NE(a.err().find("the application's store cannot be used: " + redis.url()), std::string::npos) << a.err();

  redis.start();
  // No earlier hits.asp succeeded in this test, so the first count after the recovery is 1.
  EXPECT_EQ(a.get("/hits.asp").body(), "1");
  const Answer again = a.get("/login.asp?user=bob", "Cookie: " + cookie + "\r\n");
  EXPECT_EQ(again.result_int(), 200u);
  EXPECT_FALSE(cookieOf(again).empty()) << "the store lost the session with its memory: a new one begins";
}

TEST_F(RedisServe, ARedisRestartedBetweenTwoPagesCostsNoFailure) {
  RedisProcess redis;
  fs::create_directories(folder / "a");
  ServeProcess a(folder / "a", {site.string(), "--port", "0", "--session-store", redis.url()});
  EXPECT_EQ(a.get("/hits.asp").body(), "1");
  redis.stop();
  redis.start();
  // No failed request comes in between to tell the server that Redis was replaced. The count is 1
  // again and not 2 because the restarted store begins empty.
  const Answer answer = a.get("/hits.asp");
  EXPECT_EQ(answer.result_int(), 200u) << a.err();
  EXPECT_EQ(answer.body(), "1");
}

TEST_F(RedisServe, AStoreThatCannotBeReachedAtTheStartStopsTheServer) {
  const std::string url = "redis://127.0.0.1:" + std::to_string(freePort()) + "/0";
  ServeProcess a(folder, {site.string(), "--port", "0", "--session-store", url});
  // wait() comes before err(), so the log is read only once the process has ended.
  EXPECT_NE(a.wait(), 0);
  EXPECT_NE(a.err().find("cannot use the session store " + url + ": "), std::string::npos) << a.err();
  // These lack a host, give a port or a database that is no number, or use another scheme. The
  // folder can be reused because each start truncates the log.
  for (const char* bad : {"redis://", "redis://host:port/0", "http://localhost", "redis://h:6379/x"}) {
    ServeProcess refused(folder, {site.string(), "--port", "0", "--session-store", bad});
    EXPECT_NE(refused.wait(), 0) << bad;
    EXPECT_NE(refused.err().find("--session-store"), std::string::npos) << bad << ": " << refused.err();
  }
}

}  // namespace
}  // namespace tavrin::host::serve::testing
