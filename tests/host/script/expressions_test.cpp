// Operators and coercions of the script language, and its built-in functions by family.
#include "support/page_run.h"

namespace tavrin::host::testing {
namespace {

TEST(PageExpressions, ArithmeticAndItsCoercions) {
  // &HFFFF is read as a signed 16-bit value and gives -1, while the trailing & in &H8000& asks for
  // 32 bits and keeps 32768 positive. The name x is not assigned in its page, so it reads as Empty
  // and counts as 0. Number literals have two limits: 1e-400 lies below the smallest double and
  // becomes 0, but 1E999 is refused with the syntax code 800a03ea. A quotient that grows too large
  // while the page runs, 1E308 / 0.1, gives the overflow code 800a0006 instead.
  expectPages({
      {"text and number add as numbers", "<%= \"1\" + 2 %>", "3"},
      {"two texts join", "<%= \"1\" + \"2\" %>", "12"},
      {"ampersand joins anything", "<%= \"a\" & 1 & True & Empty & 2.5 %>", "a1True2.5"},
      {"precedence", "<%= 1 + 2 * 3 ^ 2 - 8 / 4 %>", "17"},
      {"negation binds tighter than power", "<%= -2 ^ 2 & \" \" & 2 * 3 ^ 2 & \" \" & 2 ^ -1 %>", "4 18 0.5"},
      {"a fraction without its whole part, a whole number with its point", "<%= .5 + 10. & \" \" & .5e1 %>",
       "10.5 5"},
      {"a literal too small to tell from zero is zero", "<%= 1e-400 = 0 %>", "True"},
      {"parentheses", "<%= (1 + 2) * 3 %>", "9"},
      {"integer division and Mod", "<%= 7 \\ 2 & \" \" & 7 Mod 3 & \" \" & -7 \\ 2 & \" \" & 7.6 \\ 2 %>", "3 1 -3 4"},
      {"division gives a double", "<%= 1 / 4 %>", "0.25"},
      {"fifteen significant digits", "<%= 1 / 3 %>", "0.333333333333333"},
      {"16-bit overflow widens", "<%= 32767 + 1 %>", "32768"},
      {"32-bit overflow widens", "<%= 2147483647 + 1 %>", "2147483648"},
      {"empty counts as 0", "<%= x + 1 %>", "1"},
      {"truth values are -1 and 0", "<%= True + True %>", "-2"},
      {"hexadecimal literals", "<%= &H10 & \" \" & &HFFFF & \" \" & &H8000& %>", "16 -1 32768"},
      {"Null spreads", "<%= IsNull(Null + 1) & IsNull(Null & Null) & (Null & \"a\") %>", "TrueTruea"},
      {"unary minus of a variable", "<% x = 5 %><%= -x %>", "-5"},
      {"division by zero", "<%= 1 / 0 %>", "error 800a000b Division by zero"},
      {"a quotient too large", "<%= 1E308 / 0.1 %>", "error 800a0006 Overflow"},
      {"a literal too large", "<%= 1E999 %>", "error 800a03ea Overflow in the number 1E999"},
      {"Mod by zero", "<%= 1 Mod 0 %>", "error 800a000b Division by zero"},
      {"text that is no number", "<%= \"a\" + 1 %>", "error 800a000d Type mismatch"},
      {"an object in arithmetic", "<%= Response + 1 %>", "error 800a000d Type mismatch"},
  });
}

// How a number and a text compare depends on which side is a literal. The variable "10" against
// the literal 9 compares as numbers, so 10 > 9 is True. The variable 10 against the literal "9"
// compares as texts, so "10" < "9" is True because the byte for 1 comes before the byte for 9.
// With two variables no conversion happens and the number counts as less, so even 10 < "1" is
// True. A change that drops the literal mark from an operand would break these cases.
TEST(PageExpressions, ComparisonAndLogic) {
  // Not 1 = 2 reads as Not (1 = 2), which is True; binding Not first would compare -2 with 2 and
  // give False. On numbers the operators work on bits: 12 And 10 is 1100 And 1010 = 1000, or 8.
  // With a Null operand the result is Null unless the other side already decides it, as False does
  // for And and for the left of Imp. In the Nothing case Err.Clear between the steps keeps one
  // error number from being read as the next, and x still holds 1 because the failed assignment
  // stores nothing.
  expectPages({
      {"numbers", "<%= (1 < 2) & (2 <= 2) & (3 > 4) & (3 >= 4) & (1 = 1) & (1 <> 1) %>", "TrueTrueFalseFalseTrueFalse"},
      {"texts compare by bytes", "<%= (\"a\" < \"b\") & (\"B\" < \"a\") & (\"ab\" = \"ab\") %>", "TrueTrueTrue"},
      {"text variable and number literal compare as numbers", "<% v = \"10\" %><%= (v = 10) & (v > 9) %>", "TrueTrue"},
      {"number variable and text literal compare as texts", "<% n = 10 %><%= (n = \"10\") & (n < \"9\") %>",
       "TrueTrue"},
      {"number variable against text variable: the number is less", "<% n = 10 : t = \"1\" %><%= n < t %>", "True"},
      {"empty equals zero and the empty text", "<%= (x = 0) & (x = \"\") %>", "TrueTrue"},
      {"Null compares to Null", "<%= IsNull(1 = Null) %>", "True"},
      {"And Or Not Xor on truth values", "<%= (True And False) & (True Or False) & (Not True) & (True Xor True) %>",
       "FalseTrueFalseFalse"},
      {"Not binds looser than comparison", "<%= Not 1 = 2 %>", "True"},
      {"the truth words as text, bare or between #",
       "<% If \"#TRUE#\" Then Response.Write \"t\"\nIf Not \"#FALSE#\" Then Response.Write \"n\"\n%>"
       "<%= CBool(\"#true#\") & CBool(\" False \") & (Not \"True\") %>",
       "tnTrueFalseFalse"},
      {"bitwise on numbers", "<%= (12 And 10) & \" \" & (12 Or 3) & \" \" & (Not 0) %>", "8 15 -1"},
      {"False And Null is False", "<%= False And Null %>", "False"},
      {"Imp with Null: what a known side settles",
       "<%= (False Imp Null) & \" \" & (Null Imp True) & \" \" & IsNull(True Imp Null) & IsNull(Null Imp False) %>",
       "True True TrueTrue"},
      {"Is compares objects",
       "<% Set a = Response : Set b = Request %><%= (a Is Response) & (a Is b) & "
       "(Nothing Is Nothing) %>",
       "TrueFalseTrue"},
      {"Nothing is no value: assigned without Set, or an operand",
       "<% On Error Resume Next\nx = 1\nx = Nothing : a = Err.Number : Err.Clear\ny = Not Nothing : b = Err.Number : Err.Clear\n"
       "z = \"\" & Nothing : c = Err.Number\n%><%= a & \" \" & b & \" \" & c & \" \" & x %>",
       "91 91 91 1"},
      {"Is needs objects", "<%= 1 Is 1 %>", "error 800a01a8 Object required"},
      {"=>, =< and >< spell >=, <= and <>", "<%= (2 => 1) & (2 =< 1) & (2 >< 2) & (1 >< 2) %>", "TrueFalseFalseTrue"},
  });
}

// Positions and lengths count characters, while the page text is UTF-8, so the accented letter in
// Len takes two bytes but counts once. InStr with a start still reports the position from the
// beginning of the text: searching "abcabc" from 4 finds c at 6, not 3. String repeats just the
// first character of "ab". AscW yields a signed 16-bit unit: the emoji's first surrogate, D83D, is
// 55357, and 55357 - 65536 = -10179.
TEST(PageExpressions, TextBuiltins) {
  // The seven 94s are the number of Invalid use of Null, 800a005e, written out one after another.
  // Two of the Mid calls also fix the order of checks: the Null length is reported before the
  // start "a" fails as a number and before the start 0 fails as out of range. Some expected texts
  // are split into two adjacent literals, such as the one ending in ba, because a C++ hex escape
  // takes in every hex digit that follows and would swallow the b and a.
  expectPages({
      {"Len counts characters", "<%= Len(\"h\xC3\xA9llo\") & Len(\"\") & Len(123) %>", "503"},
      {"Left Right Mid",
       "<%= Left(\"abcdef\", 2) & \"|\" & Right(\"abcdef\", 2) & \"|\" & Mid(\"abcdef\", 2, 3) & "
       "\"|\" & Mid(\"abcdef\", 5) & \"|\" & Left(\"ab\", 9) %>",
       "ab|ef|bcd|ef|ab"},
      {"by characters, not bytes", "<%= Mid(\"\xC3\xA9t\xC3\xA9\", 2, 1) & Right(\"caf\xC3\xA9\", 1) %>", "t\xC3\xA9"},
      {"InStr",
       "<%= InStr(\"abcabc\", \"c\") & InStr(4, \"abcabc\", \"c\") & InStr(\"abc\", \"x\") & "
       "InStr(1, \"ABC\", \"b\", vbTextCompare) & InStr(1, \"ABC\", \"b\", vbBinaryCompare) %>",
       "36020"},
      {"InStrRev", "<%= InStrRev(\"a/b/c\", \"/\") & InStrRev(\"a/b/c\", \"/\", 3) %>", "42"},
      {"case and trimming",
       "<%= LCase(\"AbC\") & UCase(\"aBc\") & \"[\" & Trim(\"  x  \") & \"][\" & LTrim(\" x \") & "
       "\"][\" & RTrim(\" x \") & \"]\" %>",
       "abcABC[x][x ][ x]"},
      {"Replace",
       "<%= Replace(\"a-b-c\", \"-\", \"+\") & \" \" & Replace(\"aXbxc\", \"x\", \"\", 1, -1, 1) & \" \" & "
       "Replace(\"a-b-c\", \"-\", \"+\", 1, 1) %>",
       "a+b+c abc a+b-c"},
      {"String Space Asc Chr",
       "<%= String(3, \"ab\") & \"|\" & Space(2) & \"|\" & Asc(\"A\") & Asc(\"\xE2\x82\xAC\") & "
       "Chr(72) %>",
       "aaa|  |658364H"},
      {"constants", "<%= Len(vbCrLf & vbCr & vbLf & vbTab & vbNewLine) %>", "7"},
      {"Null in, Null out", "<%= IsNull(Left(Null, 1)) & IsNull(Len(Null)) & IsNull(LCase(Null)) %>", "TrueTrueTrue"},
      {"Null where Replace, Split, InStrRev and Mid take a text or a number",
       "<% On Error Resume Next\nx = Replace(Null, \"x\", \"y\") : a = Err.Number : Err.Clear\n"
       "x = Replace(\"xx\", \"x\", Null) : b = Err.Number : Err.Clear\nx = Split(Null) : c = Err.Number : Err.Clear\n"
       "x = Split(\"a\", \"-\", -1, Null) : d = Err.Number : Err.Clear\nx = InStrRev(\"ab\", Null) : e = Err.Number : Err.Clear\n"
       "x = Mid(\"test\", \"a\", Null) : f = Err.Number : Err.Clear\nx = Mid(\"test\", 0, Null) : g = Err.Number\n%>"
       "<%= a & b & c & d & e & f & g %>",
       "94949494949494"},
      {"InStrRev of the empty text from a start gives the start",
       "<%= InStrRev(\"abcd\", \"\", 3, 1) & InStrRev(\"\", \"\", 3, 0) %>", "30"},
      {"negative length", "<%= Left(\"a\", -1) %>",
       "error 800a0005 Invalid procedure call or argument: 'Left' @/default.asp:1"},
      {"Asc of the empty text", "<%= Asc(\"\") %>", "error 800a0005 Invalid procedure call or argument: 'Asc'"},
      {"wrong argument count", "<%= Len(\"a\", 2) %>",
       "error 800a01c2 Wrong number of arguments or invalid property assignment: 'Len'"},
      {"StrComp",
       "<%= StrComp(\"ABC\", \"abc\") & StrComp(\"abc\", \"ABC\") & StrComp(\"ABC\", \"abc\", 1) & "
       "StrComp(\"ABC\", \"ABCD\", \"1\") & StrComp(\"1\", 1) & IsNull(StrComp(Null, \"a\")) %>",
       "-110-10True"},
      {"StrComp with an unknown mode", "<%= StrComp(\"a\", \"b\", 2) %>",
       "error 800a0005 Invalid procedure call or argument: 'StrComp'"},
      {"StrReverse keeps characters whole", "<%= StrReverse(\"ab\xC3\xA9\") & StrReverse(\"\") %>", "\xC3\xA9" "ba"},
      {"AscW and ChrW",
       "<%= AscW(\"\xE2\x82\xAC\") & \" \" & AscW(\"\xF0\x9F\x98\x80\") & \" \" & ChrW(8364) & ChrW(65) & ChrW(-32767 - 1 + 32833) %>",
       "8364 -10179 \xE2\x82\xAC" "AA"},
      {"ChrW of a surrogate half", "<%= ChrW(&HD800&) %>", "error 800a0005 Invalid procedure call or argument: 'Chr'"},
      {"Escape",
       "<%= Escape(\"a b+c/@*_-.\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80\") %>",
       "a%20b+c/@*_-.%FC%u20AC%uD83D%uDE00"},
      {"Unescape leaves what is no escape",
       "<%= Unescape(\"a%20b%u20AC%uD83D%uDE00%zz%4\") %>", "a b\xE2\x82\xAC\xF0\x9F\x98\x80%zz%4"},
  });
}

// Arrays count from 0, so three pieces give UBound 2 and LBound 0, and a(1) is the second piece,
// fr. An array without elements has UBound -1, which is how the empty Split, Array() and a Filter
// without matches are told apart from an array holding one empty text. A limit of 2 on Split
// leaves the unsplit rest, "b c", in the last piece.
TEST(PageExpressions, ArrayBuiltins) {
  // The Join case shows four different failures: Null is 94, an object of a class without a
  // default member is 438, a Null element inside the array is 13, and a comparison mode of 2 for
  // Split is 5. Filter with False as its third argument keeps the elements that do not contain the
  // text, so "banana" is dropped and "apple" stays. UBound separates a value that is no array, a
  // type mismatch, from an array that lacks the dimension asked for, a subscript error.
  expectPages({
      {"Split and Join", "<% a = Split(\"en,fr,de\", \",\") %><%= UBound(a) & LBound(a) & a(1) & Join(a, \"/\") %>",
       "20fren/fr/de"},
      {"Split with a limit", "<%= Join(Split(\"a b c\", \" \", 2), \"|\") %>", "a|b c"},
      {"Join takes a one-dimensional array of plain values",
       "<% Class C\nEnd Class\nOn Error Resume Next\nx = Join(Null) : a = Err.Number : Err.Clear\n"
       "x = Join(New C) : b = Err.Number : Err.Clear\nx = Join(Array(1, Null)) : c = Err.Number : Err.Clear\n"
       "x = Split(\"a-b\", \"-\", -1, 2) : d = Err.Number\n%><%= a & \" \" & b & \" \" & c & \" \" & d %>",
       "94 438 13 5"},
      {"Split of the empty text", "<%= UBound(Split(\"\", \",\")) %>", "-1"},
      {"Array and IsArray", "<% a = Array() %><%= UBound(a) & IsArray(a) & IsArray(1) %>", "-1TrueFalse"},
      {"Filter",
       "<%= Join(Filter(Array(\"apple\", \"Banana\", \"cherry\"), \"an\", True, 1), \",\") & \"|\" & "
       "Join(Filter(Array(\"apple\", \"banana\"), \"an\", False), \",\") & \"|\" & UBound(Filter(Array(1, 2), \"x\")) %>",
       "Banana|apple|-1"},
      {"Filter of a non-array", "<%= Filter(\"a\", \"a\") %>", "error 800a000d Type mismatch"},
      {"UBound of a non-array", "<%= UBound(1) %>", "error 800a000d Type mismatch"},
      {"UBound of a missing dimension", "<%= UBound(Array(1), 2) %>", "error 800a0009 Subscript out of range"},
  });
}

TEST(PageExpressions, ConversionAndKindBuiltins) {
  // After the value and the digit count, the Format functions take flags for a leading zero, for
  // parentheses around negatives and for grouping. A 0 in the last of these turns 1,234.50 into
  // 1234.50. Currency puts negatives in parentheses unless its flag is 0, whereas the plain number
  // and the percentage write a minus sign. FormatPercent multiplies by 100 first, so 12.5 becomes
  // 1,250.0%. Null has two outcomes: as the value of FormatNumber it is a type mismatch, as a flag
  // it is 94, Invalid use of Null.
  expectPages({
      {"CStr CInt CLng CDbl CBool",
       "<%= CStr(12) & \"|\" & CInt(\"2.5\") & \"|\" & CInt(3.5) & \"|\" & "
       "CLng(\"70000\") & \"|\" & CDbl(\"1.25\") & \"|\" & CBool(\"true\") & CBool(0) %>",
       "12|2|4|70000|1.25|TrueFalse"},
      {"CInt overflow", "<%= CInt(40000) %>", "error 800a0006 Overflow"},
      {"IsEmpty IsNull IsNumeric IsObject",
       "<% Set o = Response %><%= IsEmpty(x) & IsNull(Null) & IsNumeric(\"12.5\") & IsNumeric(\"a\") & "
       "IsObject(o) & IsObject(1) %>",
       "TrueTrueTrueFalseTrueFalse"},
      {"Int Fix Abs", "<%= Int(-2.5) & \" \" & Fix(-2.5) & \" \" & Int(2.7) & \" \" & Abs(-3) & \" \" & Abs(-1.5) %>",
       "-3 -2 2 3 1.5"},
      {"FormatNumber uses . and ,",
       "<%= FormatNumber(1234567.891) & \" \" & FormatNumber(0.5, 0) & \" \" & "
       "FormatNumber(-1234.5, 1) & \" \" & FormatNumber(1234.5, 2, -1, 0, 0) %>",
       "1,234,567.89 0 -1,234.5 1234.50"},
      {"FormatNumber leading zero and parentheses",
       "<%= FormatNumber(0.25, 2, 0) & \" \" & FormatNumber(-3, 0, -1, -1) %>", ".25 (3)"},
      {"Null in CStr", "<%= CStr(Null) %>", "error 800a005e Invalid use of Null"},
      {"FormatNumber of Null", "<%= FormatNumber(Null) %>", "error 800a000d Type mismatch"},
      {"FormatCurrency in en-US",
       "<%= FormatCurrency(1234.5) & \" \" & FormatCurrency(-1000) & \" \" & FormatCurrency(-1000, 0, , 0) & \" \" & "
       "FormatCurrency(0.5, 1, 0) %>",
       "$1,234.50 ($1,000.00) -$1,000 $.5"},
      {"FormatPercent", "<%= FormatPercent(0.1234) & \" \" & FormatPercent(-0.5, 0) & \" \" & FormatPercent(12.5, 1) %>",
       "12.34% -50% 1,250.0%"},
      {"a tristate of Null", "<%= FormatPercent(0.1, 0, Null) %>", "error 800a005e Invalid use of Null"},
  });
}

// Slashed literals read month first, so 1/2/26 is the second of January 2026, while dashed ones
// start with the year. The printed form leaves out what is zero: a date at midnight shows no time,
// and a bare time shows no date. That is also why the twelve AM case compares for equality instead
// of printing.
TEST(PageExpressions, DateLiterals) {
  // A malformed literal is refused with 800a03ea, the code that the oversized number literal 1E999
  // gets as well. The day must exist in its month: February 30 is an error here, unlike in
  // DateSerial, which carries surplus days into the neighbouring month. The closing # has to stand
  // on the same line as the opening one.
  expectPages({
      {"a date", "<%= #12/25/2026# %>", "12/25/2026"},
      {"a time of day", "<%= #04:00:00# %>", "4:00:00 AM"},
      {"year first, with a time", "<%= #2026-12-25 16:30# %>", "12/25/2026 4:30:00 PM"},
      {"spaces inside, a two-digit year, PM", "<%= # 1/2/26 4:30 PM # %>", "1/2/2026 4:30:00 PM"},
      {"twelve AM is midnight", "<%= #1/1/2000 12:00:00 AM# = #1/1/2000# %>", "True"},
      {"compares with a date", "<%= #12/25/2026# > #12/24/2026# %>", "True"},
      {"a day the month lacks", "<%= #2/30/2026# %>", "error 800a03ea Invalid date literal #2/30/2026#"},
      {"not a date", "<%= #soon# %>", "error 800a03ea Invalid date literal #soon#"},
      {"not closed on its line", "<%= #1/1/2000\n# %>", "error 800a03ea Expected '#' to end the date literal"},
  });
}

// The expected texts rest on a page clock that stands at 9:05:07 AM on Tuesday, December 22, 2026;
// moving it means working them out again. Dates add as days, so Now + 0.5 is twelve hours later,
// 21:05:07. Day 0 is 12/30/1899, which explains why 25 hours in TimeSerial print as 12/31/1899
// 1:02:01 AM: one whole day plus the rest. DateSerial(2024, 3, 0) steps back from March to the
// last day of February, the 29th.
TEST(PageExpressions, DateBuiltinsReadThePageClock) {
  // CDate tries month first and swaps when that cannot work, as for 25/12/2026; "3/4" takes its
  // year from the clock. IsDate is stricter than CDate: it denies 1, which CDate converts.
  // DateDiff counts boundaries crossed, so 1:59 to 2:00 is one hour and Saturday to Sunday one
  // "ww" week, while "w" counts whole weeks, 21 days making 3. January 1, 2027 is a Friday, so its
  // Sunday-based week has two days in the new year; under vbFirstFourDays it still belongs to week
  // 52.
  expectPages({
      {"Now, Date and Time", "<%= Now & \"|\" & Date & \"|\" & Time %>", "12/22/2026 9:05:07 AM|12/22/2026|9:05:07 AM"},
      {"parts",
       "<%= Year(Now) & \"-\" & Month(Now) & \"-\" & Day(Now) & \" \" & Hour(Now) & \":\" & Minute(Now) & "
       "\":\" & Second(Now) %>",
       "2026-12-22 9:5:7"},
      {"date arithmetic", "<%= Day(Date + 10) & \" \" & Month(Date + 10) & \" \" & Year(Date + 10) %>", "1 1 2027"},
      {"ISO text", "<%= Year(\"1999-03-04\") & Month(\"1999-03-04T10:11:12\") %>", "19993"},
      {"afternoon", "<%= Hour(Now + 0.5) & \" \" & (Now + 0.5) %>", "21 12/22/2026 9:05:07 PM"},
      {"DateSerial carries months and days over",
       "<%= DateSerial(2000, 14, 2) & \"|\" & DateSerial(99, 2, 1) & \"|\" & DateSerial(2024, 3, 0) & \"|\" & "
       "DateSerial(29, 1, 1) %>",
       "2/2/2001|2/1/1999|2/29/2024|1/1/2029"},
      {"DateSerial beyond the year 9999", "<%= DateSerial(10000, 1, 1) %>",
       "error 800a0005 Invalid procedure call or argument: 'DateSerial'"},
      {"TimeSerial carries into the next day", "<%= TimeSerial(25, 2, 1) & \"|\" & TimeSerial(10, 60, 2) %>",
       "12/31/1899 1:02:01 AM|11:00:02 AM"},
      {"CDate reads en-US text",
       "<%= CDate(\"12/25/2026\") & \"|\" & CDate(\"December 25, 2026 4:30 PM\") & \"|\" & CDate(\"25 Dec 26\") & \"|\" & "
       "CDate(\"2026-12-25T09:05:07\") & \"|\" & CDate(\"4:00:00\") & \"|\" & CDate(\"25/12/2026\") & \"|\" & CDate(\"3/4\") & "
       "\"|\" & CDate(1) & \"|\" & CDate(\"1\") %>",
       "12/25/2026|12/25/2026 4:30:00 PM|12/25/2026|12/25/2026 9:05:07 AM|4:00:00 AM|12/25/2026|3/4/2026|12/31/1899|"
       "12/31/1899"},
      {"CDate of text that is no date", "<%= CDate(\"tomorrow\") %>", "error 800a000d Type mismatch"},
      {"IsDate",
       "<%= IsDate(\"12/25/2026\") & IsDate(\"Tue, 22 Dec 2026\") & IsDate(Now) & IsDate(\"4\") & IsDate(\"2/30/2026\") & "
       "IsDate(1) & IsDate(Null) %>",
       "TrueTrueTrueFalseFalseFalseFalse"},
      {"DateValue and TimeValue", "<%= DateValue(\"12/25/2026 4:30 PM\") & \"|\" & TimeValue(\"12/25/2026 4:30 PM\") %>",
       "12/25/2026|4:30:00 PM"},
      {"Weekday counts from the first day asked for",
       "<%= Weekday(Now) & Weekday(Now, vbMonday) & Weekday(Now, vbUseSystemDayOfWeek) & IsNull(Weekday(Null)) %>",
       "323True"},
      {"Weekday with an unknown first day", "<%= Weekday(Now, 8) %>",
       "error 800a0005 Invalid procedure call or argument: 'Weekday'"},
      {"names of days and months",
       "<%= WeekdayName(1) & WeekdayName(7, True) & WeekdayName(1, True, vbMonday) & \" \" & MonthName(12) & "
       "MonthName(1, True) %>",
       "SundaySatMon DecemberJan"},
      {"MonthName out of range", "<%= MonthName(13) %>", "error 800a0005 Invalid procedure call or argument: 'MonthName'"},
      {"MonthName reads its flag first", "<%= MonthName(\"a\", Null) %>", "error 800a005e Invalid use of Null"},
      {"FormatDateTime in en-US",
       "<%= FormatDateTime(Now) & \"|\" & FormatDateTime(Now, vbLongDate) & \"|\" & FormatDateTime(Now, vbShortDate) & "
       "\"|\" & FormatDateTime(Now, vbLongTime) & \"|\" & FormatDateTime(Now + 0.5, vbShortTime) %>",
       "12/22/2026 9:05:07 AM|Tuesday, December 22, 2026|12/22/2026|9:05:07 AM|21:05"},
      {"DateAdd keeps to the month's last day",
       "<%= DateAdd(\"m\", 1, \"1/31/2024\") & \"|\" & DateAdd(\"yyyy\", 1, \"2/29/2024\") & \"|\" & "
       "DateAdd(\"ww\", -1, \"1/1/2000\") & \"|\" & DateAdd(\"h\", 30, Now) & \"|\" & DateAdd(\"n\", -10, \"1/1/2000\") & "
       "\"|\" & DateAdd(\"q\", 1, \"1/1/2000\") & \"|\" & IsNull(DateAdd(\"d\", 1, Null)) %>",
       "2/29/2024|2/28/2025|12/25/1999|12/23/2026 3:05:07 PM|12/31/1999 11:50:00 PM|4/1/2000|True"},
      {"DateAdd with an unknown interval", "<%= DateAdd(\"k\", 1, Now) %>",
       "error 800a0005 Invalid procedure call or argument: 'DateAdd'"},
      {"DateDiff counts boundaries",
       "<%= DateDiff(\"d\", \"1/1/2026\", Now) & \"|\" & DateDiff(\"m\", \"1/31/2026\", \"2/1/2026\") & \"|\" & "
       "DateDiff(\"yyyy\", \"12/31/2025\", \"1/1/2026\") & \"|\" & DateDiff(\"h\", \"1:59\", \"2:00\") & \"|\" & "
       "DateDiff(\"ww\", \"12/19/2026\", \"12/20/2026\") & \"|\" & DateDiff(\"w\", \"12/1/2026\", \"12/22/2026\") & \"|\" & "
       "DateDiff(\"d\", Now, \"1/1/2026\") %>",
       "355|1|1|1|1|3|-355"},
      {"DatePart",
       "<%= DatePart(\"yyyy\", Now) & \"|\" & DatePart(\"q\", Now) & \"|\" & DatePart(\"y\", Now) & \"|\" & "
       "DatePart(\"w\", Now) & \"|\" & DatePart(\"ww\", Now) & \"|\" & DatePart(\"ww\", \"1/1/2027\", vbSunday, vbFirstFourDays) & "
       "\"|\" & DatePart(\"n\", Now) %>",
       "2026|4|356|3|52|52|5"},
  });
}

// Entries keep the order in which they were added, not the order of their keys: after "b" and then
// "a", the loop writes ba, Keys joins to b,a and Items to 2,1. Assigning through d("b") creates a
// missing key, whereas Add refuses a key that is already there.
TEST(PageExpressions, ScriptingDictionary) {
  expectPages({
      {"Add Item Exists Count",
       "<% Set d = Server.CreateObject(\"Scripting.Dictionary\")\nd.Add \"en\", \"English\"\n"
       "d.Add \"fr\", \"French\" %><%= d(\"fr\") & d.Item(\"en\") & d.Exists(\"de\") & d.Count %>",
       "FrenchEnglishFalse2"},
      {"Keys Items and For Each in order",
       "<% Set d = CreateObject(\"Scripting.Dictionary\")\nd(\"b\") = 2\n"
       "d(\"a\") = 1\nFor Each k In d : Response.Write k : Next %>"
       "<%= Join(d.Keys, \",\") & Join(d.Items, \",\") %>",
       "bab,a2,1"},
      {"Remove",
       "<% Set d = CreateObject(\"Scripting.Dictionary\")\nd.Add 1, \"x\" : d.Add 2, \"y\"\nd.Remove 1 %>"
       "<%= d.Count & d(2) %>",
       "1y"},
      {"text compare mode",
       "<% Set d = CreateObject(\"Scripting.Dictionary\")\nd.CompareMode = vbTextCompare\n"
       "d.Add \"Key\", 1 %><%= d.Exists(\"KEY\") %>",
       "True"},
      {"a key added twice", "<% Set d = CreateObject(\"Scripting.Dictionary\")\nd.Add \"k\", 1\nd.Add \"k\", 2 %>",
       "error 800a01c9 This key is already associated with an element of this collection @/default.asp:3"},
      {"removing a missing key", "<% Set d = CreateObject(\"Scripting.Dictionary\")\nd.Remove \"k\" %>",
       "error 800a802b Element not found"},
  });
}

}  // namespace
}  // namespace tavrin::host::testing

