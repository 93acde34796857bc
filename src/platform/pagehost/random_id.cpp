#include "platform/pagehost/random_id.h"

#include <pthread.h>
#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace tavrin::platform {
namespace {

// Counts forks, so that a child never hands out bytes its parent already had.
std::atomic<unsigned> forks{0};
const int forkWatch = ::pthread_atfork(nullptr, nullptr, [] { forks.fetch_add(1); });

void fill(unsigned char* bytes, std::size_t size) {
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t got = ::getrandom(bytes + filled, size - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "the system's random source failed");
    }
    filled += static_cast<std::size_t>(got);
  }
}

// The system's random bytes, fetched a few hundred identifiers at a time per thread: one
// system call per identifier was a sizeable part of a page's own system calls.
class RandomBytes {
 public:
  void take(unsigned char* bytes, std::size_t size) {
    const unsigned generation = forks.load();
    if (used_ + size > sizeof pool_ || generation != generation_) {
      fill(pool_, sizeof pool_);
      used_ = 0;
      generation_ = generation;
    }
    std::memcpy(bytes, pool_ + used_, size);
    // Never handed out twice, and not left readable for longer than needed.
    std::memset(pool_ + used_, 0, size);
    used_ += size;
  }

 private:
  unsigned char pool_[4096];
  std::size_t used_ = sizeof pool_;
  unsigned generation_ = 0;
};

}  // namespace

std::string randomId128() {
  (void)forkWatch;
  thread_local RandomBytes source;
  unsigned char bytes[16];
  source.take(bytes, sizeof bytes);
  constexpr char kDigits[] = "0123456789abcdef";
  std::string id(2 * sizeof bytes, '0');
  for (std::size_t index = 0; index < sizeof bytes; ++index) {
    id[2 * index] = kDigits[bytes[index] >> 4];
    id[2 * index + 1] = kDigits[bytes[index] & 0xF];
  }
  return id;
}

bool isRandomId128(std::string_view text) {
  if (text.size() != 32) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace tavrin::platform
