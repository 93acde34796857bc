#include "platform/xml/arena_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <utility>

namespace tavrin::platform {
namespace {

// As large as a tree node, which a huge page does not hold a whole number of.
struct Item {
  std::uint32_t words[5];
};

Item itemAt(std::size_t index) {
  const auto word = static_cast<std::uint32_t>(index);
  return {{word, word + 1, word + 2, word + 3, word + 4}};
}

bool holdsItemsInOrder(const xml::ArenaArray<Item>& array, std::size_t count) {
  if (array.size() != count) return false;
  for (std::size_t index = 0; index < count; ++index) {
    if (array[index].words[0] != itemAt(index).words[0] || array[index].words[4] != itemAt(index).words[4]) {
      return false;
    }
  }
  return true;
}

// Blocks below a huge page come from the allocator and larger ones are
// mapped, so each size must survive growth, copying and freeing on both sides
// of that line.
TEST(XmlArenaArray, KeepsItsItemsAcrossGrowthCopiesAndMoves) {
  constexpr std::size_t kHugePageItems = (std::size_t{2} << 20) / sizeof(Item);
  for (const std::size_t count : {std::size_t{1}, std::size_t{1000}, kHugePageItems - 1, kHugePageItems,
                                  kHugePageItems + 1, 3 * kHugePageItems}) {
    xml::ArenaArray<Item> grown;
    for (std::size_t index = 0; index < count; ++index) grown.push_back(itemAt(index));
    EXPECT_TRUE(holdsItemsInOrder(grown, count)) << count;

    xml::ArenaArray<Item> reserved;
    reserved.reserve(count);
    EXPECT_GE(reserved.capacity(), count) << count;
    for (std::size_t index = 0; index < count; ++index) reserved.push_back(itemAt(index));
    EXPECT_TRUE(holdsItemsInOrder(reserved, count)) << count;

    const xml::ArenaArray<Item> copy = grown;
    EXPECT_TRUE(holdsItemsInOrder(copy, count)) << count;
    xml::ArenaArray<Item> moved = std::move(grown);
    EXPECT_TRUE(holdsItemsInOrder(moved, count)) << count;
    moved = copy;
    moved.push_back(itemAt(count));
    EXPECT_TRUE(holdsItemsInOrder(moved, count + 1)) << count;
  }
}

TEST(XmlArenaArray, InsertsAndTruncatesBytes) {
  xml::ArenaArray<char> bytes;
  bytes.append("held", 4);
  bytes.insert(1, "xyz", 3);
  EXPECT_EQ(std::string_view(bytes.data(), bytes.size()), "hxyzeld");
  bytes.truncate(2);
  EXPECT_EQ(std::string_view(bytes.data(), bytes.size()), "hx");
  bytes.truncate(5);
  EXPECT_EQ(bytes.size(), 2u);
}

}  // namespace
}  // namespace tavrin::platform
