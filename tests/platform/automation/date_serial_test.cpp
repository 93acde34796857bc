/*
 * Checks date serials, which count days from 1899-12-30 with the time of day as a fraction, in
 * both directions: ISO text to number and number to printed text. A further test covers the URL
 * and HTML encoding helpers.
 */
#include "platform/automation/date_serial.h"

#include <gtest/gtest.h>

#include "platform/text/url_encoding.h"

namespace tavrin::platform {
namespace {

TEST(DateSerial, ReadsAndWritesDatesAcrossTheCalendar) {
  struct Case {
    const char* label;
    const char* iso;
    double serial;
    const char* text;
  };
  // Before day zero the fraction still counts forward: -1.25 is day -1 plus a quarter day, 6:00 on
  // 29 December. Midnight is printed as the date alone.
  const Case cases[] = {
      {"day zero", "1899-12-30", 0.0, "12/30/1899"},
      {"the day after", "1899-12-31T06:00:00", 1.25, "12/31/1899 6:00:00 AM"},
      {"a leap day", "2024-02-29", 45351.0, "2/29/2024"},
      {"noon", "2026-12-22T12:00:00", 46378.5, "12/22/2026 12:00:00 PM"},
      {"a minute before midnight", "2000-01-01T23:59:00Z", 36526.0 + 1439.0 / 1440.0, "1/1/2000 11:59:00 PM"},
      {"before day zero, the time counts forward", "1899-12-29T06:00:00", -1.25, "12/29/1899 6:00:00 AM"},
  };
  for (const Case& c : cases) {
    const std::optional<DateValue> date = parseIsoDate(c.iso);
    ASSERT_TRUE(date) << c.label;
    // 1439/1440 has no exact binary form; the tolerance is below a tenth of a millisecond.
    EXPECT_NEAR(date->serial, c.serial, 1e-9) << c.label;
    EXPECT_EQ(formatDate(*date), c.text) << c.label;
  }
  EXPECT_EQ(formatDate(DateValue{0.75}), "6:00:00 PM");  // a time alone
}

TEST(DateSerial, RefusesTextThatIsNoDate) {
  for (const char* text : {"", "2026-13-01", "2026-02-30", "2026-1-01", "2026-01-01T25:00", "2026-01-01 x", "today"}) {
    EXPECT_FALSE(parseIsoDate(text)) << text;
  }
}

TEST(UrlEncoding, DecodesFormsAndEncodesText) {
  EXPECT_EQ(urlDecode("a+b%41%e2%82%ac%zz%4"), "a bA\xE2\x82\xAC%zz%4");
  EXPECT_EQ(urlEncode("a b/\xC3\xA9-_.*"), "a+b%2F%C3%A9-_.*");
  // Empty parts are skipped, and pairs are split before decoding, so %3D stays inside its value.
  const auto pairs = parseUrlEncoded("a=1&&b&c=x%3Dy&=v");
  ASSERT_EQ(pairs.size(), 4u);
  EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"b", ""}));
  EXPECT_EQ(pairs[2], (std::pair<std::string, std::string>{"c", "x=y"}));
  EXPECT_EQ(pairs[3], (std::pair<std::string, std::string>{"", "v"}));
  EXPECT_EQ(htmlEncode("<a href=\"x\">&amp;</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;amp;&lt;/a&gt;");
}

}  // namespace
}  // namespace tavrin::platform
