#pragma once
// The bytes a shared store keeps for a session and for each application value.
// Version 1, little-endian throughout:
//   session      "TS" 1, u32 timeout (minutes), u32 count, count x (name, value)
//   application  "TA" 1, name, value
//   name, text   u32 length, UTF-8 bytes
//   value        one tag byte, then: 'E' Empty, 'N' Null (nothing); 'B' Boolean
//                and 'h' Integer (i16); 'i' Long (i32); 'd' Double and 't' Date
//                (f64); 's' text; 'a' array: u8 dimensions (1 to 60), i32 upper
//                bound of each (-1 for an empty one), then every element, row-major.
// Decoding trusts nothing: every length is checked against what is left,
// arrays nest at most 16 deep, and the result must fit the holder's bound.
// Nothing in the bytes is ever run.

#include <string>
#include <string_view>
#include <utility>

#include "host/serve/state_store.h"

namespace tavrin::host::serve {

std::string encodeSession(const StoredSession& session);
// Throws StateUnavailable naming what is wrong with the bytes.
StoredSession decodeSession(std::string_view bytes);

std::string encodeApplicationValue(std::string_view name, const platform::Value& value);
// The name and value; throws StateUnavailable as decodeSession does.
std::pair<std::string, platform::Value> decodeApplicationValue(std::string_view bytes);

}  // namespace tavrin::host::serve
