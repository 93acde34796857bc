#pragma once
// What the two writers of page text read: the page's host objects, the
// settings and the menu.

#include "menudata/tag_names.h"
#include "output/output_settings.h"
#include "platform/automation/value.h"

namespace tavrin::output {

struct OutputContext {
  const platform::ObjectRef& request;
  const platform::ObjectRef& response;
  const OutputSettings& settings;
  const FixedClassNames& classNames;
  const menudata::TagNames& tags;
  const platform::ObjectRef& document;
};

}  // namespace tavrin::output
