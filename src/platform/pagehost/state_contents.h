#pragma once
// The `Contents` of Session and Application: one collection over whatever
// keeps the values, so that both objects answer alike.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/object.h"

namespace tavrin::platform {

// Where a Contents collection reads and writes; names match without regard to ASCII case.
class StateContents {
 public:
  virtual ~StateContents() = default;
  // "Session" or "Application", for errors.
  virtual std::string_view owner() const = 0;
  // Empty for a name that is not there.
  virtual Value get(std::string_view name) = 0;
  virtual void set(std::string_view name, Value value) = 0;
  virtual void remove(std::string_view name) = 0;
  virtual void removeAll() = 0;
  // In the order of the collection.
  virtual std::vector<std::string> names() = 0;
};

// `Item(name or n)` (the default member; assignable, but never to an object),
// `Count`, `Key(n)`, `Remove(name or n)`, `RemoveAll`; For Each walks the
// names. Numbers count from 1.
class ContentsCollection final : public Object {
 public:
  explicit ContentsCollection(std::shared_ptr<StateContents> contents) : contents_(std::move(contents)) {}
  const DispatchTable& members() const override;
  std::vector<Value> enumerate() const override;

  StateContents& contents() const { return *contents_; }

 private:
  std::shared_ptr<StateContents> contents_;
};

// `Item` of Session, Application and their Contents: `(key)` reads, `(key) = value` writes.
Value contentsItem(StateContents& contents, MemberKind kind, Args args);

}  // namespace tavrin::platform
