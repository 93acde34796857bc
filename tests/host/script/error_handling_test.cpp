// On Error, the Err object, what ends a page whatever On Error says, and the
// constructs this host leaves out.
#include "platform/automation/page_abort.h"
#include "support/page_run.h"

#include <pthread.h>

#include <functional>
#include <thread>
#include <vector>

namespace tavrin::host::testing {
namespace {

// After an error, Resume Next goes on with the statement that follows in the text, and for a
// block's own condition that is the first statement inside the block. So If 1 / 0 runs its Then
// part and Do While 1 / 0 enters the loop, whereas the condition after Loop is followed by
// whatever comes after the loop. A failing Select subject skips the Cases, but a failing Case
// value runs that Case.
TEST(PageErrorHandling, ResumeNextRecordsTheErrorInErr) {
  // Err.Number gives the short number, 11, where an untrapped error shows 800a000b, whose last
  // digits are the same 11 in hexadecimal. In the row on ranges, &HFFFF is the Integer -1 and is
  // kept, and -&HFFF0 is 16 because &HFFF0 is -16. Err keeps its values until the next error or
  // Clear, so the row on conversions clears it between calls; otherwise an old 458 would hide a
  // call that raised nothing.
  expectPages({
      {"the language's own error by its short number",
       "<% On Error Resume Next\nx = 1 / 0\nResponse.Write Err.Number & \"|\" & Err.Description & \"|\" & Err.Source "
       "%>",
       "11|Division by zero|Automation runtime"},
      {"the next statement runs", "<% On Error Resume Next\nx = 1 / 0\ny = \"after\" %><%= y %>", "after"},
      {"inside a block, the next statement of that block",
       "<% On Error Resume Next\nIf 1 Then\nx = 1 / 0\n"
       "Response.Write \"in\"\nEnd If %>",
       "in"},
      {"no error leaves Err at 0", "<% On Error Resume Next\nx = 1 %><%= Err.Number %>", "0"},
      {"Err.Clear", "<% On Error Resume Next\nx = 1 / 0\nErr.Clear %><%= Err.Number & Err.Description %>", "0"},
      {"GoTo 0 stops trapping", "<% On Error Resume Next\nOn Error GoTo 0\nx = 1 / 0 %>",
       "error 800a000b Division by zero @/default.asp:3"},
      {"Err.Raise with a short number",
       "<% On Error Resume Next\nErr.Raise 5\n%><%= Err.Number & \" \" & "
       "Err.Description %>",
       "5 Invalid procedure call or argument"},
      {"Err.Raise with a page's own error",
       "<% On Error Resume Next\nErr.Raise vbObjectError + 3, \"Menu page\", "
       "\"No menu\"\n%><%= Err.Number & \"|\" & Err.Source & \"|\" & "
       "Err.Description %>",
       "-2147221501|Menu page|No menu"},
      {"Err.Raise not trapped", "<% Err.Raise 1000, \"Page\", \"Stop here\" %>",
       "error 800a03e8 Stop here @/default.asp:1"},
      {"an error in a procedure ends it and reaches the caller's handler",
       "<% Sub S\nResponse.Write \"a\"\nx = 1 / 0\nResponse.Write \"b\"\nEnd Sub\nOn Error Resume Next\nS\n"
       "Response.Write Err.Number %>",
       "a11"},
      {"a procedure's own handler", "<% Sub S\nOn Error Resume Next\nx = 1 / 0\nResponse.Write \"b\"\nEnd Sub\nS %>",
       "b"},
      {"an error in a procedure is reported at its own line", "<% Sub S\n\nx = 1 / 0\nEnd Sub\nS %>",
       "error 800a000b Division by zero @/default.asp:3"},
      {"a condition that raises goes on into the block it guards",
       "<% On Error Resume Next\nIf 1 / 0 Then\nx = \"then\"\nElse\nx = \"else\"\nEnd If %><%= x & Err.Number %>",
       "then11"},
      {"an ElseIf condition that raises goes on into its branch",
       "<% On Error Resume Next\nIf False Then\nx = 1\nElseIf 1 / 0 Then\nx = 2\nElse\nx = 3\nEnd If %><%= x %>", "2"},
      {"a Do While condition that raises enters the loop",
       "<% On Error Resume Next\nDo While 1 / 0\nx = \"in\"\nExit Do\nLoop %><%= x %>", "in"},
      {"a Loop While condition that raises leaves the loop",
       "<% On Error Resume Next\nDo\nn = n + 1\nLoop While 1 / 0 %><%= n %>", "1"},
      {"a Select subject that raises skips every Case",
       "<% On Error Resume Next\nSelect Case 1 / 0\nCase Empty\nx = 1\nCase Else\nx = 2\nEnd Select %>[<%= x %>]",
       "[]"},
      {"a Case value that raises runs that Case",
       "<% On Error Resume Next\nSelect Case 5\nCase 1\nx = 1\nCase 1 / 0\nx = 2\nCase Else\nx = 3\nEnd Select %><%= x %>",
       "2"},
      {"a For Each group that raises runs the body once, the element untouched",
       "<% On Error Resume Next\nv = 2\nFor Each v In 1 / 0\nn = n + 1\nNext %><%= v & n %>", "21"},
      {"a For bound that raises runs the body once, the counter untouched",
       "<% On Error Resume Next\ni = 6\nFor i = 1 / 0 To 100\nn = n + 1\nNext %><%= i & n %>", "61"},
      {"Err is its own number", "<% On Error Resume Next\nx = 1 / 0\ne = Err %><%= Err & \" \" & e & \" \" & (Err = 11) %>",
       "11 11 True"},
      {"Err as a condition", "<% On Error Resume Next\nx = 1 / 0\nIf Err Then Response.Write \"raised\" %>", "raised"},
      {"Err.Raise sets HelpFile and HelpContext; a later Raise keeps what it does not give",
       "<% On Error Resume Next\nErr.Raise 1, 2, \"desc\", \"hf\", 7\nErr.Raise 5\n%>"
       "<%= Err.Number & \"|\" & Err.Source & \"|\" & Err.Description & \"|\" & Err.HelpFile & \"|\" & "
       "Err.HelpContext %>",
       "5|2|desc|hf|7"},
      {"another error clears HelpFile and HelpContext",
       "<% On Error Resume Next\nErr.Raise 1, 2, \"desc\", \"hf\", 7\nx = 1 / 0\n%>"
       "<%= Err.Number & \"|\" & Err.HelpFile & \"|\" & Err.HelpContext %>",
       "11||0"},
      {"Err.Raise of an HRESULT the language knows gives its classic number",
       "<% On Error Resume Next\nErr.Raise &H8007000E&\n%><%= Err.Number & \" \" & Err.Description %>",
       "7 Out of memory"},
      {"Err.Raise numbers out of range",
       "<% On Error Resume Next\nErr.Raise 0 : a = Err.Number\nErr.Raise &H10000& : b = Err.Number\n"
       "Err.Raise &HFFFF : c = Err.Number\nErr.Raise -&HFFF0 : d = Err.Number\nErr.Raise -&H8000 : e = Err.Number\n"
       "Err.Raise -3000000000 : f = Err.Number\nErr.Raise : g = Err.Number\n%>"
       "<%= a & \" \" & b & \" \" & c & \" \" & d & \" \" & e & \" \" & f & \" \" & g %>",
       "5 5 -1 16 32768 6 450"},
      {"a conversion called as a statement converts, then raises; one that fails raises its own error",
       "<% On Error Resume Next\nCall CInt(1) : a = Err.Number : Err.Clear\nCByte \"2\" : b = Err.Number : Err.Clear\n"
       "Call CLng(\"x\") : c = Err.Number : Err.Clear\nCall CBool(1) : Call Len(\"ab\") : d = Err.Number\n%>"
       "<%= a & \" \" & b & \" \" & c & \" \" & d %>",
       "458 458 13 0"},
      {"Randomize has no value to take",
       "<% On Error Resume Next\nx = Randomize(0) : a = Err.Number : Err.Clear\ny = Randomize : b = Err.Number\n%>"
       "<%= a & \" \" & b & IsEmpty(x) & IsEmpty(y) %>",
       "13 13TrueTrue"},
      {"the object error of a failing member",
       "<% On Error Resume Next\nSet o = Nothing\no.Load\n%>"
       "<%= Err.Number & \" \" & Err.Description %>",
       "424 Object required"},
  });
}

// Ending a page must not count as an error that Resume Next can trap, or the page would go on and
// write "b".
TEST(PageErrorHandling, ResponseEndAndRedirectEndThePageWhateverOnErrorSays) {
  // What was written before End stays, while the plain text after the script block, the "c", is
  // dropped along with the remaining statements. From inside a procedure, End stops the page and
  // not just the procedure.
  expectPages({
      {"End", "<% On Error Resume Next\nResponse.Write \"a\"\nResponse.End\nResponse.Write \"b\" %>c", "a"},
      {"End inside a procedure", "<% Sub S : Response.End : End Sub\nOn Error Resume Next\nS\nResponse.Write \"b\" %>",
       ""},
      {"Redirect", "<% On Error Resume Next\nResponse.Redirect \"/en/\"\nResponse.Write \"b\" %>", ""},
  });
}

// If the interpreter took the abort for a script error, Resume Next would carry on with x = 1 and
// runPage would return normally, so the exception has to reach the caller.
TEST(PageErrorHandling, OtherAbortsPassThroughTheHandler) {
  // An object whose member stands for a failed write: the page ends although it traps errors.
  class FailingSink final : public platform::OutputSink {
   public:
    void write(std::string_view) override {
      throw platform::PageAbort(platform::PageAbort::Reason::WriteFailed, "cannot write");
    }
  } sink;
  const platform::Page page = platform::makePage(sink, {"", "/default.asp"}, {});
  const PageParseResult parsed = parsePage("<% On Error Resume Next\nResponse.Write \"a\"\nx = 1 %>");
  // Running a page that did not parse would say nothing about aborts, so the test stops here in
  // that case.
  ASSERT_TRUE(parsed);
  EXPECT_THROW(runPage(parsed, page), platform::PageAbort);
}

// The loop has no exit, and its page traps errors, so only the deadline can end it. Without that
// check this test would hang instead of failing.
TEST(PageErrorHandling, AnEndlessLoopEndsAtTheDeadlineWhateverOnErrorSays) {
  platform::StringSink sink;
  const platform::Page page = platform::makePage(sink, {"", "/default.asp"}, {});
  const PageParseResult parsed = parsePage("<% On Error Resume Next\nDo\nx = x + 1\nLoop %>");
  ASSERT_TRUE(parsed);
  PageRunOptions options;
  // The steady clock is used because a change of the system time cannot move it and so shorten or
  // stretch the 50 milliseconds.
  options.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
  // The exception is caught by hand because its reason matters: EXPECT_THROW would also accept an
  // abort for a failed write.
  try {
    runPage(parsed, page, options);
    ADD_FAILURE() << "the page ran on";
  } catch (const platform::PageAbort& abort) {
    EXPECT_EQ(abort.reason(), platform::PageAbort::Reason::ScriptTimeout);
  }
}

// These constructs carry the number 800a03ea, unlike the missing functions such as MsgBox, which
// give 800a01bd. A script element is refused only when it is marked to run on the server; without
// that mark it is page text and has to come out unchanged.
TEST(PageErrorHandling, RefusesWhatThisHostLeavesOut) {
  expectPages({
      {"Eval", "<%= Eval(\"1 + 1\") %>", "error 800a03ea not supported by this page host: Eval"},
      {"Execute", "<% Execute \"x = 1\" %>", "error 800a03ea not supported by this page host: Execute"},
      {"ExecuteGlobal", "<% ExecuteGlobal \"x = 1\" %>",
       "error 800a03ea not supported by this page host: ExecuteGlobal"},
      {"server-side script block", "<p>\n<script language=\"VBScript\" runat=\"server\">\nx = 1\n</script>",
       "error 800a03ea not supported by this page host: <script runat=server> @/default.asp:2"},
      {"client-side script block is page text", "<script>var x = 1;</script>", "<script>var x = 1;</script>"},
      {"Server.Execute", "<% Server.Execute \"/other.asp\" %>",
       "error 800a03ea not supported by this page host: Server.Execute"},
      {"Server.Transfer", "<% Server.Transfer(\"/other.asp\") %>",
       "error 800a03ea not supported by this page host: Server.Transfer"},
      {"another code page", "<%@ CodePage=932 %>x", "error 800a03ea not supported by this page host: CodePage=932"},
  });
}

TEST(PageErrorHandling, NestingBeyondTheLimitIsASyntaxErrorAndDeepPagesRun) {
  // Each If opens one more block. The page shows 1 only if the innermost statement ran, as x
  // starts at 0.
  const auto nestedIf = [](std::size_t depth) {
    std::string page = "<% x = 0\n";
    for (std::size_t i = 0; i < depth; ++i) page += "If 1 Then\n";
    page += "x = 1\n";
    for (std::size_t i = 0; i < depth; ++i) page += "End If\n";
    return page + "%><%= x %>";
  };
  // The expression itself takes up one level, so `depth` levels need one parenthesis fewer. A
  // depth of 0 would wrap round to a huge length, so callers pass at least 1.
  const auto nestedParentheses = [](std::size_t depth) {
    return "<%= " + std::string(depth - 1, '(') + "1" + std::string(depth - 1, ')') + " %>";
  };
  // Both sides of the limit are tried: exactly kMaxPageNesting levels must run, and one more must
  // be refused.
  EXPECT_EQ(servePageText(nestedIf(kMaxPageNesting)).output, "1");
  EXPECT_EQ(servePageText(nestedParentheses(kMaxPageNesting)).output, "1");
  // The first 46 characters reach just past "@/", so the page's name and line number are left out
  // of the comparison. Changing the message means counting again.
  EXPECT_EQ(servePageText(nestedIf(kMaxPageNesting + 1)).error.substr(0, 46),
            "error 800a03ea Statements nested too deeply @/");
  EXPECT_EQ(servePageText(nestedParentheses(kMaxPageNesting + 1)).error.substr(0, 46),
            "error 800a03ea Expression nested too deeply @/");
  // With 200000 levels the parser has to stop at the limit while it descends; a check made after
  // reading the whole expression would already have run out of stack.
  EXPECT_EQ(servePageText(nestedParentheses(200000)).error.substr(0, 46),
            "error 800a03ea Expression nested too deeply @/");

  // A long chain of operators is flat however deep its tree leans.
  std::string chain = "<%= 1";
  // The result is 1 plus 100000 ones. Handling this chain with one nested call for each operator
  // would need 100000 frames, so it has to be worked through in a loop.
  for (int i = 0; i < 100000; ++i) chain += " + 1";
  EXPECT_EQ(servePageText(chain + " %>").output, "100001");
}

// The stack of a worker thread: 8 MiB, as threads get by default here. Sanitizer
// builds give every frame several times the room, so they get four times as much.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kWorkerStack = std::size_t{32} << 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang tells of its address sanitizer through __has_feature. The question is nested in an #if of
// its own because a compiler without __has_feature could not parse it in the same condition.
constexpr std::size_t kWorkerStack = std::size_t{32} << 20;
#else
// Here __has_feature exists but the address sanitizer is off, so the ordinary size applies: 8 <<
// 20 is 8388608 bytes.
constexpr std::size_t kWorkerStack = std::size_t{8} << 20;
#endif
#else
// Reached when the compiler has neither of the two macros; the value must stay equal to the
// ordinary one above.
constexpr std::size_t kWorkerStack = std::size_t{8} << 20;
#endif

// Runs `work` on a new thread with a stack of `bytes`, and waits for it.
void runOnThread(std::size_t bytes, std::function<void()> work) {
  pthread_attr_t attributes;
  // pthreads are used directly because std::thread has no way to set the stack size. ASSERT_EQ
  // returns from the function on failure, which is why this one returns void.
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
  pthread_t thread;
  // A lambda without captures converts to the plain function pointer that pthread_create takes, so
  // `work` has to travel through the void pointer instead.
  const auto start = [](void* argument) -> void* {
    (*static_cast<std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, start, &work), 0);
  // The new thread uses `work` by address, so this function may not return before that thread has
  // finished.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

// Both limits are driven to their ends on the stack a worker really has. If a frame grows or a
// limit is raised too far, the test program crashes here rather than reporting a failed check.
TEST(PageErrorHandling, DeepPagesFitTheStackOfAWorkerThread) {
  std::string deepest = "<% Function Down(n)\nIf n > 0 Then Down = Down(n - 1) + 1 Else Down = 0\nEnd Function %>";
  // Counting down from kMaxCallDepth - 1 to 0 makes exactly kMaxCallDepth calls, one inside the
  // other. Each but the innermost adds 1, so the result is kMaxCallDepth - 1.
  deepest += "<%= Down(" + std::to_string(kMaxCallDepth - 1) + ") %>|<%= ";
  deepest += std::string(kMaxPageNesting - 1, '(') + "1" + std::string(kMaxPageNesting - 1, ')') + " %>";
  PageOutcome outcome;
  // The outcome is captured by reference and read only after runOnThread has waited for the
  // thread, so the two never touch it at the same time.
  runOnThread(kWorkerStack, [&] { outcome = servePageText(deepest); });
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.output, std::to_string(kMaxCallDepth - 1) + "|1");
}

}  // namespace
}  // namespace tavrin::host::testing

