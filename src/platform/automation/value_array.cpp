/*
 * Stores arrays of any number of dimensions in one flat vector, with the last subscript varying
 * fastest. The element count follows from the upper bounds, and elements must always have that
 * size, since offsetOf checks subscripts against the bounds alone. create, fromItems and resize
 * set both together. Array values share their storage, so code about to change one calls ownArray
 * first to get an unshared copy.
 */
#include "platform/automation/value_array.h"

#include <limits>

#include "platform/automation/error.h"

namespace tavrin::platform {
namespace {

// Beyond this the page wants more memory than any menu page needs (about 200 MB of elements).
constexpr std::size_t kMaxElements = std::size_t{1} << 22;

// Widened before adding, so the largest bound does not overflow.
std::size_t lengthOf(std::int32_t upperBound) { return static_cast<std::size_t>(upperBound) + 1; }

std::size_t elementCount(std::span<const std::int32_t> upperBounds) {
  // Without this the empty product would leave a count of 1.
  if (upperBounds.empty()) return 0;  // a dynamic array not yet sized holds nothing
  std::size_t count = 1;
  for (const std::int32_t bound : upperBounds) {
    if (bound < -1) raiseSubscriptOutOfRange();
    const std::size_t length = lengthOf(bound);
    // Dividing the limit avoids overflow in the product. An empty dimension, bound -1, has length
    // 0 and must skip the division; it makes the whole count 0.
    if (length != 0 && count > kMaxElements / length) raiseOutOfMemory();
    count *= length;
  }
  return count;
}

}  // namespace

ArrayRef ValueArray::create(std::span<const std::int32_t> upperBounds) {
  auto array = std::make_shared<ValueArray>();
  array->upperBounds.assign(upperBounds.begin(), upperBounds.end());
  array->elements.resize(elementCount(upperBounds));
  return array;
}

ArrayRef ValueArray::fromItems(std::vector<Value> items) {
  auto array = std::make_shared<ValueArray>();
  if (items.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) raiseOutOfMemory();
  array->upperBounds = {static_cast<std::int32_t>(items.size()) - 1};
  array->elements = std::move(items);
  return array;
}

std::size_t ValueArray::offsetOf(std::span<const std::int32_t> subscripts) const {
  if (subscripts.size() != upperBounds.size()) raiseSubscriptOutOfRange();
  std::size_t offset = 0;
  for (std::size_t i = 0; i < subscripts.size(); ++i) {
    if (subscripts[i] < 0 || subscripts[i] > upperBounds[i]) raiseSubscriptOutOfRange();
    // With bounds (1, 2) the subscripts (1, 2) give 1 * 3 + 2 = 5, the last of six elements.
    offset = offset * lengthOf(upperBounds[i]) + static_cast<std::size_t>(subscripts[i]);
  }
  return offset;
}

void ValueArray::resize(std::span<const std::int32_t> newBounds, bool preserve) {
  // Computed before anything changes, so bounds that are refused leave the array as it was.
  const std::size_t count = elementCount(newBounds);
  if (!preserve) {
    upperBounds.assign(newBounds.begin(), newBounds.end());
    elements.assign(count, Value());
    return;
  }
  // Row-major order keeps the elements in place only when the first dimensions stay.
  if (newBounds.size() != upperBounds.size()) raiseSubscriptOutOfRange();
  for (std::size_t i = 0; i + 1 < newBounds.size(); ++i) {
    if (newBounds[i] != upperBounds[i]) raiseSubscriptOutOfRange();
  }
  if (newBounds.size() == 1) {
    elements.resize(count);
  } else {
    // A new last length moves each row's start. Going from bounds (1, 2) to (1, 3), row 1 moves
    // from offset 3 to 4; the added cells stay Empty, and when shrinking, the columns past the new
    // end are dropped.
    const std::size_t oldLast = lengthOf(upperBounds.back());
    const std::size_t newLast = lengthOf(newBounds.back());
    std::vector<Value> moved(count);
    const std::size_t rows = oldLast == 0 ? 0 : elements.size() / oldLast;
    for (std::size_t row = 0; row < rows; ++row) {
      for (std::size_t column = 0; column < std::min(oldLast, newLast); ++column) {
        moved[row * newLast + column] = std::move(elements[row * oldLast + column]);
      }
    }
    elements = std::move(moved);
  }
  upperBounds.back() = newBounds.back();
}

ValueArray& ownArray(Value& value) {
  ArrayRef& array = value.array();
  // The copy duplicates the elements, but nested arrays in them stay shared until ownArray is
  // called on those values too.
  if (array.use_count() > 1) array = std::make_shared<ValueArray>(*array);
  return *array;
}

}  // namespace tavrin::platform
