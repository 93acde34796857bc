#include "platform/pagehost/server_variables.h"

#include <algorithm>
#include <map>

#include "platform/automation/error.h"
#include "platform/files/virtual_path.h"
#include "platform/text/ascii_case.h"

namespace tavrin::platform {
namespace {

// What a host that says nothing about the connection is taken to be: a local request to port 80.
// Each default is computed only when asked for, since most pages read none of them.
template <typename Use>
void forEachSiteDefault(const SiteLocation& site, Use use) {
  use("URL", [&] { return site.pageVirtualPath; });
  use("SCRIPT_NAME", [&] { return site.pageVirtualPath; });
  use("PATH_INFO", [&] { return site.pageVirtualPath; });
  use("APPL_PHYSICAL_PATH", [&] {
    std::string root = nativePhysicalPath(site.documentRoot);
    if (root.empty() || root.back() != '/') root += '/';
    return root;
  });
  use("PATH_TRANSLATED", [&]() -> std::string {
    try {
      return mapVirtualPath(site.documentRoot, "/", site.pageVirtualPath);
    } catch (const AutomationError&) {
      // A page outside its site (read from standard input) has no physical path to show.
      return "";
    }
  });
  const auto fixed = [&](const char* name, const char* value) { use(name, [value] { return std::string(value); }); };
  fixed("SERVER_NAME", "localhost");
  fixed("SERVER_PORT", "80");
  fixed("SERVER_PORT_SECURE", "0");
  fixed("SERVER_PROTOCOL", "HTTP/1.1");
  fixed("SERVER_SOFTWARE", "tavrin-popup");
  fixed("GATEWAY_INTERFACE", "CGI/1.1");
  fixed("HTTPS", "off");
  fixed("REMOTE_ADDR", "127.0.0.1");
  fixed("LOCAL_ADDR", "127.0.0.1");
  fixed("AUTH_TYPE", "");
  fixed("AUTH_USER", "");
  fixed("LOGON_USER", "");
  fixed("REMOTE_USER", "");
}

bool hostGives(const RequestData& request, std::string_view name) {
  return std::any_of(request.serverVariables.begin(), request.serverVariables.end(),
                     [&](const auto& variable) { return equalsIgnoringCase(variable.first, name); });
}

// "HTTP_ACCEPT_LANGUAGE" for "Accept-Language".
std::string headerVariable(std::string_view header) {
  std::string key = "HTTP_" + upperAscii(header);
  std::replace(key.begin(), key.end(), '-', '_');
  return key;
}

// A repeated header's values joined, as one variable.
void addHeaderValue(std::string& slot, const std::string& value) { slot = slot.empty() ? value : slot + ", " + value; }

// The host's variable or the site's default by that (upper-case) name.
std::optional<std::string> givenVariable(const RequestData& request, const SiteLocation& site,
                                         std::string_view upperName) {
  std::optional<std::string> given;
  // Of two names that differ only in letter case, the one later in name order is the one the page sees.
  for (const auto& [name, value] : request.serverVariables) {
    if (equalsIgnoringCase(name, upperName)) given = value;
  }
  if (given) return given;
  forEachSiteDefault(site, [&](const char* name, const auto& value) {
    if (!given && upperName == name) given = value();
  });
  return given;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> serverVariablesOf(const RequestData& request,
                                                                   const SiteLocation& site) {
  std::map<std::string, std::string> variables;
  variables["REQUEST_METHOD"] = request.method;
  variables["QUERY_STRING"] = request.queryString;
  variables["CONTENT_LENGTH"] = request.form.empty() ? "0" : std::to_string(request.form.size());
  if (!request.form.empty()) variables["CONTENT_TYPE"] = "application/x-www-form-urlencoded";
  std::string allHttp, allRaw;
  for (const auto& [name, value] : request.headers) {
    addHeaderValue(variables[headerVariable(name)], value);
    allRaw.append(name).append(": ").append(value).append("\r\n");
  }
  for (const auto& [name, value] : request.serverVariables) variables[upperAscii(name)] = value;
  forEachSiteDefault(site, [&](const char* name, const auto& value) {
    if (!hostGives(request, name)) variables[name] = value();
  });
  // Every HTTP_* as the page reads it, so that one the host presents (the user agent) shows as presented.
  for (const auto& [name, value] : variables) {
    if (name.starts_with("HTTP_")) allHttp.append(name).append(":").append(value).append("\n");
  }
  variables.try_emplace("ALL_HTTP", std::move(allHttp));
  variables.try_emplace("ALL_RAW", std::move(allRaw));
  variables.try_emplace("REMOTE_HOST", variables["REMOTE_ADDR"]);
  return {variables.begin(), variables.end()};
}

std::optional<std::string> serverVariableNamed(const RequestData& request, const SiteLocation& site,
                                               std::string_view name) {
  const std::string upper = upperAscii(name);
  if (std::optional<std::string> given = givenVariable(request, site, upper)) return given;
  if (upper == "ALL_HTTP" || upper == "ALL_RAW") return std::nullopt;
  if (upper == "REQUEST_METHOD") return request.method;
  if (upper == "QUERY_STRING") return request.queryString;
  if (upper == "CONTENT_LENGTH") return request.form.empty() ? "0" : std::to_string(request.form.size());
  if (upper == "CONTENT_TYPE") return request.form.empty() ? "" : "application/x-www-form-urlencoded";
  if (upper == "REMOTE_HOST") return givenVariable(request, site, "REMOTE_ADDR").value_or("");
  std::string joined;
  if (upper.starts_with("HTTP_")) {
    for (const auto& [header, value] : request.headers) {
      if (headerVariable(header) == upper) addHeaderValue(joined, value);
    }
  }
  return joined;
}

}  // namespace tavrin::platform
