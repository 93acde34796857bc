#pragma once
// The page host's objects: scripting context, response, request and server.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/object.h"
#include "platform/output_sink.h"
#include "platform/page_diagnostics.h"

namespace tavrin::platform {

// `Write` appends its text, unchanged, to the page output. `ContentType`,
// `Charset`, `Status`, `AddHeader` and `Buffer` shape the head, which is fixed
// once it has been sent (see OutputSink::writeHead); `Redirect` and `End` end
// the page (PageAbort, Reason::End).
class Response final : public Object {
 public:
  explicit Response(OutputSink& sink) : sink_(&sink) {}
  const DispatchTable& members() const override;
  void write(std::string_view text) {
    ++writeCount_;
    if (!buffered_) sendHead();
    sink_->write(text);
  }
  // How many Write calls the page has made, so a caller can tell when it wrote nothing.
  std::uint64_t writeCount() const { return writeCount_; }

  const ResponseHead& head() const { return head_; }
  // The head as it may still be changed; raises the classic error once it has gone out.
  ResponseHead& changeHead();
  bool buffered() const { return buffered_; }
  void setBuffered(bool buffered);
  // Sends the head if it has not gone out yet.
  void sendHead();

 private:
  OutputSink* sink_;
  ResponseHead head_;
  bool buffered_ = true;
  bool headSent_ = false;
  std::uint64_t writeCount_ = 0;
};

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
class Request final : public Object {
 public:
  explicit Request(RequestData request);
  const DispatchTable& members() const override;
  std::string serverVariable(std::string_view name) const;

  const ObjectRef& queryString() const { return queryString_; }
  const ObjectRef& form() const { return form_; }
  const ObjectRef& cookies() const { return cookies_; }
  const ObjectRef& serverVariables() const { return serverVariables_; }

 private:
  ObjectRef queryString_, form_, cookies_, serverVariables_;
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

Page makePageForRequest(OutputSink& sink, SiteLocation site, RequestData request);
// A GET request without a query, with these server variables.
Page makePage(OutputSink& sink, SiteLocation site, std::map<std::string, std::string> serverVariables);

}  // namespace tavrin::platform
