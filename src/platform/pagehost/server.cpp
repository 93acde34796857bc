/*
 * Gives page scripts their server object: the dispatch table leads to small functions that check
 * the argument count, convert the arguments and call the Server methods further down. An object a
 * script creates is confined to the site's folder, recorded, then handed the page's context;
 * endPage later tells the recorded objects that the page is over. The context therefore has to be
 * set before a script creates an object with OnStartPage. A time limit from the host caps what the
 * page may ask for afterwards.
 */
#include "platform/pagehost/server.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/automation/error.h"
#include "platform/automation/page_diagnostics.h"
#include "platform/classes/class_registry.h"
#include "platform/files/mapped_paths.h"
#include "platform/text/url_encoding.h"

namespace tavrin::platform {
namespace {

Value mapPathMember(Object& self, MemberKind, Args args) {
  expectArgCount(args, 1, 1);
  return Value(static_cast<Server&>(self).mapPath(toText(args[0])));
}

// The encoder is a template argument, so HTMLEncode and URLEncode each get a plain function that
// fits the dispatch table. Null comes back as Null instead of going through toText.
template <std::string (*Encode)(std::string_view)>
Value encodeMember(Object&, MemberKind, Args args) {
  expectArgCount(args, 1, 1);
  if (args[0].isNull()) return args[0];
  if (args[0].type() == ValueType::Text) return Value(Encode(args[0].text()));
  return Value(Encode(toText(args[0])));
}

// The error object of the page's last error, as error pages read it; Number 0 when none happened.
class LastError final : public Object {
 public:
  explicit LastError(std::optional<PageError> error) : error_(std::move(error)) {}

  const DispatchTable& members() const override {
    static const DispatchTable table{
        {"Number", kGet, &number},
        {"Description", kGet, &text<&LastError::description>},
        {"Source", kGet, &text<&LastError::source>},
        {"Category", kGet, &text<&LastError::source>},
        {"File", kGet, &text<&LastError::file>},
        {"Line", kGet, &line},
        {"Column", kGet, &column},
    };
    return table;
  }

 private:
  static const LastError& of(Object& self) { return static_cast<LastError&>(self); }

  std::string description() const { return error_ ? error_->error.description() : std::string(); }
  std::string source() const { return error_ ? error_->error.source() : std::string(); }
  std::string file() const { return error_ ? error_->file : std::string(); }

  // Taking the getter as a template argument turns each text field into its own table function;
  // Source and Category share one and so read the same.
  template <std::string (LastError::*Field)() const>
  static Value text(Object& self, MemberKind, Args args) {
    expectArgCount(args, 0, 0);
    return Value((of(self).*Field)());
  }
  static Value number(Object& self, MemberKind, Args args) {
    expectArgCount(args, 0, 0);
    const auto& error = of(self).error_;
    return Value(static_cast<std::int32_t>(error ? error->error.number() : 0));
  }
  static Value line(Object& self, MemberKind, Args args) {
    expectArgCount(args, 0, 0);
    const auto& error = of(self).error_;
    return Value(static_cast<std::int32_t>(error ? error->line : 0));
  }
  // Errors are placed by line only.
  static Value column(Object&, MemberKind, Args args) {
    expectArgCount(args, 0, 0);
    return Value(std::int32_t{-1});
  }

