#include "output/page_output.h"

#include "platform/error.h"

namespace tavrin::output {

// Placeholder until the script block lands.
void insertJS(const OutputContext&) { platform::raiseNotSupported(); }

}  // namespace tavrin::output
