// The text built-ins. Text is UTF-8; lengths and positions count characters.
#include <cstdint>
#include <string>

#include "host/script/builtins/builtin_functions.h"
#include "platform/automation/error.h"
#include "platform/text/ascii_case.h"
#include "platform/text/utf8.h"

namespace tavrin::host::builtins {
namespace {

// Implements the text functions on UTF-8 strings while scripts see character positions. A
// character is counted by its first byte, which this test tells from the bytes that continue it.
// Arguments are checked by the small helpers, turned into byte offsets by byteOffset, used with
// the ordinary string operations, and turned back by characterIndex and position. Scripts count
// from 1 and the helpers from 0, hence the steps of one between them. Ignoring case folds only
// ASCII letters, which leaves byte offsets unchanged.
bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Counts the bytes that start a character, so an é stored in two bytes counts once.
std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  for (char byte : text) count += !isContinuation(byte);
  return count;
}

// The byte offset of character `index` (0-based); the text's size past its end.
std::size_t byteOffset(std::string_view text, std::size_t index) {
  std::size_t offset = 0;
  while (offset < text.size() && index > 0) {
    // Steps over the first byte and then the continuation bytes, so the offset lands on the start
    // of a character or the end of the text.
    ++offset;
    while (offset < text.size() && isContinuation(text[offset])) ++offset;
    --index;
  }
  return offset;
}

// The offset must stand at the start of a character; the characters before it are then its 0-based
// index.
std::size_t characterIndex(std::string_view text, std::size_t offset) { return characterCount(text.substr(0, offset)); }

// A count or position argument: a whole number that is not negative.
std::size_t countArgument(const Value& value, std::string_view function) {
  const std::int32_t count = platform::toInt32(value);
  if (count < 0) raiseInvalidCall(function);
  return static_cast<std::size_t>(count);
}

// Positions start at 1, so 0 is refused here, while countArgument accepts it.
std::size_t positionArgument(const Value& value, std::string_view function) {
  const std::int32_t position = platform::toInt32(value);
  if (position < 1) raiseInvalidCall(function);
  return static_cast<std::size_t>(position);
}

// Left out or 0 compares exactly and 1 ignores case. Other modes are an error under the caller's
// name.
bool textCompare(const Value& compare, std::string_view function) {
  if (compare.isMissing()) return false;
  const std::int32_t mode = platform::toInt32(compare);
  if (mode != 0 && mode != 1) raiseInvalidCall(function);
  return mode == 1;
}

// Where `needle` first stands in `haystack` at or after byte `from`.
std::size_t find(const std::string& haystack, const std::string& needle, std::size_t from, bool ignoreCase) {
  if (!ignoreCase) return haystack.find(needle, from);
  // The offset found in the lowered copy is valid in the original, because lowering ASCII letters
  // changes no byte's place.
  return platform::lowerAscii(haystack).find(platform::lowerAscii(needle), from);
}

// `before` is the last byte at which a match may start, not where it must end. npos searches the
// whole text.
std::size_t findLast(const std::string& haystack, const std::string& needle, std::size_t before, bool ignoreCase) {
  if (!ignoreCase) return haystack.rfind(needle, before);
  return platform::lowerAscii(haystack).rfind(platform::lowerAscii(needle), before);
}

Value position(std::size_t characters) { return Value(static_cast<std::int32_t>(characters)); }

// Null is returned without calling the transform, so transforms only handle text.
template <class Transform>
Value mapText(Args args, Transform transform) {
  if (args[0].isNull()) return args[0];
  return Value(transform(platform::toText(args[0])));
}

// Strips spaces only; tabs and line breaks stay.
std::string trimmed(std::string text, bool front, bool back) {
  const std::size_t first = front ? text.find_first_not_of(' ') : 0;
  if (first == std::string::npos) return {};
  // When only the back is trimmed and the text is blank, this is npos, and last - first + 1 wraps
  // round to 0, which gives empty text.
  const std::size_t last = back ? text.find_last_not_of(' ') : text.size() - 1;
  return text.substr(first, last - first + 1);
}

}  // namespace

