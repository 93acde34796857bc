#pragma once
// Array values: elements in row-major order, every dimension counted from 0.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/automation/value.h"

namespace tavrin::platform {

struct ValueArray {
  std::vector<std::int32_t> upperBounds;  // one per dimension; -1 for an empty dimension
  std::vector<Value> elements;
  bool fixedSize = false;  // declared with its bounds: ReDim refuses it

  // An array with these bounds, every element Empty. Bounds below -1 or too many
  // elements raise "Subscript out of range" or "Out of memory".
  static ArrayRef create(std::span<const std::int32_t> upperBounds);
  // A one-dimensional array holding `items`.
  static ArrayRef fromItems(std::vector<Value> items);

  // The element at `subscripts`; a wrong count or a value out of bounds raises "Subscript out of range".
  std::size_t offsetOf(std::span<const std::int32_t> subscripts) const;
  // The same array with new bounds; with `preserve` the elements stay where the
  // last dimension alone changed, as the language allows.
  void resize(std::span<const std::int32_t> upperBounds, bool preserve);
};

// The array a value holds, made its own copy first when others share it.
ValueArray& ownArray(Value& value);

}  // namespace tavrin::platform
