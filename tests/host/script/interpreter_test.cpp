/*
 * Runs classic ASP pages from source text against in-memory page objects and checks what they
 * wrote, how they failed and which component calls they made. Most tests go through serve():
 * parsePage turns the source into a program, runPage executes it against page, output gathers in
 * sink and a stopped run leaves its error in failure. Pages create Probe objects by a class name
 * registered for the whole suite, and their handlers append to the global probeLog. That log is
 * complete once runPage has returned, because OnEndPage entries are added at the end of the run.
 */
#include "host/script/interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/pagerun/page_run.h"
#include "host/script/program_parser.h"
#include "platform/classes/builtin_classes.h"

namespace tavrin::host {
namespace {

using platform::Args;
using platform::MemberKind;
using platform::Object;
using platform::ObjectRef;
using platform::Value;

// What the probes saw, in order, across the page.
std::vector<std::string> probeLog;

// Puts the kind in front of the value, so a test can tell an int16 1 from a double or a text that
// would print the same digits.
std::string describeArgument(const Value& value) {
  switch (value.type()) {
    case platform::ValueType::Missing: return "missing";
    // An Object value may hold a null reference, which is the script's Nothing. It is a different
    // argument from one left out (Missing) and from an Empty variable.
    case platform::ValueType::Object: return value.object() ? "object" : "Nothing";
    case platform::ValueType::Int16: return "int16 " + platform::toText(value);
    case platform::ValueType::Int32: return "int32 " + platform::toText(value);
    case platform::ValueType::Double: return "double " + platform::toText(value);
    case platform::ValueType::Truth: return "truth " + platform::toText(value);
    case platform::ValueType::Empty: return "empty";
    case platform::ValueType::Text: return "text " + value.text();
    case platform::ValueType::Null: return "null";
    case platform::ValueType::Date: return "date " + platform::toText(value);
    case platform::ValueType::Array: return "array";
    case platform::ValueType::Byte: return "byte " + platform::toText(value);
    case platform::ValueType::Single: return "single " + platform::toText(value);
    case platform::ValueType::Currency: return "currency " + platform::toText(value);
  }
  return "?";
}

// A page object with one member of each kind the page syntax reaches.
class Probe final : public Object {
 public:
  // The table is built on the first call and shared by all probes, so the handlers keep no state
  // of their own and reach the instance through self.
  const platform::DispatchTable& members() const override {
    static const platform::DispatchTable table{
        {"OnStartPage", platform::kCall,
         [](Object&, MemberKind, Args args) {
           // Writes through the context it was given, so the test sees it is the page's.
           platform::callMethod(platform::getProperty(platform::toObject(args[0]), "response").object(), "Write",
                                "[bound]");
           // Logged after the write, so an OnStartPage entry also means that the context argument
           // worked and Write did not throw.
           probeLog.push_back("OnStartPage");
           return Value();
         }},
        {"OnEndPage", platform::kCall,
         [](Object& self, MemberKind, Args) {
           // The title is read when the page ends, so the last one the page assigned shows up in
           // the log and decides whether the next step throws.
           const std::string& title = static_cast<Probe&>(self).title_;
           probeLog.push_back("OnEndPage " + title);
           // The entry is already in the log at this point, so a refused ending still leaves a
           // trace of the attempt.
           if (title == "refuse") throw platform::AutomationError("Probe", 1, "cannot end");
           return Value();
         }},
        {"Title", platform::kPut | platform::kGet,
         [](Object& self, MemberKind kind, Args args) {
           auto& probe = static_cast<Probe&>(self);
           // One handler serves both directions. The read has to return before args[0] is touched,
           // since a plain property read brings no argument.
           if (kind == platform::kGet) return Value(probe.title_);
           probe.title_ = platform::toText(args[0]);
           return Value();
         }},
        {"Child", platform::kPutRef | platform::kGet,
         [](Object& self, MemberKind kind, Args args) {
           auto& probe = static_cast<Probe&>(self);
           if (kind == platform::kGet) return Value(probe.child_);
           // Child is registered for put by reference and not for plain put, so "Set p.Child = x"
           // arrives here while "p.Child = x" is refused with kNotSupported before this handler
           // runs.
           probe.child_ = platform::toObjectRef(args[0]);
           return Value();
         }},
        {"Describe", platform::kCall | platform::kGet,
         [](Object&, MemberKind kind, Args args) {
           // Shows how the interpreter asked for the member. Even the read in "x = p.Describe(4)"
           // is expected to arrive as a call.
           std::string text = kind == platform::kCall ? "call(" : "get(";
           for (std::size_t i = 0; i < args.size(); ++i) text += (i ? ", " : "") + describeArgument(args[i]);
           probeLog.push_back(text + ")");
           return Value(text + ")");
         }},
        {"Bump", platform::kCall | platform::kGet,
         [](Object&, MemberKind, Args args) {
           // Overwrites its own argument slot on purpose: if the interpreter handed over the
           // page's variable instead of a copy, the caller's n would change. The sum is computed
           // as int, so the cast is needed to keep the result an Int16.
           args[0] = Value(static_cast<std::int16_t>(platform::toInt16(args[0]) + 1));
           return args[0];
         }},
        {"GetOnly", platform::kGet, [](Object&, MemberKind, Args) { return Value("got"); }},
        {"Fail", platform::kCall,
         [](Object&, MemberKind, Args) -> Value {
           // The two trailing spaces matter, because a test checks that the description reaches
           // the page error unchanged. As the body returns nothing, the lambda needs its explicit
           // Value return type to fit the table.
           throw platform::AutomationError("Probe", 0x80040007, "probe refused  ");
         }},
    };
    return table;
  }

