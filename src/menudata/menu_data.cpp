#include "menudata/menu_data.h"

#include "platform/class_registry.h"

namespace tavrin::menudata {

void holdNewDocument(MenuData& data) { data.document = platform::createObject("Microsoft.XMLDOM"); }

}  // namespace tavrin::menudata
