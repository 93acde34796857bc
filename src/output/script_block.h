#pragma once
// The client script block: the include of the client menu script, the client
// menu object and its configuration, then the popup arrays. insertJS writes it
// behind the browser gate.

#include "output/output_context.h"
#include "output/page_writer.h"

namespace tavrin::output {

// insertJS: the block, for a browser that passes the gate; nothing otherwise.
void insertJS(const OutputContext& context);

// writeScriptBlock: writes the block row by row, one Write each. A failure in
// the popup arrays is reported as error 3 and leaves the block unclosed.
void writeScriptBlock(const PageWriter& page, const OutputContext& context);

}  // namespace tavrin::output
