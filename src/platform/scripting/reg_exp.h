#pragma once
// "RegExp": the page language's regular-expression object. Members: Pattern, IgnoreCase, Global and
// Multiline; Test, Replace (with $1..$99, $&, $`, $' and $$ in the replacement) and Execute, which gives
// a Matches collection (Count, Item, For Each) of Match objects (Value, FirstIndex, Length, SubMatches).
// Positions and lengths count characters, as the language's text functions do.

#include "platform/automation/object.h"

namespace tavrin::platform {

inline constexpr const char* kRegExpProgId = "RegExp";

// A new RegExp with an empty pattern and every option off.
ObjectRef createRegExp();

}  // namespace tavrin::platform
