#pragma once
// When a running page must end: its time limit, or sooner when the host that
// runs it raises a flag from another thread (a server that is stopping).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/pagehost/server.h"

namespace tavrin::host {

class PageDeadline {
 public:
  // `server`, when given, holds the page's own Server.ScriptTimeout, which may end it sooner.
  PageDeadline(std::optional<std::chrono::steady_clock::time_point> at, const std::atomic<bool>* cancel,
               const platform::Server* server = nullptr)
      : at_(at), cancel_(cancel), server_(server) {}

  // Throws PageAbort (ScriptTimeout) once the time is up or the page is cancelled.
  // The clock is read on every 256th call only: statements and the steps of long
  // built-ins call it, and reading it each time would show.
  void poll() {
    if (++sinceCheck_ < kCallsPerCheck) return;
    sinceCheck_ = 0;
    check();
  }
  void check() const;

 private:
  static constexpr std::uint32_t kCallsPerCheck = 256;
  std::optional<std::chrono::steady_clock::time_point> at_;
  const std::atomic<bool>* cancel_;
  const platform::Server* server_;
  std::uint32_t sinceCheck_ = 0;
};

}  // namespace tavrin::host
