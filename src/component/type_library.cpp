#include "component/type_library.h"

#include "platform/object.h"

namespace tavrin::component {
namespace {

using platform::kCall;
using platform::kGet;
using platform::kPut;
using platform::kPutRef;
using platform::MemberDesc;
using platform::ParamDesc;

constexpr ParamDesc kNewValue[] = {{"vNewValue"}};
constexpr ParamDesc kStylePrefix[] = {{"strStylePrefix"}};
constexpr ParamDesc kScriptingContext[] = {{"myScriptingContext", true}};
constexpr ParamDesc kXmlFile[] = {{"strXMLFilepathname"}};
constexpr ParamDesc kXmlObject[] = {{"oXMLObject"}};
constexpr ParamDesc kXmlString[] = {{"strXMLString", true}};
constexpr ParamDesc kTextFile[] = {{"strTextFilepathname"}, {"strSeparator", true, true}};
constexpr ParamDesc kTextString[] = {{"strTextString"}, {"strSeparator", true, true}};

constexpr MemberDesc setter(std::string_view name, std::string_view help) { return {name, kPut, kNewValue, help}; }

constexpr MemberDesc kMembers[] = {
    {"m_Response", kGet | kPutRef, {}, "the page's response object; read, or set by reference"},
    {"m_Server", kGet | kPutRef, {}, "the page's server object; read, or set by reference"},
    {"OnStartPage", kCall, kScriptingContext, "binds the page: takes its response, request and server"},
    {"OnEndPage", kCall, {}, "releases the response, request and server objects"},
    setter("XMLHrefTag", "text; default \"HREF\""),
    setter("XMLItemTag", "text; default \"ITEM\""),
    setter("XMLRootTag", "text; default \"TREE\""),
    setter("XMLTargetTag", "text; default \"TARGET\""),
    setter("XMLTitleTag", "text; default \"TITLE\""),
    setter("XMLImgTag", "text; default \"IMG\""),
    setter("XMLStyleTag", "text; default \"STYLE\""),
    setter("XMLCommentTag", "text; default \"COMMENT\""),
    setter("XMLUserDataTag", "text; default \"USERDATA\""),
    setter("JsPath", "text; default empty"),
    setter("ImagesPath", "text; default \"/Tavrin/Popup/Images/\""),
    setter("MenuDirection", "text; default \"HORIZONTAL\""),
    setter("MenuShowPopupOnClick", "truth value; default false"),
    setter("name", "text; default \"popupMenu1\""),
    setter("MenuChildOverLap", "16-bit integer; default 0"),
    setter("MenuChildOffset", "16-bit integer; default 0"),
    setter("MenuIconRight", "text; default empty"),
    setter("MenuIconLeft", "text; default empty"),
    setter("MenuExpandedIcon", "text; default empty"),
    setter("MenuPadding", "16-bit integer; default 0"),
    setter("MenuSpacing", "16-bit integer; default 0"),
    setter("MenuBorder", "16-bit integer; default 0"),
    setter("PopupChildOverLap", "16-bit integer; default 0"),
    setter("PopupChildOffset", "16-bit integer; default 0"),
    setter("PopupLostFocusTimeout", "16-bit integer, kept as a double; default 500"),
    setter("PopupIconRight", "text; default empty"),
    setter("PopupIconLeft", "text; default empty"),
    setter("PopupExpandedIcon", "text; default empty"),
    setter("PopupPadding", "16-bit integer; default 0"),
    setter("PopupSpacing", "16-bit integer; default 0"),
    setter("PopupBorder", "16-bit integer; default 0"),
    setter("JsEventItemOnMouseover", "text; default empty"),
    setter("JsEventItemOnClick", "text; default empty"),
    setter("JsEventFolderOnMouseover", "text; default empty"),
    setter("JsEventFolderOnClick", "text; default empty"),
    {"StylePrefix", kPut, kStylePrefix, "text; default empty"},
    {"loadDataFromXMLFile", kCall, kXmlFile, "loads the menu from an XML file (virtual or physical path)"},
    {"loadDataFromXMLObject", kCall, kXmlObject, "takes an XML document object as the menu"},
    {"loadDataFromXMLString", kCall, kXmlString, "loads the menu from a string of XML"},
    {"loadDataFromTextFile", kCall, kTextFile, "loads the menu from a text file; optional field separator"},
    {"loadDataFromTextString", kCall, kTextString, "loads the menu from text lines; optional field separator"},
    {"insertJS", kCall, {}, "writes the client script block"},
    {"insertMenu", kCall, {}, "writes the menu bar"},
};

constexpr platform::InterfaceDesc kInterface{"_TavrinPopUp", kTavrinPopUpInterfaceId, true, true, kMembers};

constexpr platform::ClassDesc kClasses[] = {{"TavrinPopUp", kTavrinPopUpClassId, &kInterface}};

constexpr platform::TypeLibraryDesc kLibrary{"Tavrin", kTavrinLibraryId, 1, 0, kClasses};

}  // namespace

const platform::TypeLibraryDesc& typeLibrary() { return kLibrary; }

const platform::InterfaceDesc& tavrinPopUpInterface() { return kInterface; }

}  // namespace tavrin::component
