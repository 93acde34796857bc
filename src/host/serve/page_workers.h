#pragma once
// The threads that run pages, apart from the network threads, so that a page of
// any length never holds up a static file, a new connection or a signal. The
// queue before them is bounded: a page that finds it full is refused at once.

#include <atomic>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <cstddef>
#include <utility>

namespace tavrin::host::serve {

class PageWorkers {
 public:
  // `workers` threads, and room for `queue` pages waiting for one of them.
  PageWorkers(unsigned workers, std::size_t queue);
  ~PageWorkers() { shutdown(); }

  // Waits for the pages that run; those still queued are dropped.
  void shutdown();

  // Runs `job` on a worker, or returns false when every worker is busy and the queue is full.
  // `job` must not throw.
  template <class Job>
  bool submit(Job&& job) {
    if (pending_.fetch_add(1) >= capacity_) {
      pending_.fetch_sub(1);
      return false;
    }
    boost::asio::post(pool_, [this, job = std::forward<Job>(job)]() mutable {
      job();
      pending_.fetch_sub(1);
    });
    return true;
  }

  // Pages running or waiting.
  std::size_t pending() const { return pending_.load(); }

 private:
  boost::asio::thread_pool pool_;
  std::size_t capacity_;
  std::atomic<std::size_t> pending_{0};
};

}  // namespace tavrin::host::serve
