// The built-in constants and functions of the script language beyond the everyday text, array and date ones.
#include "support/page_run.h"

namespace tavrin::host::testing {
namespace {

TEST(PageBuiltins, NamedConstants) {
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

TEST(PageBuiltins, WhatThisHostLeavesOutIsRefusedByName) {
  expectPages({
      {"a message box", "<%\nMsgBox \"hi\" %>", "error 800a01bd not supported by this page host: MsgBox @/default.asp:2"},
      {"in an expression", "<% x = InputBox(\"name?\") %>",
       "error 800a01bd not supported by this page host: InputBox @/default.asp:1"},
      {"without arguments", "<% Set f = GetRef %>", "error 800a01bd not supported by this page host: GetRef"},
      {"a page's own procedure of that name wins", "<% Sub MsgBox(t) : Response.Write t : End Sub\nMsgBox \"ok\" %>",
       "ok"},
      {"a misspelt name of the page's own stays a type mismatch", "<% x = Rownd(1) %>",
       "error 800a000d Type mismatch: 'rownd'"},
  });
}

}  // namespace
}  // namespace tavrin::host::testing
