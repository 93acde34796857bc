// The array built-ins: Split, Join, Filter, UBound, LBound and Array.
#include <cstdint>
#include <string>
#include <vector>

#include "host/script/builtins/builtin_functions.h"
#include "platform/automation/error.h"
#include "platform/automation/value_array.h"
#include "platform/text/ascii_case.h"

namespace tavrin::host::builtins {
namespace {

// Hands back a reference, not a copy, so the result must not be used once the argument value is
// gone. Anything but an array, Null and Empty included, is a Type mismatch here; a caller that
// wants another error has to test for it first, as join does.
const platform::ValueArray& arrayArgument(const Value& value) {
  if (value.type() != platform::ValueType::Array) platform::raiseTypeMismatch();
  return *value.array();
}

// Turns the optional second argument of UBound and LBound, which counts from 1, into an index from
// 0. For an array of two dimensions, 2 gives index 1, while 0 and 3 raise. An array without
// dimensions refuses even the default of 1.
std::size_t dimensionArgument(const platform::ValueArray& array, Args args) {
  const std::int32_t dimension = given(args, 1) ? platform::toInt32(args[1]) : 1;
  // Without the test for less than 1, a 0 would pass the size test and the subtraction below would
  // wrap round to a huge index.
  if (dimension < 1 || static_cast<std::size_t>(dimension) > array.upperBounds.size()) {
    platform::raiseSubscriptOutOfRange();
  }
  return static_cast<std::size_t>(dimension - 1);
}

}  // namespace

// A Null argument is an error (toText and toInt32 raise it).
Value split(const BuiltinContext& context, Args args) {
  const std::string text = platform::toText(args[0]);
  const std::string delimiter = given(args, 1) ? platform::toText(args[1]) : " ";
  const std::int32_t limit = given(args, 2) ? platform::toInt32(args[2]) : -1;
  // Limit and compare are checked ahead of the early returns, so a bad one raises even when the
  // text is empty.
  if (limit < -1) raiseInvalidCall("Split");
  const std::int32_t compare = given(args, 3) ? platform::toInt32(args[3]) : 0;
  if (compare != 0 && compare != 1) raiseInvalidCall("Split");
  const bool ignoreCase = compare == 1;
  std::vector<Value> parts;
  if (text.empty() || limit == 0) return Value(platform::ValueArray::fromItems({}));
  // The loop could not handle an empty delimiter: find would match at `from` each time and `from`
  // would never move on.
  if (delimiter.empty()) return Value(platform::ValueArray::fromItems({Value(text)}));
  // Only the search uses the lowered copies. The parts are cut from `text` at the offsets found
  // here, so they keep their case, and lowering must not change the length.
  const std::string searched = ignoreCase ? platform::lowerAscii(text) : text;
  const std::string needle = ignoreCase ? platform::lowerAscii(delimiter) : delimiter;
  std::size_t from = 0;
  // One place is kept for the remainder: "a,b,c" with limit 2 gives "a" and "b,c", and limit 1
  // gives the whole text. The sign is tested first so that -1 is never cast to an unsigned count.
  while (limit < 0 || parts.size() + 1 < static_cast<std::size_t>(limit)) {
    context.deadline->poll();
    const std::size_t found = searched.find(needle, from);
    if (found == std::string::npos) break;
    parts.emplace_back(text.substr(from, found - from));
    from = found + delimiter.size();
  }
  // Runs even when nothing is left, so "a," split at the comma gives "a" and an empty text.
  parts.emplace_back(text.substr(from));
  return Value(platform::ValueArray::fromItems(std::move(parts)));
}

// Null and objects are turned away first with errors of their own, since arrayArgument would call
// both a Type mismatch.
Value join(const BuiltinContext& context, Args args) {
  if (args[0].isNull()) platform::raiseInvalidUseOfNull();
  if (args[0].type() == platform::ValueType::Object) platform::raiseNotSupported();
  const platform::ValueArray& array = arrayArgument(args[0]);
  if (array.upperBounds.size() != 1) platform::raiseTypeMismatch();
  const std::string delimiter = given(args, 1) ? platform::toText(args[1]) : " ";
  std::string text;
  for (std::size_t i = 0; i < array.elements.size(); ++i) {
    context.deadline->poll();
    if (i > 0) text += delimiter;
    // Has to come before toText, which raises its own error for Null.
    if (array.elements[i].isNull()) platform::raiseTypeMismatch();
    text += platform::toText(array.elements[i]);
  }
  return Value(std::move(text));
}

Value uBound(const BuiltinContext&, Args args) {
  const platform::ValueArray& array = arrayArgument(args[0]);
  return Value(array.upperBounds[dimensionArgument(array, args)]);
}

Value lBound(const BuiltinContext&, Args args) {
  // Called only for its errors: LBound refuses the same arguments as UBound, although the answer
  // is 0 for every valid dimension.
  dimensionArgument(arrayArgument(args[0]), args);
  return Value(std::int32_t{0});
}

Value array(const BuiltinContext&, Args args) {
  std::vector<Value> items;
  items.reserve(args.size());
  for (const Value& item : args) {
    // Array(1, , 3) brings a Missing value in the middle. callBuiltin lets it through because this
    // function has no required arguments.
    if (item.isMissing()) raiseInvalidCall("Array");
    items.push_back(item);
  }
  return Value(platform::ValueArray::fromItems(std::move(items)));
}

// Filter(texts, part[, include[, compare]]): the elements that hold `part` (or, with include False, do not).
Value filter(const BuiltinContext&, Args args) {
  const platform::ValueArray& array = arrayArgument(args[0]);
  if (array.upperBounds.size() != 1) platform::raiseTypeMismatch();
  if (args[1].isNull()) platform::raiseInvalidUseOfNull();
  const bool include = !given(args, 2) || static_cast<bool>(platform::toTruth(args[2]));
  const bool ignoreCase = given(args, 3) && platform::toInt32(args[3]) == 1;
  const std::string part = ignoreCase ? platform::lowerAscii(platform::toText(args[1])) : platform::toText(args[1]);
  std::vector<Value> kept;
  for (const Value& element : array.elements) {
    std::string text = platform::toText(element);
    // An empty `part` is found in every text, so include True then keeps all elements and False
    // none.
    const bool holds = (ignoreCase ? platform::lowerAscii(text) : text).find(part) != std::string::npos;
    // Of "cat" and "dog" with part "a", include True keeps "cat" and False keeps "dog". What is
    // kept is the element's text in its own case, so a number comes back as text.
    if (holds == include) kept.emplace_back(std::move(text));
  }
  return Value(platform::ValueArray::fromItems(std::move(kept)));
}

}  // namespace tavrin::host::builtins
