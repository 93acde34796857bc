/*
 * Pins down how a Value converts to a 16-bit integer, to text, to a truth value and to an object
 * reference. Accepted inputs are compared by result, refused ones by the error number that
 * raisedBy catches. An empty Value converts to 0, to empty text and to false, so it is not treated
 * as a wrong type there.
 */
#include "platform/automation/value.h"

#include <gtest/gtest.h>

#include "platform/automation/error.h"
#include "support/raised_error.h"

namespace tavrin::platform {
namespace {

using test_support::raisedBy;

TEST(ToInt16, ConvertsNumbersTextTruthAndEmpty) {
  struct Case {
    const char* label;
    Value input;
    std::int16_t expected;
  };
  // Halves go to the even neighbour, for numbers and text alike: 2.5 gives 2, 3.5 gives 4 and
  // "4.5" gives 4, while "4.5000001" is past the half and gives 5.
  const Case cases[] = {
      {"empty", Value(), 0},
      {"true", Value(kTrue), -1},
      {"int32 in range", Value(std::int32_t{-32768}), -32768},
      {"double half to even down", Value(2.5), 2},
      {"double half to even up", Value(3.5), 4},
      {"negative half", Value(-0.5), 0},
      {"text", Value("  -12 "), -12},
      {"text with plus", Value("+7"), 7},
      {"text fraction half even", Value("4.5"), 4},
      {"text fraction above half", Value("4.5000001"), 5},
      {"text fraction only", Value(".6"), 1},
      {"text leading zeros", Value("0000032767"), 32767},
  };
  for (const Case& c : cases) EXPECT_EQ(toInt16(c.input), c.expected) << c.label;
}

TEST(ToInt16, RefusesWithTheClassicErrors) {
  struct Case {
    const char* label;
    Value input;
    std::uint32_t error;
  };
  // Text that reads as a decimal number but does not fit is an overflow; text of another form is a
  // type mismatch even if its value would fit, as with "1e3". The double -32768.6 rounds to
  // -32769, one below the range.
  const Case cases[] = {
      {"int32 too large", Value(std::int32_t{32768}), errnum::kOverflow},
      {"double too small", Value(-32768.6), errnum::kOverflow},
      {"text too large", Value("40000"), errnum::kOverflow},
      {"huge text", Value("99999999999999999999"), errnum::kOverflow},
      {"empty text", Value(""), errnum::kTypeMismatch},
      {"word", Value("abc"), errnum::kTypeMismatch},
      {"exponent", Value("1e3"), errnum::kTypeMismatch},
      {"hexadecimal", Value("&H10"), errnum::kTypeMismatch},
      {"sign alone", Value("-"), errnum::kTypeMismatch},
      {"object", Value(ObjectRef()), errnum::kTypeMismatch},
      {"missing", Value(MissingArgument{}), errnum::kTypeMismatch},
  };
  for (const Case& c : cases) EXPECT_EQ(raisedBy([&] { toInt16(c.input); }).number, c.error) << c.label;
}

TEST(ToText, WritesPlainDecimalAndTruthWords) {
  EXPECT_EQ(toText(Value()), "");
  // A named constant has to keep its text, unlike the temporary in the check after it.
  const Value kept("kept");
  EXPECT_EQ(toText(kept), "kept");
  EXPECT_EQ(toText(Value(std::string(40, 'x'))), std::string(40, 'x'));  // handed over, past any short-string buffer
  EXPECT_EQ(toText(Value(std::int16_t{-5})), "-5");
  EXPECT_EQ(toText(Value(500.0)), "500");
  EXPECT_EQ(toText(Value(1.25)), "1.25");
  EXPECT_EQ(toText(Value(kTrue)), "True");
  EXPECT_EQ(toText(Value(kFalse)), "False");
  EXPECT_EQ(raisedBy([] { toText(Value(ObjectRef())); }).number, errnum::kTypeMismatch);
}

TEST(ToTruth, AcceptsNumbersWordsAndEmpty) {
  EXPECT_FALSE(toTruth(Value()));
  EXPECT_TRUE(toTruth(Value(std::int16_t{5})));
  EXPECT_FALSE(toTruth(Value(0.0)));
  // The truth words match in any case, and text holding a number counts by its value; other words
  // are refused.
  EXPECT_TRUE(toTruth(Value("tRuE")));
  EXPECT_FALSE(toTruth(Value("FALSE")));
  EXPECT_TRUE(toTruth(Value("-1")));
  EXPECT_EQ(raisedBy([] { toTruth(Value("yes")); }).number, errnum::kTypeMismatch);
}

TEST(ToObjectRef, AcceptsNothingButNotOtherKinds) {
  // A null reference is a valid object value for toObjectRef, but toObject insists on a real
  // object and raises kObjectRequired for the same input.
  EXPECT_EQ(toObjectRef(Value(ObjectRef())), nullptr);
  EXPECT_EQ(raisedBy([] { toObjectRef(Value("x")); }).number, errnum::kObjectRequired);
  EXPECT_EQ(raisedBy([] { toObject(Value(ObjectRef())); }).number, errnum::kObjectRequired);
}

}  // namespace
}  // namespace tavrin::platform