 private:
  std::string title_;
  ObjectRef child_;
};

// Gives a new Probe for every creation, so two objects on one page do not share a title or child.
ObjectRef createProbe() { return std::make_shared<Probe>(); }

class PageInterpreterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The registry is one instance for the process, so the class is added once for the suite and
    // removed again in TearDownTestSuite, which keeps the name from reaching other suites in the
    // same binary.
    platform::ClassRegistry::instance().add({"Test.Probe", platform::Guid{}, "Apartment", nullptr,
                                             &platform::BuiltinFactory<&createProbe>::getClassObject});
  }
  static void TearDownTestSuite() { platform::ClassRegistry::instance().remove("Test.Probe"); }
  void SetUp() override { probeLog.clear(); }

  // Parses and serves the page; returns what it wrote.
  std::string serve(std::string_view source) {
    const PageParseResult parsed = parsePage(source);
    // An ASSERT cannot stand here, because it returns without a value and serve() returns a
    // string. The error is dereferenced just when the check fails, when there is one.
    EXPECT_TRUE(parsed) << parsed.error->description;
    // Each call replaces failure, but sink keeps growing, so a test that serves several pages has
    // to clear the sink between them.
    failure = runPage(parsed, page);
    return sink.text();
  }

  // Must stay declared before page, which is built from it; members are initialized in order of
  // declaration.
  platform::StringSink sink;
  // The site root and the page's virtual path. Together they decide relative lookups:
  // MapPath("m.xml") gives /srv/site/shop/m.xml, next to default.asp.
  platform::Page page = platform::makePage(sink, {"/srv/site", "/shop/default.asp"}, {{"HTTP_USER_AGENT", "UA"}});
  std::optional<PageRunError> failure;
};

// Output is UTF-8: Chr(233) becomes the two bytes C3 A9 and Chr(8364) the three bytes E2 82 AC.
// The line breaks outside the blocks come through untouched.
TEST_F(PageInterpreterTest, WritesTextAndValuesInPageOrder) {
  EXPECT_EQ(serve("<p>\r\n<%= \"a\" & 1 & -2.5 & True %>|<% Response.Write \"w\" %>|<%= Chr(233) & Chr(8364) %>\r\n"),
            "<p>\r\na1-2.5True|w|\xC3\xA9\xE2\x82\xAC\r\n");
  EXPECT_FALSE(failure);
}

TEST_F(PageInterpreterTest, ReachesThePageObjectsThroughTheirVariables) {
  EXPECT_EQ(serve("<%= Request.ServerVariables(\"HTTP_USER_AGENT\") %>|<%= Server.MapPath(\"m.xml\") %>|"
                  "<% Set r = ScriptingContext.Request : Set w = scriptingcontext.response %>"
                  "<%= r.servervariables(\"http_user_agent\") %><% w.Write \"|end\" %>"),
            "UA|/srv/site/shop/m.xml|UA|end");
  EXPECT_FALSE(failure);
}

// "[bound]" comes first because Server.CreateObject runs OnStartPage before the next statement
// sets the title. The log ends with "done", the title in force when the page finished, not the
// earlier "one1".
TEST_F(PageInterpreterTest, RunsEveryStatementForm) {
  EXPECT_EQ(serve("<% Set p = Server.CreateObject(\"Test.Probe\")\r\n"
                  "p.Title = \"one\" & 1\r\n"
                  "Response.Write p.Title\r\n"
                  "Set p.Child = Response\r\n"
                  "Set c = p.Child\r\n"
                  "c.Write \"|via child|\"\r\n"
                  "Set p.Child = Nothing\r\n"
                  "p.Describe 1, \"a\"\r\n"
                  "p.Describe(2)\r\n"
                  "Call p.Describe(3)\r\n"
                  "Call p.Describe\r\n"
                  "x = p.Describe(4) & p.GetOnly\r\n"
                  "p.Title = \"done\" %><%= x %>"),
            "[bound]one1|via child|call(int16 4)got");
  EXPECT_FALSE(failure);
  EXPECT_EQ(probeLog, (std::vector<std::string>{"OnStartPage", "call(int16 1, text a)", "call(int16 2)",
                                                "call(int16 3)", "call()", "call(int16 4)", "OnEndPage done"}));
}

