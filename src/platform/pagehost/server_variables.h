#pragma once
// Request.ServerVariables: the variables a request implies (method, query,
// headers as HTTP_* and together as ALL_HTTP and ALL_RAW), the host's own over
// them, and what a host that says nothing about the connection is taken to be.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/pagehost/request.h"
#include "platform/pagehost/server.h"

namespace tavrin::platform {

// Every variable, by upper-case name in name order.
std::vector<std::pair<std::string, std::string>> serverVariablesOf(const RequestData& request,
                                                                   const SiteLocation& site);

// The one variable `name` (in any letter case) as serverVariablesOf has it, without building the others:
// "" for one it does not have; nothing for the two that join all the others (ALL_HTTP, ALL_RAW) unless
// the host gave them.
std::optional<std::string> serverVariableNamed(const RequestData& request, const SiteLocation& site,
                                               std::string_view name);

}  // namespace tavrin::platform
