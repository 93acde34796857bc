/*
 * Checks the text of an error report: source and number, then description, then location, each on
 * its own line.
 */
#include "host/pagerun/error_report.h"

#include <gtest/gtest.h>

namespace tavrin::host {
namespace {

TEST(ErrorReport, HasThreeLinesWithTheNumberInEightLowerCaseHexDigits) {
  // The description ends in two spaces, and the report must keep them.
  const platform::AutomationError error("Tavrin.TavrinPopup", 0x80040001,
                                        "The source File must be specified (Error 1)  ");
  EXPECT_EQ(formatErrorReport(error, pageLocation("/default.asp", 12)),
            "Tavrin.TavrinPopup error '80040001'\n"
            "The source File must be specified (Error 1)  \n"
            "/default.asp, line 12\n");
}

// 0xABC has three digits, so five zeros go in front.
TEST(ErrorReport, PadsSmallNumbersAndKeepsTheLocationAsGiven) {
  const platform::AutomationError error("Page script", 0xABC, "x");
  EXPECT_EQ(formatErrorReport(error, "command line, argument 3"),
            "Page script error '00000abc'\nx\ncommand line, argument 3\n");
}

}  // namespace
}  // namespace tavrin::host