namespace tavrin::host::testing {
namespace {

// A parsed page is shared by the threads, so running it must not write to it; whatever changes
// during a run belongs to that run. Each page adds up 1 to k for every k to 200, and the last sum
// is 200 * 201 / 2 = 20100.
TEST(PageProgramSharing, OneParsedPageRunsOnSeveralThreadsAtOnce) {
  const PageParseResult parsed = parsePage(
      "<% Function Sum(n)\nFor i = 1 To n : Sum = Sum + i : Next\nEnd Function\n"
      "Set d = CreateObject(\"Scripting.Dictionary\")\nFor k = 1 To 200 : d.Add k, Sum(k) : Next %><%= d(200) %>");
  // This check comes before the threads start, because leaving the test with threads not yet
  // joined would end the whole program.
  ASSERT_TRUE(parsed);
  // The vector gets its full size at once and never grows, so the references handed to the threads
  // stay valid, and each thread writes only to its own element.
  std::vector<std::string> outputs(4);
  std::vector<std::thread> threads;
  for (std::string& output : outputs) {
    threads.emplace_back([&parsed, &output] {
      // The sink and the page are made inside the thread, so only the parsed program is shared.
      platform::StringSink sink;
      const platform::Page page = platform::makePage(sink, {"", "/default.asp"}, {});
      for (int run = 0; run < 20; ++run) {
        // Clearing the sink leaves just the latest run's text; otherwise twenty results would
        // stand in a row.
        sink.clear();
        // A true result means the run ended with an error. The thread then leaves its output
        // empty, which fails the comparison with "20100" below.
        if (runPage(parsed, page)) return;
      }
      output = sink.text();
    });
  }
  // All threads are joined before the outputs are read, and before `parsed`, which they hold by
  // reference, goes out of scope.
  for (std::thread& thread : threads) thread.join();
  for (const std::string& output : outputs) EXPECT_EQ(output, "20100");
}

}  // namespace
}  // namespace tavrin::host::testing
