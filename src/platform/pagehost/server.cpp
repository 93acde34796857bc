#include "platform/pagehost/server.h"

#include <exception>

#include "platform/automation/error.h"
#include "platform/classes/class_registry.h"
#include "platform/files/virtual_path.h"
#include "platform/text/url_encoding.h"

namespace tavrin::platform {
namespace {

Value mapPathMember(Object& self, MemberKind, Args args) {
  expectArgCount(args, 1, 1);
  return Value(static_cast<Server&>(self).mapPath(toText(args[0])));
}

template <std::string (*Encode)(std::string_view)>
Value encodeMember(Object&, MemberKind, Args args) {
  expectArgCount(args, 1, 1);
  if (args[0].isNull()) return args[0];
  return Value(Encode(toText(args[0])));
}

Value createObjectMember(Object& self, MemberKind, Args args) {
  expectArgCount(args, 1, 1);
  return Value(static_cast<Server&>(self).createPageObject(toText(args[0])));
}

}  // namespace

const DispatchTable& Server::members() const {
  static const DispatchTable table{
      {"mapPath", kGet | kCall, &mapPathMember},
      {"CreateObject", kGet | kCall, &createObjectMember},
      {"HTMLEncode", kGet | kCall, &encodeMember<&htmlEncode>},
      {"URLEncode", kGet | kCall, &encodeMember<&urlEncode>},
  };
  return table;
}

std::string Server::mapPath(std::string_view virtualPath) const {
  return mapVirtualPath(site_.documentRoot, site_.pageVirtualPath, virtualPath);
}

FileRoot Server::fileRoot() const {
  if (!site_.confined) return {};
  return {site_.documentRoot, site_.followLinks};
}

ObjectRef Server::createPageObject(std::string_view progId) {
  ObjectRef object = createObject(progId);
  confineToRoot(object, fileRoot());
  // Recorded before binding, so that endPage also unbinds an object whose OnStartPage failed half-way.
  pageObjects_.push_back(object);
  if (object->members().find("OnStartPage") != nullptr) {
    Value context(context_.lock());
    object->invoke("OnStartPage", kCall, Args(&context, 1));
  }
  return object;
}

void Server::endPage() {
  // Taken out first: the objects die here, after every OnEndPage has run.
  const std::vector<ObjectRef> objects = std::move(pageObjects_);
  pageObjects_.clear();
  std::exception_ptr firstFailure;
  for (const ObjectRef& object : objects) {
    if (object->members().find("OnEndPage") == nullptr) continue;
    try {
      object->invoke("OnEndPage", kCall, {});
    } catch (const AutomationError&) {
      if (!firstFailure) firstFailure = std::current_exception();
    }
  }
  if (firstFailure) std::rethrow_exception(firstFailure);
}

FileRoot fileRootOf(const ObjectRef& server) {
  const auto* native = dynamic_cast<const Server*>(server.get());
  return native != nullptr ? native->fileRoot() : FileRoot{};
}

void confineToRoot(const ObjectRef& object, const FileRoot& root) {
  if (auto* confinable = dynamic_cast<RootConfinable*>(object.get())) confinable->confineTo(root);
}

}  // namespace tavrin::platform
