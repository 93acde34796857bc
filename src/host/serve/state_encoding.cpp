/*
 * Turns sessions and application values into bytes and back. Encoding appends a header, then names
 * and values, to one string, and putValue calls itself for array elements. Decoding moves one
 * Reader over the bytes in the same order, so a change to the order or width of what one side
 * handles needs the same change on the other. Damage that the Reader finds is thrown as
 * StateUnavailable, so no half-decoded result is returned.
 */
#include "host/serve/state_encoding.h"

#include <bit>
#include <cstring>

#include "platform/automation/error.h"
#include "platform/automation/value_array.h"

namespace tavrin::host::serve {
namespace {

using platform::Value;
using platform::ValueType;

// Both encoders write this and header() accepts no other value, so changing it makes entries
// already stored unreadable.
constexpr unsigned char kVersion = 1;
constexpr std::size_t kMaxDepth = 16;
constexpr std::size_t kMaxDimensions = 60;

static_assert(std::endian::native == std::endian::little, "the stored format is little-endian, as is this machine");

// The argument's type decides how many bytes are written, so callers cast where the format fixes a
// width: a std::uint32_t of 20 becomes 14 00 00 00 in hex.
template <class Number>
void put(std::string& out, Number number) {
  char bytes[sizeof number];
  std::memcpy(bytes, &number, sizeof number);
  out.append(bytes, sizeof number);
}

void putText(std::string& out, std::string_view text) {
  put(out, static_cast<std::uint32_t>(text.size()));
  out += text;
}

void putValue(std::string& out, const Value& value) {
  switch (value.type()) {
    case ValueType::Empty:
    // Missing shares the tag of Empty, so it comes back as Empty.
    case ValueType::Missing: out += 'E'; return;
    case ValueType::Null: out += 'N'; return;
    case ValueType::Truth:
      out += 'B';
      put(out, value.truth().raw);
      return;
    case ValueType::Int16:
      out += 'h';
      put(out, value.int16());
      return;
    case ValueType::Int32:
      out += 'i';
      put(out, value.int32());
      return;
    case ValueType::Double:
      out += 'd';
      put(out, value.number());
      return;
    case ValueType::Date:
      out += 't';
      put(out, value.date().serial);
      return;
    case ValueType::Byte:
      out += 'y';
      put(out, value.byte());
      return;
    case ValueType::Single:
      out += 'f';
      put(out, value.single());
      return;
    case ValueType::Currency:
      out += 'c';
      put(out, value.currency().scaled);
      return;
    case ValueType::Text:
      out += 's';
      putText(out, value.text());
      return;
    case ValueType::Array: {
      const platform::ValueArray& array = *value.array();
      out += 'a';
      out += static_cast<char>(array.upperBounds.size());
      for (const std::int32_t bound : array.upperBounds) put(out, bound);
      // Each element carries its own tag, so one array can mix types and hold further arrays.
      for (const Value& element : array.elements) putValue(out, element);
      return;
    }
    case ValueType::Object: break;  // refused before it is ever kept
  }
  // Reached by leaving the switch, so a type without a case would also be refused rather than left
  // out of the bytes.
  throw StateUnavailable("an object cannot be stored");
}

// A cursor over bytes it does not own: they must outlive it. Each read removes what it used from
// the front of rest_, so the order of calls is the order of the format.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}

  [[noreturn]] static void fail(const std::string& what) { throw StateUnavailable("stored state is damaged: " + what); }

  template <class Number>
  Number take() {
    Number number{};
    if (rest_.size() < sizeof number) fail("it ends too early");
    // Copied rather than read through a cast pointer, because a number may start at any address in
    // the bytes.
    std::memcpy(&number, rest_.data(), sizeof number);
    rest_.remove_prefix(sizeof number);
    return number;
  }

  std::string text() {
    const auto length = take<std::uint32_t>();
    // Must come before the two calls below: substr would quietly shorten the text, and
    // remove_prefix past the end is undefined.
    if (length > rest_.size()) fail("a text runs past its end");
    std::string text(rest_.substr(0, length));
    rest_.remove_prefix(length);
    return text;
  }

  void header(char kind) {
    // The kind byte keeps a session from being read as an application value, or the reverse. The
    // size is tested first so that the indexing stays within the bytes.
    if (rest_.size() < 3 || rest_[0] != 'T' || rest_[1] != kind) fail("it does not start as this server writes it");
    if (static_cast<unsigned char>(rest_[2]) != kVersion) {
      fail("version " + std::to_string(static_cast<unsigned char>(rest_[2])) + " is not one this server reads");
    }
    rest_.remove_prefix(3);
  }

