#pragma once
// The threads that run pages, apart from the network threads, so that a page of
// any length never holds up a static file, a new connection or a signal. The
// queue before them is bounded: a page that finds it full is refused at once.
// A page may instead run on the network thread that read its request, sparing
// two thread hand-offs, but only while a worker would have taken it at once and
// at least one network thread stays free of pages: no more pages run at a time
// than there are workers, and a page of any length still holds up nothing else.

#include <atomic>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <cstddef>
#include <semaphore>
#include <utility>

namespace tavrin::host::serve {

class PageWorkers {
 public:
  // `workers` threads, and room for `queue` pages waiting for one of them; with
  // `networkThreads` above one, up to one fewer pages may run on those threads.
  PageWorkers(unsigned workers, std::size_t queue, unsigned networkThreads = 1);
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
      running_.acquire();
      job();
      running_.release();
      pending_.fetch_sub(1);
    });
    return true;
  }

  // Runs `job` on this (network) thread and returns true when a worker is idle and a
  // network thread besides this one stays free; otherwise returns false at once.
  template <class Job>
  bool runHere(Job&& job) {
    std::size_t pending = pending_.load();
    do {
      if (pending >= workers_) return false;
    } while (!pending_.compare_exchange_weak(pending, pending + 1));
    if (runningHere_.fetch_add(1) >= networkSlots_ || !running_.try_acquire()) {
      runningHere_.fetch_sub(1);
      pending_.fetch_sub(1);
      return false;
    }
    job();
    running_.release();
    runningHere_.fetch_sub(1);
    pending_.fetch_sub(1);
    return true;
  }

  // Pages running or waiting.
  std::size_t pending() const { return pending_.load(); }

 private:
  boost::asio::thread_pool pool_;
  std::size_t workers_;
  std::size_t capacity_;
  std::size_t networkSlots_;
  std::atomic<std::size_t> pending_{0};
  std::atomic<std::size_t> runningHere_{0};
  // A page running, wherever it runs, holds one: a worker waits while a network thread has its place.
  std::counting_semaphore<> running_;
};

}  // namespace tavrin::host::serve
