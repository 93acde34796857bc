#pragma once
// Node objects of the XML document service: one node of a native tree,
// reached by name like every automation object.

#include <memory>
#include <vector>

#include "platform/automation/object.h"
#include "platform/xml/copy_on_write_tree.h"

namespace tavrin::platform {

class XmlDocument;

// What a node object stands for: a node of a tree it keeps alive, and the
// document object that handed it out (which may since have loaded another tree).
struct XmlNodeHandle {
  std::shared_ptr<xml::CopyOnWriteTree> tree;
  xml::NodeId id = xml::kNoNode;
  std::weak_ptr<XmlDocument> document;
};

class XmlNode final : public Object {
 public:
  explicit XmlNode(XmlNodeHandle handle) : handle_(std::move(handle)) {}

  const DispatchTable& members() const override;
  const XmlNodeHandle& handle() const { return handle_; }

 private:
  XmlNodeHandle handle_;
};

// The object for node `id` of the handle's tree: Nothing for kNoNode, the
// document object for the document node, a new node object otherwise.
ObjectRef nodeObject(const XmlNodeHandle& from, xml::NodeId id);

// The members every node object has, the document included; `Self` is
// XmlNode or XmlDocument.
template <class Self>
std::vector<MemberBinding> nodeMemberBindings();

}  // namespace tavrin::platform
