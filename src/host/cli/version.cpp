#include "host/cli/version.h"

namespace tavrin::host {

const char* versionText() { return "tavrin-popup " TAVRIN_VERSION; }

}  // namespace tavrin::host
