/*
 * Splits Cookie header text into pairs and serves them to page scripts as a read-only collection.
 * parseCookieHeader decodes the names but leaves the values raw, because the constructor, through
 * cookieValue, looks for a literal "=" in the raw text to tell a keyed cookie from a plain one,
 * and decodes only then. Lookups take text as a name in any letter case and anything else as a
 * position counted from 1.
 */
#include "platform/pagehost/request_cookies.h"

#include <memory>

#include "platform/automation/error.h"
#include "platform/text/ascii_case.h"
#include "platform/text/url_encoding.h"

namespace tavrin::platform {
namespace {

// A cookie with keys: its whole text and the keys, decoded.
class KeyedCookie final : public Object {
 public:
  KeyedCookie(std::string text, std::vector<std::pair<std::string, std::string>> keys)
      : text_(std::move(text)), keys_(std::move(keys)) {}

  const DispatchTable& members() const override {
    static const DispatchTable table{
        {"Item", kGet | kCall,
         [](Object& self, MemberKind, Args args) -> Value {
           expectArgCount(args, 0, 1);
           const auto& cookie = static_cast<KeyedCookie&>(self);
           if (args.empty() || args[0].isMissing()) return Value(cookie.text_);
           // A non-text argument is a position, so `(1)` reads the value of the first key while
           // `("1")` looks for a key named 1.
           if (args[0].type() != ValueType::Text) return Value(cookie.keyAt(args[0]).second);
           for (const auto& [key, value] : cookie.keys_) {
             if (equalsIgnoringCase(key, args[0].text())) return Value(value);
           }
           return Value("");
         }},
        {"HasKeys", kGet,
         [](Object&, MemberKind, Args args) -> Value {
           expectArgCount(args, 0, 0);
           // Constant, because cookieValue makes this object only for a raw value with "="; a
           // plain cookie is Text and never gets here.
           return Value(kTrue);
         }},
        {"Count", kGet,
         [](Object& self, MemberKind, Args args) -> Value {
           expectArgCount(args, 0, 0);
           return Value(static_cast<std::int32_t>(static_cast<KeyedCookie&>(self).keys_.size()));
         }},
        {"Key", kGet | kCall,
         [](Object& self, MemberKind, Args args) -> Value {
           expectArgCount(args, 1, 1);
           return Value(static_cast<KeyedCookie&>(self).keyAt(args[0]).first);
         }},
    };
    return table;
  }

  std::vector<Value> enumerate() const override {
    std::vector<Value> keys;
    for (const auto& [key, value] : keys_) keys.emplace_back(key);
    return keys;
  }

 private:
  const std::pair<std::string, std::string>& keyAt(const Value& position) const {
    const std::int32_t index = toInt32(position);
    // Zero needs the first test: it would pass the size test and then index one before the start.
    if (index < 1 || static_cast<std::size_t>(index) > keys_.size()) raiseInvalidProcedureCall();
    return keys_[static_cast<std::size_t>(index - 1)];
  }

  std::string text_;
  std::vector<std::pair<std::string, std::string>> keys_;
};

// Text for a plain cookie; an object for one whose text is "key=value&key=value".
Value cookieValue(std::string_view raw) {
  // The test is on the raw text, before decoding: "a%3Db" stays plain and reads as "a=b", while
  // "lang=fr&theme=dark" becomes an object with two keys.
  if (raw.find('=') == std::string_view::npos) return Value(urlDecode(raw));
  return Value(ObjectRef(std::make_shared<KeyedCookie>(urlDecode(raw), parseUrlEncoded(raw))));
}

}  // namespace

std::vector<std::pair<std::string, std::string>> parseCookieHeader(std::string_view header) {
  std::vector<std::pair<std::string, std::string>> cookies;
  while (!header.empty()) {
    // For "a=1; b=2" the first round takes "a=1" and leaves " b=2"; the trimming below removes the
    // leading blank.
    const std::size_t end = header.find(';');
    std::string_view piece = header.substr(0, end);
    // The last piece needs its own case: npos + 1 wraps to 0, so substr would give the whole
    // header back and the loop would not end.
    header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
    while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
    while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
    // Only the first "=" splits, so "c=lang=fr" gives the name "c" and the raw value "lang=fr". A
    // piece without one becomes a name with an empty value.
    const std::size_t equals = piece.find('=');
    if (piece.empty() || equals == 0) continue;
    cookies.emplace_back(urlDecode(piece.substr(0, equals)),
                         equals == std::string_view::npos ? std::string() : std::string(piece.substr(equals + 1)));
  }
  return cookies;
}

RequestCookies::RequestCookies(std::vector<std::pair<std::string, std::string>> cookies) {
  for (auto& [name, raw] : cookies) {
    // A name sent twice (a cookie of a path and one of the site) reads as the first, as browsers send the nearer first.
    bool known = false;
    // The scan ends before the name is moved from, and a repeated name is dropped whole, so
    // positions and Count run over distinct names.
    for (const auto& [held, value] : cookies_) known = known || equalsIgnoringCase(held, name);
    if (!known) cookies_.emplace_back(std::move(name), cookieValue(raw));
  }
}

Value RequestCookies::item(const Value& key) const {
  if (key.type() != ValueType::Text) {
    const std::int32_t index = toInt32(key);
    if (index < 1 || static_cast<std::size_t>(index) > cookies_.size()) raiseInvalidProcedureCall();
    return cookies_[static_cast<std::size_t>(index - 1)].second;
  }
  for (const auto& [name, value] : cookies_) {
    if (equalsIgnoringCase(name, key.text())) return value;
  }
  // An absent name is empty text rather than Empty or an error, the same as a cookie sent with no
  // value.
  return Value("");
}

std::vector<Value> RequestCookies::enumerate() const {
  std::vector<Value> names;
  for (const auto& [name, value] : cookies_) names.emplace_back(name);
  return names;
}

const DispatchTable& RequestCookies::members() const {
  static const DispatchTable table{
      {"Item", kGet | kCall,
       [](Object& self, MemberKind, Args args) -> Value {
         expectArgCount(args, 1, 1);
         return static_cast<RequestCookies&>(self).item(args[0]);
       }},
      {"Count", kGet,
       [](Object& self, MemberKind, Args args) -> Value {
         expectArgCount(args, 0, 0);
         return Value(static_cast<std::int32_t>(static_cast<RequestCookies&>(self).cookies_.size()));
       }},
      {"Key", kGet | kCall,
       [](Object& self, MemberKind, Args args) -> Value {
         expectArgCount(args, 1, 1);
         // Taken from enumerate, so `Key(n)` is the nth name that For Each visits, and `Item(n)`
         // is its value.
         const std::vector<Value> names = static_cast<RequestCookies&>(self).enumerate();
         const std::int32_t index = toInt32(args[0]);
         if (index < 1 || static_cast<std::size_t>(index) > names.size()) raiseInvalidProcedureCall();
         return names[static_cast<std::size_t>(index - 1)];
       }},
  };
  return table;
}

}  // namespace tavrin::platform
