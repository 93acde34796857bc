#include "menudata/text_loaders.h"

#include "platform/error.h"

namespace tavrin::menudata {

// Placeholders until the text loaders land.
void loadTextFile(MenuData&, const TagNames&, const platform::ObjectRef&, std::string_view,
                  const platform::Value&) {
  platform::raiseNotSupported();
}
void loadTextString(MenuData&, const TagNames&, std::string_view, const platform::Value&) {
  platform::raiseNotSupported();
}

}  // namespace tavrin::menudata
