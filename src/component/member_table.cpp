/*
 * Turns script calls, which arrive as a list of Values, into typed work on a TavrinPopUp. Each row
 * of kMembers joins a description to a handler instantiated for that member; the handler checks
 * the argument count, converts the arguments and only then stores a setting, runs a method or
 * replaces a host object. The rows feed a constexpr description array for the type library and a
 * dispatch table built on first use. Handlers keep no state: what changes lives in the object
 * passed as `self`.
 */
#include "component/member_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "component/tavrin_popup.h"

namespace tavrin::component {

// Has to stay outside the unnamed namespace: TavrinPopUp befriends
// tavrin::component::MemberAccess, and a struct of that name in the unnamed namespace would be
// another type, without access to m_Settings.
struct MemberAccess {
  static Settings& settings(platform::Object& self) { return static_cast<TavrinPopUp&>(self).m_Settings; }
};

namespace {

using menudata::TagNames;
using output::OutputSettings;
using platform::Args;
using platform::kCall;
using platform::kGet;
using platform::kPut;
using platform::kPutRef;
using platform::MemberDesc;
using platform::MemberHandler;
using platform::MemberKind;
using platform::Object;
using platform::ObjectRef;
using platform::ParamDesc;
using platform::Value;

// One member: what the type library says of it, and what runs when it is reached.
struct MemberRow {
  MemberDesc description;
  MemberHandler handler;
};

// The cast is unchecked, so `self` has to be a TavrinPopUp; the table reaches callers through
// TavrinPopUp::members(), which keeps that true.
TavrinPopUp& popUp(Object& self) { return static_cast<TavrinPopUp&>(self); }

// Every parameter but the optional ones must be given; optional ones come last.
template <const auto& Params>
void expectArgsOf(Args args) {
  // Worked out at compile time from the `optional` flags. For kTextFile the path counts 1 and the
  // separator 0, so one or two arguments pass.
  constexpr std::size_t required = [] {
    std::size_t count = 0;
    for (const ParamDesc& param : Params) count += param.optional ? 0 : 1;
    return count;
  }();
  platform::expectArgCount(args, required, std::size(Params));
}

// A setting takes its argument converted to the field's own type; the
// timeout alone is taken as a 16-bit integer and kept as a double.
template <class Field>
Field settingFrom(const Value& value) {
  if constexpr (std::is_same_v<Field, std::string>) {
    return platform::toText(value);
  } else if constexpr (std::is_same_v<Field, std::int16_t>) {
    return platform::toInt16(value);
  } else if constexpr (std::is_same_v<Field, platform::TruthValue>) {
    return platform::toTruth(value);
  } else {
    // Restricts the fallback to double: a field of some new type stops the build here instead of
    // being read as a 16-bit integer.
    static_assert(std::is_same_v<Field, double>);
    return platform::toInt16(value);
  }
}

// The argument is converted before anything is stored, so a value the
// runtime refuses leaves the previous setting in place.
template <auto Group, auto Field, const auto& Params>
Value storeSetting(Object& self, MemberKind, Args args) {
  expectArgsOf<Params>(args);
  // Two member pointers in a row: Group picks `tags` or `output` within Settings, Field the
  // setting within that. The field's own type then selects the conversion, so a row names no type.
  auto& field = (MemberAccess::settings(self).*Group).*Field;
  field = settingFrom<std::remove_cvref_t<decltype(field)>>(args[0]);
  return {};
}

// A method's argument, converted to what its parameter takes; a `const Value&`
// parameter gets the argument as given, left out or not.
template <class Parameter>
decltype(auto) argumentAs(const Value& value) {
  using Type = std::remove_cvref_t<Parameter>;
  if constexpr (std::is_same_v<Type, std::string_view>) {
    // The method's string_view is formed only at the call, from whatever toText returned.
    // callMember's tuple holds that result until the method is done, so a method that needs the
    // text longer has to copy it.
    return platform::toText(value);
  } else if constexpr (std::is_same_v<Type, ObjectRef>) {
    return platform::toObjectRef(value);
  } else {
    // Anything else must be exactly `const Value&`; a Value taken by copy, or a number, does not
    // compile until it gets a branch of its own.
    static_assert(std::is_same_v<Parameter, const Value&>);
    return (value);
  }
}

// Left undefined, so that only void methods of TavrinPopUp match, through the two forms below. The
// second is needed for insertJS and insertMenu, because constness is part of a member pointer's
// type.
template <class Method>
struct ParametersOf;
template <class... Parameters>
struct ParametersOf<void (TavrinPopUp::*)(Parameters...)> {
  using Types = std::tuple<Parameters...>;
};
template <class... Parameters>
struct ParametersOf<void (TavrinPopUp::*)(Parameters...) const> {
  using Types = std::tuple<Parameters...>;
};

// Runs `Method` with each argument converted for its parameter, left to right.
template <auto Method, const auto& Params>
Value callMember(Object& self, MemberKind, Args args) {
  using Parameters = typename ParametersOf<decltype(Method)>::Types;
  static_assert(std::tuple_size_v<Parameters> == std::size(Params), "one described parameter per argument");
  expectArgsOf<Params>(args);
  // The index pack walks parameter types, descriptions and arguments in step: for
  // loadDataFromTextFile it is 0, 1, pairing the string_view with the path and the `const Value&`
  // with the separator.
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    // Text and object parameters cannot express a missing argument, so a parameter marked optional
    // may only be declared `const Value&`.
    static_assert(((!Params[I].optional || std::is_same_v<std::tuple_element_t<I, Parameters>, const Value&>)&&...),
                  "a left-out argument reaches the method as a Value");
    // A braced list converts in order, so the first refused argument is the one reported.
    std::tuple<decltype(argumentAs<std::tuple_element_t<I, Parameters>>(args[0]))...> converted{
        argumentAs<std::tuple_element_t<I, Parameters>>(platform::optionalArg(args, I))...};
    // Runs after every conversion has succeeded, so a refused argument leaves the component as it
    // was. Values the tuple owns are forwarded as rvalues; references pass through as they are.
    std::apply([&](auto&&... values) { (popUp(self).*Method)(std::forward<decltype(values)>(values)...); },
               std::move(converted));
  }
  (std::make_index_sequence<std::size(Params)>{});
  return {};
}

// One handler serves both directions, and each checks its own count: no argument to read, exactly
// one to set. The new reference is converted before Set runs, so a refused value keeps the old
// object bound.
template <const ObjectRef& (TavrinPopUp::*Get)() const, void (TavrinPopUp::*Set)(ObjectRef)>
Value hostObject(Object& self, MemberKind kind, Args args) {
  if (kind == kGet) {
    platform::expectArgCount(args, 0, 0);
    return (popUp(self).*Get)();
  }
  platform::expectArgCount(args, 1, 1);
  (popUp(self).*Set)(platform::toObjectRef(args[0]));
  return {};
}

// A std::array because a built-in array cannot have zero elements; std::size works on both. These
// arrays need static storage, since the handler templates take them by reference as template
// arguments.
constexpr std::array<ParamDesc, 0> kNoParams{};
constexpr ParamDesc kNewValue[] = {{"vNewValue"}};
constexpr ParamDesc kStylePrefix[] = {{"strStylePrefix"}};
constexpr ParamDesc kScriptingContext[] = {{"myScriptingContext", true}};
constexpr ParamDesc kXmlFile[] = {{"strXMLFilepathname"}};
constexpr ParamDesc kXmlObject[] = {{"oXMLObject"}};
// The single `true` is not the `optional` flag: loadDataFromXMLString takes a string_view, which
// callMember's static_assert would reject for an optional parameter. The XML text must be given.
constexpr ParamDesc kXmlString[] = {{"strXMLString", true}};
constexpr ParamDesc kTextFile[] = {{"strTextFilepathname"}, {"strSeparator", true, true}};
constexpr ParamDesc kTextString[] = {{"strTextString"}, {"strSeparator", true, true}};

template <auto Get, auto Set>
constexpr MemberRow hostObjectVariable(std::string_view name, std::string_view help) {
  return {{name, kGet | kPutRef, kNoParams, help}, &hostObject<Get, Set>};
}

// Registered for kPut only, with no handler for reading a tag name back. The description and the
// handler name the same kNewValue, which keeps the described and the checked argument count equal.
template <auto Field>
constexpr MemberRow tagSetting(std::string_view name, std::string_view help) {
  return {{name, kPut, kNewValue, help}, &storeSetting<&Settings::tags, Field, kNewValue>};
}

// Params can be replaced for the sake of StylePrefix, whose argument has its own name. The handler
// reads args[0] alone, so a replacement must describe exactly one required parameter.
template <auto Field, const auto& Params = kNewValue>
constexpr MemberRow outputSetting(std::string_view name, std::string_view help) {
  return {{name, kPut, Params, help}, &storeSetting<&Settings::output, Field, Params>};
}

// With the default kNoParams both bounds of the count check are 0, as for insertJS.
template <auto Method, const auto& Params = kNoParams>
constexpr MemberRow method(std::string_view name, std::string_view help) {
  return {{name, kCall, Params, help}, &callMember<Method, Params>};
}

// In slot order; a property's help names its kind and default.
constexpr MemberRow kMembers[] = {
    hostObjectVariable<&TavrinPopUp::response, &TavrinPopUp::setResponse>(
        "m_Response", "the page's response object; read, or set by reference"),
    hostObjectVariable<&TavrinPopUp::server, &TavrinPopUp::setServer>(
        "m_Server", "the page's server object; read, or set by reference"),
    method<&TavrinPopUp::onStartPage, kScriptingContext>("OnStartPage",
                                                         "binds the page: takes its response, request and server"),
    method<&TavrinPopUp::onEndPage>("OnEndPage", "releases the response, request and server objects"),
    tagSetting<&TagNames::href>("XMLHrefTag", "text; default \"HREF\""),
    tagSetting<&TagNames::item>("XMLItemTag", "text; default \"ITEM\""),
    tagSetting<&TagNames::root>("XMLRootTag", "text; default \"TREE\""),
    tagSetting<&TagNames::target>("XMLTargetTag", "text; default \"TARGET\""),
    tagSetting<&TagNames::title>("XMLTitleTag", "text; default \"TITLE\""),
    tagSetting<&TagNames::img>("XMLImgTag", "text; default \"IMG\""),
    tagSetting<&TagNames::style>("XMLStyleTag", "text; default \"STYLE\""),
    tagSetting<&TagNames::comment>("XMLCommentTag", "text; default \"COMMENT\""),
    tagSetting<&TagNames::userData>("XMLUserDataTag", "text; default \"USERDATA\""),
    outputSetting<&OutputSettings::jsPath>("JsPath", "text; default empty"),
    outputSetting<&OutputSettings::imagesPath>("ImagesPath", "text; default \"/Tavrin/Popup/Images/\""),
    outputSetting<&OutputSettings::menuDirection>("MenuDirection", "text; default \"HORIZONTAL\""),
    outputSetting<&OutputSettings::menuShowPopupOnClick>("MenuShowPopupOnClick", "truth value; default false"),
    outputSetting<&OutputSettings::name>("name", "text; default \"popupMenu1\""),
    outputSetting<&OutputSettings::menuChildOverLap>("MenuChildOverLap", "16-bit integer; default 0"),
    outputSetting<&OutputSettings::menuChildOffset>("MenuChildOffset", "16-bit integer; default 0"),
    outputSetting<&OutputSettings::menuIconRight>("MenuIconRight", "text; default empty"),
    outputSetting<&OutputSettings::menuIconLeft>("MenuIconLeft", "text; default empty"),
    outputSetting<&OutputSettings::menuExpandedIcon>("MenuExpandedIcon", "text; default empty"),
    outputSetting<&OutputSettings::menuPadding>("MenuPadding", "16-bit integer; default 0"),
    outputSetting<&OutputSettings::menuSpacing>("MenuSpacing", "16-bit integer; default 0"),
    outputSetting<&OutputSettings::menuBorder>("MenuBorder", "16-bit integer; default 0"),
    outputSetting<&OutputSettings::popupChildOverLap>("PopupChildOverLap", "16-bit integer; default 0"),
    outputSetting<&OutputSettings::popupChildOffset>("PopupChildOffset", "16-bit integer; default 0"),
    outputSetting<&OutputSettings::popupLostFocusTimeout>("PopupLostFocusTimeout",
                                                          "16-bit integer, kept as a double; default 500"),
    outputSetting<&OutputSettings::popupIconRight>("PopupIconRight", "text; default empty"),
    outputSetting<&OutputSettings::popupIconLeft>("PopupIconLeft", "text; default empty"),
    outputSetting<&OutputSettings::popupExpandedIcon>("PopupExpandedIcon", "text; default empty"),
    outputSetting<&OutputSettings::popupPadding>("PopupPadding", "16-bit integer; default 0"),
    outputSetting<&OutputSettings::popupSpacing>("PopupSpacing", "16-bit integer; default 0"),
    outputSetting<&OutputSettings::popupBorder>("PopupBorder", "16-bit integer; default 0"),
    outputSetting<&OutputSettings::jsEventItemOnMouseover>("JsEventItemOnMouseover", "text; default empty"),
    outputSetting<&OutputSettings::jsEventItemOnClick>("JsEventItemOnClick", "text; default empty"),
    outputSetting<&OutputSettings::jsEventFolderOnMouseover>("JsEventFolderOnMouseover", "text; default empty"),
    outputSetting<&OutputSettings::jsEventFolderOnClick>("JsEventFolderOnClick", "text; default empty"),
    outputSetting<&OutputSettings::stylePrefix, kStylePrefix>("StylePrefix", "text; default empty"),
    method<&TavrinPopUp::loadDataFromXMLFile, kXmlFile>("loadDataFromXMLFile",
                                                        "loads the menu from an XML file (virtual or physical path)"),
    method<&TavrinPopUp::loadDataFromXMLObject, kXmlObject>("loadDataFromXMLObject",
                                                            "takes an XML document object as the menu"),
    method<&TavrinPopUp::loadDataFromXMLString, kXmlString>("loadDataFromXMLString",
                                                            "loads the menu from a string of XML"),
    method<&TavrinPopUp::loadDataFromTextFile, kTextFile>("loadDataFromTextFile",
                                                          "loads the menu from a text file; optional field separator"),
    method<&TavrinPopUp::loadDataFromTextString, kTextString>(
        "loadDataFromTextString", "loads the menu from text lines; optional field separator"),
    method<&TavrinPopUp::insertJS>("insertJS", "writes the client script block"),
    method<&TavrinPopUp::insertMenu>("insertMenu", "writes the menu bar"),
};

// Copied out because the span returned below needs MemberDesc elements side by side, while
// kMembers interleaves them with handlers. Index equals slot, so a row inserted there shifts the
// slots of those after it.
constexpr auto kDescriptions = [] {
  std::array<MemberDesc, std::size(kMembers)> descriptions{};
  for (std::size_t slot = 0; slot < descriptions.size(); ++slot) descriptions[slot] = kMembers[slot].description;
  return descriptions;
}();

// The bindings carry name, kinds and handler but no parameters, so argument counts cannot be
// judged from the table; that is why the handlers check them.
platform::DispatchTable buildMembers() {
  std::vector<platform::MemberBinding> bindings;
  bindings.reserve(std::size(kMembers));
  for (const MemberRow& row : kMembers) bindings.push_back({row.description.name, row.description.kinds, row.handler});
  return platform::DispatchTable(std::move(bindings));
}

}  // namespace

std::span<const platform::MemberDesc> tavrinPopUpMemberDescriptions() { return kDescriptions; }

// TavrinPopUp::members() returns this one table for all instances. The static is built on the
// first call, and the language guarantees that concurrent first calls build it once.
const platform::DispatchTable& tavrinPopUpMembers() {
  static const platform::DispatchTable table = buildMembers();
  return table;
}

}  // namespace tavrin::component
