// Session and Application as a page uses them, for one page run: their values,
// their collections, their facts, and the values they refuse.
#include "support/page_run.h"

namespace tavrin::host::testing {
namespace {

// A number in the brackets is a place counted from 1, text is a name, and names match without
// regard to letter case. Replacing a value keeps both the place and the first spelling: after "a",
// "b" and then "A" = 3, Key(1) is still "a" and item 1 is 3, so the page writes "a3".
TEST(SessionObject, KeepsValuesByNameInTheOrderTheyCame) {
  // Each page has to start with an empty Session, or a Count of 2 after storing "a" and "b" would
  // also take in what earlier rows stored. Removing closes the gap: "a", "b", "c" lose "B", then
  // number 1, which is "a", and "c" moves up to number 1.
  expectPages({
      {"read back in any letter case", "<% Session(\"Lang\") = \"fr\" %><%= Session(\"LANG\") %>", "fr"},
      {"through Contents", "<% Session.Contents(\"a\") = 1 %><%= Session.Contents(\"A\") + Session(\"a\") %>", "2"},
      {"a name not there is Empty", "<%= IsEmpty(Session(\"none\")) & IsEmpty(Session.Contents(\"none\")) %>",
       "TrueTrue"},
      {"Count, Key and the item by number",
       "<% Session(\"a\") = 1 : Session(\"b\") = \"x\" %><%= Session.Contents.Count & Session.Contents.Key(2) & "
       "Session.Contents(1) & Session(2) %>",
       "2b1x"},
      {"replacing keeps the place",
       "<% Session(\"a\") = 1 : Session(\"b\") = 2 : Session(\"A\") = 3 %><%= Session.Contents.Key(1) & "
       "Session(1) %>",
       "a3"},
      {"For Each walks the names",
       "<% Session(\"x\") = 1 : Session(\"y\") = 2\nFor Each n In Session.Contents : Response.Write n & \";\" : Next "
       "%>",
       "x;y;"},
      {"For Each over Session itself", "<% Session(\"x\") = 1\nFor Each n In Session : Response.Write n : Next %>",
       "x"},
      {"Remove by name and by number",
       "<% Session(\"a\") = 1 : Session(\"b\") = 2 : Session(\"c\") = 3\nSession.Contents.Remove \"B\"\n"
       "Session.Contents.Remove 1 %><%= Session.Contents.Count & Session.Contents.Key(1) %>",
       "1c"},
      {"RemoveAll", "<% Session(\"a\") = 1\nSession.Contents.RemoveAll %><%= Session.Contents.Count %>", "0"},
      {"a number past the end", "<%= Session.Contents.Key(1) %>", "error 800a0005"},
      {"Remove of a name not there is no error", "<% Session.Contents.Remove \"none\" %>ok", "ok"},
  });
}

// Set hands over the object itself, which Session refuses by name. Without Set the language first
// asks the object for a plain value, and Nothing has none, so that error comes before Session is
// reached.
TEST(SessionObject, KeepsTheLanguagesValuesAndRefusesObjects) {
  // Null and Empty are values like the others: storing Empty does not remove the name, so Count is
  // 2. The last page needs On Error Resume Next to run on past the refused Set and read that the
  // old 1 is still there.
  expectPages({
      {"numbers, dates, Booleans",
       "<% Session(\"n\") = 2.5 : Session(\"d\") = Now : Session(\"t\") = True %>"
       "<%= Session(\"n\") * 2 & \"|\" & Year(Session(\"d\")) & \"|\" & Session(\"t\") %>",
       "5|2026|True"},
      {"Null and Empty",
       "<% Session(\"n\") = Null : Session(\"e\") = Empty %><%= IsNull(Session(\"n\")) & "
       "Session.Contents.Count %>",
       "True2"},
      {"an array is kept as a copy",
       "<% a = Array(1, 2) : Session(\"a\") = a : a(0) = 9 : b = Session(\"a\") %><%= b(0) & UBound(b) %>", "11"},
      {"an object", "<% Set Session(\"d\") = CreateObject(\"Scripting.Dictionary\") %>",
       "error 800a000d Session cannot keep an object ('d'): it keeps text, numbers, dates, Booleans, Null, Empty "
       "and arrays of them"},
      {"Nothing without Set is no value to keep", "<% Session(\"d\") = Nothing %>",
       "error 800a005b Object variable not set"},
      {"an object in an array", "<% Session(\"a\") = Array(1, CreateObject(\"Scripting.Dictionary\")) %>",
       "error 800a000d Session cannot keep an array that holds an object ('a')"},
      {"the refusal leaves the old value",
       "<% On Error Resume Next\nSession(\"d\") = 1\nSet Session(\"d\") = Nothing %><%= Session(\"d\") %>", "1"},
  });
}

// "205" is 20 and then 5 with nothing between them. The refused values, 0 and 1441, lie just
// outside the range from one minute to a day of 1440 minutes.
TEST(SessionObject, AnswersItsFacts) {
  // Setting CodePage or LCID to the value it has must pass, so the refusal depends on the value
  // and not on the assignment as such.
  expectPages({
      {"an identifier of 32 hexadecimal digits", "<%= Len(Session.SessionID) %>", "32"},
      {"Timeout is 20 minutes until changed", "<%= Session.Timeout %><% Session.Timeout = 5 %><%= Session.Timeout %>",
       "205"},
      {"Timeout below a minute", "<% Session.Timeout = 0 %>", "error 800a0005"},
      {"Timeout past a day", "<% Session.Timeout = 1441 %>", "error 800a0005"},
      {"CodePage and LCID", "<%= Session.CodePage & \" \" & Session.LCID %>", "65001 1033"},
      {"setting them to what they are", "<% Session.CodePage = 65001 : Session.LCID = 1033 %>ok", "ok"},
      {"another code page", "<% Session.CodePage = 1252 %>",
       "error 800a01b6 Session.CodePage is 65001 on this page host and cannot be changed"},
      {"Abandon ends the session after the page, not at once",
       "<% Session(\"a\") = 1 : Session.Abandon %><%= Session(\"a\") %>", "1"},
  });
}

// A name never stored reads as Empty, which adds as 0, so two increments give 2. The second one
// reads what the first wrote, so the lock must not shut out the page that holds it.
TEST(ApplicationObject, KeepsValuesAsSessionDoesAndLocks) {
  expectPages({
      {"a counter under the lock",
       "<% Application.Lock\nApplication(\"hits\") = Application(\"hits\") + 1\nApplication(\"hits\") = "
       "Application(\"hits\") + 1\nApplication.Unlock %><%= Application(\"HITS\") %>",
       "2"},
      {"Contents",
       "<% Application.Contents(\"a\") = \"x\" %><%= Application.Contents.Count & Application.Contents(1) %>", "1x"},
      {"Unlock without Lock", "<% Application.Unlock %>ok", "ok"},
      {"an object", "<% Set Application(\"d\") = CreateObject(\"Scripting.Dictionary\") %>",
       "error 800a000d Application cannot keep an object ('d')"},
  });
}

}  // namespace
}  // namespace tavrin::host::testing
