/*
 * Describes the component through function-local statics: the library refers to its class list,
 * the class to its default interface, and the interface to the member table's descriptions. Static
 * storage keeps those references valid after the functions return.
 */
#include "component/type_library.h"

#include "component/member_table.h"

namespace tavrin::component {

const platform::TypeLibraryDesc& typeLibrary() {
  static const platform::ClassDesc classes[] = {{"TavrinPopUp", kTavrinPopUpClassId, &tavrinPopUpInterface()}};
  static const platform::TypeLibraryDesc library{"Tavrin", kTavrinLibraryId, 1, 0, classes};
  return library;
}

const platform::InterfaceDesc& tavrinPopUpInterface() {
  static const platform::InterfaceDesc defaultInterface{"_TavrinPopUp", kTavrinPopUpInterfaceId, true, true,
                                                        tavrinPopUpMemberDescriptions()};
  return defaultInterface;
}

}  // namespace tavrin::component
