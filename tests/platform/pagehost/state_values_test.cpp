// The bound on what a session or the application holds, and the application's lock across threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/automation/error.h"
#include "platform/pagehost/application_object.h"
#include "platform/pagehost/state_values.h"

namespace tavrin::platform {
namespace {

using namespace std::chrono_literals;

TEST(StateValues, HoldsNoMoreThanItsBoundAndCountsWhatARemovalFrees) {
  StateValues values("Session", 1024);
  // With a bound of 1024 bytes, one value of 600 characters fits and a second would bring the
  // total to at least 1200.
  values.set("a", Value(std::string(600, 'x')));
  try {
    values.set("b", Value(std::string(600, 'y')));
    FAIL() << "the second value passed the bound";
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.description(), "Session holds at most 1 KiB; 'b' would take it past that");
  }
  EXPECT_EQ(values.find("b"), nullptr);
  // Names match without regard to letter case, and the first spelling is kept. The 900 characters
  // fit only because the 600 they replace no longer count.
  values.set("A", Value(std::string(900, 'z')));  // a replacement counts only the new value
  EXPECT_EQ(values.size(), 1u);
  EXPECT_EQ(values.nameAt(0), "a");
  values.remove("a");
  EXPECT_EQ(values.bytes(), 0u);
  values.set("b", Value(std::string(600, 'y')));
}

TEST(MemoryApplicationState, ALockHoldsBackTheWritesOfOtherPagesUntilItIsReleased) {
  MemoryApplicationState state;
  const auto later = std::chrono::steady_clock::now() + 10s;
  state.lock("first", later);
  std::atomic<bool> written{false};
  std::thread other([&] {
    state.set("second", "n", Value(std::int32_t{2}), later);
    written = true;
  });
  // Gives the other thread time to reach its write. A slow start can't fail the check below, since
  // nothing has been written then either.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(written);
  // The holder's own write passes while the lock is held. It must come before the unlock, so that
  // the waiting write of 2 is the last one.
  state.set("first", "n", Value(std::int32_t{1}), later);
  state.unlock("first");
  other.join();
  EXPECT_EQ(state.get("n"), Value(std::int32_t{2}));
}

TEST(MemoryApplicationState, AWaitPastItsDeadlineIsAnError) {
  MemoryApplicationState state;
  state.lock("first", std::chrono::steady_clock::now() + 1s);
  try {
    state.lock("second", std::chrono::steady_clock::now() + 20ms);
    FAIL() << "the second lock was granted";
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.number(), errnum::kStateUnavailable);
  }
  state.unlock("second");  // not the holder: nothing changes
  // The removal still times out, which shows that "first" kept the lock after the unlock by
  // "second".
  EXPECT_THROW(state.remove("second", "n", std::chrono::steady_clock::now() + 20ms), AutomationError);
  state.unlock("first");
  // With the lock free, removing a name that was never set raises nothing.
  state.remove("second", "n", std::chrono::steady_clock::now() + 20ms);
}

}  // namespace
}  // namespace tavrin::platform
