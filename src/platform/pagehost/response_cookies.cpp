/*
 * Keeps the cookies a page sets and turns them into Set-Cookie values. Script calls enter through
 * the collection's table, which finds or makes the cookie by name and hands the rest to that
 * cookie's own table, served by ResponseCookieAccess. The collection and its cookies share one
 * flag with the response: setters test it before they change anything, and Response::sendHead
 * raises it just before it collects headerValues.
 */
#include "platform/pagehost/response_cookies.h"

#include "platform/automation/error.h"
#include "platform/pagehost/response_dates.h"
#include "platform/text/ascii_case.h"
#include "platform/text/url_encoding.h"

namespace tavrin::platform {

// Befriended by ResponseCookie, so that plain static functions, which the dispatch table can point
// to, reach its private fields.
struct ResponseCookieAccess {
  static ResponseCookie& of(Object& self) { return static_cast<ResponseCookie&>(self); }

  static void setValue(ResponseCookie& cookie, std::string value) {
    cookie.mayChange();
    // A cookie has a value or keys, and headerValue prefers keys, so keys left here would hide the
    // new value.
    cookie.keys_.clear();
    cookie.value_ = std::move(value);
  }

  static void setKey(ResponseCookie& cookie, std::string key, std::string value) {
    cookie.mayChange();
    // The other half of that rule: after `= "x"` and then `("a") = "1"`, the cookie is sent as
    // "a=1" and the "x" is gone.
    cookie.value_.clear();
    for (auto& [name, held] : cookie.keys_) {
      if (equalsIgnoringCase(name, key)) {
        // A key set again keeps its place and the spelling it was first given; only its value
        // changes.
        held = std::move(value);
        return;
      }
    }
    cookie.keys_.emplace_back(std::move(key), std::move(value));
  }

  static Value item(Object& self, MemberKind kind, Args args) {
    ResponseCookie& cookie = of(self);
    if (kind == kPut) {
      expectArgCount(args, 1, 2);
      // The last argument of a put is the new value, so one argument sets the whole cookie and two
      // set a key.
      if (args.size() == 1) {
        setValue(cookie, toText(args[0]));
      } else {
        setKey(cookie, toText(args[0]), toText(args[1]));
      }
      return {};
    }
    expectArgCount(args, 0, 1);
    // Empty for a cookie with keys, since setKey cleared the value; the keys are not joined here.
    if (args.empty() || args[0].isMissing()) return Value(cookie.value_);
    const std::string key = toText(args[0]);
    for (const auto& [name, value] : cookie.keys_) {
      if (equalsIgnoringCase(name, key)) return Value(value);
    }
    return Value("");
  }

  // A text attribute; line breaks and ";" would start attributes or headers of the page's choosing.
  template <std::string ResponseCookie::*Field>
  static Value text(Object& self, MemberKind kind, Args args) {
    ResponseCookie& cookie = of(self);
    if (kind == kGet) {
      expectArgCount(args, 0, 0);
      return Value(cookie.*Field);
    }
    expectArgCount(args, 1, 1);
    std::string value = toText(args[0]);
    // Checked before mayChange, so bad text gives the same error whether or not the head has gone.
    // headerValue writes these attributes without encoding and relies on this check.
    if (value.find_first_of(";\r\n") != std::string::npos) raiseInvalidProcedureCall();
    cookie.mayChange();
    cookie.*Field = std::move(value);
    return {};
  }

  template <bool ResponseCookie::*Field>
  static Value flag(Object& self, MemberKind kind, Args args) {
    ResponseCookie& cookie = of(self);
    if (kind == kGet) {
      expectArgCount(args, 0, 0);
      return Value(cookie.*Field ? kTrue : kFalse);
    }
    expectArgCount(args, 1, 1);
    const bool value = static_cast<bool>(toTruth(args[0]));
    cookie.mayChange();
    cookie.*Field = value;
    return {};
  }

  static Value sameSite(Object& self, MemberKind kind, Args args) {
    if (kind == kGet) return text<&ResponseCookie::sameSite_>(self, kind, args);
    expectArgCount(args, 1, 1);
    const std::string value = toText(args[0]);
    for (const char* known : {"", "Strict", "Lax", "None"}) {
      if (equalsIgnoringCase(value, known)) {
        // Stores the known spelling rather than the page's, so "lax" is sent as "Lax"; the empty
        // text removes the attribute. The call below does the head check and the store, and the
        // local outlives it.
        Value canonical(known);
        return text<&ResponseCookie::sameSite_>(self, kind, Args(&canonical, 1));
      }
    }
    throw AutomationError(errsource::kPageHost, errnum::kInvalidProcedureCall,
                          "SameSite is Strict, Lax or None, not '" + value + "'");
  }

