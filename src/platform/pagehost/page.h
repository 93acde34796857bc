#pragma once
// One page being served: its host objects wired together.

#include <map>
#include <memory>
#include <string>

#include "platform/automation/page_diagnostics.h"
#include "platform/pagehost/application_object.h"
#include "platform/pagehost/output_sink.h"
#include "platform/pagehost/request.h"
#include "platform/pagehost/response.h"
#include "platform/pagehost/scripting_context.h"
#include "platform/pagehost/server.h"
#include "platform/pagehost/session_object.h"

namespace tavrin::platform {

// One page being served: its four host objects wired together, and the
// diagnostics its host shows beside the page's own errors (run the page inside
// a DiagnosticsScope of them, so that what runs for it can record them).
struct Page {
  std::shared_ptr<Response> response;
  std::shared_ptr<Request> request;
  std::shared_ptr<Server> server;
  std::shared_ptr<ScriptingContext> context;
  std::shared_ptr<PageDiagnostics> diagnostics;
  // A fresh session and an application of this page alone, unless the host gives the page its own.
  std::shared_ptr<SessionObject> session;
  std::shared_ptr<ApplicationObject> application;
};

// How long a page waits for another page's Application.Lock when its host sets no time.
inline constexpr std::chrono::seconds kDefaultLockWait{90};

Page makePageForRequest(OutputSink& sink, SiteLocation site, RequestData request);
// The same without a session and an application, for a host that gives the page its own: making the
// defaults only to replace them cost each request two random identifiers and four objects.
Page makePageWithoutState(OutputSink& sink, SiteLocation site, RequestData request);
// A GET request without a query, with these server variables.
Page makePage(OutputSink& sink, SiteLocation site, std::map<std::string, std::string> serverVariables);

}  // namespace tavrin::platform
