#pragma once
// The XML document service: document and node objects reached by name,
// created by "Microsoft.XMLDOM", over the native tree.

#include <memory>
#include <string_view>

#include "platform/automation/object.h"
#include "platform/files/confined_file.h"
#include "platform/xml/copy_on_write_tree.h"
#include "platform/xml/node.h"
#include "platform/xml/tree.h"

namespace tavrin::platform {

class XmlDocument final : public Object, public RootConfinable, public std::enable_shared_from_this<XmlDocument> {
 public:
  // A new, empty document.
  XmlDocument();
  // A document object for a tree that node objects already share.
  explicit XmlDocument(std::shared_ptr<xml::CopyOnWriteTree> tree);

  const DispatchTable& members() const override;
  // Load then opens only files inside `root`.
  void confineTo(FileRoot root) override { root_ = std::move(root); }

  const xml::Tree& tree() const { return tree_->read(); }
  // The tree to build or change: the document's own, copied first if it was shared.
  xml::Tree& treeToChange() { return tree_->write(); }
  // Holds a tree that other documents read too, as a load of a cached file does.
  void holdSharedTree(std::shared_ptr<const xml::Tree> tree) {
    tree_ = std::make_shared<xml::CopyOnWriteTree>(std::move(tree));
  }
  // The tree shared with other documents, which nothing changes, while this one has not changed it; else nullptr.
  std::shared_ptr<const xml::Tree> unchangedSharedTree() const { return tree_->unchanged(); }
  // What node objects hold of the document's tree, which stays theirs after the next load.
  const std::shared_ptr<xml::CopyOnWriteTree>& treeHolder() const { return tree_; }
  // The document node, as node objects hold it.
  XmlNodeHandle handle();

  // Each load starts a fresh tree, so nodes handed out before keep the one they
  // came from. False on any failure, leaving a document without root element.
  // A physical path may use "\" as its folder separator.
  bool load(std::string_view physicalPath);
  // Text that is already Unicode; any encoding it declares is ignored.
  bool loadXml(std::string_view text);

 private:
  std::shared_ptr<xml::CopyOnWriteTree> tree_;
  FileRoot root_;
};

// The program identifier the document class is registered under.
inline constexpr const char* kXmlDocumentProgId = "Microsoft.XMLDOM";

// A new, empty document object.
ObjectRef createXmlDocument();

// The native document behind an object, or nullptr for any other object,
// so callers can take the direct path through the tree.
XmlDocument* asNativeDocument(const ObjectRef& object);

}  // namespace tavrin::platform
