// `run --session FILE`: a page's Session kept in a JSON file from one run to the next.
#include <string>

#include "support/host_program.h"

namespace tavrin::host::testing {
namespace {

TEST_F(HostProgramTest, KeepsTheSessionInItsFileFromRunToRun) {
  // On the first run Session("visits") is Empty, which counts as 0 in the addition, so the page
  // writes 1. The second run starts from the stored 1 and writes 2.
  writeFile(site / "count.asp",
            "<% Session(\"visits\") = Session(\"visits\") + 1 : Session(\"when\") = #12/25/2026 10:00:00#\r\n"
            "Session(\"list\") = Array(1, \"a\", Null, True) : Session(\"nothing\") = Empty %>"
            "<%= Session(\"visits\") %>|<%= TypeName(Session(\"when\")) %>|<%= VarType(Session(\"nothing\")) %>");
  const HostRun first = run({"run", "count.asp", "--session", "state/session.json"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "1|Date|0");
  // JSON has no date and no Empty, so each is wrapped in an object with a marker name. That keeps
  // Empty apart from Null, which is stored as plain null. Values appear in the order the page
  // first set them.
  EXPECT_EQ(
      readFile(site / "state" / "session.json"),
      "{\n  \"visits\": 1,\n  \"when\": {\n    \"date\": \"2026-12-25T10:00:00\"\n  },\n"
      "  \"list\": [\n    1,\n    \"a\",\n    null,\n    true\n  ],\n  \"nothing\": {\n    \"empty\": true\n  }\n}\n");
  const HostRun second = run({"run", "count.asp", "--session", "state/session.json"});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, "2|Date|0");

  writeFile(site / "end.asp", "<% Session.Abandon %>");
  ASSERT_EQ(run({"run", "end.asp", "--session", "state/session.json"}).status, 0);
  // Abandoning the session leaves an empty object in the file, not a missing file.
  EXPECT_EQ(readFile(site / "state" / "session.json"), "{}\n");
}

TEST_F(HostProgramTest, RefusesASessionFileItCannotRead) {
  writeFile(site / "page.asp", "<%= Session(\"a\") %>");
  // The cases go from text that does not parse, through the wrong top-level type, to values whose
  // wrapper object is unknown or holds an unreadable date.
  const struct {
    const char* label;
    const char* file;
    const char* why;
  } cases[] = {
      {"no JSON", "{", "is no JSON text"},
      {"no object", "[1]", "is no JSON object of values by name"},
      {"an object of its own", "{\"a\": {\"b\": 1}}", "holds an object other than"},
      {"a date that is none", "{\"a\": {\"date\": \"soon\"}}", "holds a date that is no ISO-8601 date: soon"},
  };
  for (const auto& c : cases) {
    writeFile(site / "session.json", c.file);
    const HostRun result = run({"run", "page.asp", "--session", "session.json"});
    EXPECT_EQ(result.status, 1) << c.label;
    EXPECT_NE(result.err.find("the session file 'session.json' " + std::string(c.why)), std::string::npos)
        << c.label << ": " << result.err;
  }
}

}  // namespace
}  // namespace tavrin::host::testing
