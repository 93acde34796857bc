/*
 * Joins string literals and build-time macros into one constant, so each TAVRIN_ macro here must
 * expand to a string literal.
 */
#include "host/cli/version.h"

namespace tavrin::host {

const char* versionText() {
  return "tavrin-popup " TAVRIN_VERSION "\n" TAVRIN_BUILD_TYPE " build, with expat " TAVRIN_EXPAT_VERSION
         ", Boost " TAVRIN_BOOST_VERSION " and CLI11 " TAVRIN_CLI11_VERSION;
}

}  // namespace tavrin::host
