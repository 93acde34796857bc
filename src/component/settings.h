#pragma once
// Everything a page can set on the component, plus the fixed class names.

#include "menudata/tag_names.h"
#include "output/output_settings.h"

namespace tavrin::component {

struct Settings {
  menudata::TagNames tags;
  output::OutputSettings output;
  output::FixedClassNames classNames;  // set at creation; no member changes them
};

}  // namespace tavrin::component
