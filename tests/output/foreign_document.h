#pragma once
// A document of another kind: forwards only documentElement, selectSingleNode,
// nextSibling and Text to a native document, wrapping every node it returns,
// so the writers can reach it through those named members alone.

#include <memory>

#include "platform/automation/object.h"

namespace tavrin::output::testing {

class ForeignView final : public platform::Object {
 public:
  explicit ForeignView(platform::ObjectRef inner) : inner_(std::move(inner)) {}

  static platform::ObjectRef wrap(const platform::ObjectRef& inner) {
    return inner ? std::make_shared<ForeignView>(inner) : nullptr;
  }

  const platform::DispatchTable& members() const override {
    static const platform::DispatchTable table{
        {"documentElement", platform::kGet, &forwardNode<kDocumentElement>},
        {"selectSingleNode", platform::kCall, &forwardNode<kSelectSingleNode>},
        {"nextSibling", platform::kGet, &forwardNode<kNextSibling>},
        {"Text", platform::kGet,
         [](Object& self, platform::MemberKind kind, platform::Args args) {
           return platform::invoke(static_cast<ForeignView&>(self).inner_, "Text", kind, args);
         }},
    };
    return table;
  }

 private:
  static constexpr char kDocumentElement[] = "documentElement";
  static constexpr char kSelectSingleNode[] = "selectSingleNode";
  static constexpr char kNextSibling[] = "nextSibling";

  template <const char* Name>
  static platform::Value forwardNode(Object& self, platform::MemberKind kind, platform::Args args) {
    const platform::Value node = platform::invoke(static_cast<ForeignView&>(self).inner_, Name, kind, args);
    return platform::Value(wrap(platform::toObjectRef(node)));
  }

  platform::ObjectRef inner_;
};

}  // namespace tavrin::output::testing