Value len(const BuiltinContext&, Args args) {
  if (args[0].isNull()) return args[0];
  return position(characterCount(platform::toText(args[0])));
}

Value left(const BuiltinContext&, Args args) {
  // Read before the text, so a negative count is an error even when the text is Null.
  const std::size_t count = countArgument(args[1], "Left");
  return mapText(args, [&](const std::string& text) { return text.substr(0, byteOffset(text, count)); });
}

Value right(const BuiltinContext&, Args args) {
  const std::size_t count = countArgument(args[1], "Right");
  return mapText(args, [&](const std::string& text) {
    const std::size_t characters = characterCount(text);
    // A count larger than the text starts at 0 and returns it whole. For 5 characters and a count
    // of 2, the cut is at index 3.
    return text.substr(byteOffset(text, characters > count ? characters - count : 0));
  });
}

Value mid(const BuiltinContext&, Args args) {
  if (given(args, 2) && args[2].isNull()) platform::raiseInvalidUseOfNull();  // before the start is looked at
  const std::size_t start = positionArgument(args[1], "Mid");
  const bool bounded = given(args, 2);
  const std::size_t count = bounded ? countArgument(args[2], "Mid") : 0;
  return mapText(args, [&](const std::string& text) {
    // A start past the end lands on the text's size, so the result is empty and not an error.
    const std::size_t from = byteOffset(text, start - 1);
    if (!bounded) return text.substr(from);
    // The count is measured in the part that begins at from, so byteOffset yields a byte length
    // that substr can use directly.
    return text.substr(from, byteOffset(std::string_view(text).substr(from), count));
  });
}

Value inStr(const BuiltinContext&, Args args) {
  // InStr(text, part) or InStr(start, text, part[, compare]).
  const bool withStart = args.size() >= 3;
  const std::size_t start = withStart ? positionArgument(args[0], "InStr") : 1;
  const Value& haystack = args[withStart ? 1 : 0];
  const Value& needle = args[withStart ? 2 : 1];
  // The fourth argument is only touched when it exists; a missing value stands in for it and
  // selects the exact comparison.
  const bool ignoreCase = textCompare(args.size() == 4 ? args[3] : Value(platform::MissingArgument{}), "InStr");
  // Comes after the start and compare checks, so bad values there are errors even when a text is
  // Null.
  if (haystack.isNull() || needle.isNull()) return Value(platform::NullValue{});
  const std::string text = platform::toText(haystack);
  const std::string part = platform::toText(needle);
  const std::size_t from = byteOffset(text, start - 1);
  // byteOffset stops at the end, so a start that is too far has to be caught here. Otherwise an
  // empty part would be found there: InStr(9, "abc", "") gives 0, while a start of 4 gives 4.
  if (start - 1 > characterCount(text)) return position(0);
  const std::size_t found = find(text, part, from, ignoreCase);
  return position(found == std::string::npos ? 0 : characterIndex(text, found) + 1);
}

// Unlike InStr, InStrRev has no Null result: a Null argument is an error.
Value inStrRev(const BuiltinContext&, Args args) {
  const std::string text = platform::toText(args[0]);
  const std::string part = platform::toText(args[1]);
  const bool ignoreCase = textCompare(given(args, 3) ? args[3] : Value(platform::MissingArgument{}), "InStrRev");
  std::size_t before = std::string::npos;
  if (given(args, 2)) {
    const std::int32_t start = platform::toInt32(args[2]);
    // -1 means the end of the text, the same as leaving the start out.
    if (start == 0 || start < -1) raiseInvalidCall("InStrRev");
    if (start != -1) {
      if (static_cast<std::size_t>(start) > characterCount(text)) return position(0);
      if (part.empty()) return position(static_cast<std::size_t>(start));
      // The match must end at or before the start character. For "abcabc", part "abc" and start 5,
      // end is 5 and before is 2, so the match at position 1 is found.
      const std::size_t end = byteOffset(text, static_cast<std::size_t>(start));
      // Without this test the subtraction below would wrap to a huge offset and search the whole
      // text.
      if (part.size() > end) return position(0);
      before = end - part.size();
    }
  }
  const std::size_t found = findLast(text, part, before, ignoreCase);
  return position(found == std::string::npos ? 0 : characterIndex(text, found) + 1);
}

