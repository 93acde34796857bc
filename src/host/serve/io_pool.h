#pragma once
// The network threads: one event loop that all of them run, so that a handler
// that takes a while holds one thread, not the connections pinned to it.

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <functional>

namespace tavrin::host::serve {

class IoPool {
 public:
  // `onFault` hears of an exception that escaped a handler; the loop goes on.
  IoPool(unsigned threads, std::function<void(const char*)> onFault);

  boost::asio::io_context& context() { return loop_; }
  // Runs the loop on `threads` threads (one of them the calling thread) until stop.
  void run();
  // Ends the loop; safe from any thread.
  void stop() { loop_.stop(); }

 private:
  void runOne();

  unsigned threads_;
  std::function<void(const char*)> onFault_;
  boost::asio::io_context loop_;
  // A loop waiting for connections has no work, yet must not return.
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> busy_;
};

}  // namespace tavrin::host::serve
