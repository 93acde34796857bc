#pragma once
// URL encoding as forms and query strings use it, and HTML encoding of text.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrin::platform {

// The value of a hexadecimal digit, or -1 for any other character.
int hexDigitValue(char c);

// "+" is a space and "%41" is "A"; a "%" without two hex digits stays as it is.
std::string urlDecode(std::string_view text);

// Letters, digits and "-_.*" stay; a space becomes "+"; every other byte "%XX".
std::string urlEncode(std::string_view text);

// "a=1&b=x+y" as (name, value) pairs in order, both decoded; empty pieces are skipped.
std::vector<std::pair<std::string, std::string>> parseUrlEncoded(std::string_view text);

// "<", ">", "&" and '"' as entities; everything else as it stands.
std::string htmlEncode(std::string_view text);

}  // namespace tavrin::platform
