/*
 * Builds one request's log line in memory and returns it, newline included, leaving the writing to
 * the caller. The time comes from a text cached per thread, numbers are converted in a stack
 * buffer, and the pieces are appended in their final order.
 */
#include "host/serve/access_log.h"

#include <charconv>
#include <cstdio>
#include <ctime>

#include "host/serve/http_date.h"

namespace tavrin::host::serve {

namespace {

// "22/Dec/2026:09:41:20 +0000", formatted once a second on each thread rather than once a line.
std::string_view stampOf(std::time_t when) {
  // Each thread has its own cache, so no lock is needed. The returned view points into it and must
  // be copied before this thread asks for another second.
  thread_local std::time_t formattedAt = -1;
  thread_local char stamp[32];
  thread_local std::size_t length = 0;
  if (when != formattedAt) {
    std::tm parts{};
    gmtime_r(&when, &parts);
    const int written = std::snprintf(stamp, sizeof stamp, "%02d/%s/%04d:%02d:%02d:%02d +0000", parts.tm_mday,
                                      monthAbbreviation(parts.tm_mon).data(), parts.tm_year + 1900, parts.tm_hour,
                                      parts.tm_min, parts.tm_sec);
    length = written > 0 ? static_cast<std::size_t>(written) : 0;
    formattedAt = when;
  }
  return {stamp, length};
}

template <typename Number>
void appendNumber(std::string& line, Number number) {
  // The longest 64-bit number has 20 digits, so the conversion cannot run out of room. No
  // terminator is written: `end` marks the length.
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
  line.append(digits, end);
}

}  // namespace

std::string formatAccessLine(const AccessRecord& record, std::time_t when) {
  std::string line;
  line.reserve(record.client.size() + record.proxy.size() + record.requestLine.size() + 80);
  line += record.client;
  if (!record.proxy.empty()) line.append(" via ").append(record.proxy);
  line.append(" - - [").append(stampOf(when)).append("] \"");
  // Quotes and control bytes in the request line are escaped, so that no request can forge a log line.
  for (const char c : record.requestLine) {
    // Where char is signed, a byte such as 0xc3 would be negative and pass for a control byte
    // without this cast.
    const auto byte = static_cast<unsigned char>(c);
    // The backslash is escaped too, so a literal \x22 in a request differs from an escaped quote.
    if (c == '"' || c == '\\' || byte < 0x20 || byte == 0x7f) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      line += escaped;
    } else {
      line += c;
    }
  }
  line.append("\" ");
  appendNumber(line, record.status);
  line += ' ';
  if (record.bytes == 0) {
    line += '-';
  } else {
    appendNumber(line, record.bytes);
  }
  line += ' ';
  appendNumber(line, record.duration.count());
  if (record.fromAnswerCache) line.append(" cached");
  line += '\n';
  return line;
}

}  // namespace tavrin::host::serve
