// The page's response object: the body it writes and the head that goes before it.
#include "platform/pagehost/response.h"
#include "platform/automation/error.h"
#include "platform/automation/page_abort.h"

namespace tavrin::platform {
namespace {

Response& response(Object& self) { return static_cast<Response&>(self); }

Value writeMember(Object& self, MemberKind, Args args) {
  expectArgCount(args, 1, 1);
  if (!args[0].isNull()) response(self).write(toText(args[0]));  // Null writes nothing
  return {};
}

// A text property of the head: read it, or set it while the head may still change.
template <std::string ResponseHead::*Field>
Value headTextMember(Object& self, MemberKind kind, Args args) {
  if (kind == kGet) {
    expectArgCount(args, 0, 0);
    return Value(response(self).head().*Field);
  }
  expectArgCount(args, 1, 1);
  std::string text = toText(args[0]);
  response(self).changeHead().*Field = std::move(text);
  return {};
}

Value addHeaderMember(Object& self, MemberKind, Args args) {
  expectArgCount(args, 2, 2);
  std::string name = toText(args[0]);
  std::string value = toText(args[1]);
  // Line breaks would let the page start headers of its own choosing.
  if (name.empty() || name.find_first_of("\r\n:") != std::string::npos ||
      value.find_first_of("\r\n") != std::string::npos) {
    raiseInvalidProcedureCall();
  }
  response(self).changeHead().headers.emplace_back(std::move(name), std::move(value));
  return {};
}

Value redirectMember(Object& self, MemberKind, Args args) {
  expectArgCount(args, 1, 1);
  const std::string location = toText(args[0]);
  if (location.find_first_of("\r\n") != std::string::npos) raiseInvalidProcedureCall();
  ResponseHead& head = response(self).changeHead();
  head.status = "302 Object moved";
  head.headers.emplace_back("Location", location);
  throw PageAbort(PageAbort::Reason::End, "The page redirected to " + location);
}

Value endMember(Object&, MemberKind, Args args) {
  expectArgCount(args, 0, 0);
  throw PageAbort(PageAbort::Reason::End, "The page ended its response");
}

Value bufferMember(Object& self, MemberKind kind, Args args) {
  if (kind == kGet) {
    expectArgCount(args, 0, 0);
    return Value(response(self).buffered() ? kTrue : kFalse);
  }
  expectArgCount(args, 1, 1);
  response(self).setBuffered(static_cast<bool>(toTruth(args[0])));
  return {};
}

[[noreturn]] void raiseHeadSent() {
  throw AutomationError(errsource::kPageHost, 0x80004005,
                        "The HTTP headers are already written to the client browser. Any HTTP header modifications "
                        "must be made before writing page content.");
}

}  // namespace

const DispatchTable& Response::members() const {
  static const DispatchTable table{
      {"Write", kCall, &writeMember},
      {"ContentType", kGet | kPut, &headTextMember<&ResponseHead::contentType>},
      {"Charset", kGet | kPut, &headTextMember<&ResponseHead::charset>},
      {"Status", kGet | kPut, &headTextMember<&ResponseHead::status>},
      {"AddHeader", kCall, &addHeaderMember},
      {"Redirect", kCall, &redirectMember},
      {"End", kCall, &endMember},
      {"Buffer", kGet | kPut, &bufferMember},
  };
  return table;
}

ResponseHead& Response::changeHead() {
  if (headSent_) raiseHeadSent();
  return head_;
}

void Response::setBuffered(bool buffered) {
  if (headSent_ && buffered != buffered_) raiseHeadSent();
  buffered_ = buffered;
}

void Response::sendHead() {
  if (headSent_) return;
  headSent_ = true;
  sink_->writeHead(head_);
}

}  // namespace tavrin::platform