  std::optional<PageError> error_;
};

// The new object holds its own copy of the error, so one a script has kept does not change when
// noteError records a later error.
Value getLastErrorMember(Object& self, MemberKind, Args args) {
  expectArgCount(args, 0, 0);
  return Value(ObjectRef(std::make_shared<LastError>(static_cast<Server&>(self).lastError())));
}

Value scriptTimeoutMember(Object& self, MemberKind kind, Args args) {
  auto& server = static_cast<Server&>(self);
  if (kind == kGet) {
    expectArgCount(args, 0, 0);
    const double seconds = std::chrono::duration<double>(server.scriptTimeout()).count();
    // Rounded up to whole seconds: a host limit of 1500 ms reads as 2, and a fraction of a second
    // never reads as 0.
    return Value(static_cast<std::int32_t>(std::ceil(seconds)));
  }
  expectArgCount(args, 1, 1);
  server.setScriptTimeout(toDouble(args[0]));
  return {};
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
      {"GetLastError", kGet | kCall, &getLastErrorMember},
      {"ScriptTimeout", kGet | kPut, &scriptTimeoutMember},
  };
  return table;
}

std::string Server::mapPath(std::string_view virtualPath) const {
  return mapVirtualPathOnce(site_.documentRoot, site_.pageVirtualPath, virtualPath);
}

// Overwrites the current timeout as well, even a lower one the page has set, so it belongs before
// the page's script runs.
void Server::limitScriptTime(std::chrono::steady_clock::duration limit) {
  scriptTimeLimit_ = limit;
  scriptTimeout_ = limit;
}

void Server::setScriptTimeout(double seconds) {
  // NaN needs the isfinite test, because `NaN < 1` is false and would let it through.
  if (!std::isfinite(seconds) || seconds < 1) {
    throw AutomationError(errsource::kPageHost, errnum::kInvalidProcedureCall,
                          "Server.ScriptTimeout takes a number of seconds, 1 or more");
  }
  // Far beyond any page, and within what the clock counts.
  constexpr double kLongest = 365.0 * 24 * 3600;
  // The cap is applied while the value is still a double, since converting one too large for the
  // clock's integer count is undefined.
  auto timeout = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(std::min(seconds, kLongest)));
  // Asking for too much is not an error: under a limit of 90 seconds, 300 adds a note and sets 90,
  // while 60 is set without a note.
  if (scriptTimeLimit_ && timeout > *scriptTimeLimit_) {
    addPageNote(
        "Server.ScriptTimeout = " + std::to_string(static_cast<long long>(seconds)) + " is above the host's limit of " +
        std::to_string(static_cast<long long>(std::ceil(std::chrono::duration<double>(*scriptTimeLimit_).count()))) +
        " seconds, which holds");
    timeout = *scriptTimeLimit_;
  }
  scriptTimeout_ = timeout;
}

FileRoot Server::fileRoot() const {
  if (!site_.confined) return {};
  return {site_.documentRoot, site_.followLinks};
}

// An object that is not RootConfinable, or a null reference, is left alone. On a confined site the
// others get the site's root and link rule; elsewhere only those that are always confined get a
// root.
void Server::confine(const ObjectRef& object) const {
  auto* confinable = dynamic_cast<RootConfinable*>(object.get());
  if (confinable == nullptr) return;
  if (site_.confined) {
    confinable->confineTo(fileRoot());
  } else if (confinable->alwaysConfined()) {
    // Where nothing else is confined, links that stay inside are followed, as the host follows them elsewhere.
    confinable->confineTo({site_.documentRoot, true});
  }
}

ObjectRef Server::createPageObject(std::string_view progId) {
  ObjectRef object = createObject(progId);
  // Confined before OnStartPage runs, because the object may already open files there.
  confine(object);
  // Recorded before binding, so that endPage also unbinds an object whose OnStartPage failed half-way.
  pageObjects_.push_back(object);
  if (object->members().find("OnStartPage") != nullptr) {
    // The context is held weakly because a ScriptingContext owns a reference to the server; a
    // strong one back would keep both alive for good.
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
  // Walks the local list, so an object created during an OnEndPage joins the emptied member list
  // and does not disturb this loop.
  for (const ObjectRef& object : objects) {
    if (object->members().find("OnEndPage") == nullptr) continue;
    // One failing object must not keep the rest from being unbound: if the first and second of
    // three fail, the third is still called and the first error is rethrown at the end. Exceptions
    // of other types leave at once.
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