  static Value expires(Object& self, MemberKind kind, Args args) {
    ResponseCookie& cookie = of(self);
    if (kind == kGet) {
      expectArgCount(args, 0, 0);
      return cookie.expires_ ? Value(httpDate(*cookie.expires_)) : Value("");
    }
    expectArgCount(args, 1, 1);
    // Worked out first, so a date that cannot be read leaves the earlier expiry in place.
    const std::chrono::system_clock::time_point moment = momentOfPageDate(args[0]);
    cookie.mayChange();
    cookie.expires_ = moment;
    return {};
  }

  static Value hasKeys(Object& self, MemberKind, Args args) {
    expectArgCount(args, 0, 0);
    return Value(of(self).keys_.empty() ? kFalse : kTrue);
  }
};

const DispatchTable& ResponseCookie::members() const {
  static const DispatchTable table{
      {"Item", kGet | kCall | kPut, &ResponseCookieAccess::item},
      {"Expires", kGet | kPut, &ResponseCookieAccess::expires},
      {"Path", kGet | kPut, &ResponseCookieAccess::text<&ResponseCookie::path_>},
      {"Domain", kGet | kPut, &ResponseCookieAccess::text<&ResponseCookie::domain_>},
      {"Secure", kGet | kPut, &ResponseCookieAccess::flag<&ResponseCookie::secure_>},
      {"HttpOnly", kGet | kPut, &ResponseCookieAccess::flag<&ResponseCookie::httpOnly_>},
      {"SameSite", kGet | kPut, &ResponseCookieAccess::sameSite},
      {"HasKeys", kGet, &ResponseCookieAccess::hasKeys},
  };
  return table;
}

std::vector<Value> ResponseCookie::enumerate() const {
  std::vector<Value> keys;
  for (const auto& [key, value] : keys_) keys.emplace_back(key);
  return keys;
}

std::string ResponseCookie::headerValue() const {
  std::string header = urlEncode(name_) + "=";
  if (keys_.empty()) {
    header += urlEncode(value_);
  } else {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (i > 0) header += '&';
      // Each part is encoded alone while the joining "=" and "&" stay literal. That lets
      // RequestCookies recognize the keys when the cookie comes back: "lang=fr&theme=dark".
      header += urlEncode(keys_[i].first) + "=" + urlEncode(keys_[i].second);
    }
  }
  if (expires_) header += "; expires=" + httpDate(*expires_);
  if (!domain_.empty()) header += "; domain=" + domain_;
  // The path starts as "/", so it is sent unless the page sets it to empty text.
  if (!path_.empty()) header += "; path=" + path_;
  if (secure_) header += "; secure";
  if (httpOnly_) header += "; HttpOnly";
  if (!sameSite_.empty()) header += "; SameSite=" + sameSite_;
  return header;
}

const std::shared_ptr<ResponseCookie>& ResponseCookies::cookie(const std::string& name) {
  // The search comes before the checks, so a cookie already made can still be read after the head
  // has gone; only a new name raises then. The returned reference points into the vector and may
  // dangle once another cookie is added, so callers copy the pointer.
  for (const auto& [held, cookie] : cookies_) {
    if (equalsIgnoringCase(held, name)) return cookie;
  }
  // A nameless cookie has no header a browser reads.
  if (name.empty()) raiseInvalidProcedureCall();
  if (*headSent_) raiseHeadSent();
  return cookies_.emplace_back(name, std::make_shared<ResponseCookie>(name, headSent_)).second;
}

std::vector<std::string> ResponseCookies::headerValues() const {
  std::vector<std::string> values;
  values.reserve(cookies_.size());
  for (const auto& [name, cookie] : cookies_) values.push_back(cookie->headerValue());
  return values;
}

std::vector<Value> ResponseCookies::enumerate() const {
  std::vector<Value> names;
  for (const auto& [name, cookie] : cookies_) names.emplace_back(name);
  return names;
}

const DispatchTable& ResponseCookies::members() const {
  static const DispatchTable table{
      {"Item", kGet | kCall | kPut,
       [](Object& self, MemberKind kind, Args args) -> Value {
         auto& cookies = static_cast<ResponseCookies&>(self);
         if (kind == kPut) {
           expectArgCount(args, 2, 3);
           ObjectRef cookie = cookies.cookie(toText(args[0]));
           // Drops the cookie's name: ("c", "k", "v") goes on as ("k", "v") and sets a key, ("c",
           // "v") goes on as ("v") and sets the value.
           return cookie->invoke("Item", kPut, args.subspan(1));
         }
         expectArgCount(args, 1, 1);
         return Value(ObjectRef(cookies.cookie(toText(args[0]))));
       }},
      {"Count", kGet,
       [](Object& self, MemberKind, Args args) -> Value {
         expectArgCount(args, 0, 0);
         return Value(static_cast<std::int32_t>(static_cast<ResponseCookies&>(self).cookies_.size()));
       }},
  };
  return table;
}

}  // namespace tavrin::platform
