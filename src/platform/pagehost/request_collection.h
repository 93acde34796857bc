#pragma once
// One of the request's collections (QueryString, Form, Cookies,
// ServerVariables): values by name in the order they came, names matched
// without regard to case. `Item(name)` (the default member) joins the values
// of a repeated name with ", "; `Item(n)` and `Key(n)` count from 1; `Count`
// is the number of names; For Each walks the names.

#include <string>
#include <utility>
#include <vector>

#include "platform/automation/object.h"

namespace tavrin::platform {

class RequestCollection final : public Object {
 public:
  // A name that is not there reads as Empty, or as the empty text with `missingIsText`.
  RequestCollection(std::vector<std::pair<std::string, std::string>> entries, bool missingIsText);

  const DispatchTable& members() const override;
  std::vector<Value> enumerate() const override;

  Value item(const Value& key) const;
  std::size_t count() const { return names_.size(); }

 private:
  std::vector<std::string> names_;                // distinct, in the order they first came
  std::vector<std::vector<std::string>> values_;  // per name
  bool missingIsText_;
};

}  // namespace tavrin::platform
