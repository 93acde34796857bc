#pragma once
// The server's worker threads: one event loop per thread, connections handed
// out in turn, so that threads share no reactor and no lock to wait on events.

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <cstddef>
#include <memory>
#include <vector>

namespace tavrin::host::serve {

class IoPool {
 public:
  explicit IoPool(unsigned threads);

  // Where the listener and the signals live.
  boost::asio::io_context& first() { return *loops_.front(); }
  // The loop of the next connection.
  boost::asio::io_context& next();
  // Runs every loop on a thread of its own (the first on the calling thread) until stop.
  void run();
  // Ends every loop; safe from any of them.
  void stop();

 private:
  using WorkGuard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;
  std::vector<std::unique_ptr<boost::asio::io_context>> loops_;
  std::vector<WorkGuard> busy_;  // a loop waiting for connections has no work, yet must not return
  std::atomic<std::size_t> turn_{0};
};

}  // namespace tavrin::host::serve
