/*
 * Lists the classes the platform provides itself, as the registry's starting content. Each row
 * ties a name and a class id to a BuiltinFactory instantiated with that class's create function.
 * The registry calls this once, when its list is first used.
 */
#include "platform/classes/builtin_classes.h"

#include "platform/scripting/dictionary.h"
#include "platform/scripting/file_system_object.h"
#include "platform/scripting/reg_exp.h"
#include "platform/xml/document.h"

namespace tavrin::platform {

// Names and ids must stay distinct across rows, since lookups return the first match.
std::vector<ClassRegistration> builtinClassRegistrations() {
  return {
      {kXmlDocumentProgId,
       {0x5c1f0a10, 0x7d2e, 0x4b6a, {0x9e, 0x11, 0x3a, 0x4c, 0x52, 0x6e, 0x70, 0x10}},
       "Both",
       nullptr,
       &BuiltinFactory<&createXmlDocument>::getClassObject},
      {kFileSystemObjectProgId,
       {0x5c1f0a11, 0x7d2e, 0x4b6a, {0x9e, 0x11, 0x3a, 0x4c, 0x52, 0x6e, 0x70, 0x11}},
       "Both",
       nullptr,
       &BuiltinFactory<&createFileSystemObject>::getClassObject},
      {"Scripting.Dictionary",
       {0x5c1f0a12, 0x7d2e, 0x4b6a, {0x9e, 0x11, 0x3a, 0x4c, 0x52, 0x6e, 0x70, 0x12}},
       "Both",
       nullptr,
       &BuiltinFactory<&createDictionary>::getClassObject},
      {kRegExpProgId,
       {0x5c1f0a13, 0x7d2e, 0x4b6a, {0x9e, 0x11, 0x3a, 0x4c, 0x52, 0x6e, 0x70, 0x13}},
       "Both",
       nullptr,
       &BuiltinFactory<&createRegExp>::getClassObject},
  };
}

}  // namespace tavrin::platform