namespace tavrin::host::testing {
namespace {

// The request is built by hand because the case needs a query string, a form and headers at once,
// with overlapping names that show which source wins.
TEST(PageExpressions, RequestCollections) {
  platform::RequestData request;
  // The repeated tag is one entry whose text is "a, b", so Count is 3, not 4. The name empty is
  // present without a value, to set it apart from a name that is missing.
  request.queryString = "lang=fr&tag=a&tag=b&empty=";
  // The form repeats lang with another value: Request("lang") must give fr, since the query string
  // is searched before the form. The name field occurs in the form alone and shows that the search
  // goes on.
  request.form = "lang=de&name=Ann";
  request.headers = {{"Cookie", "theme=dark"}, {"Accept-Language", "fr-BE"}};
  // Positions count from 1: q(1) is the value fr and q.Key(2) the name tag. Names match without
  // regard to case, as q("TAG") shows. A missing name gives Empty, while one present without a
  // value gives an empty text, hence TrueFalse.
  const PageOutcome outcome = servePageText(
      "<% Set q = Request.QueryString %><%= q.Count & \"|\" & q(\"TAG\") & \"|\" & q(1) & \"|\" & q.Key(2) & \"|\" & "
      "IsEmpty(q(\"none\")) & IsEmpty(q(\"empty\")) & \"|\" & Request(\"lang\") & Request(\"name\") & "
      "Request(\"theme\") & \"|\" & Request.Form.Count & \"|\" & Request.ServerVariables(\"HTTP_ACCEPT_LANGUAGE\") & "
      "\"|\" & Request.ServerVariables(\"NONE\") & \"|\" & Request.ServerVariables(\"QUERY_STRING\") %>",
      {}, request);
  EXPECT_EQ(outcome.error, "");
  // The two bars in a row come from the unknown server variable NONE, which reads as an empty text
  // and raises no error.
  EXPECT_EQ(outcome.output, "3|a, b|fr|tag|TrueFalse|frAnndark|2|fr-BE||lang=fr&tag=a&tag=b&empty=");
}

}  // namespace
}  // namespace tavrin::host::testing