Value lCase(const BuiltinContext&, Args args) {
  // Only ASCII letters change; accented and other letters stay as they are.
  return mapText(args, [](const std::string& text) { return platform::lowerAscii(text); });
}

Value uCase(const BuiltinContext&, Args args) {
  return mapText(args, [](const std::string& text) { return platform::upperAscii(text); });
}

Value trim(const BuiltinContext&, Args args) {
  return mapText(args, [](std::string text) { return trimmed(std::move(text), true, true); });
}

Value lTrim(const BuiltinContext&, Args args) {
  return mapText(args, [](std::string text) { return trimmed(std::move(text), true, false); });
}

Value rTrim(const BuiltinContext&, Args args) {
  return mapText(args, [](std::string text) { return trimmed(std::move(text), false, true); });
}

// A Null argument is an error, as in Split and Join.
Value replace(const BuiltinContext& context, Args args) {
  const std::string text = platform::toText(args[0]);
  const std::string part = platform::toText(args[1]);
  const std::string replacement = platform::toText(args[2]);
  const std::size_t start = given(args, 3) ? positionArgument(args[3], "Replace") : 1;
  // -1 sets no limit, and 0 replaces nothing.
  std::int32_t remaining = given(args, 4) ? platform::toInt32(args[4]) : -1;
  if (remaining < -1) raiseInvalidCall("Replace");
  const bool ignoreCase = textCompare(given(args, 5) ? args[5] : Value(platform::MissingArgument{}), "Replace");
  // The result starts where the search starts, as the language has it.
  const std::string searched = text.substr(byteOffset(text, start - 1));
  // An empty part matches everywhere without moving forward, so it has to return before the loop.
  if (part.empty()) return Value(searched);
  std::string result;
  std::size_t from = 0;
  while (remaining != 0) {
    // Polled on each pass, since the text may hold a great many matches.
    context.deadline->poll();
    const std::size_t found = find(searched, part, from, ignoreCase);
    if (found == std::string::npos) break;
    // The text between matches is copied from the unlowered string, so its case is kept even when
    // the search ignores case.
    result.append(searched, from, found - from).append(replacement);
    // The search goes on after the match and never looks into the replacement: "aaa" with "aa"
    // replaced by "b" gives "ba".
    from = found + part.size();
    // An unlimited count stays at -1 and so never reaches the loop's end value of 0.
    if (remaining > 0) --remaining;
  }
  result.append(searched, from, std::string::npos);
  return Value(std::move(result));
}

Value string(const BuiltinContext& context, Args args) {
  // Checked before the Null test, so a negative count is an error even when the character is Null.
  const std::size_t count = countArgument(args[0], "String");
  if (args[1].isNull()) return args[1];
  std::string character;
  if (args[1].type() == platform::ValueType::Text) {
    const std::string& text = args[1].text();
    if (text.empty()) raiseInvalidCall("String");
    // Only the first character is repeated, with all its bytes.
    character = text.substr(0, byteOffset(text, 1));
  } else {
    // chr expects an argument list, so the code is wrapped in a list of one. A code out of range
    // is therefore reported under Chr.
    const Value code[] = {args[1]};
    character = chr(context, code).text();
  }
  std::string result;
  result.reserve(count * character.size());
  for (std::size_t i = 0; i < count; ++i) {
    context.deadline->poll();
    result += character;
  }
  return Value(std::move(result));
}

