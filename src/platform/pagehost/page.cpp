#include "platform/pagehost/page.h"

#include <algorithm>

#include "platform/automation/error.h"
#include "platform/files/virtual_path.h"
#include "platform/text/ascii_case.h"
#include "platform/pagehost/random_id.h"

namespace tavrin::platform {
namespace {

// What a host that says nothing about the connection is taken to be: a local request to port 80.
void addSiteVariables(const SiteLocation& site, std::map<std::string, std::string>& variables) {
  const auto absent = [&](std::string_view name) {
    return std::none_of(variables.begin(), variables.end(),
                        [&](const auto& variable) { return equalsIgnoringCase(variable.first, name); });
  };
  const auto byDefault = [&](const char* name, std::string value) {
    if (absent(name)) variables[name] = std::move(value);
  };
  byDefault("URL", site.pageVirtualPath);
  byDefault("SCRIPT_NAME", site.pageVirtualPath);
  byDefault("PATH_INFO", site.pageVirtualPath);
  std::string root = nativePhysicalPath(site.documentRoot);
  if (root.empty() || root.back() != '/') root += '/';
  byDefault("APPL_PHYSICAL_PATH", root);
  try {
    byDefault("PATH_TRANSLATED", mapVirtualPath(site.documentRoot, "/", site.pageVirtualPath));
  } catch (const AutomationError&) {
    // A page outside its site (read from standard input) has no physical path to show.
    byDefault("PATH_TRANSLATED", "");
  }
  byDefault("SERVER_NAME", "localhost");
  byDefault("SERVER_PORT", "80");
  byDefault("SERVER_PORT_SECURE", "0");
  byDefault("SERVER_PROTOCOL", "HTTP/1.1");
  byDefault("SERVER_SOFTWARE", "tavrin-popup");
  byDefault("GATEWAY_INTERFACE", "CGI/1.1");
  byDefault("HTTPS", "off");
  byDefault("REMOTE_ADDR", "127.0.0.1");
  byDefault("LOCAL_ADDR", "127.0.0.1");
  byDefault("AUTH_TYPE", "");
  byDefault("AUTH_USER", "");
  byDefault("LOGON_USER", "");
  byDefault("REMOTE_USER", "");
}

}  // namespace

Page makePage(OutputSink& sink, SiteLocation site, std::map<std::string, std::string> serverVariables) {
  RequestData request;
  request.serverVariables = std::move(serverVariables);
  return makePageForRequest(sink, std::move(site), std::move(request));
}

Page makePageForRequest(OutputSink& sink, SiteLocation site, RequestData request) {
  addSiteVariables(site, request.serverVariables);
  Page page;
  page.response = std::make_shared<Response>(sink);
  page.request = std::make_shared<Request>(std::move(request));
  page.server = std::make_shared<Server>(std::move(site));
  page.context = std::make_shared<ScriptingContext>(page.response, page.request, page.server);
  // The server only observes the context: the context owns the server.
  page.server->setContext(page.context);
  page.diagnostics = std::make_shared<PageDiagnostics>();
  auto session = std::make_shared<SessionState>();
  session->id = randomId128();
  page.session = std::make_shared<SessionObject>(std::move(session));
  page.application = std::make_shared<ApplicationObject>(std::make_shared<MemoryApplicationState>(), kDefaultLockWait);
  return page;
}

}  // namespace tavrin::platform