// A comma always makes room for one more argument, so "p.Describe 1," passes two, the second
// missing. 32768 is one above the Int16 limit and arrives as int32.
TEST_F(PageInterpreterTest, PassesLeftOutArgumentsAsMissing) {
  serve(
      "<% Set p = CreateObject(\"Test.Probe\")\r\n"
      "p.Describe 1, , \"c\"\r\n"
      "p.Describe , 2\r\n"
      "p.Describe 1,\r\n"
      "p.Describe(Empty, Nothing)\r\n"
      "x = p.Describe(, 32768, 0.5) %>");
  EXPECT_FALSE(failure);
  EXPECT_EQ(probeLog, (std::vector<std::string>{"call(int16 1, missing, text c)", "call(missing, int16 2)",
                                                "call(int16 1, missing)", "call(empty, Nothing)",
                                                "call(missing, int32 32768, double 0.5)"}));
}

// Bump raises its copy from 1 to 2 and returns it, so m is 2 while n still reads 1.
TEST_F(PageInterpreterTest, PassesCopiesSoThePageVariablesStay) {
  EXPECT_EQ(serve("<% Set p = CreateObject(\"Test.Probe\") : n = 1 : m = p.Bump(n) %><%= n & \",\" & m %>"), "1,2");
}

// IsEmptyHere is just another name nothing assigned, not a function. Both unset names join as
// empty text, which leaves "f" and the bar.
TEST_F(PageInterpreterTest, NamesIgnoreCaseAndUndefinedVariablesReadEmpty) {
  EXPECT_EQ(serve("<% Dim Foo : FOO = \"f\" %><%= foo & neverSet & \"|\" & IsEmptyHere %>"), "f|");
  EXPECT_FALSE(failure);
}

// The object made by plain CreateObject gets neither event. The page drops a and b before it ends,
// yet both still receive OnEndPage, so the run must hold its own references to them.
TEST_F(PageInterpreterTest, BindsServerCreatedObjectsOnlyAndEndsThemInCreationOrder) {
  serve(
      "<% Set a = Server.CreateObject(\"Test.Probe\") : a.Title = \"a\"\r\n"
      "Set free = CreateObject(\"Test.Probe\") : free.Title = \"free\"\r\n"
      "Set b = Server.CreateObject(\"test.probe\") : b.Title = \"b\"\r\n"
      "Set a = Nothing : Set b = Nothing %>");
  EXPECT_FALSE(failure);
  EXPECT_EQ(sink.text(), "[bound][bound]");
  EXPECT_EQ(probeLog, (std::vector<std::string>{"OnStartPage", "OnStartPage", "OnEndPage a", "OnEndPage b"}));
}

// A failing statement skips the rest of the page, here the text "never", but objects bound to the
// page still get their OnEndPage.
TEST_F(PageInterpreterTest, EndsThePageAlsoAfterAnError) {
  serve("<% Set a = Server.CreateObject(\"Test.Probe\") : a.Title = \"a\" : a.Fail %>never");
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->error.source(), "Probe");
  EXPECT_EQ(failure->error.description(), "probe refused  ");
  EXPECT_EQ(probeLog, (std::vector<std::string>{"OnStartPage", "OnEndPage a"}));
  EXPECT_EQ(sink.text(), "[bound]");
}

TEST_F(PageInterpreterTest, ReportsTheLineOnWhichTheFailingStatementStarts) {
  struct Case {
    const char* label;
    const char* page;
    std::size_t line;
    std::uint32_t number;
  };
  const Case cases[] = {
      {"after text lines", "a\r\nb\r\n<% x = 1\r\n\r\nSet y = \"text\" %>", 5, platform::errnum::kObjectRequired},
      {"statement spread over continuation lines", "<%\r\nx = 1 _\r\n & 2\r\nResponse.Write _\r\n Response %>", 4,
       platform::errnum::kTypeMismatch},
      {"after an expression block on the same line", "<%= 1 %><% q.Go %>", 1, platform::errnum::kObjectRequired},
      {"in an expression block", "x\r\n\r\n<%= Chr(-1) %>", 3, scripterr::kInvalidArgument},
      {"unknown class", "\r\n<% Set o = Server.CreateObject(\"No.Such\") %>", 2, platform::errnum::kInvalidClassString},
      {"get-only member called", "<% Set p = CreateObject(\"Test.Probe\")\r\np.GetOnly %>", 2,
       platform::errnum::kNotSupported},
      {"put on a put-by-reference member", "<% Set p = CreateObject(\"Test.Probe\")\r\np.Child = p %>", 2,
       platform::errnum::kNotSupported},
      {"put by reference on a put member", "<% Set p = CreateObject(\"Test.Probe\")\r\nSet p.Title = p %>", 2,
       platform::errnum::kNotSupported},
      {"member of text", "<% t = \"x\"\r\n\r\nt.Length %>", 3, platform::errnum::kObjectRequired},
      {"surrogate code point", "<%= Chr(55296) %>", 1, scripterr::kInvalidArgument},
  };
  for (const Case& c : cases) {
    // The cases share one fixture, so output and failure are cleared before the next page runs.
    sink.clear();
    failure.reset();
    serve(c.page);
    ASSERT_TRUE(failure) << c.label;
    EXPECT_EQ(failure->line, c.line) << c.label;
    EXPECT_EQ(failure->error.number(), c.number) << c.label;
  }
}

