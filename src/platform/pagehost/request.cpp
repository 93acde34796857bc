// The page's request object and the collections it fills from the request.
#include <optional>

#include "platform/automation/error.h"
#include "platform/pagehost/request.h"
#include "platform/pagehost/request_collection.h"
#include "platform/pagehost/request_cookies.h"
#include "platform/pagehost/server_variables.h"
#include "platform/text/ascii_case.h"
#include "platform/text/url_encoding.h"

namespace tavrin::platform {
namespace {

// A collection of the request: itself without an argument, one of its items with one.
template <const ObjectRef& (Request::*Collection)() const>
Value collectionMember(Object& self, MemberKind, Args args) {
  // The argument may be left out or passed as missing; both give the whole collection. With a
  // name, the collection's own Item answers, always as a read, whichever kind the call had.
  expectArgCount(args, 0, 1);
  const ObjectRef& collection = (static_cast<Request&>(self).*Collection)();
  if (args.empty() || args[0].isMissing()) return Value(collection);
  return collection->invoke("Item", kGet, args);
}

// One variable by name is found without making the collection.
Value serverVariablesMember(Object& self, MemberKind kind, Args args) {
  // Only a single text argument takes the short way. A number needs the collection's order and a
  // call without arguments needs the collection itself, so both go on to collectionMember.
  if (args.size() == 1 && args[0].type() == ValueType::Text) {
    return Value(static_cast<Request&>(self).serverVariable(args[0].text()));
  }
  return collectionMember<&Request::serverVariables>(self, kind, args);
}

Value requestItemMember(Object& self, MemberKind, Args args) {
  expectArgCount(args, 1, 1);
  const auto& request = static_cast<Request&>(self);
  for (const ObjectRef* collection : {&request.queryString(), &request.form()}) {
    Value item = static_cast<RequestCollection&>(**collection).item(args[0]);
    // These two collections report an absent name as Empty. A name that is present with a blank
    // value gives empty text instead, which ends the search here.
    if (!item.isEmpty()) return item;
  }
  Value cookie = static_cast<RequestCookies&>(*request.cookies()).item(args[0]);
  // For cookies, empty text counts as not found and the search moves on; a result of another type
  // is returned as it is.
  if (cookie.type() != ValueType::Text || !cookie.text().empty()) return cookie;
  // The last place looked in, so a name found nowhere reads as empty text and not as Empty.
  return Value(request.serverVariable(toText(args[0])));
}

// Gathers the cookies of every Cookie header, whatever the case of its name, in the order the
// headers were sent.
std::vector<std::pair<std::string, std::string>> cookiesOf(const RequestData& request) {
  std::vector<std::pair<std::string, std::string>> cookies;
  for (const auto& [name, value] : request.headers) {
    if (!equalsIgnoringCase(name, "Cookie")) continue;
    for (auto& cookie : parseCookieHeader(value)) cookies.push_back(std::move(cookie));
  }
  return cookies;
}

}  // namespace

Request::Request(RequestData request, SiteLocation site) : request_(std::move(request)), site_(std::move(site)) {}

// Parses on the first call and keeps the result in a mutable member, so later calls return the
// same object. The reference points at that member and must not outlive the Request. The other
// three collections work alike.
const ObjectRef& Request::queryString() const {
  if (!queryString_) queryString_ = std::make_shared<RequestCollection>(parseUrlEncoded(request_.queryString), false);
  return queryString_;
}

const ObjectRef& Request::form() const {
  if (!form_) form_ = std::make_shared<RequestCollection>(parseUrlEncoded(request_.form), false);
  return form_;
}

const ObjectRef& Request::cookies() const {
  if (!cookies_) cookies_ = std::make_shared<RequestCookies>(cookiesOf(request_));
  return cookies_;
}

const ObjectRef& Request::serverVariables() const {
  if (!serverVariables_) {
    // The final true makes an absent variable read as empty text; the query string and form pass
    // false.
    serverVariables_ = std::make_shared<RequestCollection>(serverVariablesOf(request_, site_), true);
  }
  return serverVariables_;
}

const DispatchTable& Request::members() const {
  static const DispatchTable table{
      {"servervariables", kGet | kCall, &serverVariablesMember},
      {"QueryString", kGet | kCall, &collectionMember<&Request::queryString>},
      {"Form", kGet | kCall, &collectionMember<&Request::form>},
      {"Cookies", kGet | kCall, &collectionMember<&Request::cookies>},
      {"Item", kGet | kCall, &requestItemMember},
  };
  return table;
}

// While the collection does not exist, the variable is looked up alone. If that finds nothing, the
// collection is made after all and gives the answer; once made, it answers every later call
// directly.
std::string Request::serverVariable(std::string_view name) const {
  if (!serverVariables_) {
    if (std::optional<std::string> value = serverVariableNamed(request_, site_, name)) return std::move(*value);
  }
  return toText(static_cast<RequestCollection&>(*serverVariables()).item(Value(name)));
}

}  // namespace tavrin::platform
