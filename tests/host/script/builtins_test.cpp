// The built-in constants and functions of the script language beyond the everyday text, array and date ones.
#include "support/page_run.h"

namespace tavrin::host::testing {
namespace {

// The & operator joins results without a separator, so an expected text is the values run
// together. In the first row "1310912114" is 13, 10, 9, 12 and 11 for the characters, then 4 for
// two line ends of two characters each. A wrong value can shift the digits after it, so split the
// text by hand before blaming a constant.
TEST(PageBuiltins, NamedConstants) {
  // vbObjectError is the bit pattern &H80040000 read as a signed 32-bit number, 2147745792 -
  // 4294967296 = -2147221504. The colours keep red in the lowest byte, so green is 255 * 256 =
  // 65280 and blue 255 * 65536 = 16711680. Comparisons stand in parentheses because & binds
  // tighter than =.
  expectPages({
      {"line and control characters",
       "<%= Asc(vbCr) & Asc(vbLf) & Asc(vbTab) & Asc(vbFormFeed) & Asc(vbVerticalTab) & Len(vbCrLf & vbNewLine) %>",
       "1310912114"},
      {"the null character is one character", "<%= Len(vbNullChar) & Asc(vbNullChar) & Len(vbNullString) %>", "100"},
      {"days of the week", "<%= vbSunday & vbMonday & vbTuesday & vbWednesday & vbThursday & vbFriday & vbSaturday %>",
       "1234567"},
      {"first day and first week", "<%= vbUseSystemDayOfWeek & vbFirstJan1 & vbFirstFourDays & vbFirstFullWeek %>",
       "0123"},
      {"date formats", "<%= vbGeneralDate & vbLongDate & vbShortDate & vbLongTime & vbShortTime %>", "01234"},
      {"tristates and comparisons",
       "<%= vbUseDefault & vbTrue & vbFalse & vbBinaryCompare & vbTextCompare & vbDatabaseCompare %>", "-2-10012"},
      {"message box answers", "<%= vbOK & vbCancel & vbAbort & vbRetry & vbIgnore & vbYes & vbNo %>", "1234567"},
      {"message box buttons",
       "<%= vbOKOnly & vbOKCancel & vbAbortRetryIgnore & vbYesNoCancel & vbYesNo & vbRetryCancel & \" \" & "
       "vbCritical & \" \" & vbDefaultButton4 & \" \" & vbMsgBoxRtlReading %>",
       "012345 16 768 1048576"},
      {"kinds of value",
       "<%= vbEmpty & vbNull & vbInteger & vbLong & vbSingle & vbDouble & vbCurrency & vbDate & vbString & vbObject & "
       "\" \" & vbError & vbBoolean & vbVariant & vbDataObject & vbDecimal & vbByte & \" \" & vbArray %>",
       "0123456789 101112131417 8192"},
      {"colours", "<%= vbBlack & \" \" & vbRed & \" \" & vbGreen & \" \" & vbBlue & \" \" & vbWhite %>",
       "0 255 65280 16711680 16777215"},
      {"error base", "<%= vbObjectError %>", "-2147221504"},
      {"names in any case", "<%= VBSUNDAY & (vbcrlf = vbCrLf) %>", "1True"},
  });
}

// A whole number gets the smallest kind that holds it: 1 is an Integer (2), while 32768 is one
// past the Integer range and becomes a Long (3). An array reports vbArray plus the kind of its
// elements, 8192 + 12 = 8204, and the last row ties that sum to the named constants.
TEST(PageBuiltins, VarTypeAndTypeName) {
  // VarType gives 9 for an object, while TypeName tells objects apart: Nothing and a Dictionary
  // have names of their own, but Response answers with the plain "Object". Array() without
  // elements is still "Variant()", so the answer cannot depend on looking at an element.
  expectPages({
      {"VarType of each kind",
       "<% Dim a(1) %><%= VarType(Empty) & \" \" & VarType(Null) & \" \" & VarType(1) & \" \" & VarType(32768) & \" \" & "
       "VarType(CSng(1)) & \" \" & VarType(0.5) & \" \" & VarType(CCur(1)) & \" \" & VarType(Now) & \" \" & "
       "VarType(\"a\") & \" \" & VarType(Response) & \" \" & VarType(True) & \" \" & VarType(CByte(1)) & \" \" & "
       "VarType(a) & \" \" & VarType(VarType(1)) %>",
       "0 1 2 3 4 5 6 7 8 9 11 17 8204 2"},
      {"TypeName of each kind",
       "<%= TypeName(Empty) & \" \" & TypeName(Null) & \" \" & TypeName(1) & \" \" & TypeName(32768) & \" \" & "
       "TypeName(CSng(1)) & \" \" & TypeName(0.5) & \" \" & TypeName(CCur(1)) & \" \" & TypeName(Date) & \" \" & "
       "TypeName(\"\") & \" \" & TypeName(False) & \" \" & TypeName(CByte(1)) & \" \" & TypeName(Array()) %>",
       "Empty Null Integer Long Single Double Currency Date String Boolean Byte Variant()"},
      {"TypeName of objects",
       "<%= TypeName(Nothing) & \" \" & TypeName(CreateObject(\"Scripting.Dictionary\")) & \" \" & TypeName(Response) %>",
       "Nothing Dictionary Object"},
      {"the constants name the kinds VarType gives", "<%= (VarType(\"\") = vbString) & (VarType(Array()) = vbArray + vbVariant) %>",
       "TrueTrue"},
  });
}

// CByte(True) is 255 although True counts as -1 and CByte("-1") overflows, so a Boolean must not
// take the range check that other values take. Rounding comes before that check: 255.49 becomes
// 255 and passes, and 2.5 goes to the even neighbour 2.
TEST(PageBuiltins, NarrowNumberKinds) {
  // A Single is compared with a Double at the precision of the Single. Widened to a Double,
  // CSng(0.1) is slightly more than 0.1, so a comparison of Doubles would make the first result
  // False. Currency holds whole ten-thousandths: 0.000149 is 1.49 of them and becomes 0.0001,
  // while 1.23456 rounds up to 1.2346. Int, Fix and Abs must hand back the kind they were given,
  // which a detour through Double would lose.
  expectPages({
      {"CByte rounds half to even", "<%= CByte(255.49) & \" \" & CByte(2.5) & \" \" & CByte(True) & \" \" & CByte(Empty) %>",
       "255 2 255 0"},
      {"CByte out of range", "<%= CByte(256) %>", "error 800a0006 Overflow"},
      {"CByte below zero", "<%= CByte(\"-1\") %>", "error 800a0006 Overflow"},
      {"CCur keeps four decimals",
       "<%= CCur(0.000149) & \" \" & CCur(\"-0.5\") & \" \" & CCur(2147483647.99) & \" \" & CCur(\"1.23456\") & \" \" & "
       "CCur(True) %>",
       "0.0001 -0.5 2147483647.99 1.2346 -1"},
      {"CCur of text that is no number", "<%= CCur(\"x\") %>", "error 800a000d Type mismatch"},
      {"CSng shows seven digits", "<%= CSng(1 / 3) & \" \" & CSng(\"2.5\") & \" \" & CSng(1E+20) %>", "0.3333333 2.5 1E+20"},
      {"a Single equals the Double it was made from",
       "<% x = 0.1 %><%= (CSng(x) = x) & (CSng(0.001 * 0.001) = 0.000001) & (CSng(0.1) < 0.1) & (CSng(0.5) = 0.6) %>",
       "TrueTrueFalseFalse"},
      {"CSng out of range", "<%= CSng(1E+300) %>", "error 800a0006 Overflow"},
      {"the narrow kinds are numbers",
       "<%= IsNumeric(CByte(1)) & IsNumeric(CSng(1)) & IsNumeric(CCur(1)) & (CByte(2) + 1) & (CCur(1.5) * 2) & "
       "(CSng(1) < 2) %>",
       "TrueTrueTrue33True"},
      {"Int Fix and Abs keep the kind",
       "<%= TypeName(Int(CSng(2.5))) & \" \" & TypeName(Fix(CCur(-2.5))) & Fix(CCur(-2.5)) & \" \" & "
       "TypeName(Abs(CByte(3))) & \" \" & Abs(CCur(-1.25)) %>",
       "Single Currency-2 Byte 1.25"},
  });
}

// The width of a negative number's kind decides its digits: -1 as an Integer has 16 bits and gives
// FFFF, as a Long 32 bits and FFFFFFFF. A fraction is rounded first, so 228.5 becomes 228, which
// is E4. The limit is that of a signed Long, so 2147483648 overflows although its bits would fit
// in 32.
TEST(PageBuiltins, Numbers) {
  // RGB(1, 2, 300) caps the last part at 255, giving 1 + 2 * 256 + 255 * 65536 = 16712193.
  // Randomize mixes its seed into the generator's present state, so x and y differ after the same
  // seed 123, and only Rnd -1 beforehand makes the sequence repeat. The Timer row relies on a
  // fixed page clock: 32707 seconds are 9 * 3600 + 5 * 60 + 7, or 09:05:07.
  expectPages({
      {"Round halves to even and keeps integers",
       "<%= Round(2.5) & Round(3.5) & Round(-2.5) & \" \" & Round(3.14159, 2) & \" \" & TypeName(Round(3)) & "
       "TypeName(Round(3.3)) & TypeName(Round(\"2\")) & \" \" & Round(True) %>",
       "24-2 3.14 IntegerDoubleDouble True"},
      {"Round to negative places", "<%= Round(1.5, -1) %>", "error 800a0005 Invalid procedure call or argument: 'Round'"},
      {"Sgn", "<%= Sgn(-3) & Sgn(0) & Sgn(2.5) & TypeName(Sgn(1.5)) %>", "-101Integer"},
      {"Sgn of Null", "<%= Sgn(Null) %>", "error 800a005e Invalid use of Null"},
      {"roots, powers and logarithms", "<%= Sqr(16) & \" \" & Exp(1) & \" \" & Log(Exp(2)) %>", "4 2.71828182845905 2"},
      {"angles", "<%= Atn(1) * 4 & \" \" & Sin(0) & Cos(0) & \" \" & Round(Tan(Atn(1)), 10) %>", "3.14159265358979 01 1"},
      {"the square root of a negative", "<%= Sqr(-1) %>", "error 800a0005 Invalid procedure call or argument: 'Sqr'"},
      {"the logarithm of zero", "<%= Log(0) %>", "error 800a0005 Invalid procedure call or argument: 'Log'"},
      {"an exponential too large", "<%= Exp(1000) %>", "error 800a0006 Overflow"},
      {"Hex and Oct by the width of the kind",
       "<%= Hex(255) & \" \" & Hex(-1) & \" \" & Hex(CLng(-1)) & \" \" & Hex(&HDEADBEEF&) & \" \" & Hex(228.5) & \" \" & "
       "Hex(Empty) & \" \" & Oct(8) & \" \" & Oct(-1) & \" \" & IsNull(Hex(Null)) %>",
       "FF FFFF FFFFFFFF DEADBEEF E4 0 10 177777 True"},
      {"Hex beyond 32 bits", "<%= Hex(2147483648) %>", "error 800a0006 Overflow"},
      {"RGB caps each part", "<%= RGB(255, 0, 0) & \" \" & RGB(1, 2, 300) & \" \" & TypeName(RGB(0, 0, 0)) %>",
       "255 16712193 Long"},
      {"RGB of a negative part", "<%= RGB(-1, 0, 0) %>", "error 800a0005 Invalid procedure call or argument: 'RGB'"},
      {"Rnd starts from the same seed on every page", "<%= Rnd(0) & \" \" & Rnd & \" \" & Rnd() & \" \" & TypeName(Rnd) %>",
       "0.01953125 0.7055475 0.533424 Single"},
      {"a negative seed fixes the number", "<%= (Rnd(-2) = Rnd(-2)) & (Rnd(-1) <> Rnd(-2)) %>", "TrueTrue"},
      {"Randomize with a seed repeats after a reset",
       "<% Rnd -1 : Randomize 123 : x = Rnd : Randomize 123 : y = Rnd : Rnd -1 : Randomize 123 %>"
       "<%= (x <> y) & (x = Rnd) %>",
       "TrueTrue"},
      {"Timer counts the seconds of the page's day", "<%= Int(Timer) & \" \" & TypeName(Timer) %>", "32707 Single"},
  });
}

// SetLocale returns the locale that was in force before the call. Since only en-US is accepted,
// whether as 1033, as a name or as 0 for the default, each call answers 1033.
TEST(PageBuiltins, EngineAndLocale) {
  // Another locale raises an error instead of being ignored; otherwise a page would go on and
  // write its dates and numbers in a format it did not ask for.
  expectPages({
      {"the engine's version",
       "<%= TypeName(ScriptEngine) & ScriptEngineMajorVersion & \".\" & ScriptEngineMinorVersion & "
       "TypeName(ScriptEngineBuildVersion) %>",
       "String5.8Long"},
      {"the locale is en-US", "<%= GetLocale & \" \" & SetLocale(1033) & \" \" & SetLocale(\"en-us\") & \" \" & SetLocale(0) %>",
       "1033 1033 1033 1033"},
      {"another locale is refused", "<% SetLocale \"de-de\" %>",
       "error 800a01bd not supported by this page host: SetLocale(de-de); pages run in en-US"},
  });
}

TEST(PageBuiltins, RegExp) {
  // The script block stays open here, so each row goes on with statements and closes the block
  // itself.
  const std::string make = "<% Set re = CreateObject(\"RegExp\")\n";
  // The two addresses differ in case, so the second is found only through IgnoreCase, and only
  // Global makes the search go past the first.
  const std::string mail = make + "re.Pattern = \"(\\w+)@(\\w+)\\.com\" : re.Global = True : re.IgnoreCase = True\n"
                                  "s = \"Mail ann@example.com or BOB@Test.COM now\"\n";
  // FirstIndex counts from 0 and in characters: "Mail " puts the first match at 5, its 15
  // characters and " or " put the second at 24, and the two-byte letter in a later row still
  // counts as one. SubMatches also starts at 0, so SubMatches(1) is the second group. A $3 without
  // a third group stays as text. The pattern x* matches the empty text before each letter and at
  // the end, hence "-a-b-c-". The nested repetition over 40 letters would backtrack for ages, so
  // the matcher has to give up with an error.
  const std::string pages[][2] = {
      {mail + "Set ms = re.Execute(s) %><%= ms.Count & TypeName(re) & TypeName(ms) & TypeName(ms(0)) %>",
       "2IRegExp2IMatchCollection2IMatch2"},
      {mail + "For Each m In re.Execute(s)\nResponse.Write m.Value & \"|\" & m.FirstIndex & \"|\" & m.Length & \"|\" & "
              "m.SubMatches(1) & \"|\" & m.SubMatches.Count & \";\"\nNext %>",
       "ann@example.com|5|15|example|2;BOB@Test.COM|24|12|Test|2;"},
      {mail + "%><%= re.Replace(s, \"<$2:$1> [$&] $$ $3\") %>",
       "Mail <example:ann> [ann@example.com] $ $3 or <Test:BOB> [BOB@Test.COM] $ $3 now"},
      {mail + "re.Global = False %><%= re.Replace(s, \"x\") & \"|\" & re.Execute(s).Count %>", "Mail x or BOB@Test.COM now|1"},
      {mail + "%><%= re.Test(\"nobody\") & re.Test(s) %>", "FalseTrue"},
      {make + "re.Pattern = \"^\\d+$\" %><%= re.Test(\"12\" & vbLf) %><% re.Multiline = True : re.Global = True %>"
              "<%= re.Execute(\"12\" & vbLf & \"34\").Count %>",
       "False2"},
      {make + "re.Pattern = \"x*\" : re.Global = True %><%= re.Replace(\"abc\", \"-\") %>", "-a-b-c-"},
      {make + "re.Pattern = \"\xC3\xA9(.)\" %><%= re.Execute(\"a\xC3\xA9\xE2\x82\xAC\")(0).FirstIndex & "
              "re.Execute(\"a\xC3\xA9\xE2\x82\xAC\")(0).SubMatches(0) %>",
       "1\xE2\x82\xAC"},
      {make + "re.Pattern = \"\\u0041\\x42[^]\" %><%= re.Test(\"AB\" & vbLf) %>", "True"},
      {make + "re.Pattern = \"(a)|(b)\" %><%= IsEmpty(re.Execute(\"b\")(0).SubMatches(0)) %>", "True"},
      {make + "re.Pattern = \"(\" %><%= re.Test(\"x\") %>",
       "error 800a1399 Syntax error in regular expression: missing closing parenthesis at offset 1"},
      {make + "re.Pattern = \"^(\\w+\\s?)*$\" %><%= re.Test(String(40, \"a\") & \"!\") %>",
       "error 800a001c Out of stack space: the regular expression needs more work than a page may spend"},
      {make + "%><%= re.Execute(\"a\")(1).Value %>", "error 800a0005 Invalid procedure call or argument"},
      {"<% Set re = New RegExp : re.Pattern = \"b+\" : Set m = re.Execute(\"abbc\")(0) %><%= m & \"|\" & (m = \"bb\") %>"
       "<% Response.Write m %>",
       "bb|Truebb"},
  };
  // These pages are joined at run time and carry no case names, so the page text itself is the
  // message when a check fails.
  for (const auto& [page, expected] : pages) {
    const PageOutcome outcome = servePageText(page);
    // An expected text starting with "error " is compared only over its own length, so a row may
    // leave out the position that follows the message. A page that ran well has a shorter, empty
    // error text and fails the comparison.
    if (expected.starts_with("error ")) {
      EXPECT_EQ(outcome.error.substr(0, expected.size()), expected) << page;
    } else {
      // Checking the error first shows why a page stopped, where the output alone would only
      // differ.
      EXPECT_EQ(outcome.error, "") << page;
      EXPECT_EQ(outcome.output, expected) << page;
    }
  }
}

// A function this host lacks must fail with its own name in the message, so that a page's author
// can tell it from a spelling mistake, which stays a type mismatch. The page's own procedures are
// looked up first, so a page may define a MsgBox of its own.
TEST(PageBuiltins, WhatThisHostLeavesOutIsRefusedByName) {
  expectPages({
      {"a message box", "<%\nMsgBox \"hi\" %>", "error 800a01bd not supported by this page host: MsgBox @/default.asp:2"},
      {"in an expression", "<% x = InputBox(\"name?\") %>",
       "error 800a01bd not supported by this page host: InputBox @/default.asp:1"},
      {"without arguments", "<% Set f = GetRef %>", "error 800a01bd not supported by this page host: GetRef"},
      {"a page's own procedure of that name wins", "<% Sub MsgBox(t) : Response.Write t : End Sub\nMsgBox \"ok\" %>",
       "ok"},
      {"byte-wise text", "<%= LenB(\"x\") %>", "error 800a01bd not supported by this page host: LenB"},
      {"a misspelt name of the page's own stays a type mismatch", "<% x = Rownd(1) %>",
       "error 800a000d Type mismatch: 'rownd'"},
  });
}

}  // namespace
}  // namespace tavrin::host::testing
