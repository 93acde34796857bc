/*
 * Builds the host objects of one page and ties them together. makePage wraps its server variables
 * in a default request for makePageForRequest, which takes the bare page from makePageWithoutState
 * and adds a session and an application.
 */
#include "platform/pagehost/page.h"

#include "platform/pagehost/random_id.h"

namespace tavrin::platform {

Page makePage(OutputSink& sink, SiteLocation site, std::map<std::string, std::string> serverVariables) {
  RequestData request;
  request.serverVariables = std::move(serverVariables);
  return makePageForRequest(sink, std::move(site), std::move(request));
}

Page makePageWithoutState(OutputSink& sink, SiteLocation site, RequestData request) {
  Page page;
  page.response = std::make_shared<Response>(sink);
  // Copies site, because the next line moves it away; this order must stay.
  page.request = std::make_shared<Request>(std::move(request), site);
  page.server = std::make_shared<Server>(std::move(site));
  page.context = std::make_shared<ScriptingContext>(page.response, page.request, page.server);
  // The server only observes the context: the context owns the server.
  page.server->setContext(page.context);
  page.diagnostics = std::make_shared<PageDiagnostics>();
  return page;
}

Page makePageForRequest(OutputSink& sink, SiteLocation site, RequestData request) {
  Page page = makePageWithoutState(sink, std::move(site), std::move(request));
  auto session = std::make_shared<SessionState>();
  // Set before the move below, which leaves session null.
  session->id = randomId128();
  page.session = std::make_shared<SessionObject>(std::move(session));
  // Each call makes a new state, so pages built here share no application values.
  page.application = std::make_shared<ApplicationObject>(std::make_shared<MemoryApplicationState>(), kDefaultLockWait);
  return page;
}

}  // namespace tavrin::platform
