// The page's response object: the body it writes and the head that goes before it.
#include "platform/pagehost/response.h"

#include <cmath>

#include "platform/automation/error.h"
#include "platform/automation/page_abort.h"
#include "platform/pagehost/response_dates.h"

namespace tavrin::platform {
namespace {

// The cast is unchecked; it holds because these functions are reached through the table of
// Response::members.
Response& response(Object& self) { return static_cast<Response&>(self); }

Value writeMember(Object& self, MemberKind, Args args) {
  expectArgCount(args, 1, 1);
  if (args[0].type() == ValueType::Text) {
    response(self).write(args[0].text());  // as it is, not copied first
  } else if (!args[0].isNull()) {
    response(self).write(toText(args[0]));  // Null writes nothing
  }
  return {};
}

// A text property of the head: read it, or set it while the head may still change.
template <std::string ResponseHead::*Field>
Value headTextMember(Object& self, MemberKind kind, Args args) {
  // Reading stays possible after the head has gone; any other kind is taken as a put and passes
  // through changeHead.
  if (kind == kGet) {
    expectArgCount(args, 0, 0);
    return Value(response(self).head().*Field);
  }
  expectArgCount(args, 1, 1);
  // Converted before the head is touched, so a value that cannot become text leaves the field as
  // it was.
  std::string text = toText(args[0]);
  response(self).changeHead().*Field = std::move(text);
  return {};
}

Value addHeaderMember(Object& self, MemberKind, Args args) {
  // Both texts are converted and checked before changeHead, so a refused call adds nothing. A
  // colon is refused in the name only, where it would end the name early; a value such as "a:b"
  // passes. Headers are appended, so adding a name twice sends it twice.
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
  // Asked for before the abort: once the head has gone out, a redirect raises the classic error
  // instead of ending the page.
  ResponseHead& head = response(self).changeHead();
  head.status = "302 Object moved";
  head.headers.emplace_back("Location", location);
  // The exception carries control out of the page, so no statement after the redirect runs.
  // Nothing is sent here; status and location only wait in the head.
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

Value flushMember(Object& self, MemberKind, Args args) {
  expectArgCount(args, 0, 0);
  response(self).flush();
  return {};
}

Value clearMember(Object& self, MemberKind, Args args) {
  expectArgCount(args, 0, 0);
  response(self).clear();
  return {};
}

// The collection without an argument, a cookie with a name; `Cookies(name) = value` sets one.
Value cookiesMember(Object& self, MemberKind kind, Args args) {
  // A put passes its arguments on unchanged: `Cookies("a") = "x"` arrives as ("a", "x"), and with
  // a key as ("a", "k", "x"). A read with a name also makes that cookie if it is new.
  const ObjectRef cookies = response(self).cookies();
  if (kind == kPut) return cookies->invoke("Item", kPut, args);
  expectArgCount(args, 0, 1);
  if (args.empty() || args[0].isMissing()) return Value(cookies);
  return cookies->invoke("Item", kGet, args);
}

Value cacheControlMember(Object& self, MemberKind kind, Args args) {
  if (kind == kGet) {
    expectArgCount(args, 0, 0);
    // "private" is only what an unset property reads as; sendHead adds no Cache-Control header for
    // it.
    return Value(response(self).cacheControl().empty() ? "private" : response(self).cacheControl());
  }
  expectArgCount(args, 1, 1);
  response(self).setCacheControl(toText(args[0]));
  return {};
}

// Expires counts minutes from now; ExpiresAbsolute takes a date.
Value expiresMember(Object& self, MemberKind kind, Args args) {
  if (kind == kGet) {
    expectArgCount(args, 0, 0);
    const auto& expires = response(self).expires();
    if (!expires) return Value();
    // The added half minute makes up for time passed since the set: with 10 set and read a moment
    // later, just under 10 minutes remain, which would truncate to 9 but with 30 seconds more
    // gives 10.
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(*expires - std::chrono::system_clock::now() +
                                                                          std::chrono::seconds(30));
    return Value(static_cast<std::int32_t>(minutes.count()));
  }
  expectArgCount(args, 1, 1);
  const double minutes = toDouble(args[0]);
  // A year of minutes in either direction is more than any cache reads.
  if (!std::isfinite(minutes) || std::fabs(minutes) > 60.0 * 24 * 366 * 100) raiseOverflow();
  // Fractions of a minute survive as whole seconds, so 0.5 gives 30. The limit above is 52,704,000
  // minutes, or 3,162,240,000 seconds, more than 32 bits hold, hence the 64-bit count.
  response(self).setExpires(std::chrono::system_clock::now() +
                            std::chrono::seconds(static_cast<std::int64_t>(std::llround(minutes * 60))));
  return {};
}

Value expiresAbsoluteMember(Object& self, MemberKind kind, Args args) {
  if (kind == kGet) {
    expectArgCount(args, 0, 0);
    // The same field serves Expires and ExpiresAbsolute, so whichever was set last decides what
    // both read and what is sent.
    const auto& expires = response(self).expires();
    return expires ? Value(httpDate(*expires)) : Value("");
  }
  expectArgCount(args, 1, 1);
  response(self).setExpires(momentOfPageDate(args[0]));
  return {};
}

}  // namespace

void raiseHeadSent() {
  throw AutomationError(errsource::kPageHost, 0x80004005,
                        "The HTTP headers are already written to the client browser. Any HTTP header modifications "
                        "must be made before writing page content.");
}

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
      {"Flush", kCall, &flushMember},
      {"Clear", kCall, &clearMember},
      {"Cookies", kGet | kCall | kPut, &cookiesMember},
      {"CacheControl", kGet | kPut, &cacheControlMember},
      {"Expires", kGet | kPut, &expiresMember},
      {"ExpiresAbsolute", kGet | kPut, &expiresAbsoluteMember},
  };
  return table;
}

