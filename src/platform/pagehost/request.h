#pragma once
// The page's request object: what the browser sent, as collections.

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/automation/object.h"
#include "platform/pagehost/server.h"

namespace tavrin::platform {

// What the browser sent.
struct RequestData {
  std::string method = "GET";
  std::string queryString;                                   // the part of the URL after "?"
  std::string form;                                          // an application/x-www-form-urlencoded body
  std::vector<std::pair<std::string, std::string>> headers;  // as sent, in order
  // Server variables beyond those the request implies; they win over the headers' HTTP_* ones.
  std::map<std::string, std::string> serverVariables;
};

// The request's collections: `QueryString`, `Form`, `Cookies` and
// `ServerVariables` (a missing server variable reads as empty text, a missing
// item of the others as Empty), each with a name to read one item or without
// to get the collection; `Request(name)` looks in them in that order.
// Each collection is made when the page first reads it: most pages read one
// or two items, if any.
class Request final : public Object {
 public:
  // `site` gives the server variables the request does not.
  Request(RequestData request, SiteLocation site);
  const DispatchTable& members() const override;
  std::string serverVariable(std::string_view name) const;

  const ObjectRef& queryString() const;
  const ObjectRef& form() const;
  const ObjectRef& cookies() const;
  const ObjectRef& serverVariables() const;

 private:
  RequestData request_;
  SiteLocation site_;
  mutable ObjectRef queryString_, form_, cookies_, serverVariables_;
};

}  // namespace tavrin::platform
