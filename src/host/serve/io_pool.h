#pragma once
// The network threads: one event loop each, run by that thread alone, so that a
// connection's handlers need no strand and the loops share no lock. Connections
// are dealt to the loops in turn; pages run elsewhere (page workers), so that no
// connection of a loop waits for another's page.

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace tavrin::host::serve {

class IoPool {
 public:
  // `onFault` hears of an exception that escaped a handler; the loop goes on.
  IoPool(unsigned threads, std::function<void(const char*)> onFault);

  // The first loop: the acceptors, the signals and the stop live on it.
  boost::asio::io_context& context() { return loops_.front()->context; }
  // The loop that takes the next connection, each in turn; safe from any thread.
  boost::asio::io_context& next();
  // Runs every loop, the first on the calling thread, until stop.
  void run();
  // Ends every loop; safe from any thread.
  void stop();

 private:
  struct Loop {
    // One thread runs it: the scheduler can skip what only a shared loop needs.
    boost::asio::io_context context{1};
    // A loop waiting for connections has no work, yet must not return.
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> busy{context.get_executor()};
    // Makes the loop's reactor (its epoll, event and timer descriptors) at start: made
    // lazily, it would come with a first connection, maybe when no descriptor is left.
    boost::asio::steady_timer reactor{context};
  };

  void runOne(boost::asio::io_context& loop);

  std::function<void(const char*)> onFault_;
  std::vector<std::unique_ptr<Loop>> loops_;
  std::atomic<std::size_t> turn_{0};
};

}  // namespace tavrin::host::serve
