#pragma once
// The two operations that write the menu into the page.

#include "menudata/tag_names.h"
#include "output/output_settings.h"
#include "platform/value.h"

namespace tavrin::output {

// What an output operation reads: the page's host objects, the settings and the menu.
struct OutputContext {
  const platform::ObjectRef& request;
  const platform::ObjectRef& response;
  const OutputSettings& settings;
  const FixedClassNames& classNames;
  const menudata::TagNames& tags;
  const platform::ObjectRef& document;
};

// The client script block: include, configuration, popup arrays.
void insertJS(const OutputContext& context);
// The menu-bar table with its handlers.
void insertMenu(const OutputContext& context);

}  // namespace tavrin::output
