// The page's request object and the collections it fills from the request.
#include <algorithm>
#include <map>

#include "platform/automation/error.h"
#include "platform/pagehost/request.h"
#include "platform/pagehost/request_collection.h"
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
  return static_cast<RequestCollection&>(*collection).item(args[0]);
}

Value requestItemMember(Object& self, MemberKind, Args args) {
  expectArgCount(args, 1, 1);
  const auto& request = static_cast<Request&>(self);
  for (const ObjectRef* collection : {&request.queryString(), &request.form(), &request.cookies()}) {
    Value item = static_cast<RequestCollection&>(**collection).item(args[0]);
    if (!item.isEmpty()) return item;
  }
  return Value(request.serverVariable(toText(args[0])));
}

// "a=1; b=2" of the Cookie headers, values decoded.
std::vector<std::pair<std::string, std::string>> cookiesOf(const RequestData& request) {
  std::vector<std::pair<std::string, std::string>> cookies;
  for (const auto& [name, value] : request.headers) {
    if (!equalsIgnoringCase(name, "Cookie")) continue;
    std::string_view rest = value;
    while (!rest.empty()) {
      const std::size_t end = rest.find(';');
      std::string_view piece = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
      const std::size_t equals = piece.find('=');
      if (piece.empty() || equals == 0) continue;
      cookies.emplace_back(std::string(piece.substr(0, equals)),
                           equals == std::string_view::npos ? std::string() : urlDecode(piece.substr(equals + 1)));
    }
  }
  return cookies;
}

// The variables the request implies (method, query, headers as HTTP_*), then the given ones over them.
std::vector<std::pair<std::string, std::string>> serverVariablesOf(const RequestData& request) {
  std::map<std::string, std::string> variables;
  variables["REQUEST_METHOD"] = request.method;
  variables["QUERY_STRING"] = request.queryString;
  if (!request.form.empty()) {
    variables["CONTENT_LENGTH"] = std::to_string(request.form.size());
    variables["CONTENT_TYPE"] = "application/x-www-form-urlencoded";
  }
  for (const auto& [name, value] : request.headers) {
    std::string key = "HTTP_" + upperAscii(name);
    std::replace(key.begin(), key.end(), '-', '_');
    std::string& slot = variables[key];
    slot = slot.empty() ? value : slot + ", " + value;
  }
  for (const auto& [name, value] : request.serverVariables) variables[upperAscii(name)] = value;
  return {variables.begin(), variables.end()};
}

}  // namespace

Request::Request(RequestData request)
    : queryString_(std::make_shared<RequestCollection>(parseUrlEncoded(request.queryString), false)),
      form_(std::make_shared<RequestCollection>(parseUrlEncoded(request.form), false)),
      cookies_(std::make_shared<RequestCollection>(cookiesOf(request), false)),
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
