#include "host/serve/io_pool.h"

#include <algorithm>
#include <exception>
#include <thread>

namespace tavrin::host::serve {

IoPool::IoPool(unsigned threads, std::function<void(const char*)> onFault) : onFault_(std::move(onFault)) {
  for (unsigned index = 0; index < std::max(1u, threads); ++index) loops_.push_back(std::make_unique<Loop>());
}

boost::asio::io_context& IoPool::next() {
  return loops_[turn_.fetch_add(1, std::memory_order_relaxed) % loops_.size()]->context;
}

void IoPool::runOne(boost::asio::io_context& loop) {
  // Connections catch their own faults and close; whatever else escapes a handler
  // is reported and the loop runs on, so that no input can end the process.
  for (;;) {
    try {
      loop.run();
      return;
    } catch (const std::exception& error) {
      onFault_(error.what());
    } catch (...) {
      onFault_("an exception of unknown type");
    }
  }
}

void IoPool::run() {
  std::vector<std::thread> threads;
  for (std::size_t index = 1; index < loops_.size(); ++index) {
    threads.emplace_back([this, index] { runOne(loops_[index]->context); });
  }
  runOne(context());
  for (std::thread& thread : threads) thread.join();
}

void IoPool::stop() {
  for (const std::unique_ptr<Loop>& loop : loops_) loop->context.stop();
}

}  // namespace tavrin::host::serve
