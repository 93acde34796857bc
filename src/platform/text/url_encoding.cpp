/*
 * Converts text to and from the encoding of forms and query strings, and escapes text for HTML.
 * Splitting a query string relies on urlDecode for each name and value, and urlDecode on
 * hexDigitValue for its escapes.
 */
#include "platform/text/url_encoding.h"

namespace tavrin::platform {

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string urlDecode(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      decoded += ' ';
    } else if (c == '%' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0 && hexDigitValue(text[i + 2]) >= 0) {
      // "%2B" gives 2 * 16 + 11 = 43, a plus sign. It goes straight to the output, so it is not
      // taken for a space.
      decoded += static_cast<char>(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2]));
      i += 2;
    } else {
      decoded += c;
    }
  }
  return decoded;
}

std::string urlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (const char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.' || c == '*';
    if (plain) {
      encoded += c;
    } else if (c == ' ') {
      encoded += '+';
    } else {
      // Made unsigned because a negative char would index outside kHex. The byte 0xE9 becomes
      // "%E9".
      const auto byte = static_cast<unsigned char>(c);
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

std::vector<std::pair<std::string, std::string>> parseUrlEncoded(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  while (!text.empty()) {
    const std::size_t end = text.find('&');
    const std::string_view piece = text.substr(0, end);
    // Without another "&" the rest becomes empty, which ends the loop after this piece.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (piece.empty()) continue;
    // Splits at the first "=" and before decoding, so "a=b=c" has the value "b=c" and an encoded
    // "%3D" or "%26" stays part of its name or value. A piece without "=" gets an empty value.
    const std::size_t equals = piece.find('=');
    pairs.emplace_back(urlDecode(piece.substr(0, equals)),
                       equals == std::string_view::npos ? std::string() : urlDecode(piece.substr(equals + 1)));
  }
  return pairs;
}

std::string htmlEncode(std::string_view text) {
  std::string encoded;
  encoded.reserve(text.size());
  // Runs of plain characters go over whole: most text has few characters to escape.
  while (!text.empty()) {
    const std::size_t special = text.find_first_of("<>&\"");
    encoded.append(text.substr(0, special));
    if (special == std::string_view::npos) break;
    switch (text[special]) {
      case '<': encoded += "&lt;"; break;
      case '>': encoded += "&gt;"; break;
      case '&': encoded += "&amp;"; break;
      // Only the double quote is left here, as the search stops at just these four characters.
      default: encoded += "&quot;"; break;
    }
    text.remove_prefix(special + 1);
  }
  return encoded;
}

}  // namespace tavrin::platform