// The gate for changes to the head. It checks at the moment of the call only, so take the
// reference afresh for each change and don't hold it across a write or flush.
ResponseHead& Response::changeHead() {
  if (*headSent_) raiseHeadSent();
  return head_;
}

void Response::setBuffered(bool buffered) {
  // Setting the value it already has is allowed even after the head has gone. Turning buffering
  // off sends nothing by itself; the next write sends the head.
  if (*headSent_ && buffered != buffered_) raiseHeadSent();
  buffered_ = buffered;
}

void Response::setCacheControl(std::string value) {
  if (value.find_first_of("\r\n") != std::string::npos) raiseInvalidProcedureCall();
  // Called only for its check; the value stays in its own field until sendHead.
  changeHead();
  cacheControl_ = std::move(value);
}

void Response::setExpires(std::chrono::system_clock::time_point moment) {
  changeHead();
  expires_ = moment;
}

void Response::sendHead() {
  // Makes the call repeatable, as flush and unbuffered writes rely on. The flag goes up before the
  // headers are added, so even if writeHead throws, a later call won't add them twice. The cookies
  // share this flag and are locked from the same moment.
  if (*headSent_) return;
  *headSent_ = true;
  // Kept apart until now so that a page may change them to the last moment.
  if (!cacheControl_.empty()) head_.headers.emplace_back("Cache-Control", cacheControl_);
  if (expires_) head_.headers.emplace_back("Expires", httpDate(*expires_));
  for (std::string& cookie : cookies_->headerValues()) head_.headers.emplace_back("Set-Cookie", std::move(cookie));
  sink_->writeHead(head_);
}

void Response::flush() {
  // The head must reach the sink before the sink passes on any body text.
  sendHead();
  sink_->flush();
}

void Response::clear() {
  if (!buffered_) {
    throw AutomationError(errsource::kPageHost, 0x80004005,
                          "Response.Clear needs buffering: with Response.Buffer = False the output has gone out");
  }
  // Only the sink knows whether the body is still held. Status, headers and cookies are not reset
  // here.
  if (!sink_->takeBack()) {
    throw AutomationError(errsource::kPageHost, 0x80004005,
                          "Response.Clear cannot take back output that has already gone out: the page wrote more than "
                          "its host holds before sending");
  }
}

}  // namespace tavrin::platform
