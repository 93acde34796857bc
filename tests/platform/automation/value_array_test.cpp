/*
 * Checks which bounds ValueArray::create accepts and which error number it raises for the others;
 * a bound is the highest index of its dimension, so -1 makes an empty one.
 */
#include "platform/automation/value_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/automation/error.h"
#include "support/raised_error.h"

namespace tavrin::platform {
namespace {

using test_support::raisedBy;

TEST(ValueArray, BoundsUpToTheLargestAreRefusedWithoutOverflow) {
  struct Case {
    const char* label;
    std::vector<std::int32_t> bounds;
    std::uint32_t error;
  };
  constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();
  // In 32 bits, {1, kLargest} would count 2 * 2147483648 elements and wrap to 0. Error 0 stands
  // for no error raised.
  const Case cases[] = {
      {"largest bound", {kLargest}, errnum::kOutOfMemory},
      {"largest bound after an empty dimension", {-1, kLargest}, 0},
      {"largest bound in two dimensions", {1, kLargest}, errnum::kOutOfMemory},
      {"bound below -1", {-2}, errnum::kSubscriptOutOfRange},
      {"empty dimension", {-1}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(raisedBy([&] { ValueArray::create(c.bounds); }).number, c.error) << c.label;
}

}  // namespace
}  // namespace tavrin::platform
