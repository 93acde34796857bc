#include "host/serve/page_workers.h"

namespace tavrin::host::serve {

PageWorkers::PageWorkers(unsigned workers, std::size_t queue, unsigned networkThreads)
    : pool_(workers), workers_(workers), capacity_(workers + queue), networkSlots_(networkThreads - 1),
      running_(static_cast<std::ptrdiff_t>(workers)) {}

void PageWorkers::shutdown() {
  pool_.stop();
  pool_.join();
}

}  // namespace tavrin::host::serve
