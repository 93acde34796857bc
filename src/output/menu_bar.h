#pragma once
// The menu bar: one table cell per top-level item of the menu document, with
// its handlers. insertMenu writes it behind the browser gate.

#include "output/output_context.h"
#include "output/page_writer.h"

namespace tavrin::output {

// insertMenu: the bar, for a browser that passes the gate; nothing otherwise.
void insertMenu(const OutputContext& context);

// writeMenuBar: writes the bar piece by piece, one Write each. Nothing is
// written when the root has no item child. Errors are not caught: no document
// raises Object required before any output, and an overflow of the 16-bit
// folder number leaves the cells before it in the page.
void writeMenuBar(const PageWriter& page, const OutputContext& context);

}  // namespace tavrin::output
