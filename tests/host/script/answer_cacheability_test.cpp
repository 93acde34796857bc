// Which pages may have their answers kept, read from the parsed page alone, and
// which server variables their answers depend on.
#include "host/script/answer_cacheability.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/script/program_parser.h"

namespace tavrin::host {
namespace {

// Parses the page and analyses the result without running it. The check is non-fatal because
// gtest's ASSERT macros return without a value, which a function returning AnswerInputs does not
// allow.
AnswerInputs inputsOf(const std::string& page) {
  const PageParseResult parsed = parsePage(page);
  EXPECT_TRUE(parsed) << page;
  return answerInputsOf(parsed.program);
}

// One page and the expected verdict, where keepable means that the analysis gives no reason to
// refuse.
struct PageCase {
  const char* page;
  bool keepable;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of PageCase.
// With it a failing case is shown as its page text instead of raw bytes.
void PrintTo(const PageCase& item, std::ostream* out) { *out << item.page; }

class AnswerCacheability : public ::testing::TestWithParam<PageCase> {};

// The reason for a refusal is added to the failure message, so a page refused unexpectedly shows
// why. For a page accepted by mistake that part is empty.
TEST_P(AnswerCacheability, IsDecidedFromThePageAlone) {
  const AnswerInputs inputs = inputsOf(GetParam().page);
  EXPECT_EQ(!inputs.refusal.has_value(), GetParam().keepable) << GetParam().page << ": " << inputs.refusal.value_or("");
}

// Many pairs differ only in whether a value can be read from the page: a literal name in
// CreateObject, Request or ServerVariables is accepted, while a variable is refused. CacheControl
// passes as "Public" but not as "private" or v, and Year passes for #1/2/2020# but not for query
// text. An alias of Request or a With block must not hide a use, and code in a procedure counts
// even if nothing calls it. A new construct needs a case on each side.
INSTANTIATE_TEST_SUITE_P(
    Pages, AnswerCacheability,
    ::testing::Values(
        // What depends on the request and read files only.
        PageCase{"plain text", true},
        PageCase{"<%= Request.QueryString(\"a\") & Request.Form(\"b\") & Request.Cookies(\"c\") %>", true},
        PageCase{"<% For Each k In Request.QueryString : Response.Write k : Next %>", true},
        PageCase{"<%= Request.ServerVariables(\"HTTP_ACCEPT\") %>", true},
        PageCase{"<%= Request(\"lang\") %>", true},
        PageCase{"<% Set m = Server.CreateObject(\"Tavrin.TavrinPopUp\") : m.loadDataFromXMLFile \"/m.xml\" : "
                 "m.insertJS : m.insertMenu %>",
                 true},
        PageCase{"<% Set d = CreateObject(\"Scripting.Dictionary\") : d.Add \"a\", 1 : Response.Write d(\"a\") %>", true},
        PageCase{"<% Set x = CreateObject(\"Microsoft.XMLDOM\") : x.Load Server.MapPath(\"/m.xml\") %>", true},
        PageCase{"<% Response.ContentType = \"text/plain\" : Response.AddHeader \"X-A\", \"1\" : "
                 "Response.Status = \"404 Not Found\" : Response.Redirect \"/x\" : Response.End %>",
                 true},
        PageCase{"<% Response.CacheControl = \"Public\" %>", true},
        PageCase{"<%= DateSerial(2020, 1, 2) & FormatDateTime(#1/2/2020#) & Server.HTMLEncode(\"<\") %>", true},
        PageCase{"<% With Response : .Write \"x\" : End With %>", true},
        PageCase{"<% Class C : Public Function F() : F = 1 : End Function : End Class : Set o = New C : "
                 "Response.Write o.F() %>",
                 true},
        // The clock, chance, state across requests, and what the walk cannot see into.
        PageCase{"<%= Now %>", false},
        PageCase{"<%= Date() %>", false},
        PageCase{"<%= Time %>", false},
        PageCase{"<%= Timer %>", false},
        PageCase{"<% Randomize : Response.Write Rnd %>", false},
        // Text without a year reads as a date of the current one.
        PageCase{"<%= Year(Request.QueryString(\"d\")) %>", false},
        PageCase{"<%= DateDiff(\"d\", \"3/4\", #1/1/2020#) %>", false},
        PageCase{"<%= FormatDateTime(#1/2/2020#, 2) & Year(#1/2/2020#) %>", true},
        PageCase{"<%= Session(\"a\") %>", false},
        PageCase{"<% Application(\"n\") = 1 %>", false},
        PageCase{"<% Response.Cookies(\"a\") = \"1\" %>", false},
        PageCase{"<% Response.Expires = 10 %>", false},
        PageCase{"<% Response.ExpiresAbsolute = #1/1/2030# %>", false},
        PageCase{"<% Response.CacheControl = \"private\" %>", false},
        PageCase{"<% Response.CacheControl = v %>", false},
        PageCase{"<% Set f = CreateObject(\"Scripting.FileSystemObject\") %>", false},
        PageCase{"<% Set r = CreateObject(\"VBScript.RegExp\") %>", false},
        PageCase{"<% Set o = Server.CreateObject(name) %>", false},
        PageCase{"<%= Request.ServerVariables(name) %>", false},
        PageCase{"<% For Each v In Request.ServerVariables : Response.Write v : Next %>", false},
        PageCase{"<%= Request(name) %>", false},
        PageCase{"<%= Request.Item(name) %>", false},
        PageCase{"<% Set r = Request : Response.Write r.ServerVariables(n) %>", false},
        PageCase{"<% Set m = Server.CreateObject(\"Tavrin.TavrinPopUp\") : m.Response.Cookies(\"a\") = 1 %>", false},
        PageCase{"<% Set x = CreateObject(\"Microsoft.XMLDOM\") : x.Save \"/tmp/x.xml\" %>", false},
        PageCase{"<% With Response : .Cookies(\"a\") = 1 : End With %>", false},
        // Inside procedures and classes, called or not.
        PageCase{"<% Sub Never() : Response.Write Now : End Sub %>", false},
        PageCase{"<% Class C : Private Sub Class_Initialize() : x = Rnd : End Sub : End Class %>", false},
        PageCase{"<% Class C : Public Property Get P() : P = Session.SessionID : End Property : End Class %>", false}));

// The two spellings of HTTP_ACCEPT merge into one entry. The list is sorted, not in reading order:
// REMOTE_ADDR is read before lang but comes after LANG. Request("lang") is listed because a lookup
// without a collection can fall through to the server variables.
TEST(AnswerCacheability, ServerVariablesReadByNameAreListedOnceInUpperCase) {
  const AnswerInputs inputs =
      inputsOf("<%= Request.ServerVariables(\"http_accept\") & Request.ServerVariables.Item(\"REMOTE_ADDR\") & "
               "Request(\"lang\") & Request.ServerVariables(\"HTTP_ACCEPT\") %>");
  // The streamed text is evaluated only when the assertion fails, which is exactly when refusal
  // holds a value, so the dereference is valid.
  ASSERT_FALSE(inputs.refusal) << *inputs.refusal;
  EXPECT_THAT(inputs.serverVariables, ::testing::ElementsAre("HTTP_ACCEPT", "LANG", "REMOTE_ADDR"));
}

TEST(AnswerCacheability, APageOfTheComponentSaysSo) {
  // The identifier is in lower case on purpose, since program identifiers match in any case.
  EXPECT_TRUE(inputsOf("<% Set m = Server.CreateObject(\"tavrin.tavrinpopup\") %>").createsComponent);
  EXPECT_FALSE(inputsOf("<% Set d = CreateObject(\"Scripting.Dictionary\") %>").createsComponent);
}

// The reason names the construct that was found, a function in one case and an object in the
// other, and the exact wording is part of the check.
TEST(AnswerCacheability, ARefusalSaysWhy) {
  EXPECT_EQ(inputsOf("<%= Now %>").refusal, "it calls Now");
  EXPECT_EQ(inputsOf("<%= Session(\"a\") %>").refusal, "it uses the Session object");
}

}  // namespace
}  // namespace tavrin::host
