#pragma once
// The run command's request options: the query, form, headers, method and
// clock of the page's request, and whether the response head is written too.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/automation/value.h"
#include "platform/pagehost/page.h"

namespace CLI {
class App;
}  // namespace CLI

namespace tavrin::host {

struct RequestOptions {
  std::string query;                       // "a=1&b=2"
  std::string form;                        // a urlencoded body
  std::vector<std::string> headers;        // "Name: value"
  std::string method;                      // empty: POST with a form, else GET
  std::optional<platform::DateValue> now;  // a fixed clock for Now, Date and Time
  bool includeHeaders = false;
};

// --query, --form, --header (repeatable), --method, --now and --include-headers.
void addRequestOptions(CLI::App& command, RequestOptions& options);

// The request the options describe.
platform::RequestData requestData(const RequestOptions& options);

// The value of the first header of that name among the options, if any.
std::optional<std::string> headerValue(const RequestOptions& options, std::string_view name);

}  // namespace tavrin::host
