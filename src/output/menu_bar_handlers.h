#pragma once
// The client-script texts of a menu-bar cell's click, mouse-over and
// mouse-out handlers.

#include <string>

#include "output/item_kinds.h"
#include "output/item_record.h"
#include "output/output_settings.h"

namespace tavrin::output {

// The three texts as script; quoting them for an attribute is the caller's part.
struct MenuBarHandlers {
  std::string click;
  std::string mouseOver;
  std::string mouseOut;
};

// Replaces the texts of `handlers` by those of `record`, an item of `kind`.
void buildMenuBarHandlers(const ItemRecord& record, ItemKind kind, const OutputSettings& settings,
                          const FixedClassNames& classNames, MenuBarHandlers& handlers);

}  // namespace tavrin::output
