#include "component/member_table.h"

#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

#include "component/tavrin_popup.h"
#include "component/type_library.h"
#include "menudata/menu_errors.h"
#include "platform/error.h"

namespace tavrin::component {

struct MemberAccess {
  static Settings& settings(platform::Object& self) { return static_cast<TavrinPopUp&>(self).m_Settings; }
};

namespace {

using platform::Args;
using platform::expectArgCount;
using platform::MemberHandler;
using platform::MemberKind;
using platform::Object;
using platform::ObjectRef;
using platform::Value;

TavrinPopUp& popUp(Object& self) { return static_cast<TavrinPopUp&>(self); }

// Argument conversions, applied before a member runs.
constexpr auto asText = &platform::toText;
constexpr auto asInt16 = &platform::toInt16;
constexpr auto asTruth = &platform::toTruth;
constexpr auto asObjectRef = &platform::toObjectRef;
// The timeout is taken as a 16-bit integer and kept as a double.
double widenedInt16(const Value& value) { return platform::toInt16(value); }
constexpr auto asWidenedInt16 = &widenedInt16;
// An optional argument reaches the member as given, left out or not.
const Value& passedAsGiven(const Value& value) { return value; }
constexpr auto asOptional = &passedAsGiven;

// The argument is converted before anything is stored, so a value the
// runtime refuses leaves the previous setting in place.
template <auto Group, auto Field, auto Convert>
Value storeSetting(Object& self, MemberKind, Args args) {
  expectArgCount(args, 1, 1);
  auto value = Convert(args[0]);
  (MemberAccess::settings(self).*Group).*Field = std::move(value);
  return {};
}

template <auto Field>
constexpr MemberHandler tagSetter = &storeSetting<&Settings::tags, Field, asText>;

template <auto Field, auto Convert>
constexpr MemberHandler outputSetter = &storeSetting<&Settings::output, Field, Convert>;

template <const ObjectRef& (TavrinPopUp::*Get)() const, void (TavrinPopUp::*Set)(ObjectRef)>
Value hostObject(Object& self, MemberKind kind, Args args) {
  if (kind == platform::kGet) {
    expectArgCount(args, 0, 0);
    return (popUp(self).*Get)();
  }
  expectArgCount(args, 1, 1);
  (popUp(self).*Set)(asObjectRef(args[0]));
  return {};
}

template <auto Convert>
constexpr bool isRequired = !std::is_same_v<decltype(Convert), decltype(&passedAsGiven)>;

// Runs `Method` with argument i converted by the i-th converter; every
// argument but those taken asOptional must be given.
template <auto Method, auto... Convert>
Value callMember(Object& self, MemberKind, Args args) {
  constexpr std::size_t required = (std::size_t{0} + ... + std::size_t{isRequired<Convert>});
  expectArgCount(args, required, sizeof...(Convert));
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (popUp(self).*Method)(Convert(platform::optionalArg(args, I))...);
  }
  (std::index_sequence_for<decltype(Convert)...>{});
  return {};
}

using menudata::TagNames;
using output::OutputSettings;

// In the slot order of the type library.
constexpr MemberHandler kHandlers[] = {
    &hostObject<&TavrinPopUp::response, &TavrinPopUp::setResponse>,
    &hostObject<&TavrinPopUp::server, &TavrinPopUp::setServer>,
    &callMember<&TavrinPopUp::onStartPage, asObjectRef>,
    &callMember<&TavrinPopUp::onEndPage>,
    tagSetter<&TagNames::href>,
    tagSetter<&TagNames::item>,
    tagSetter<&TagNames::root>,
    tagSetter<&TagNames::target>,
    tagSetter<&TagNames::title>,
    tagSetter<&TagNames::img>,
    tagSetter<&TagNames::style>,
    tagSetter<&TagNames::comment>,
    tagSetter<&TagNames::userData>,
    outputSetter<&OutputSettings::jsPath, asText>,
    outputSetter<&OutputSettings::imagesPath, asText>,
    outputSetter<&OutputSettings::menuDirection, asText>,
    outputSetter<&OutputSettings::menuShowPopupOnClick, asTruth>,
    outputSetter<&OutputSettings::name, asText>,
    outputSetter<&OutputSettings::menuChildOverLap, asInt16>,
    outputSetter<&OutputSettings::menuChildOffset, asInt16>,
    outputSetter<&OutputSettings::menuIconRight, asText>,
    outputSetter<&OutputSettings::menuIconLeft, asText>,
    outputSetter<&OutputSettings::menuExpandedIcon, asText>,
    outputSetter<&OutputSettings::menuPadding, asInt16>,
    outputSetter<&OutputSettings::menuSpacing, asInt16>,
    outputSetter<&OutputSettings::menuBorder, asInt16>,
    outputSetter<&OutputSettings::popupChildOverLap, asInt16>,
    outputSetter<&OutputSettings::popupChildOffset, asInt16>,
    outputSetter<&OutputSettings::popupLostFocusTimeout, asWidenedInt16>,
    outputSetter<&OutputSettings::popupIconRight, asText>,
    outputSetter<&OutputSettings::popupIconLeft, asText>,
    outputSetter<&OutputSettings::popupExpandedIcon, asText>,
    outputSetter<&OutputSettings::popupPadding, asInt16>,
    outputSetter<&OutputSettings::popupSpacing, asInt16>,
    outputSetter<&OutputSettings::popupBorder, asInt16>,
    outputSetter<&OutputSettings::jsEventItemOnMouseover, asText>,
    outputSetter<&OutputSettings::jsEventItemOnClick, asText>,
    outputSetter<&OutputSettings::jsEventFolderOnMouseover, asText>,
    outputSetter<&OutputSettings::jsEventFolderOnClick, asText>,
    outputSetter<&OutputSettings::stylePrefix, asText>,
    &callMember<&TavrinPopUp::loadDataFromXMLFile, asText>,
    &callMember<&TavrinPopUp::loadDataFromXMLObject, asObjectRef>,
    &callMember<&TavrinPopUp::loadDataFromXMLString, asText>,
    &callMember<&TavrinPopUp::loadDataFromTextFile, asText, asOptional>,
    &callMember<&TavrinPopUp::loadDataFromTextString, asText, asOptional>,
    &callMember<&TavrinPopUp::insertJS>,
    &callMember<&TavrinPopUp::insertMenu>,
};

platform::DispatchTable buildMembers() {
  const auto& described = tavrinPopUpInterface().members;
  if (described.size() != std::size(kHandlers)) {
    // Unreachable in a consistent build: the two lists are edited together.
    throw platform::AutomationError(menudata::kComponentErrorSource, platform::errnum::kClassNotAvailable,
                                    "The member handlers do not match the type library");
  }
  std::vector<platform::MemberBinding> bindings;
  bindings.reserve(described.size());
  for (std::size_t slot = 0; slot < described.size(); ++slot) {
    bindings.push_back({described[slot].name, described[slot].kinds, kHandlers[slot]});
  }
  return platform::DispatchTable(std::move(bindings));
}

}  // namespace

const platform::DispatchTable& tavrinPopUpMembers() {
  static const platform::DispatchTable table = buildMembers();
  return table;
}

}  // namespace tavrin::component
