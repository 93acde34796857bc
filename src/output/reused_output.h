#pragma once
// The menu's page text written once: what a writer writes depends only on the
// menu tree, the settings, the class and tag names and the browser gate's
// verdict, so a page whose tree is a shared, unchanged one (see
// XmlDocument::unchangedSharedTree) and whose settings equal an earlier page's
// gets the same pieces again, written as the same Write calls.

#include "output/output_context.h"
#include "output/page_writer.h"

namespace tavrin::output {

using MenuPartWriter = void (*)(const PageWriter& page, const OutputContext& context);

// Calls `writer`, or writes what it wrote for the same inputs before. Only
// output written whole is kept: a writer that raised is run again next time.
// Bounded, and safe to call from many threads at once.
void writeReusably(MenuPartWriter writer, const OutputContext& context);

}  // namespace tavrin::output
