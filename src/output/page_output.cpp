#include "output/page_output.h"

#include "platform/error.h"

namespace tavrin::output {

// Placeholders until the writers land.
void insertJS(const OutputContext&) { platform::raiseNotSupported(); }
void insertMenu(const OutputContext&) { platform::raiseNotSupported(); }

}  // namespace tavrin::output
