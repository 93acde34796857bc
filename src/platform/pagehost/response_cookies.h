#pragma once
// Response.Cookies: the cookies a page sets, sent as Set-Cookie headers with the head.
//
// `Response.Cookies(name) = value` sets a cookie's value, `Response.Cookies(name)(key) = value`
// one of its keys (a cookie holds a value or keys, never both); the cookie of a name,
// made when first named, has `Expires` (a date), `Path` (default "/"), `Domain`,
// `Secure`, `HttpOnly`, `SameSite` ("Strict", "Lax", "None" or empty) and `HasKeys`.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/automation/object.h"

namespace tavrin::platform {

// Set by the response once its head has gone out; from then on a cookie change
// raises the classic error.
using HeadSentFlag = std::shared_ptr<const bool>;

// The classic error of a change to the head after it has gone out.
[[noreturn]] void raiseHeadSent();

class ResponseCookie final : public Object {
 public:
  ResponseCookie(std::string name, HeadSentFlag headSent) : name_(std::move(name)), headSent_(std::move(headSent)) {}
  const DispatchTable& members() const override;
  std::vector<Value> enumerate() const override;

  // "name=value; expires=...; domain=...; path=/; secure; HttpOnly; SameSite=Lax", names and values URL-encoded.
  std::string headerValue() const;

 private:
  friend struct ResponseCookieAccess;

  void mayChange() const {
    if (*headSent_) raiseHeadSent();
  }

  std::string name_;
  HeadSentFlag headSent_;
  std::string value_;
  std::vector<std::pair<std::string, std::string>> keys_;  // in the order first set
  std::optional<std::chrono::system_clock::time_point> expires_;
  std::string path_ = "/";
  std::string domain_;
  std::string sameSite_;
  bool secure_ = false;
  bool httpOnly_ = false;
};

class ResponseCookies final : public Object {
 public:
  explicit ResponseCookies(HeadSentFlag headSent) : headSent_(std::move(headSent)) {}
  const DispatchTable& members() const override;
  std::vector<Value> enumerate() const override;

  // The cookie of that name in any letter case, made when first named.
  const std::shared_ptr<ResponseCookie>& cookie(const std::string& name);
  // One Set-Cookie value per cookie, in the order the page first named them.
  std::vector<std::string> headerValues() const;

 private:
  HeadSentFlag headSent_;
  std::vector<std::pair<std::string, std::shared_ptr<ResponseCookie>>> cookies_;
};

}  // namespace tavrin::platform