  // `depth` is the number of arrays around this value: 0 at the top, one more for each level that
  // array() enters.
  Value value(std::size_t depth = 0) {
    const char tag = take<char>();
    switch (tag) {
      case 'E': return Value();
      case 'N': return Value(platform::NullValue{});
      case 'B': return Value(platform::TruthValue{take<std::int16_t>()});
      case 'h': return Value(take<std::int16_t>());
      case 'i': return Value(take<std::int32_t>());
      case 'd': return Value(take<double>());
      case 't': return Value(platform::DateValue{take<double>()});
      case 'y': return Value(platform::ByteValue{take<std::uint8_t>()});
      case 'f': return Value(platform::SingleValue{take<float>()});
      case 'c': return Value(platform::CurrencyValue{take<std::int64_t>()});
      case 's': return Value(text());
      case 'a': return array(depth);
      default: fail("a value of an unknown kind");
    }
  }

  void end() const {
    if (!rest_.empty()) fail("bytes follow its end");
  }

 private:
  Value array(std::size_t depth) {
    // Bounds the recursion between value() and array(): depths 0 to 15 pass, so a seventeenth
    // nested array is refused.
    if (depth >= kMaxDepth) fail("arrays nest too deep");
    const auto dimensions = take<std::uint8_t>();
    if (dimensions == 0 || dimensions > kMaxDimensions) fail("an array has no or too many dimensions");
    std::vector<std::int32_t> bounds(dimensions);
    std::size_t count = 1;
    for (std::int32_t& bound : bounds) {
      bound = take<std::int32_t>();
      // Must precede the cast: -1 turns into the largest size_t and wraps to length 0 when 1 is
      // added, but -2 would become a huge length.
      if (bound < -1) fail("an array bound is below -1");
      const std::size_t length = static_cast<std::size_t>(bound) + 1;
      // Every element takes at least one byte, so a count past what is left cannot be true.
      if (length != 0 && count > rest_.size() / length) fail("an array holds more than its bytes");
      count *= length;
    }
    if (count > rest_.size()) fail("an array holds more than its bytes");
    platform::ArrayRef array;
    try {
      array = platform::ValueArray::create(bounds);
    } catch (const platform::AutomationError& error) {
      // Turned into StateUnavailable, so that callers meet the same exception as for other damage.
      fail(error.description());
    }
    for (Value& element : array->elements) element = value(depth + 1);
    return Value(std::move(array));
  }

  std::string_view rest_;
};

}  // namespace

std::string encodeSession(const StoredSession& session) {
  std::string out = "TS";
  out += static_cast<char>(kVersion);
  put(out, static_cast<std::uint32_t>(session.timeoutMinutes));
  put(out, static_cast<std::uint32_t>(session.values.size()));
  for (std::size_t i = 0; i < session.values.size(); ++i) {
    putText(out, session.values.nameAt(i));
    putValue(out, session.values.valueAt(i));
  }
  return out;
}

StoredSession decodeSession(std::string_view bytes) {
  Reader reader(bytes);
  reader.header('S');
  StoredSession session;
  const auto timeout = reader.take<std::uint32_t>();
  // Read as unsigned, a negative timeout shows up as a huge one and fails the upper test.
  if (timeout < 1 || timeout > static_cast<std::uint32_t>(platform::kMaxSessionTimeout)) {
    Reader::fail("its timeout is out of range");
  }
  session.timeoutMinutes = static_cast<std::int32_t>(timeout);
  const auto count = reader.take<std::uint32_t>();
  // The count needs no check of its own: nothing is reserved for it, and a count that is too high
  // fails in text() once the bytes run out.
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string name = reader.text();
    Value value = reader.value();
    try {
      session.values.set(name, std::move(value));
    } catch (const platform::AutomationError& error) {
      Reader::fail(error.description());
    }
  }
  reader.end();
  return session;
}

std::string encodeApplicationValue(std::string_view name, const Value& value) {
  std::string out = "TA";
  out += static_cast<char>(kVersion);
  putText(out, name);
  putValue(out, value);
  return out;
}

std::pair<std::string, Value> decodeApplicationValue(std::string_view bytes) {
  Reader reader(bytes);
  reader.header('A');
  std::string name = reader.text();
  Value value = reader.value();
  reader.end();
  return {std::move(name), std::move(value)};
}

}  // namespace tavrin::host::serve
