#pragma once
// Request.Cookies: the cookies of the Cookie headers, by name in any letter case.
//
// `Request.Cookies(name)` is the cookie's text ("" when there is none); a cookie
// whose text holds keys ("lang=fr&theme=dark") is an object instead, with
// `Item(key)` (its default member, so `Request.Cookies(name)(key)`), `Item()` for
// the whole text, `HasKeys`, `Count`, `Key(n)`, and For Each over its keys.
// `Count`, `Key(n)` and For Each of the collection walk the cookie names.

#include <string>
#include <utility>
#include <vector>

#include "platform/automation/object.h"

namespace tavrin::platform {

class RequestCookies final : public Object {
 public:
  // Each cookie as (name, raw value), in the order the headers gave them.
  explicit RequestCookies(std::vector<std::pair<std::string, std::string>> cookies);
  const DispatchTable& members() const override;
  std::vector<Value> enumerate() const override;

  // The cookie's text or its keyed object; "" for a name not sent.
  Value item(const Value& key) const;

 private:
  std::vector<std::pair<std::string, Value>> cookies_;
};

// "a" from "Cookie: a=1; b=2", with its raw value "1" (not yet decoded).
std::vector<std::pair<std::string, std::string>> parseCookieHeader(std::string_view header);

}  // namespace tavrin::platform
