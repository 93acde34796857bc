/*
 * Binds the document's script members to the native tree: each member function checks its argument
 * count, then works on the XmlDocument behind the object it was called on. Both loads first
 * replace the tree holder, then fill the new one, from a file through the cache or by parsing the
 * text directly. Reading the root element leaves a shared tree shared, while creating an element
 * asks for a tree the page may change. A file or text that fails to parse gives False and adds a
 * page detail.
 */
#include "platform/xml/document.h"

#include <string>

#include "platform/automation/page_diagnostics.h"
#include "platform/files/virtual_path.h"
#include "platform/xml/document_cache.h"
#include "platform/xml/parser.h"

namespace tavrin::platform {
namespace {

// The cast is unchecked, so these functions may be bound only in the table that
// XmlDocument::members() returns.
XmlDocument& documentOf(Object& self) { return static_cast<XmlDocument&>(self); }

Value truthOf(bool loaded) { return Value(loaded ? kTrue : kFalse); }

// A failure with a position is the parser's; one without is the file's (it could not be opened or read),
// and its description names the file already.
std::string describeFailure(const xml::ParseResult& result, const std::string& source) {
  if (result.line == 0) return result.description;
  return source + " is not well-formed XML: " + result.description + " (line " + std::to_string(result.line) +
         ", column " + std::to_string(result.column) + ")";
}

Value loadMember(Object& self, MemberKind, Args args) {
  expectArgCount(args, 1, 1);
  return truthOf(documentOf(self).load(toText(args[0])));
}

Value loadXmlMember(Object& self, MemberKind, Args args) {
  expectArgCount(args, 1, 1);
  return truthOf(documentOf(self).loadXml(toText(args[0])));
}

Value documentElementMember(Object& self, MemberKind, Args args) {
  expectArgCount(args, 0, 0);
  XmlDocument& document = documentOf(self);
  return nodeObject(document.handle(), document.tree().documentElement());
}

Value createElementMember(Object& self, MemberKind, Args args) {
  expectArgCount(args, 1, 1);
  XmlDocument& document = documentOf(self);
  // The handle shares the holder, not the tree inside it, so it reaches the page's own copy
  // whichever argument is evaluated first.
  return nodeObject(document.handle(), document.treeToChange().createElement(toText(args[0])));
}

DispatchTable documentMembers() {
  std::vector<MemberBinding> members = nodeMemberBindings<XmlDocument>();
  members.insert(members.end(), {
                                    {"Load", kCall, &loadMember},
                                    {"LoadXML", kCall, &loadXmlMember},
                                    {"documentElement", kGet, &documentElementMember},
                                    {"createElement", kCall, &createElementMember},
                                });
  return DispatchTable(std::move(members));
}

}  // namespace

XmlDocument::XmlDocument() : tree_(std::make_shared<xml::CopyOnWriteTree>()) {}

XmlDocument::XmlDocument(std::shared_ptr<xml::CopyOnWriteTree> tree) : tree_(std::move(tree)) {}

const DispatchTable& XmlDocument::members() const {
  // Built on the first call and shared by every document, so nothing particular to one document
  // may go into it.
  static const DispatchTable table = documentMembers();
  return table;
}

// The tree is held strongly and the document weakly: a node keeps its tree alive, but not the
// document object.
XmlNodeHandle XmlDocument::handle() { return {tree_, xml::kDocumentNode, weak_from_this()}; }

bool XmlDocument::load(std::string_view physicalPath) {
  // Replaced before the path is looked at, so even an empty path leaves an empty document.
  tree_ = std::make_shared<xml::CopyOnWriteTree>();
  if (physicalPath.empty()) return false;
  const std::string path = nativePhysicalPath(physicalPath);
  const xml::ParseResult result = xml::loadFile(*tree_, path, root_);
  if (!result) addPageDetail(describeFailure(result, "The file \"" + path + "\""));
  return static_cast<bool>(result);
}

bool XmlDocument::loadXml(std::string_view text) {
  tree_ = std::make_shared<xml::CopyOnWriteTree>();
  const xml::ParseResult result = xml::parse(tree_->write(), text, xml::SourceEncoding::Utf8);
  if (!result) addPageDetail(describeFailure(result, "The XML text"));
  return static_cast<bool>(result);
}

ObjectRef createXmlDocument() { return std::make_shared<XmlDocument>(); }

// An empty reference gives nullptr too, since dynamic_cast passes a null pointer through.
XmlDocument* asNativeDocument(const ObjectRef& object) { return dynamic_cast<XmlDocument*>(object.get()); }

}  // namespace tavrin::platform
