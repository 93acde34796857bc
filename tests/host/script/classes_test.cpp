// The page's own classes: members, properties, construction and the end of an instance.
#include "support/page_run.h"

namespace tavrin::host::testing {
namespace {

// A small counter class that the cases below share.
constexpr const char* kCounter =
    "<% Class Counter\n"
    "  Private count_\n"
    "  Public Label\n"
    "  Private Sub Class_Initialize() : count_ = 0 : Label = \"c\" : End Sub\n"
    "  Public Sub Add(n) : count_ = count_ + n : End Sub\n"
    "  Public Function Twice() : Twice = count_ * 2 : End Function\n"
    "  Public Property Get Count() : Count = count_ : End Property\n"
    "  Public Property Let Count(v) : count_ = v : End Property\n"
    "End Class %>";

std::string withCounter(const char* page) { return std::string(kCounter) + page; }

// Each row works on the shared counter. In the first one, adding 2 and 3 gives a Count of 5, Twice
// gives 10, and the Label still holds the "c" that Class_Initialize stored, together "510c".
TEST(PageClasses, MembersPropertiesAndConstruction) {
  // Two rows differ only in how b is made. Set b = a shares one instance, so adding through b
  // shows in a; a second New makes a separate one, so the counts are 1 and 0, written "10".
  const std::string pages[][2] = {
      {withCounter("<% Set c = New Counter : c.Add 2 : c.Add 3 %><%= c.Count & c.Twice() & c.Label %>"), "510c"},
      {withCounter("<% Set c = New Counter : c.Count = 7 : c.Label = \"x\" %><%= c.Count & c.Label %>"), "7x"},
      {withCounter("<% Set a = New Counter : Set b = a : b.Add 1 %><%= a.Count %>"), "1"},
      {withCounter("<% Set a = New Counter : Set b = New Counter : a.Add 1 %><%= a.Count & b.Count %>"), "10"},
      {withCounter("<% Set c = New Counter\nWith c\n.Add 4\nResponse.Write .Count\nEnd With %>"), "4"},
      {withCounter("<% Set c = New Counter %><%= IsObject(c) & (c Is Nothing) %>"), "TrueFalse"},
  };
  // No row here expects an error. One that did would fail the first check below, so such cases
  // belong in a table that goes through expectPages.
  for (const auto& [page, expected] : pages) {
    const PageOutcome outcome = servePageText(page);
    // The error is checked as well as the output, since a page that stops halfway may already have
    // written something.
    EXPECT_EQ(outcome.error, "") << page;
    EXPECT_EQ(outcome.output, expected) << page;
  }
}

// Inside a class a bare name means the class's own member first: SetIt stores 4 in Value and Bump
// raises it to 5. The same holds for a property, so V = 5 within the class runs its Let, which
// doubles the value to 10, and does not create a local variable.
TEST(PageClasses, MeDefaultsAndOwnMembers) {
  // Without Set, x = p stores the default value 42 and not the object, so x no longer follows p.
  // Names are compared without regard to case, and fields and procedures share one set of names: x
  // and Sub X clash, and New mylist finds MyList, whose TypeName keeps the spelling of its
  // definition. A private member called from outside gives the same error number as one that does
  // not exist. RegExp after New is settled before the page's classes are searched.
  expectPages({
      {"Me and a method calling another by its bare name",
       "<% Class Node\nPublic Value\nPublic Function Self() : Set Self = Me : End Function\n"
       "Public Sub SetIt(v) : Value = v : Bump : End Sub\nPrivate Sub Bump : Value = Value + 1 : End Sub\n"
       "End Class\nSet n = New Node : n.SetIt 4 %><%= n.Self().Value & (n.Self() Is n) %>",
       "5True"},
      {"a default property reads where the object is used as a value",
       "<% Class Price\nPublic Default Property Get Amount() : Amount = 42 : End Property\nEnd Class\n"
       "Set p = New Price : x = p %><%= p & \" \" & x & \" \" & (p + 1) %>",
       "42 42 43"},
      {"a default property converts wherever a built-in or a host member takes a plain value",
       "<% Class Flag\nPublic v\nPublic Default Property Get Value() : Value = v : End Property\nEnd Class\n"
       "Set f = New Flag : f.v = 1 : Response.Write CBool(f) & CInt(f) & CDbl(f) & CStr(f) & \" \"\n"
       "f.v = \"x\" : Response.Write f %>",
       "True111 x"},
      {"IsNumeric looks at the default value",
       "<% Class Box\nPublic v\nPublic Default Property Get Value() : Value = v : End Property\nEnd Class\n"
       "Set b = New Box : b.v = 1 : x = IsNumeric(b) : b.v = \"a\" %><%= x & IsNumeric(b) & IsNumeric(Request) %>",
       "TrueFalseFalse"},
      {"a default function with an argument",
       "<% Class Table\nPublic Default Function Item(i) : Item = i * 10 : End Function\nEnd Class\n"
       "Set t = New Table %><%= t(3) %>",
       "30"},
      {"Property Set and an object field",
       "<% Class Holder\nPrivate inner_\nPublic Property Set Inner(o) : Set inner_ = o : End Property\n"
       "Public Property Get Inner() : Set Inner = inner_ : End Property\nEnd Class\n"
       "Set h = New Holder : Set h.Inner = Request %><%= h.Inner Is Request %>",
       "True"},
      {"a property of its own assigned inside the class goes through Let",
       "<% Class T\nPrivate v_\nPublic Property Let V(x) : v_ = x * 2 : End Property\n"
       "Public Function Get() : V = 5 : Get = v_ : End Function\nEnd Class\nSet t = New T %><%= t.Get() %>",
       "10"},
      {"array fields", "<% Class Bag\nPublic items(2)\nEnd Class\nSet b = New Bag : b.items(1) = \"x\" %><%= b.items(1) %>",
       "x"},
      {"Exit Property",
       "<% Class T\nPublic Property Get P() : P = 1 : Exit Property : P = 2 : End Property\nEnd Class\n"
       "Set t = New T %><%= t.P %>",
       "1"},
      {"a private member from outside", "<% Class T\nPrivate Sub Hidden : End Sub\nEnd Class\nSet t = New T : t.Hidden %>",
       "error 800a01b6 Object doesn't support this property or method @/default.asp:4"},
      {"a member the class lacks", "<% Class T\nEnd Class\nSet t = New T : t.Nope %>",
       "error 800a01b6 Object doesn't support this property or method"},
      {"New RegExp is the language's own, even beside a page class of that name",
       "<% Class RegExp\nPublic Property Get Global() : Global = \"page\" : End Property\nEnd Class\n"
       "Set r = New RegExp %><%= r.Global & TypeName(r) %>",
       "FalseIRegExp2"},
      {"TypeName of an instance is its class's name as written", "<% Class MyList\nEnd Class %><%= TypeName(New mylist) %>",
       "MyList"},
      {"an undefined class", "<% Set t = New Missing %>", "error 800a01fa Class not defined: 'missing'"},
      {"a class defined twice", "<% Class T\nEnd Class\nClass T\nEnd Class %>", "error 800a0411 Name redefined: 't'"},
      {"a member defined twice", "<% Class T\nPublic x\nSub X : End Sub\nEnd Class %>",
       "error 800a0411 Name redefined: 'x'"},
      {"a statement in a class body", "<% Class T\nx = 1\nEnd Class %>", "error 800a03ea Expected 'End Class'"},
      {"a class inside a block", "<% If 1 Then\nClass T\nEnd Class\nEnd If %>",
       "error 800a03ea Class may only stand outside every other block"},
  });
}

// An instance ends as soon as its last reference goes, not at some later time, so the place of
// "[end a]" in the output is part of what is checked. In the first row b still holds the instance
// when a is cleared, so the first bar comes before the end and the second after it.
TEST(PageClasses, TerminateRunsWhenTheLastReferenceGoes) {
  // The script block is left open after the class, so a row adds its statements directly and
  // closes the block itself.
  const std::string terminating =
      "<% Class T\nPublic Name\nPrivate Sub Class_Terminate() : Response.Write \"[end \" & Name & \"]\" : End Sub\n"
      "End Class\n";
  // The rows built from `terminating` pass pointers into temporary strings. These live until the
  // end of this whole statement, so they are valid during the call, but must not be kept beyond
  // it. At the page's end b was created first, yet a ends first, because the remaining variables
  // are released by name. Terminate runs at most once for an instance: storing Me in keep lets it
  // live on, and clearing keep writes no second "t".
  expectPages({
      {"Set x = Nothing", (terminating + "Set a = New T : a.Name = \"a\" : Set b = a\nSet a = Nothing\n"
                                        "Response.Write \"|\"\nSet b = Nothing\nResponse.Write \"|\" %>")
                              .c_str(),
       "|[end a]|"},
      {"a local instance at the end of its procedure",
       (terminating + "Sub S\nDim t : Set t = New T : t.Name = \"local\"\nEnd Sub\nS : Response.Write \"|\" %>").c_str(),
       "[end local]|"},
      {"what remains at the page's end, in the order of the names",
       (terminating + "Set b = New T : b.Name = \"b\" : Set a = New T : a.Name = \"a\" %>page").c_str(),
       "page[end a][end b]"},
      {"an error inside Terminate ends Terminate only",
       "<% Class T\nPrivate Sub Class_Terminate() : x = 1 / 0 : End Sub\nEnd Class\n"
       "Set t = New T : Set t = Nothing : Response.Write \"after\" %>",
       "after"},
      {"Terminate keeping Me lives on once",
       "<% Class T\nPrivate Sub Class_Terminate() : Set keep = Me : Response.Write \"t\" : End Sub\nEnd Class\n"
       "Set a = New T : Set a = Nothing : Set keep = Nothing : Response.Write \"|\" %>",
       "t|"},
  });
}

}  // namespace
}  // namespace tavrin::host::testing
