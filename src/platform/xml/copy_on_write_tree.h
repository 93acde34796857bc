#pragma once
// A document's tree as its page sees it: the tree that every load of the same
// unchanged file shares, read as it stands, until the page changes it and so
// gets a copy of its own. A page never changes what another page reads.

#include <memory>
#include <utility>

#include "platform/xml/tree.h"

namespace tavrin::platform::xml {

class CopyOnWriteTree {
 public:
  // An empty tree, made a tree of its own only when written: most documents load a shared tree over it.
  CopyOnWriteTree() : shared_(emptyTree()), empty_(true) {}
  // A tree that others may read at the same time.
  explicit CopyOnWriteTree(std::shared_ptr<const Tree> shared) : shared_(std::move(shared)) {}
  explicit CopyOnWriteTree(std::unique_ptr<Tree> own) : own_(std::move(own)) {}

  const Tree& read() const { return own_ ? *own_ : *shared_; }
  // The shared tree while the page has not changed it; nullptr once it has, or when it never shared one.
  std::shared_ptr<const Tree> unchanged() const { return own_ || empty_ ? nullptr : shared_; }
  // The shared tree is kept after the copy, so what was read from it before stays valid.
  Tree& write() {
    if (!own_) own_ = std::make_unique<Tree>(*shared_);
    return *own_;
  }

 private:
  static const std::shared_ptr<const Tree>& emptyTree() {
    static const std::shared_ptr<const Tree> empty = std::make_shared<const Tree>();
    return empty;
  }

  std::unique_ptr<Tree> own_;
  std::shared_ptr<const Tree> shared_;
  bool empty_ = false;  // shared_ is the empty tree above, which no load handed out
};

}  // namespace tavrin::platform::xml
