// The in-memory store on a clock of the test's own: sessions that time out,
// leases that make a second page of a session wait, the bound on their number;
// and the session cookie as requests send it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "host/serve/memory_state_store.h"
#include "host/serve/session_cookie.h"

namespace tavrin::host::serve {
namespace {

using namespace std::chrono_literals;
using Clock = MemoryStateStore::Clock;

// Sessions age by now, which stands still until a test moves it. The store's callbacks capture
// this, so the struct must stay where it was built; now and notes are declared before store so
// that they exist first and outlive it.
struct StoreOnTestClock {
  Clock::time_point now = Clock::now();
  std::vector<std::string> notes;
  MemoryStateStore store{3, [this](const std::string& note) { notes.push_back(note); }, [this] { return now; }};

  StoredSession withValue(std::string_view value, std::int32_t minutes = 20) {
    StoredSession session;
    session.values.set("v", platform::Value(value));
    session.timeoutMinutes = minutes;
    return session;
  }
  // The deadline comes from the real clock, not from now: a page that waits for a lease waits in
  // real time.
  std::optional<StoredSession> acquire(const std::string& id) { return store.acquire(id, Clock::now() + 1s); }
};

TEST(MemoryStateStore, ASessionLastsItsOwnTimeoutAfterItsLastPageAndThenEnds) {
  StoreOnTestClock test;
  test.store.save("a", test.withValue("one", 20));
  test.store.save("b", test.withValue("two", 1));
  test.now += 2min;
  const std::optional<StoredSession> a = test.acquire("a");
  ASSERT_TRUE(a);
  EXPECT_EQ(*a->values.find("v"), platform::Value("one"));
  EXPECT_FALSE(test.acquire("b")) << "past its minute";
  const std::vector<EndedSession> ended = test.store.takeEnded();
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].id, "b");
  EXPECT_EQ(*ended[0].session.values.find("v"), platform::Value("two"));
  // Ended sessions are handed over once; a second call finds none.
  EXPECT_TRUE(test.store.takeEnded().empty());
}

TEST(MemoryStateStore, AnUnknownOrRemovedSessionIsNotThere) {
  StoreOnTestClock test;
  EXPECT_FALSE(test.acquire("none"));
  test.store.save("a", test.withValue("one"));
  ASSERT_TRUE(test.acquire("a"));
  // The page removes the session while holding its lease, so the lease goes too: the next acquire
  // answers that there is no such session instead of waiting until its deadline and throwing.
  test.store.remove("a");
  EXPECT_FALSE(test.acquire("a"));
  EXPECT_TRUE(test.store.takeEnded().empty()) << "removed by its page, not ended by the store";
}

TEST(MemoryStateStore, ASecondPageOfASessionWaitsForTheFirstAndSeesItsWrites) {
  StoreOnTestClock test;
  test.store.save("a", test.withValue("first"));
  // A successful acquire takes the lease; save stores the values and gives the lease back.
  ASSERT_TRUE(test.acquire("a"));
  std::atomic<bool> acquired{false};
  std::optional<StoredSession> seen;
  std::thread second([&] {
    seen = test.acquire("a");
    acquired = true;
  });
  // Time for the thread to reach its wait, yet well short of the one second after which its
  // acquire would throw; an exception that leaves a thread ends the process.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(acquired);
  test.store.save("a", test.withValue("written by the first"));
  second.join();
  ASSERT_TRUE(seen);
  EXPECT_EQ(*seen->values.find("v"), platform::Value("written by the first"));
  // The second page took the lease and has not saved, so this acquire runs into its 20 ms.
  EXPECT_THROW(test.store.acquire("a", Clock::now() + 20ms), StateUnavailable) << "held past the deadline";
}

TEST(MemoryStateStore, PastItsBoundTheSessionIdleLongestEndsAndIsCounted) {
  StoreOnTestClock test;
  for (const char* id : {"a", "b", "c"}) {
    test.store.save(id, test.withValue(id));
    test.now += 1s;
  }
  ASSERT_TRUE(test.acquire("a"));  // held by a page: not idle, so "b" is the oldest idle one
  test.store.save("d", test.withValue("d"));
  EXPECT_FALSE(test.acquire("b"));
  EXPECT_TRUE(test.acquire("c"));
  // c becomes idle at the same moment on the test clock at which d was saved, three seconds in.
  // The order of saving decides between them: d was saved first, so d ends when e comes.
  test.store.save("c", test.withValue("c"));
  test.store.save("e", test.withValue("e"));
  const std::vector<EndedSession> ended = test.store.takeEnded();
  ASSERT_EQ(ended.size(), 2u);
  EXPECT_EQ(ended[0].id, "b");
  EXPECT_EQ(ended[1].id, "d");
  EXPECT_EQ(test.notes,
            (std::vector<std::string>{"session store full (--max-sessions 3): 1 idle session ended early so far",
                                      "session store full (--max-sessions 3): 2 idle sessions ended early so far"}));
}

TEST(SessionCookie, OnlyAnIdentifierOfTheServersOwnFormIsRead) {
  const std::string id = "0123456789abcdef0123456789abcdef";
  struct Case {
    const char* label;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> expected;
  };
  // An identifier is 32 lower-case hexadecimal digits. Header names match in either case, spaces
  // around the name and the value are dropped, and a malformed value does not end the search.
  const Case cases[] = {
      {"alone", {{"Cookie", "tavrin_session=" + id}}, id},
      {"among others, spaced", {{"cookie", "a=1;  tavrin_session = " + id + " ; b=2"}}, id},
      {"in a second Cookie header", {{"Cookie", "a=1"}, {"Cookie", "tavrin_session=" + id}}, id},
      {"too short", {{"Cookie", "tavrin_session=0123"}}, std::nullopt},
      {"upper-case digits", {{"Cookie", "tavrin_session=0123456789ABCDEF0123456789ABCDEF"}}, std::nullopt},
      {"another cookie's name", {{"Cookie", "xtavrin_session=" + id}}, std::nullopt},
      {"the first good one wins", {{"Cookie", "tavrin_session=bad; tavrin_session=" + id}}, id},
      {"no cookie", {{"Accept", "*/*"}}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(sessionCookieOf(c.headers), c.expected) << c.label;
  EXPECT_EQ(sessionCookieHeader(id, false), "tavrin_session=" + id + "; Path=/; HttpOnly; SameSite=Lax");
  EXPECT_EQ(sessionCookieHeader(id, true), "tavrin_session=" + id + "; Path=/; HttpOnly; SameSite=Lax; Secure");
  // A browser drops a cookie with Max-Age=0, but finds it by name and path, so Path=/ has to match
  // the header that set it.
  EXPECT_EQ(expiredSessionCookieHeader(false), "tavrin_session=; Max-Age=0; Path=/; HttpOnly; SameSite=Lax");
}

}  // namespace
}  // namespace tavrin::host::serve