Value space(const BuiltinContext&, Args args) { return Value(std::string(countArgument(args[0], "Space"), ' ')); }

Value asc(const BuiltinContext&, Args args) {
  const std::string text = platform::toText(args[0]);
  if (text.empty()) raiseInvalidCall("Asc");
  std::string_view rest = text;
  const char32_t code = platform::takeUtf8(rest).value_or(platform::kReplacementCharacter);
  // Codes above 32767 widen to 32 bits and so stay positive, unlike the result of AscW.
  return code <= 0x7FFF ? Value(static_cast<std::int16_t>(code)) : Value(static_cast<std::int32_t>(code));
}

Value chr(const BuiltinContext&, Args args) {
  const std::int32_t codePoint = platform::toInt32(args[0]);
  // Refuses surrogate halves along with numbers outside Unicode, as UTF-8 cannot encode them.
  const bool valid = codePoint >= 0 && codePoint <= 0x10FFFF && !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
  if (!valid) raiseInvalidCall("Chr");
  std::string text;
  platform::appendUtf8(text, static_cast<char32_t>(codePoint));
  return Value(std::move(text));
}

Value strComp(const BuiltinContext&, Args args) {
  // Comes before the compare mode is read, so a bad mode goes unnoticed when either text is Null.
  if (args[0].isNull() || args[1].isNull()) return Value(platform::NullValue{});
  const bool ignoreCase = textCompare(given(args, 2) ? args[2] : Value(platform::MissingArgument{}), "StrComp");
  std::string a = platform::toText(args[0]);
  std::string b = platform::toText(args[1]);
  if (ignoreCase) {
    a = platform::lowerAscii(a);
    b = platform::lowerAscii(b);
  }
  // Compares bytes, which for UTF-8 is the order of the code points. Only the sign of the result
  // is defined, so it is reduced to -1, 0 or 1.
  const int order = a.compare(b);
  return Value(static_cast<std::int16_t>(order < 0 ? -1 : order > 0 ? 1 : 0));
}

Value strReverse(const BuiltinContext&, Args args) {
  const std::string text = platform::toText(args[0]);
  std::string reversed;
  reversed.reserve(text.size());
  // Whole characters move, their bytes keep their order.
  for (std::size_t end = text.size(); end > 0;) {
    // Starts at a character's last byte and backs up to its first, so the range from start to end
    // holds one whole character.
    std::size_t start = end - 1;
    while (start > 0 && isContinuation(text[start])) --start;
    reversed.append(text, start, end - start);
    end = start;
  }
  return Value(std::move(reversed));
}

// ChrW takes a 16-bit code, negative ones counted from 65536; a lone surrogate half has no UTF-8 form.
Value chrW(const BuiltinContext& context, Args args) {
  const std::int32_t code = platform::toInt32(args[0]);
  if (code < -32768 || code > 65535) raiseInvalidCall("ChrW");
  // -1 becomes 65535. Codes that fall in the surrogate range, such as -10240 (0xD800), are then
  // refused by chr.
  const Value unit[] = {Value(code < 0 ? code + 65536 : code)};
  return chr(context, unit);
}

// AscW gives the first UTF-16 code unit, as a 16-bit integer that may be negative.
Value ascW(const BuiltinContext&, Args args) {
  const std::string text = platform::toText(args[0]);
  if (text.empty()) raiseInvalidCall("AscW");
  std::string_view rest = text;
  char32_t code = platform::takeUtf8(rest).value_or(platform::kReplacementCharacter);
  // A character beyond 16 bits gives its first surrogate half: U+1F600 becomes 0xD83D, which the
  // cast below turns into -10179.
  if (code > 0xFFFF) code = 0xD800 + ((code - 0x10000) >> 10);
  return Value(static_cast<std::int16_t>(static_cast<std::uint16_t>(code)));
}

}  // namespace tavrin::host::builtins
