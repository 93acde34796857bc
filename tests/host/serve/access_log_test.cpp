/*
 * Gives formatAccessLine fixed records and fixed times and compares whole lines, line end
 * included, so the order of the fields and their escapes are both held.
 */
#include "host/serve/access_log.h"

#include <gtest/gtest.h>

namespace tavrin::host::serve {
namespace {

TEST(AccessLine, CommonFormatWithTheProxyEscapesAndTheTimeTaken) {
  constexpr std::time_t kWhen = 1797932480;  // 22 Dec 2026 09:41:20 UTC
  struct Case {
    AccessRecord record;
    std::time_t when;
    std::string line;
  };
  // An empty last field leaves out "via", and a size of 0 becomes "-" while a time of 0 stays 0.
  // Ten days after 22 December is 1 January of the next year.
  const Case cases[] = {
      {{"127.0.0.1", "GET /x HTTP/1.1", 200, 1234, std::chrono::microseconds(567), ""}, kWhen,
       "127.0.0.1 - - [22/Dec/2026:09:41:20 +0000] \"GET /x HTTP/1.1\" 200 1234 567\n"},
      {{"203.0.113.7", "HEAD / HTTP/1.0", 304, 0, std::chrono::microseconds(0), "127.0.0.1"}, kWhen + 1,
       "203.0.113.7 via 127.0.0.1 - - [22/Dec/2026:09:41:21 +0000] \"HEAD / HTTP/1.0\" 304 - 0\n"},
      {{"::1", "GET /\"a\\b\x01\x7f HTTP/1.1", 404, 9, std::chrono::microseconds(12), ""}, kWhen + 86400 * 10,
       "::1 - - [01/Jan/2027:09:41:20 +0000] \"GET /\\x22a\\x5cb\\x01\\x7f HTTP/1.1\" 404 9 12\n"},
  };
  for (const Case& test : cases) EXPECT_EQ(formatAccessLine(test.record, test.when), test.line);
}

}  // namespace
}  // namespace tavrin::host::serve
