#include "host/serve/io_pool.h"

#include <exception>
#include <thread>
#include <vector>

namespace tavrin::host::serve {

IoPool::IoPool(unsigned threads, std::function<void(const char*)> onFault)
    : threads_(threads),
      onFault_(std::move(onFault)),
      loop_(static_cast<int>(threads)),
      busy_(boost::asio::make_work_guard(loop_)) {}

void IoPool::runOne() {
  // Connections catch their own faults and close; whatever else escapes a handler
  // is reported and the loop runs on, so that no input can end the process.
  for (;;) {
    try {
      loop_.run();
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
  for (unsigned index = 1; index < threads_; ++index) threads.emplace_back([this] { runOne(); });
  runOne();
  for (std::thread& thread : threads) thread.join();
}

}  // namespace tavrin::host::serve
