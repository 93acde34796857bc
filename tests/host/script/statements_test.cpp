// The script language's statements, each kind as a table of small pages.
#include "support/page_run.h"

namespace tavrin::host::testing {
namespace {

// Whatever follows Then on its line, even a lone colon, makes this the one-line form, which ends
// with the line and takes no End If. In "If False Then : x = 1" the assignment belongs to the If
// and is skipped, while y = 2 on the next line runs, so only "2" is written.
TEST(PageStatements, IfInBlockAndOneLineForms) {
  expectPages({
      {"block with ElseIf and Else",
       "<% x = 2\nIf x = 1 Then\nr = \"one\"\nElseIf x = 2 Then\nr = \"two\"\nElse\n"
       "r = \"many\"\nEnd If %><%= r %>",
       "two"},
      {"else taken", "<% If False Then %>a<% Else %>b<% End If %>", "b"},
      {"page text inside the branches", "<% If 1 < 2 Then %>\n<p>yes</p>\n<% End If %>", "\n<p>yes</p>\n"},
      {"one line with Else", "<% If 0 Then x = 1 Else x = 2 : y = 3\n%><%= x & y %>", "23"},
      {"one line with several statements", "<% If 1 Then x = 1 : y = 2 %><%= x & y %>", "12"},
      {"one line, false, nothing runs", "<% If 0 Then Response.Write \"no\" %>|", "|"},
      {"one line opened by a colon", "<% If False Then : x = 1\ny = 2 %><%= x & y %>", "2"},
      {"one line with only a colon", "<% If True Then :\nx = 1 %><%= x %>", "1"},
      {"Null condition counts as false", "<% If Null Then %>a<% Else %>b<% End If %>", "b"},
      {"nested", "<% If 1 Then\nIf 0 Then\nx = 1\nElse\nx = 2\nEnd If\nEnd If %><%= x %>", "2"},
      {"text condition", "<% If \"True\" Then %>t<% End If %>", "t"},
      {"missing End If", "<% If 1 Then\nx = 1 %>", "error 800a03ea Expected 'End If' @/default.asp:2"},
      {"Then missing", "<% If 1\nx = 1\nEnd If %>", "error 800a03ea Expected 'Then' @/default.asp:1"},
  });
}

TEST(PageStatements, SelectCase) {
  // Text "2" matches the number 2, but 3 against the literal "test" must simply fail to match and
  // let the search go on to 2 + 1. The blank page text between Select Case and its first Case is
  // dropped, so the output is "two" with no spaces before it.
  expectPages({
      {"matches one of several values",
       "<% Select Case \"fr\"\nCase \"en\", \"us\"\nx = 1\nCase \"fr\", \"be\"\n"
       "x = 2\nCase Else\nx = 3\nEnd Select %><%= x %>",
       "2"},
      {"Case Else", "<% Select Case 9 : Case 1 : x = 1 : Case Else : x = \"else\" : End Select %><%= x %>", "else"},
      {"no match, no Else", "<% x = \"none\" : Select Case 5 : Case 1 : x = 1 : End Select %><%= x %>", "none"},
      {"the first match only", "<% Select Case 1\nCase 1\nx = x & \"a\"\nCase 1\nx = x & \"b\"\nEnd Select %><%= x %>",
       "a"},
      {"blank page text before the first Case", "<% Select Case 2 %>\n  <% Case 2 %>two<% End Select %>", "two"},
      {"number against the text of a request",
       "<% v = \"2\" : Select Case v : Case 2 : x = \"hit\" : End Select %>"
       "<%= x %>",
       "hit"},
      {"a number subject against a text Case compares as text, never a mismatch",
       "<% Select Case 3\nCase \"test\"\nx = \"text\"\nCase 2 + 1\nx = \"sum\"\nEnd Select %><%= x %>", "sum"},
      {"a second Case Else", "<% Select Case 1\nCase Else\nCase Else\nEnd Select %>",
       "error 800a03ea Expected 'End Select' @/default.asp:3"},
  });
}

// Start, end and step are worked out once, before the first pass: setting n to 10 in the body
// still gives two passes. The counter is stepped before it is tested, so 1 To 3 leaves it at 4,
// and 10 To 1 Step -4 stops when it reaches -2. True counts as -1, hence "543".
TEST(PageStatements, ForLoops) {
  // Text bounds must become numbers before they are compared: "1" To "2.5" Step "0.5" passes 1,
  // 1.5, 2 and 2.5, four in all. The Exit For at 99 ends a page whose loop would otherwise run on.
  // For Each lets the first subscript move fastest, so g(1, 2) gives 00 10 01 11 02 12, and an
  // array without elements gives no pass instead of an error.
  expectPages({
      {"counts up", "<% For i = 1 To 3 : Response.Write i : Next %>", "123"},
      {"counts down with Step", "<% For i = 10 To 1 Step -4\nResponse.Write i & \",\"\nNext %>", "10,6,2,"},
      {"fractional step", "<% For x = 0 To 1 Step 0.5 : Response.Write x & \" \" : Next %>", "0 0.5 1 "},
      {"no pass when the start is past the end", "<% For i = 5 To 1 : Response.Write i : Next %>|", "|"},
      {"the counter after the loop", "<% For i = 1 To 3 : Next %><%= i %>", "4"},
      {"Exit For", "<% For i = 1 To 10\nIf i = 3 Then Exit For\nResponse.Write i\nNext i %>", "12"},
      {"limits are read once", "<% n = 2 : For i = 1 To n : n = 10 : Response.Write i : Next %>", "12"},
      {"page text in the body", "<% For i = 1 To 2 %><li><%= i %></li><% Next %>", "<li>1</li><li>2</li>"},
      {"For Each over an array", "<% For Each w In Array(\"a\", \"b\", 3) : Response.Write w : Next %>", "ab3"},
      {"For Each over an empty array", "<% For Each w In Split(\"\") : Response.Write w : Next %>|", "|"},
      {"For Each over a number", "<% For Each w In 5 : Next %>", "error 800a01c3 Object not a collection"},
      {"For Each goes column by column",
       "<% Dim g(1, 2)\nFor r = 0 To 1 : For c = 0 To 2 : g(r, c) = r & c : Next : Next\n"
       "For Each v In g : Response.Write v & \" \" : Next %>",
       "00 10 01 11 02 12 "},
      {"For Each over a dynamic array never sized", "<% Dim a()\nFor Each v In a : n = n + 1 : Next %>[<%= n %>]",
       "[]"},
      {"For Each over an erased dynamic array", "<% ReDim a(2)\nErase a\nFor Each v In a : n = n + 1 : Next %>[<%= n %>]",
       "[]"},
      {"bounds in text compare as numbers",
       "<% t = \"3\" : For i = 1 To t : c = c + 1 : If c = 99 Then Exit For\nNext %><%= c %>", "3"},
      {"start, end and step in text",
       "<% For x = \"1\" To \"2.5\" Step \"0.5\" : c = c + 1 : If c = 99 Then Exit For\nNext %><%= c %>", "4"},
      {"a truth value as the step", "<% For x = 5 To 3 Step True : Response.Write x : Next %>", "543"},
      {"a bound that is no number", "<% For i = 1 To \"many\" : Next %>", "error 800a000d Type mismatch"},
      {"Exit For outside a loop", "<% Exit For %>", "error 800a03ea Invalid 'exit' statement"},
      {"Next missing", "<% For i = 1 To 2\nx = 1 %>", "error 800a03ea Expected 'Next'"},
  });
}

TEST(PageStatements, ForBoundFromTheRequestEnds) {
  platform::RequestData request;
  request.queryString = "count=3";
  // The bound is known only from the request and has to count as the number 3. Should it be
  // compared in another way, the exit at 99 turns an endless page into wrong output that the test
  // can report.
  const PageOutcome outcome = servePageText(
      "<% For i = 1 To Request.QueryString(\"count\") : Response.Write i : If i = 99 Then Exit For\nNext %>", {},
      request);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.output, "123");
}

// A condition after Loop is tested once the body has run, so i = 5 is written although 5 < 3 is
// false. With Loop Until i >= 5 the values are 2, 4 and 6, and the loop stops at 6.
TEST(PageStatements, DoAndWhileLoops) {
  // Exit Do inside a For leaves both loops: it passes over the inner one, which is of another
  // kind, and ends the Do around it. The For is dropped at i = 2 without another step, so 2 is
  // what the page writes.
  expectPages({
      {"Do While", "<% i = 0 : Do While i < 3 : i = i + 1 : Response.Write i : Loop %>", "123"},
      {"Do Until", "<% i = 0\nDo Until i = 2\ni = i + 1\nLoop %><%= i %>", "2"},
      {"Loop While runs once at least", "<% i = 5 : Do : Response.Write i : i = i + 1 : Loop While i < 3 %>", "5"},
      {"Loop Until", "<% i = 0 : Do : i = i + 2 : Loop Until i >= 5 %><%= i %>", "6"},
      {"Exit Do from an endless loop", "<% Do\ni = i + 1\nIf i = 4 Then Exit Do\nLoop %><%= i %>", "4"},
      {"While Wend", "<% i = 3 : While i > 0 : Response.Write i : i = i - 1 : Wend %>", "321"},
      {"Exit Do in a For inside a Do", "<% Do\nFor i = 1 To 5\nIf i = 2 Then Exit Do\nNext\nLoop %><%= i %>", "2"},
  });
}

// Procedures are known before the page's first statement runs. That is why a call may stand above
// the definition, why a Sub within "If False" still exists, and why, of several with one name, the
// last in the page wins even for calls above it. An exit statement inside a procedure cannot reach
// a loop around the definition, and recursion without end must become a script error and not bring
// down the host.
TEST(PageStatements, SubsAndFunctions) {
  // A variable or array element passes by reference, an expression or an argument in its own
  // parentheses by value. In "Bump(n)" the parentheses belong to the argument, so n stays 1; in
  // "Call Bump(n)" they belong to the call, so n becomes 2, and "Call Bump((n))" leaves it there.
  // When a procedure shrinks the array whose element it was given, its later write must not land
  // in the new array: x(0) stays Empty. In the page giving "mm121", the first call changes a copy,
  // so a is 1, and the second changes x itself, so x(0) is 2.
  expectPages({
      {"called before its definition", "<% Greet \"Ann\"\nSub Greet(name)\nResponse.Write \"Hi \" & name\nEnd Sub %>",
       "Hi Ann"},
      {"function result", "<%= Twice(21) %><% Function Twice(n)\nTwice = n * 2\nEnd Function %>", "42"},
      {"recursion",
       "<% Function F(n)\nIf n <= 1 Then\nF = 1\nElse\nF = n * F(n - 1)\nEnd If\nEnd Function %>"
       "<%= F(10) %>",
       "3628800"},
      {"ByRef is the default", "<% Sub Bump(x) : x = x + 1 : End Sub\nn = 1 : Bump n : Bump n %><%= n %>", "3"},
      {"ByVal leaves the caller's variable", "<% Sub Bump(ByVal x) : x = x + 1 : End Sub\nn = 1 : Bump n %><%= n %>",
       "1"},
      {"ByRef of an expression changes nothing",
       "<% Sub Bump(x) : x = x + 1 : End Sub\nn = 1 : Bump n + 0 %>"
       "<%= n %>",
       "1"},
      {"Call with parentheses", "<% Sub S(a, b) : Response.Write a & b : End Sub\nCall S(1, 2) %>", "12"},
      {"parentheses around the one argument pass it by value",
       "<% Sub Bump(x) : x = x + 1 : End Sub\nn = 1 : Bump(n) : Bump (n) %><%= n %>", "1"},
      {"parentheses around the first of several arguments",
       "<% Sub Both(a, b) : a = a + 1 : b = b + 1 : End Sub\nx = 1 : y = 1 : Both (x), y %><%= x & y %>", "12"},
      {"Call passes by reference unless the argument has its own parentheses",
       "<% Sub Bump(x) : x = x + 1 : End Sub\nn = 1 : Call Bump(n) : Call Bump((n)) %><%= n %>", "2"},
      {"a function argument in parentheses",
       "<% Function F(x) : x = 9 : F = 0 : End Function\nn = 1 : r = F((n)) : r = F(n) + 0 %><%= n %>", "9"},
      {"an array element passes by reference, in parentheses by value",
       "<% Sub Two(a) : a = 2 : End Sub\nFunction SetFirst(arr) : arr(0) = 2 : End Function\n"
       "x = Array(1) : Two x(0) : y = Array(Array(3), Array(3)) : SetFirst y(0) : SetFirst (y(1))\n%>"
       "<%= x(0) & y(0)(0) & y(1)(0) %>",
       "223"},
      {"an element passed by reference whose array the procedure shrinks",
       "<% Sub S(a) : ReDim x(0) : a = 5 : End Sub\nx = Array(1, 2, 3) : S x(2) %><%= UBound(x) & IsEmpty(x(0)) %>",
       "0True"},
      {"Call of a name in parentheses, and of a member of a parenthesized object",
       "<% Function SetFirst(arr) : arr(0) = 2 : SetFirst = 1 : End Function\n"
       "Class C\nPublic Sub M : Response.Write \"m\" : End Sub\nEnd Class\n"
       "x = Array(1) : Call (((SetFirst))) ((x)) : a = x(0) : Call ((SetFirst)) (x) : y = (SetFirst)(x)\n"
       "Call (New C).M() : Call (New C).M\n%><%= a & x(0) & y %>",
       "mm121"},
      {"locals stay local", "<% x = \"outer\"\nSub S\nDim x\nx = \"inner\"\nEnd Sub\nS %><%= x %>", "outer"},
      {"globals are visible", "<% x = \"g\"\nSub S : Response.Write x : x = \"changed\" : End Sub\nS %><%= x %>",
       "gchanged"},
      {"Exit Sub", "<% Sub S\nResponse.Write 1\nExit Sub\nResponse.Write 2\nEnd Sub\nS %>", "1"},
      {"Exit Function keeps the result so far",
       "<% Function F\nF = 7\nExit Function\nF = 8\nEnd Function %>"
       "<%= F() %>",
       "7"},
      {"a sub writing page text", "<% Sub Header %><h1>Title</h1><% End Sub %>a<% Header %>b<% Header %>",
       "a<h1>Title</h1>b<h1>Title</h1>"},
      {"wrong argument count", "<% Sub S(a) : End Sub\nS 1, 2 %>", "error 800a01c2 Wrong number of arguments"},
      {"unknown procedure", "<% Nope 1 %>", "error 800a000d Type mismatch: 'nope'"},
      {"a Sub inside a block that never runs still exists",
       "<% If False Then\nSub S\nResponse.Write \"s\"\nEnd Sub\nEnd If\nS %>", "s"},
      {"a Sub inside a loop may not leave it", "<% For i = 1 To 2\nSub S : Exit For : End Sub\nNext %>",
       "error 800a03ea Invalid 'exit' statement"},
      {"a Sub inside a Sub", "<% Sub A\nSub B\nEnd Sub\nEnd Sub %>",
       "error 800a03ea Sub and Function may not stand inside another procedure"},
      {"the last of two definitions wins",
       "<%= F() %><% Function F : F = 1 : End Function\nSub F : End Sub\nFunction F : F = 2 : End Function %>", "2"},
      {"a one-line Sub", "<% Sub S() Response.Write \"one\" End Sub\nS %>", "one"},
      {"End Function after the last statement on its line",
       "<% Function F(x)\nF = x * 2 End Function %><%= F(4) %>", "8"},
      {"endless recursion", "<% Sub S : S : End Sub\nS %>", "error 800a001c Out of stack space @/default.asp:1"},
  });
}

// The number in Dim is the highest subscript, not the size: a(2) has elements 0 to 2. Dim a()
// makes an array that ReDim may size, while Dim a(1) fixes it for good. ReDim of a fixed array
// must be refused before its bounds are read, or the bound "x" would raise an error of its own
// instead. Erase on a fixed array empties the elements but leaves them readable, so a(0) writes
// nothing between the brackets.
TEST(PageStatements, DeclarationsArraysAndConstants) {
  // Constants, like procedures, have their values before the page runs, so Greeting can be read
  // above its line. Assigning an array copies it: b(0) = 9 leaves a(0) at 1, and the page writes
  // "19". Words such as step and property have a meaning only in their own statements and must
  // stay usable as variable names.
  expectPages({
      {"fixed array", "<% Dim a(2)\na(0) = \"x\" : a(2) = \"z\" %><%= a(0) & a(1) & a(2) & UBound(a) %>", "xz2"},
      {"two dimensions", "<% Dim g(1, 2)\ng(1, 2) = 5 %><%= g(1, 2) & UBound(g, 2) %>", "52"},
      {"ReDim and ReDim Preserve",
       "<% Dim a()\nReDim a(1)\na(0) = 1 : a(1) = 2\nReDim Preserve a(2)\na(2) = 3\n"
       "%><%= Join(a, \",\") %>",
       "1,2,3"},
      {"ReDim without Preserve empties", "<% ReDim a(1) : a(0) = 1 : ReDim a(3) %><%= IsEmpty(a(0)) & UBound(a) %>",
       "True3"},
      {"arrays are copied on assignment", "<% a = Array(1, 2) : b = a : b(0) = 9 %><%= a(0) & b(0) %>", "19"},
      {"subscript out of range", "<% Dim a(1)\nx = a(2) %>", "error 800a0009 Subscript out of range @/default.asp:2"},
      {"ReDim of a fixed array", "<% Dim a(1)\nReDim a(3) %>", "error 800a000a This array is fixed"},
      {"ReDim of a fixed array says so before it reads the bounds", "<% Dim a(1)\nReDim a(\"x\") %>",
       "error 800a000a This array is fixed"},
      {"constants", "<% Const Title = \"Menu\", Max = 3\nResponse.Write Title & Max %>", "Menu3"},
      {"constant used before its line", "<%= Greeting %><% Const Greeting = \"hi\" %>", "hi"},
      {"assignment to a constant", "<% Const C = 1\nC = 2 %>", "error 800a01f5 Illegal assignment: 'c'"},
      {"Public and Private constants and variables",
       "<% Private Const A = 1\nPublic Const B = 2\nPrivate c\nPublic d\nc = 3 : d = 4 %><%= A & B & c & d %>",
       "1234"},
      {"names the language does not reserve", "<% Dim step, property\nstep = 1 : property = 2 %><%= step & property %>",
       "12"},
      {"Erase", "<% Dim a(1) : a(0) = 5 : Erase a %>[<%= a(0) %>]", "[]"},
      {"name declared twice", "<% Dim a\nDim a %>", "error 800a0411 Name redefined: 'a' @/default.asp:2"},
      {"array bound must be a constant", "<% Dim a(n) %>", "error 800a03ea Expected integer constant"},
  });
}

// Declarations are gathered before the page runs, so a Dim below the first use still counts. Under
// Option Explicit, assigning to an undeclared name fails as well, and inside a procedure the error
// names the line of the assignment, not of the call.
TEST(PageStatements, OptionExplicitAndWith) {
  expectPages({
      {"declared variables work", "<% Option Explicit\nDim a\na = 1 %><%= a %>", "1"},
      {"an undeclared read", "<% Option Explicit\nx = 1\n%>",
       "error 800a01f4 Variable is undefined: 'x' @/default.asp:2"},
      {"an undeclared variable in a procedure", "<% Option Explicit\nSub S\ny = 1\nEnd Sub\nS %>",
       "error 800a01f4 Variable is undefined: 'y' @/default.asp:3"},
      {"Dim after use is still a declaration", "<% Option Explicit\na = 2\nDim a %><%= a %>", "2"},
      {"With reaches members",
       "<% Set d = Server.CreateObject(\"Scripting.Dictionary\")\nWith d\n.Add \"k\", \"v\"\n"
       "Response.Write .Item(\"k\") & .Count\nEnd With %>",
       "v1"},
      {"a leading dot outside With", "<% .Write 1 %>", "error 800a03ea Invalid or unqualified reference"},
      {"With of something that is no object", "<% With 1\nEnd With %>", "error 800a01a8 Object required"},
      {"With Nothing is fine until a member is reached", "<% With Nothing\nEnd With %>a", "a"},
      {"a member of With Nothing", "<% With Nothing\n.Write 1\nEnd With %>", "error 800a01a8 Object required @/default.asp:2"},
  });
}

// CodePage says how the page's bytes are read, while the output is UTF-8: the byte E9 goes out as
// C3 A9, and Len counts three characters, not bytes. The byte-order mark is no page text and is
// not written. In these C++ literals a hexadecimal escape takes in every hexadecimal digit that
// follows, so take care when adding text right after one.
TEST(PageStatements, LinesCommentsAndContinuations) {
  expectPages({
      {"windows-1252 page", "<%@ Language=VBScript CodePage=1252 %>caf\xE9 <%= Len(\"\xE9t\xE9\") %>", "caf\xC3\xA9 3"},
      {"UTF-8 page with a byte-order mark", "\xEF\xBB\xBF<%@ CodePage=65001 %>\xC3\xA9", "\xC3\xA9"},
      {"colons and comments", "<% a = 1 : b = 2 ' both\nRem a remark\nc = a + b %><%= c %>", "3"},
      {"continued line", "<% x = \"a\" & _\n  \"b\" %><%= x %>", "ab"},
      {"continued right after a symbol", "<% x =_\n  3 %><%= x %>", "3"},
      {"Stop does nothing here", "<% Stop\nx = 1 %><%= x %>", "1"},
      {"Response.Write with the argument in parentheses", "<% Response.Write (\"a\") & \"b\" %>", "ab"},
      {"error line in a continued statement", "<% x = 1\ny = 1 / _\n 0 %>",
       "error 800a000b Division by zero @/default.asp:2"},
  });
}

}  // namespace
}  // namespace tavrin::host::testing
