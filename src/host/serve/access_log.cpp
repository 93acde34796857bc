#include "host/serve/access_log.h"

#include <cstdio>
#include <ctime>

#include "host/serve/http_date.h"

namespace tavrin::host::serve {

std::string formatAccessLine(const AccessRecord& record, std::time_t when) {
  std::tm parts{};
  gmtime_r(&when, &parts);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d/%s/%04d:%02d:%02d:%02d +0000", parts.tm_mday,
                monthAbbreviation(parts.tm_mon).data(), parts.tm_year + 1900, parts.tm_hour, parts.tm_min,
                parts.tm_sec);
  // Quotes and control bytes in the request line are escaped, so that no request can forge a log line.
  std::string request;
  for (const char c : record.requestLine) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\' || byte < 0x20 || byte == 0x7f) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      request += escaped;
    } else {
      request += c;
    }
  }
  return record.client + (record.proxy.empty() ? std::string() : " via " + record.proxy) + " - - [" + stamp + "] \"" + request + "\" " + std::to_string(record.status) + " " +
         (record.bytes == 0 ? std::string("-") : std::to_string(record.bytes)) + " " +
         std::to_string(record.duration.count()) + (record.fromAnswerCache ? " cached\n" : "\n");
}

}  // namespace tavrin::host::serve
