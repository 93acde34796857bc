#include "host/version.h"

namespace tavrin::host {

const char* versionText() { return "tavrin-popup 1.0.0"; }

}  // namespace tavrin::host
