/*
 * Sizes the pool so that its capacity counts running and waiting pages together, and ends it.
 */
#include "host/serve/page_workers.h"

namespace tavrin::host::serve {

PageWorkers::PageWorkers(unsigned workers, std::size_t queue) : pool_(workers), capacity_(workers + queue) {}

void PageWorkers::shutdown() {
  pool_.stop();
  pool_.join();
}

}  // namespace tavrin::host::serve
