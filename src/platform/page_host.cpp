/*
 * Puts the page's host objects within reach of scripts: small handlers, listed in each class's
 * dispatch table, turn arguments into text and forward them to the typed methods. makePage builds
 * the objects and gives the server its context, which createPageObject passes to the objects it
 * creates; endPage later unbinds those.
 */
#include "platform/page_host.h"

#include <exception>

#include "platform/ascii_case.h"
#include "platform/class_registry.h"
#include "platform/error.h"
#include "platform/virtual_path.h"

namespace tavrin::platform {
namespace {

// The cast is unchecked, here and in the handlers below: each may be listed only in the table of
// the class it casts to.
Value writeMember(Object& self, MemberKind, Args args) {
  expectArgCount(args, 1, 1);
  static_cast<Response&>(self).write(toText(args[0]));
  return {};
}

Value serverVariablesMember(Object& self, MemberKind, Args args) {
  expectArgCount(args, 1, 1);
  return Value(static_cast<Request&>(self).serverVariable(toText(args[0])));
}

Value mapPathMember(Object& self, MemberKind, Args args) {
  expectArgCount(args, 1, 1);
  return Value(static_cast<Server&>(self).mapPath(toText(args[0])));
}

Value createObjectMember(Object& self, MemberKind, Args args) {
  expectArgCount(args, 1, 1);
  return Value(static_cast<Server&>(self).createPageObject(toText(args[0])));
}

// The getter is a template argument, so each property gets a plain function that fits the table.
template <const ObjectRef& (ScriptingContext::*Getter)() const>
Value contextMember(Object& self, MemberKind, Args args) {
  expectArgCount(args, 0, 0);
  return Value((static_cast<ScriptingContext&>(self).*Getter)());
}

}  // namespace

const DispatchTable& Response::members() const {
  static const DispatchTable table{{"Write", kCall, &writeMember}};
  return table;
}

Request::Request(std::map<std::string, std::string> serverVariables) {
  // Names that differ only in case fall together, and the last in the map's order wins: "host"
  // sorts after "HOST" and replaces its value.
  for (auto& [name, value] : serverVariables) variables_[upperAscii(name)] = std::move(value);
}

const DispatchTable& Request::members() const {
  static const DispatchTable table{{"servervariables", kGet | kCall, &serverVariablesMember}};
  return table;
}

std::string Request::serverVariable(std::string_view name) const {
  const auto found = variables_.find(upperAscii(name));
  return found == variables_.end() ? std::string() : found->second;
}

const DispatchTable& Server::members() const {
  static const DispatchTable table{
      {"mapPath", kGet | kCall, &mapPathMember},
      {"CreateObject", kGet | kCall, &createObjectMember},
  };
  return table;
}

// From page "/shop/cart.asp", "../menu.xml" maps to menu.xml in the document root, while
// "../../menu.xml" raises the error for climbing above it.
std::string Server::mapPath(std::string_view virtualPath) const {
  return mapVirtualPath(site_.documentRoot, site_.pageVirtualPath, virtualPath);
}

ObjectRef Server::createPageObject(std::string_view progId) {
  ObjectRef object = createObject(progId);
  // Recorded before binding, so that endPage also unbinds an object whose OnStartPage failed half-way.
  pageObjects_.push_back(object);
  // Both page events are optional: an object without OnStartPage is returned as created.
  if (object->members().find("OnStartPage") != nullptr) {
    Value context(context_.lock());
    object->invoke("OnStartPage", kCall, Args(&context, 1));
  }
  return object;
}

void Server::endPage() {
  // Taken out first: the objects die here, after every OnEndPage has run.
  const std::vector<ObjectRef> objects = std::move(pageObjects_);
  // An OnEndPage that creates another object adds it to this emptied list, so the loop below is
  // not disturbed.
  pageObjects_.clear();
  std::exception_ptr firstFailure;
  for (const ObjectRef& object : objects) {
    if (object->members().find("OnEndPage") == nullptr) continue;
    try {
      object->invoke("OnEndPage", kCall, {});
    } catch (const AutomationError&) {
      // One failure does not keep the others from unbinding: if the second and fourth of four
      // objects fail, all four are called and the second's error is rethrown. An exception of
      // another type leaves at once.
      if (!firstFailure) firstFailure = std::current_exception();
    }
  }
  if (firstFailure) std::rethrow_exception(firstFailure);
}

const DispatchTable& ScriptingContext::members() const {
  static const DispatchTable table{
      {"Response", kGet, &contextMember<&ScriptingContext::response>},
      {"Request", kGet, &contextMember<&ScriptingContext::request>},
      {"Server", kGet, &contextMember<&ScriptingContext::server>},
  };
  return table;
}

Page makePage(OutputSink& sink, SiteLocation site, std::map<std::string, std::string> serverVariables) {
  Page page;
  // The response keeps a pointer to the sink, which must outlive it.
  page.response = std::make_shared<Response>(sink);
  page.request = std::make_shared<Request>(std::move(serverVariables));
  page.server = std::make_shared<Server>(std::move(site));
  page.context = std::make_shared<ScriptingContext>(page.response, page.request, page.server);
  // The server only observes the context: the context owns the server.
  page.server->setContext(page.context);
  page.diagnostics = std::make_shared<PageDiagnostics>();
  return page;
}

}  // namespace tavrin::platform
