// The page's request object and the collections it fills from the request.
#include <algorithm>
#include <map>

#include "platform/automation/error.h"
#include "platform/pagehost/request.h"
#include "platform/pagehost/request_collection.h"
#include "platform/pagehost/request_cookies.h"
#include "platform/text/ascii_case.h"
#include "platform/text/url_encoding.h"

namespace tavrin::platform {
namespace {

// A collection of the request: itself without an argument, one of its items with one.
template <const ObjectRef& (Request::*Collection)() const>
Value collectionMember(Object& self, MemberKind, Args args) {
  expectArgCount(args, 0, 1);
  const ObjectRef& collection = (static_cast<Request&>(self).*Collection)();
  if (args.empty() || args[0].isMissing()) return Value(collection);
  return collection->invoke("Item", kGet, args);
}

Value requestItemMember(Object& self, MemberKind, Args args) {
  expectArgCount(args, 1, 1);
  const auto& request = static_cast<Request&>(self);
  for (const ObjectRef* collection : {&request.queryString(), &request.form()}) {
    Value item = static_cast<RequestCollection&>(**collection).item(args[0]);
    if (!item.isEmpty()) return item;
  }
  Value cookie = static_cast<RequestCookies&>(*request.cookies()).item(args[0]);
  if (cookie.type() != ValueType::Text || !cookie.text().empty()) return cookie;
  return Value(request.serverVariable(toText(args[0])));
}

std::vector<std::pair<std::string, std::string>> cookiesOf(const RequestData& request) {
  std::vector<std::pair<std::string, std::string>> cookies;
  for (const auto& [name, value] : request.headers) {
    if (!equalsIgnoringCase(name, "Cookie")) continue;
    for (auto& cookie : parseCookieHeader(value)) cookies.push_back(std::move(cookie));
  }
  return cookies;
}

// "HTTP_ACCEPT_LANGUAGE" for "Accept-Language".
std::string headerVariable(std::string_view header) {
  std::string key = "HTTP_" + upperAscii(header);
  std::replace(key.begin(), key.end(), '-', '_');
  return key;
}

// The variables the request implies (method, query, headers as HTTP_* and
// together as ALL_HTTP and ALL_RAW), then the given ones over them.
std::vector<std::pair<std::string, std::string>> serverVariablesOf(const RequestData& request) {
  std::map<std::string, std::string> variables;
  variables["REQUEST_METHOD"] = request.method;
  variables["QUERY_STRING"] = request.queryString;
  variables["CONTENT_LENGTH"] = request.form.empty() ? "0" : std::to_string(request.form.size());
  if (!request.form.empty()) variables["CONTENT_TYPE"] = "application/x-www-form-urlencoded";
  std::string allHttp, allRaw;
  for (const auto& [name, value] : request.headers) {
    const std::string key = headerVariable(name);
    std::string& slot = variables[key];
    slot = slot.empty() ? value : slot + ", " + value;
    allRaw.append(name).append(": ").append(value).append("\r\n");
  }
  for (const auto& [name, value] : request.serverVariables) variables[upperAscii(name)] = value;
  // Every HTTP_* as the page reads it, so that one the host presents (the user agent) shows as presented.
  for (const auto& [name, value] : variables) {
    if (name.starts_with("HTTP_")) allHttp.append(name).append(":").append(value).append("\n");
  }
  variables.try_emplace("ALL_HTTP", std::move(allHttp));
  variables.try_emplace("ALL_RAW", std::move(allRaw));
  variables.try_emplace("REMOTE_HOST", variables["REMOTE_ADDR"]);
  return {variables.begin(), variables.end()};
}

}  // namespace

Request::Request(RequestData request)
    : queryString_(std::make_shared<RequestCollection>(parseUrlEncoded(request.queryString), false)),
      form_(std::make_shared<RequestCollection>(parseUrlEncoded(request.form), false)),
      cookies_(std::make_shared<RequestCookies>(cookiesOf(request))),
      serverVariables_(std::make_shared<RequestCollection>(serverVariablesOf(request), true)) {}

const DispatchTable& Request::members() const {
  static const DispatchTable table{
      {"servervariables", kGet | kCall, &collectionMember<&Request::serverVariables>},
      {"QueryString", kGet | kCall, &collectionMember<&Request::queryString>},
      {"Form", kGet | kCall, &collectionMember<&Request::form>},
      {"Cookies", kGet | kCall, &collectionMember<&Request::cookies>},
      {"Item", kGet | kCall, &requestItemMember},
  };
  return table;
}

std::string Request::serverVariable(std::string_view name) const {
  return toText(static_cast<RequestCollection&>(*serverVariables_).item(Value(name)));
}

}  // namespace tavrin::platform
