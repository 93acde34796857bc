#include "host/serve/io_pool.h"

#include <thread>

namespace tavrin::host::serve {

IoPool::IoPool(unsigned threads) {
  for (unsigned index = 0; index < threads; ++index) {
    loops_.push_back(std::make_unique<boost::asio::io_context>(1));
    busy_.push_back(boost::asio::make_work_guard(*loops_.back()));
  }
}

boost::asio::io_context& IoPool::next() { return *loops_[turn_++ % loops_.size()]; }

void IoPool::run() {
  std::vector<std::thread> threads;
  for (std::size_t index = 1; index < loops_.size(); ++index) {
    threads.emplace_back([loop = loops_[index].get()] { loop->run(); });
  }
  loops_.front()->run();
  for (std::thread& thread : threads) thread.join();
}

void IoPool::stop() {
  for (const auto& loop : loops_) loop->stop();
}

}  // namespace tavrin::host::serve
