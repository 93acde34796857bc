#include "host/serve/io_pool.h"

#include <gtest/gtest.h>

#include <boost/asio/post.hpp>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tavrin::host::serve {
namespace {

namespace net = boost::asio;

// Each loop is run by one thread of its own, the same for every handler on it, and
// connections go round the loops in turn.
TEST(IoPool, DealsLoopsInTurnEachRunByOneThreadOfItsOwn) {
  constexpr std::size_t kLoops = 3;
  constexpr std::size_t kRounds = 4;
  IoPool pool(static_cast<unsigned>(kLoops), [](const char*) {});
  std::vector<net::io_context*> dealt;
  for (std::size_t i = 0; i < kLoops * kRounds; ++i) dealt.push_back(&pool.next());
  for (std::size_t i = 0; i < kLoops * kRounds; ++i) EXPECT_EQ(dealt[i], dealt[i % kLoops]) << i;
  EXPECT_EQ(std::set<net::io_context*>(dealt.begin(), dealt.end()).size(), kLoops);

  std::mutex lock;
  std::map<net::io_context*, std::set<std::thread::id>> ranOn;
  std::size_t left = kLoops * kRounds;
  for (net::io_context* loop : dealt) {
    net::post(*loop, [&, loop] {
      const std::lock_guard guard(lock);
      ranOn[loop].insert(std::this_thread::get_id());
      if (--left == 0) pool.stop();
    });
  }
  pool.run();  // returns once the last handler stops every loop

  std::set<std::thread::id> threads;
  for (const auto& [loop, ids] : ranOn) {
    EXPECT_EQ(ids.size(), 1u);
    threads.insert(ids.begin(), ids.end());
  }
  EXPECT_EQ(threads.size(), kLoops);
}

TEST(IoPool, AFaultInAHandlerIsReportedAndTheLoopRunsOn) {
  std::vector<std::string> faults;
  IoPool pool(2, [&faults](const char* fault) { faults.emplace_back(fault); });
  pool.next();
  net::io_context& loop = pool.next();  // one the calling thread does not run
  net::post(loop, [] { throw std::runtime_error("broken handler"); });
  net::post(loop, [&pool] { pool.stop(); });
  pool.run();
  EXPECT_EQ(faults, std::vector<std::string>{"broken handler"});
}

}  // namespace
}  // namespace tavrin::host::serve
