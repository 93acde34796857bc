// The bytes a shared store keeps: every kind of value back as it went in, and
// damaged or hostile bytes refused with the reason, never read past their end.
#include <gtest/gtest.h>

#include "host/serve/state_encoding.h"
#include "platform/automation/value_array.h"

namespace tavrin::host::serve {
namespace {

using platform::Value;

// All the values travel in one session, so each must end exactly where the next begins: a kind
// that wrote or read a byte too many would spoil the entries after it.
TEST(StateEncoding, EveryKindOfValueComesBackAsItWentIn) {
  StoredSession session;
  session.timeoutMinutes = 45;
  // The numbers are upper bounds counted from 0, so {1, 2} makes 2 x 3 = 6 elements, and index 5
  // is the last of them.
  platform::ArrayRef grid = platform::ValueArray::create(std::vector<std::int32_t>{1, 2});
  grid->elements[5] = Value("corner");
  const std::pair<const char*, Value> values[] = {
      {"empty", Value()},
      {"null", Value(platform::NullValue{})},
      {"truth", Value(platform::kTrue)},
      {"integer", Value(std::int16_t{-7})},
      {"long", Value(std::int32_t{123456})},
      {"double", Value(2.5)},
      {"date", Value(platform::DateValue{46000.25})},
      {"byte", Value(platform::ByteValue{200})},
      {"single", Value(platform::SingleValue{1.5f})},
      {"currency", Value(platform::CurrencyValue{-12345678})},
      {"text", Value("caf\xC3\xA9\r\n\0x")},
      {"grid", Value(grid)},
      {"nested",
       Value(platform::ValueArray::fromItems({Value(std::int32_t{1}), Value(platform::ValueArray::fromItems({}))}))},
  };
  for (const auto& [name, value] : values) session.values.set(name, value);
  const StoredSession back = decodeSession(encodeSession(session));
  EXPECT_EQ(back.timeoutMinutes, 45);
  ASSERT_EQ(back.values.size(), std::size(values));
  // Entries are matched by position, so their order has to survive as well as their names. Arrays
  // are compared by bounds and element count here; the grid's filled corner is looked up after the
  // loop.
  for (std::size_t i = 0; i < std::size(values); ++i) {
    EXPECT_EQ(back.values.nameAt(i), values[i].first);
    const Value& got = back.values.valueAt(i);
    if (got.type() == platform::ValueType::Array) {
      EXPECT_EQ(got.array()->upperBounds, values[i].second.array()->upperBounds) << values[i].first;
      EXPECT_EQ(got.array()->elements.size(), values[i].second.array()->elements.size()) << values[i].first;
    } else {
      EXPECT_EQ(got, values[i].second) << values[i].first;
    }
  }
  EXPECT_EQ(back.values.find("grid")->array()->elements[5], Value("corner"));

  const auto [name, value] = decodeApplicationValue(encodeApplicationValue("Hits", Value(std::int32_t{3})));
  EXPECT_EQ(name, "Hits");
  EXPECT_EQ(value, Value(std::int32_t{3}));
}

// A valid start: the letters TS, version 1, and a timeout of 20 as four little-endian bytes. The
// length 7 is given because the literal holds NUL bytes, and a plain conversion would stop at the
// first.
std::string session(std::string_view body) { return std::string("TS\x01\x14\0\0\0", 7) + std::string(body); }

TEST(StateEncoding, DamagedBytesAreRefusedWithTheReason) {
  // A body counts its values, then gives name length, name, kind letter and data, so a case can
  // break one field and leave the rest valid. The oversized array claims two upper bounds of
  // 65535, that is 65536 x 65536 = 4294967296 elements, with no bytes for them; in 32 bits that
  // product would wrap to 0.
  const struct {
    const char* label;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"nothing", "", "it does not start as this server writes it"},
      {"an application value as a session", encodeApplicationValue("a", Value()),
       "it does not start as this server writes it"},
      {"a later version", std::string("TS\x02", 3), "version 2 is not one this server reads"},
      {"cut short", session(std::string("\x01\0\0", 3)), "it ends too early"},
      {"a name longer than the bytes", session(std::string("\x01\0\0\0\xFF\xFF\xFF\x7F", 8)),
       "a text runs past its end"},
      {"an unknown kind", session(std::string("\x01\0\0\0\x01\0\0\0nZ", 10)), "a value of an unknown kind"},
      {"an array larger than its bytes",
       session(std::string("\x01\0\0\0\x01\0\0\0na\x02\xFF\xFF\x00\x00\xFF\xFF\x00\x00", 19)),
       "an array holds more than its bytes"},
      {"an array without dimensions", session(std::string("\x01\0\0\0\x01\0\0\0na\x00", 11)),
       "an array has no or too many dimensions"},
      {"bytes after the end", session(std::string("\0\0\0\0!", 5)), "bytes follow its end"},
      {"a timeout of none", std::string("TS\x01\0\0\0\0\0\0\0\0", 11), "its timeout is out of range"},
  };
  for (const auto& c : cases) {
    try {
      decodeSession(c.bytes);
      ADD_FAILURE() << c.label << ": read";
    } catch (const StateUnavailable& error) {
      EXPECT_EQ(error.what(), std::string("stored state is damaged: ") + c.reason) << c.label;
    }
  }
}

TEST(StateEncoding, ArraysNestedPastTheLimitAreRefusedNotFollowed) {
  // One value named n, then a hundred arrays of one dimension with upper bound 0, so each has a
  // single element, which is the next array. At six bytes a level, short input could drive a
  // recursive reader deep into the stack.
  std::string deep = session(std::string("\x01\0\0\0\x01\0\0\0n", 9));
  for (int i = 0; i < 100; ++i) deep += std::string("a\x01\0\0\0\0", 6);
  deep += 'E';
  EXPECT_THROW(decodeSession(deep), StateUnavailable);
}

TEST(StateEncoding, ASessionPastItsBoundIsRefused) {
  std::string big = session(std::string("\x01\0\0\0\x01\0\0\0ns", 10));
  const std::uint32_t length = 300 * 1024;
  // The length is honest: 307200, stored as 00 B0 04 00 on a little-endian machine, and that many
  // characters follow. Only the size is left to refuse.
  big.append(reinterpret_cast<const char*>(&length), 4);
  big.append(length, 'x');
  EXPECT_THROW(decodeSession(big), StateUnavailable);
}

}  // namespace
}  // namespace tavrin::host::serve
