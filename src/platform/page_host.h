#pragma once
// The page host's objects: scripting context, response, request and server.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"
#include "platform/output_sink.h"

namespace tavrin::platform {

// `Write` appends its text, unchanged, to the page output.
class Response final : public Object {
 public:
  explicit Response(OutputSink& sink) : sink_(&sink) {}
  const DispatchTable& members() const override;
  void write(std::string_view text) { sink_->write(text); }

 private:
  OutputSink* sink_;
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

// One page being served: its four host objects wired together.
struct Page {
  std::shared_ptr<Response> response;
  std::shared_ptr<Request> request;
  std::shared_ptr<Server> server;
  std::shared_ptr<ScriptingContext> context;
};

Page makePage(OutputSink& sink, SiteLocation site, std::map<std::string, std::string> serverVariables);

}  // namespace tavrin::platform
