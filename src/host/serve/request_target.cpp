/*
 * Turns a request's target into a normalised path and an untouched query. parseRequestTarget
 * reduces an absolute URL to its path, cuts off the query, decodes what is left once, and only
 * then splits it into segments, so that dots written as escapes are resolved like plain ones.
 * encodePath goes the other way, for a path that is sent back to the client.
 */
#include "host/serve/request_target.h"

#include <vector>

#include "platform/files/virtual_path.h"
#include "platform/text/url_encoding.h"

namespace tavrin::host::serve {
namespace {

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// Decodes %XX escapes once. An escaped "/" or "\" is refused rather than taken
// as a separator or a name byte: either reading would let a URL name a path
// other than the one its slashes show.
std::optional<std::string> percentDecode(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    char c = text[at];
    if (c == '%') {
      // Both digits must be there: "%4" at the end of the text is refused.
      if (at + 2 >= text.size()) return std::nullopt;
      const int high = platform::hexDigitValue(text[at + 1]);
      const int low = platform::hexDigitValue(text[at + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      c = static_cast<char>(high * 16 + low);
      // Tested here because only an escaped slash is refused; a plain one separates segments. The
      // backslash is refused below in either form.
      if (c == '/') return std::nullopt;
      // Steps over the digits, so the result is not decoded again: "%2541" becomes "%41", not "A".
      at += 2;
    }
    if (c == '\\' || isControl(static_cast<unsigned char>(c))) return std::nullopt;
    decoded.push_back(c);
  }
  return decoded;
}

// An absolute URL's path: "http://host/x" gives "/x".
std::optional<std::string_view> originForm(std::string_view target) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (target.size() >= scheme.size() && target.substr(0, scheme.size()) == scheme) {
      const std::size_t slash = target.find('/', scheme.size());
      return slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
    }
  }
  if (target.empty() || target.front() != '/') return std::nullopt;
  return target;
}

}  // namespace

std::optional<RequestTarget> parseRequestTarget(std::string_view target) {
  const std::optional<std::string_view> origin = originForm(target);
  if (!origin) return std::nullopt;
  RequestTarget result;
  std::string_view rawPath = *origin;
  // Cut before decoding, so that an escaped "?" (%3F) stays part of the path.
  if (const std::size_t question = rawPath.find('?'); question != std::string_view::npos) {
    result.query = rawPath.substr(question + 1);
    rawPath = rawPath.substr(0, question);
  }
  if (rawPath.find('#') != std::string_view::npos) return std::nullopt;
  const std::optional<std::string> decoded = percentDecode(rawPath);
  if (!decoded) return std::nullopt;

  std::vector<std::string_view> segments;
  // The segments are views, so `decoded` must stay unchanged until the loop has copied them.
  if (!platform::appendPathSegments(segments, *decoded)) return std::nullopt;
  for (std::string_view segment : segments) result.path.append("/").append(segment);
  if (result.path.empty()) result.path = "/";
  // Read from the decoded text because the rebuilt path has lost the ending: "/a/" gives "/a" with
  // this flag set.
  result.endsInSlash = decoded->ends_with('/') || decoded->ends_with("/.") || decoded->ends_with("/..");
  return result;
}

std::string encodePath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : path) {
    // Unsigned, so that a byte from 0x80 up gives a valid index: 0xC3 becomes "%C3".
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 15];
    }
  }
  return encoded;
}

}  // namespace tavrin::host::serve
