/*
 * Joins the name and the TAVRIN_VERSION string literal at compile time.
 */
#include "host/version.h"

namespace tavrin::host {

const char* versionText() { return "tavrin-popup " TAVRIN_VERSION; }

}  // namespace tavrin::host
