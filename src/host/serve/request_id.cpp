/*
 * Adds an atomic counter to a random start drawn once per process, so concurrent calls get
 * different numbers without a lock.
 */
#include "host/serve/request_id.h"

#include <atomic>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <random>

namespace tavrin::host::serve {

std::string newRequestId() {
  static const std::uint64_t start = [] {
    std::random_device random;
    return (std::uint64_t{random()} << 32) ^ random();
  }();
  static std::atomic<std::uint64_t> counter{0};
  // Sixteen digits and the closing NUL.
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, start + counter++);
  return text;
}

}  // namespace tavrin::host::serve
