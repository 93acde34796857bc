#pragma once
// The page host's objects: scripting context, response, request and server.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"
#include "platform/output_sink.h"
#include "platform/page_diagnostics.h"

namespace tavrin::platform {

// `Write` appends its text, unchanged, to the page output.
class Response final : public Object {
 public:
  explicit Response(OutputSink& sink) : sink_(&sink) {}
  const DispatchTable& members() const override;
  void write(std::string_view text) {
    ++writeCount_;
    sink_->write(text);
  }
  // How many Write calls the page has made, so a caller can tell when it wrote nothing.
  std::uint64_t writeCount() const { return writeCount_; }

 private:
  OutputSink* sink_;
  std::uint64_t writeCount_ = 0;
};

// `servervariables(name)`: the request's variables; a missing one reads as empty text.
class Request final : public Object {
 public:
  explicit Request(std::map<std::string, std::string> serverVariables);
  const DispatchTable& members() const override;
  std::string serverVariable(std::string_view name) const;

 private:
  std::map<std::string, std::string> variables_;  // keys upper-cased
};

struct SiteLocation {
  std::string documentRoot;     // absolute physical folder of the site
  std::string pageVirtualPath;  // e.g. "/default.asp"; its folder anchors relative paths
};

// `mapPath` and `CreateObject`. Objects created through it are bound to the
// page (OnStartPage) and unbound in creation order when the page ends.
class Server final : public Object {
 public:
  explicit Server(SiteLocation site) : site_(std::move(site)) {}
  const DispatchTable& members() const override;

  std::string mapPath(std::string_view virtualPath) const;
  ObjectRef createPageObject(std::string_view progId);
  // Calls OnEndPage on every object created through this server, in creation order.
  void endPage();
  void setContext(std::weak_ptr<Object> context) { context_ = std::move(context); }

 private:
  SiteLocation site_;
  std::weak_ptr<Object> context_;
  std::vector<ObjectRef> pageObjects_;
};

// The context handed to OnStartPage: `Response`, `Request`, `Server`.
class ScriptingContext final : public Object {
 public:
  ScriptingContext(ObjectRef response, ObjectRef request, ObjectRef server)
      : response_(std::move(response)), request_(std::move(request)), server_(std::move(server)) {}
  const DispatchTable& members() const override;

  const ObjectRef& response() const { return response_; }
  const ObjectRef& request() const { return request_; }
  const ObjectRef& server() const { return server_; }

 private:
  ObjectRef response_, request_, server_;
};

// One page being served: its four host objects wired together, and the
// diagnostics its host shows beside the page's own errors (run the page inside
// a DiagnosticsScope of them, so that what runs for it can record them).
struct Page {
  std::shared_ptr<Response> response;
  std::shared_ptr<Request> request;
  std::shared_ptr<Server> server;
  std::shared_ptr<ScriptingContext> context;
  std::shared_ptr<PageDiagnostics> diagnostics;
};

Page makePage(OutputSink& sink, SiteLocation site, std::map<std::string, std::string> serverVariables);

}  // namespace tavrin::platform
