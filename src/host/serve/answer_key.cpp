/*
 * Turns a request into the text its answer is kept under, and tells whether it belongs to a
 * session. Key pieces are appended in a fixed order, so the same inputs give the same key.
 */
#include "host/serve/answer_key.h"

#include "host/serve/session_cookie.h"

namespace tavrin::host::serve {
namespace {

// "GET" becomes "3:GET". The pieces "ab", "c" give "2:ab1:c", while "a", "bc" give "1:a2:bc".
void append(std::string& key, std::string_view piece) {
  key += std::to_string(piece.size());
  key += ':';
  key += piece;
}

}  // namespace

std::string answerKey(const SiteRequest& request, const AnswerKeyInputs& inputs) {
  std::string key;
  key.reserve(64 + request.target().size() + request.body().size());
  append(key, request.method_string());
  append(key, inputs.page);
  append(key, request.target());
  // A missing header reads as empty and still adds "0:", so later pieces keep their place.
  append(key, request[http::field::content_type]);
  append(key, request.body());
  for (const auto& field : request) {
    if (field.name() == http::field::cookie) append(key, field.value());
  }
  // Cookies end here: a server variable cannot pass for one more Cookie header.
  key += '|';
  key += inputs.passesGate ? '1' : '0';
  // The order counts: the same variables listed differently make another key.
  for (const auto& [name, value] : inputs.serverVariables) {
    append(key, name);
    append(key, value);
  }
  return key;
}

bool carriesSessionCookie(const SiteRequest& request) {
  std::vector<std::pair<std::string, std::string>> cookies;
  for (const auto& field : request) {
    if (field.name() == http::field::cookie) cookies.emplace_back("Cookie", field.value());
  }
  return !cookies.empty() && sessionCookieOf(cookies).has_value();
}

}  // namespace tavrin::host::serve