// The failing concatenation sits on the same line as a successful Write, whose output must
// survive; the text after the block is not reached.
TEST_F(PageInterpreterTest, KeepsWhatWasWrittenBeforeAnError) {
  serve("before\r\n<% Response.Write \"inside\" : x = 1 & Response %>after");
  ASSERT_TRUE(failure);
  EXPECT_EQ(sink.text(), "before\r\ninside");
}

// No statement is running when OnEndPage fails, so the last line stands in. The page has three
// lines, since its final line break does not open a fourth.
TEST_F(PageInterpreterTest, ReportsAFailingOnEndPageOnTheLastLine) {
  serve("<% Set p = Server.CreateObject(\"Test.Probe\") : p.Title = \"refuse\" %>\r\nline 2\r\nline 3\r\n");
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->error.description(), "cannot end");
  EXPECT_EQ(failure->line, 3u);
}

// One parsed page, run again and again: what a run keeps in the program (the members and variables its names
// and member sites reached) must never show in a later run, whatever kinds of objects a site meets.
TEST_F(PageInterpreterTest, RunsOneParsedPageAlikeEveryTime) {
  // Show meets a component, a class instance, Err and Nothing at the same o.Title, so anything
  // remembered from one object would go wrong on the next. TryShow prints 438 for Err, which has
  // no Title, 424 for Nothing and 0 for the class instance. ShowLater reads its variable before
  // and after the page assigns it, giving "[]" and "[now]". Null adds nothing to the long chain,
  // so it ends in "ij".
  const PageParseResult parsed = parsePage(
      "<% Class Titled\r\n"
      "  Public Title\r\n"
      "End Class\r\n"
      "Sub Show(o)\r\n"
      "  Response.Write o.Title & \";\"\r\n"
      "End Sub\r\n"
      "Sub TryShow(o)\r\n"
      "  On Error Resume Next\r\n"
      "  Show o\r\n"
      "  Response.Write \"(\" & Err.Number & \")\"\r\n"
      "End Sub\r\n"
      "Sub ShowLater()\r\n"
      "  Response.Write \"[\" & later & \"]\"\r\n"
      "End Sub\r\n"
      "Set p = Server.CreateObject(\"Test.Probe\") : p.Title = \"probe\"\r\n"
      "Set c = New Titled : c.Title = \"class\"\r\n"
      "Show p : Show c : Show p : TryShow Err : TryShow Nothing : TryShow c\r\n"
      "ShowLater : later = \"now\" : ShowLater\r\n"
      "Response.Write \"a\" & 1 & \"b\" & 2 & \"c\" & 3 & \"d\" & 4 & \"e\" & 5 & \"f\" & 6 & \"g\" & 7 & \"h\" & 8 & \"i\" & Null & \"j\"\r\n"
      "Show Err %>");
  ASSERT_TRUE(parsed) << parsed.error->description;
  // Repeats with a fresh sink and fresh page objects, so the parsed program is what the runs have
  // in common and a difference in later output points to state kept there.
  for (int run = 0; run < 3; ++run) {
    platform::StringSink output;
    const platform::Page runPageObjects = platform::makePage(output, {"/srv/site", "/shop/default.asp"}, {});
    const std::optional<PageRunError> stopped = runPage(parsed, runPageObjects);
    EXPECT_EQ(output.text(), "[bound]probe;class;probe;(438)(424)class;(0)[][now]a1b2c3d4e5f6g7h8ij") << "run " << run;
    ASSERT_TRUE(stopped) << "run " << run;
    // The low 16 bits, 0x01B6, are the 438 that TryShow printed; this time no handler catches the
    // error and it stops the page.
    EXPECT_EQ(stopped->error.number(), 0x800A01B6u) << "run " << run;  // Err has no Title
    EXPECT_EQ(stopped->line, 5u) << "run " << run;  // inside Show, where it was raised
  }
}

}  // namespace
}  // namespace tavrin::host
