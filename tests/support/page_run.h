#pragma once
// Serving a page given as text, in memory: what it wrote, or the error that stopped it.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "host/pagerun/page_run.h"
#include "platform/automation/date_serial.h"

namespace tavrin::host::testing {

// "output" for a page that ran, else "error <number> <description> @<file>:<line>".
struct PageOutcome {
  std::string output;
  std::string error;
};

// Every page is served at this fixed time, so dates are predictable.
inline platform::DateValue fixedNow() { return *platform::parseIsoDate("2026-12-22T09:05:07"); }

inline std::string describeFailure(const PageRunError& failure) {
  char number[16];
  std::snprintf(number, sizeof number, "%08x", static_cast<unsigned>(failure.error.number()));
  return std::string("error ") + number + " " + failure.error.reportedDescription() + " @" + failure.url + ":" +
         std::to_string(failure.line);
}

inline PageOutcome servePageText(std::string_view text, const PageLocation& location = {},
                                 platform::RequestData request = {}) {
  platform::StringSink sink;
  const platform::Page page =
      platform::makePageForRequest(sink, {location.documentRoot, location.virtualPath}, std::move(request));
  const PageParseResult parsed = parsePage(text, location);
  const std::optional<PageRunError> failure = runPage(parsed, page, {fixedNow(), std::nullopt});
  if (!failure) return {sink.text(), ""};
  return {sink.text(), describeFailure(*failure)};
}

// A page's case: its text and what it must write (or the start of the error it must stop with).
struct PageCase {
  const char* label;
  const char* page;
  const char* expected;
};

// Runs each case; an expected text starting "error " is compared with the error, else with the output.
inline void expectPages(std::initializer_list<PageCase> cases) {
  for (const PageCase& c : cases) {
    const PageOutcome outcome = servePageText(c.page);
    const std::string_view expected = c.expected;
    if (expected.starts_with("error ")) {
      EXPECT_EQ(outcome.error.substr(0, expected.size()), expected) << c.label << "\n  output: " << outcome.output;
    } else {
      EXPECT_EQ(outcome.error, "") << c.label;
      EXPECT_EQ(outcome.output, expected) << c.label;
    }
  }
}

}  // namespace tavrin::host::testing
