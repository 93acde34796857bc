/*
 * Carries session values between a SessionState and a JSON file. Loading parses the whole text and
 * then turns each member into a Value through fromJson; saving builds the whole document through
 * toJson before it touches the disk. The two converters are counterparts, so a new stored form has
 * to be added to both. Whatever cannot be represented ends in refuse, which names the file in a
 * HostError.
 */
#include "host/pagerun/session_file.h"

#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>

#include "host/pagerun/host_errors.h"
#include "host/pagerun/input_file.h"
#include "platform/automation/date_serial.h"
#include "platform/automation/value_array.h"
#include "platform/files/atomic_file.h"
#include "platform/files/regular_file.h"

namespace tavrin::host {
namespace {

using json = nlohmann::ordered_json;
using platform::Value;
using platform::ValueType;

// Being noreturn, it lets the converters end on a call to it without a return value after it.
[[noreturn]] void refuse(const std::string& path, const std::string& why) {
  throw HostError("the session file '" + path + "' " + why);
}

// Writes whole seconds with no fraction and no zone, in the form that fromJson hands to
// parseIsoDate.
std::string isoText(platform::DateValue date) {
  const platform::CivilTime time = platform::toCivil(date.serial);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", time.year, time.month, time.day, time.hour,
                time.minute, time.second);
  return text;
}

// JSON has fewer kinds than Value, so some types change on the way back: an Int16 or a Byte
// returns as an Int32, and a Single or a Currency as a Double. Array elements go through the same
// function, so an object inside an array is refused just like one at the top.
json toJson(const Value& value, const std::string& path) {
  switch (value.type()) {
    case ValueType::Empty:
    // JSON null is taken by Null, so Empty needs a marker object of its own; Missing is stored the
    // same way and reads back as Empty.
    case ValueType::Missing: return json{{"empty", true}};
    case ValueType::Null: return nullptr;
    case ValueType::Truth: return value.truth().raw != 0;
    case ValueType::Int16: return value.int16();
    case ValueType::Int32: return value.int32();
    case ValueType::Byte: return value.byte();
    case ValueType::Double: return value.number();
    case ValueType::Single: return static_cast<double>(value.single());
    case ValueType::Currency: return static_cast<double>(value.currency().scaled) / platform::kCurrencyScale;
    case ValueType::Date: return json{{"date", isoText(value.date())}};
    case ValueType::Text: return value.text();
    case ValueType::Array: {
      const platform::ValueArray& array = *value.array();
      // Elements are written as one flat list, which would lose the shape of an array with more
      // dimensions.
      if (array.upperBounds.size() != 1) refuse(path, "can keep arrays of one dimension only");
      json items = json::array();
      for (const Value& element : array.elements) items.push_back(toJson(element, path));
      return items;
    }
    case ValueType::Object: break;
  }
  refuse(path, "cannot keep an object");
}

// Values of the session start at depth 0 and each enclosing array adds one. A number inside
// sixteen nested arrays is at depth 16 and passes; inside seventeen it is refused. The limit also
// bounds the recursion on a hand-made file.
Value fromJson(const json& item, const std::string& path, int depth) {
  // As deep as a page could nest arrays it means to keep; deeper is no session of ours.
  constexpr int kMaxDepth = 16;
  if (depth > kMaxDepth) refuse(path, "nests arrays deeper than " + std::to_string(kMaxDepth));
  switch (item.type()) {
    case json::value_t::null: return Value(platform::NullValue{});
    case json::value_t::boolean: return Value(item.get<bool>() ? platform::kTrue : platform::kFalse);
    case json::value_t::string: return Value(item.get<std::string>());
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: {
      const double number = item.get<double>();
      // A whole number within 32 bits becomes an Int32: 70000 does, while 3000000000 is past the
      // upper limit and falls through to the Double below.
      if (item.is_number_integer() && item.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
          item.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max()) {
        return Value(static_cast<std::int32_t>(item.get<std::int64_t>()));
      }
      return Value(number);
    }
    case json::value_t::number_float: return Value(item.get<double>());
    case json::value_t::array: {
      std::vector<Value> items;
      for (const json& element : item) items.push_back(fromJson(element, path, depth + 1));
      return Value(platform::ValueArray::fromItems(std::move(items)));
    }
    case json::value_t::object: {
      // The size test comes first so that an object with further members is refused, not half
      // read. The contains test has to precede the indexing, because operator[] on a const json
      // needs the key to exist.
      if (item.size() == 1 && item.contains("empty") && item["empty"] == true) return Value();
      if (item.size() == 1 && item.contains("date") && item["date"].is_string()) {
        if (const auto date = platform::parseIsoDate(item["date"].get<std::string>())) return Value(*date);
        refuse(path, "holds a date that is no ISO-8601 date: " + item["date"].get<std::string>());
      }
      refuse(path, "holds an object other than {\"date\": ...} or {\"empty\": true}");
    }
    default: break;
  }
  refuse(path, "holds a value of no kind a session keeps");
}

}  // namespace

void loadSessionFile(const std::string& path, platform::SessionState& session) {
  // Only a missing file counts as an empty session; any other failure to open goes on to
  // readPageFile.
  if (platform::openRegularFile(path).error == std::errc::no_such_file_or_directory) return;
  const std::string text = readPageFile(path);
  // With exceptions turned off, a syntax error yields a discarded value, which the next line turns
  // into a HostError naming the file.
  const json document = json::parse(text, nullptr, false);
  if (document.is_discarded()) refuse(path, "is no JSON text");
  if (!document.is_object()) refuse(path, "is no JSON object of values by name");
  // Values are set one by one as they convert, so a refusal midway leaves the earlier ones in the
  // session.
  for (const auto& [name, item] : document.items()) session.set(name, fromJson(item, path, 0));
}

void saveSessionFile(const std::string& path, const platform::SessionState& session) {
  json document = json::object();
  if (!session.abandoned) {
    for (std::size_t i = 0; i < session.values.size(); ++i) {
      document[session.values.nameAt(i)] = toJson(session.values.valueAt(i), path);
    }
  }
  // The text is complete before the file is created, so a value that toJson refuses leaves an
  // existing session file as it was.
  const std::string text = document.dump(2) + "\n";
  const std::filesystem::path target(path);
  std::error_code ignored;  // a folder that cannot be made shows when the file is created in it
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ignored);
  platform::AtomicFile file(target);
  std::size_t written = 0;
  // write may take only part of the text, so each round continues after the bytes already written,
  // and a call interrupted by a signal is repeated.
  while (written < text.size()) {
    const ssize_t count = ::write(file.descriptor(), text.data() + written, text.size() - written);
    if (count < 0) {
      if (errno == EINTR) continue;
      throw OutputError("cannot write the session file '" + path + "': " + std::generic_category().message(errno));
    }
    written += static_cast<std::size_t>(count);
  }
  // Reached only when every byte is written; an OutputError above leaves before the commit.
  file.commit();
}

}  // namespace tavrin::host
