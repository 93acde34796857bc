/*
 * Drives a page's response, request, server and context objects as a script would, by member name
 * in any case, and in places by direct C++ calls. Output is collected in a StringSink that lives
 * at least as long as its page. Virtual paths are mapped as text, so the site root needs no folder
 * on disk. The CreateObject tests register their own classes in the process-wide ClassRegistry,
 * and the objects made from them note their start, end and destruction in a shared log whose order
 * is then compared.
 */
#include "platform/pagehost/page.h"

#include <gtest/gtest.h>

#include "platform/automation/error.h"
#include "platform/classes/builtin_classes.h"
#include "platform/files/mapped_paths.h"
#include "platform/files/virtual_path.h"
#include "support/raised_error.h"

namespace tavrin::platform {
namespace {

// The page lies two folders below the root, so "../.." reaches the root exactly and a third ".."
// climbs above it.
const SiteLocation kSite{"/srv/site", "/shop/cart/default.asp"};

// The page writes into the caller's sink, so the sink is declared before the page and is destroyed
// after it.
Page makeTestPage(StringSink& sink, std::map<std::string, std::string> variables = {}) {
  return makePage(sink, kSite, std::move(variables));
}

TEST(Response, WriteByNameAppendsTextUnchanged) {
  StringSink sink;
  Page page = makeTestPage(sink);
  callMethod(page.response, "Write", "<p>\r\n");
  callMethod(page.response, "write", std::string("\xC3\xA9 "));
  page.response->write("tail");
  // A number is written as its text, while the line break and the UTF-8 bytes above go out byte
  // for byte.
  callMethod(page.response, "WRITE", std::int16_t{-3});
  EXPECT_EQ(sink.text(), "<p>\r\n\xC3\xA9 tail-3");
}

TEST(Response, WriteRefusesAnObjectAndWrongArgumentCounts) {
  StringSink sink;
  Page page = makeTestPage(sink);
  // Turning the request into an ObjectRef makes the argument an object, which has no text to
  // write. The final check shows that none of the refused calls left partial output.
  EXPECT_THROW(callMethod(page.response, "Write", ObjectRef(page.request)), AutomationError);
  EXPECT_THROW(callMethod(page.response, "Write"), AutomationError);
  EXPECT_THROW(callMethod(page.response, "Write", "a", "b"), AutomationError);
  EXPECT_EQ(sink.text(), "");
}

TEST(Request, ServerVariablesMatchAnyCaseAndMissingOnesReadEmpty) {
  StringSink sink;
  Page page = makeTestPage(sink, {{"Http_User_Agent", "Mozilla/4.0 (MSIE 6.0; Win)"}});
  EXPECT_EQ(toText(callMethod(page.request, "servervariables", "HTTP_USER_AGENT")), "Mozilla/4.0 (MSIE 6.0; Win)");
  EXPECT_EQ(toText(callMethod(page.request, "ServerVariables", "http_user_agent")), "Mozilla/4.0 (MSIE 6.0; Win)");
  const Value missing = callMethod(page.request, "servervariables", "REMOTE_USER");
  // The type is checked first because an empty Value would also read as "" through toText; a
  // missing variable must be real text.
  ASSERT_EQ(missing.type(), ValueType::Text);
  EXPECT_EQ(missing.text(), "");
}

TEST(MapPath, MapsVirtualPathsUnderTheRoot) {
  struct Case {
    const char* label;
    const char* virtualPath;
    const char* expected;
  };
  // A leading slash or backslash starts at the root, anything else at the page's folder
  // /shop/cart. "C:" is an ordinary folder name, so "C:\\menus/main.xml" stays relative. In
  // "../../menus/x/../main.xml" the first two steps reach the root and the later ".." cancels x,
  // which leaves menus/main.xml.
  const Case cases[] = {
      {"absolute", "/menus/main.xml", "/srv/site/menus/main.xml"},
      {"relative to the page folder", "menus/main.xml", "/srv/site/shop/cart/menus/main.xml"},
      {"backslash as slash", "\\menus\\main.xml", "/srv/site/menus/main.xml"},
      {"mixed separators", "C:\\menus/main.xml", "/srv/site/shop/cart/C:/menus/main.xml"},
      {"dot segments", "/./menus/./main.xml", "/srv/site/menus/main.xml"},
      {"dot dot inside", "../../menus/x/../main.xml", "/srv/site/menus/main.xml"},
      {"doubled slashes", "//menus//main.xml", "/srv/site/menus/main.xml"},
      {"the root itself", "/", "/srv/site"},
      {"up to the root exactly", "../..", "/srv/site"},
      {"empty is the page folder", "", "/srv/site/shop/cart"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mapVirtualPath(kSite.documentRoot, kSite.pageVirtualPath, c.virtualPath), c.expected) << c.label;
  }
}

TEST(MapPath, RefusesPathsThatClimbAboveTheRoot) {
  // Climbing is judged by depth, not by how the path starts: "/a/../../x" enters one folder and
  // leaves two, and "../../../x" leaves three from a page that is two deep.
  const char* const climbing[] = {"/../etc/passwd", "../../../x", "/a/../../x", "..\\..\\..\\x", "/.."};
  for (const char* path : climbing) {
    const test_support::RaisedError error =
        test_support::raisedBy([&] { mapVirtualPath(kSite.documentRoot, kSite.pageVirtualPath, path); });
    EXPECT_EQ(error.number, errnum::kPathFileAccess) << path;
    EXPECT_EQ(error.source, errsource::kPageHost) << path;
    // The message quotes the path as the script gave it, backslashes included.
    EXPECT_EQ(error.description, "The path '" + std::string(path) + "' climbs above the site root");
  }
}

// The root is the host's, never the process's working directory: pages on
// several threads must not depend on which folder the process is in.
TEST(MapPath, ByNameLeavesTheArgumentAndMapsUnderTheGivenRoot) {
  StringSink sink;
  // The root carries a trailing "/./" that must not show up in the mapped path.
  Page page = makePage(sink, {"/srv/site/./", "/default.asp"}, {});
  // The arguments are passed as a modifiable array, so the test looks at the element again after
  // the call.
  Value args[] = {Value("/a.xml")};
  const Value mapped = page.server->invoke("MapPath", kCall | kGet, args);
  EXPECT_EQ(args[0].text(), "/a.xml");
  EXPECT_EQ(mapped.text(), "/srv/site/a.xml");
}

// Mapped once and then taken from the cache, a path maps as it always did,
// whatever page of whatever site mapped it first.
TEST(MapPath, RepeatedMappingsGiveWhatAFreshMappingGives) {
  struct Case {
    const char* root;
    const char* page;
    const char* virtualPath;
  };
  // Neighbouring cases differ in one part, so a cache that left out the root or the page's folder
  // would return another case's answer: "menus/main.xml" belongs under /srv/site/shop/cart for the
  // first page and under /srv/site/shop for the second.
  const Case cases[] = {
      {"/srv/site", "/shop/cart/default.asp", "menus/main.xml"},
      {"/srv/site", "/shop/default.asp", "menus/main.xml"},
      {"/srv/site", "/default.asp", "menus/main.xml"},
      {"/srv/site", "default.asp", "menus/main.xml"},
      {"/srv/site", "\\shop\\default.asp", "menus/main.xml"},
      {"/srv/other", "/shop/default.asp", "menus/main.xml"},
      {"/srv/site/", "/shop/default.asp", "/menus/main.xml"},
      {"/srv/site", "/shop/default.asp", "/menus/main.xml"},
      {"/srv/site", "/shop/default.asp", "\\menus\\"},
      {"/srv/site", "/shop/default.asp", ""},
      {"/srv/site", "/shop/default.asp", ".."},
  };
  // The second round repeats mappings that the first has already made, so it is the one that
  // exercises the cached answers.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      EXPECT_EQ(mapVirtualPathOnce(c.root, c.page, c.virtualPath), mapVirtualPath(c.root, c.page, c.virtualPath))
          << c.root << " " << c.page << " " << c.virtualPath << ", round " << round;
    }
  }
  // A refusal has to be raised again on the second request; it must not leave a usable entry
  // behind.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(test_support::raisedBy([] { mapVirtualPathOnce("/srv/site", "/shop/default.asp", "../.."); }).number,
              errnum::kPathFileAccess);
  }
}

TEST(NativePhysicalPath, ReadsBackslashesAsFolderSeparators) {
  EXPECT_EQ(nativePhysicalPath("\\tmp\\menu.xml"), "/tmp/menu.xml");
  EXPECT_EQ(nativePhysicalPath("menus\\main.xml"), "menus/main.xml");
  EXPECT_EQ(nativePhysicalPath("/already/native.xml"), "/already/native.xml");
}

// A page object that records the page binding calls it receives.
std::vector<std::string> bindingLog;

// Logs "start" and "end" from the binding members and "gone" from the destructor, so the log also
// shows when the last reference was dropped. The label tells the objects apart, and the label
// "failing" makes OnEndPage throw.
class BoundObject final : public Object {
 public:
  explicit BoundObject(std::string label) : label_(std::move(label)) {}
  const DispatchTable& members() const override {
    // One table serves all instances, so its functions capture nothing and reach the object
    // through self. The casts hold because this table is handed out by BoundObject alone.
    static const DispatchTable table{
        {"OnStartPage", kCall,
         [](Object& self, MemberKind, Args args) {
           auto& bound = static_cast<BoundObject&>(self);
           const ObjectRef context = toObject(args[0]);
           // Reads the response through the context that was passed in, which proves that the page
           // is reachable while the object starts.
           const bool seesPage = toObject(getProperty(context, "response")) != nullptr;
           bindingLog.push_back("start " + bound.label_ + (seesPage ? " with page" : ""));
           return Value();
         }},
        {"OnEndPage", kCall,
         [](Object& self, MemberKind, Args) {
           auto& bound = static_cast<BoundObject&>(self);
           bindingLog.push_back("end " + bound.label_);
           // Thrown after the entry is logged, so the log shows that the failing object was ended
           // too.
           if (bound.label_ == "failing") throw AutomationError("Test", 1, "cannot end");
           return Value();
         }},
    };
    return table;
  }
  ~BoundObject() override { bindingLog.push_back("gone " + label_); }

 private:
  std::string label_;
};

class PlainObject final : public Object {
 public:
  const DispatchTable& members() const override {
    static const DispatchTable table{};
    return table;
  }
};

// Plain functions, because BuiltinFactory takes the creator as a template argument and so gives
// each class its own getClassObject.
ObjectRef createFirst() { return std::make_shared<BoundObject>("first"); }
ObjectRef createSecond() { return std::make_shared<BoundObject>("second"); }
ObjectRef createFailing() { return std::make_shared<BoundObject>("failing"); }
ObjectRef createPlain() { return std::make_shared<PlainObject>(); }

class CreateObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared here and not in TearDown, because the fixture's page is destroyed after TearDown and
    // can still add "gone" entries.
    bindingLog.clear();
    add("Test.First", &BuiltinFactory<&createFirst>::getClassObject);
    add("Test.Second", &BuiltinFactory<&createSecond>::getClassObject);
    add("Test.Failing", &BuiltinFactory<&createFailing>::getClassObject);
    add("Test.Plain", &BuiltinFactory<&createPlain>::getClassObject);
  }
  void TearDown() override {
    // The registry outlives the test, so the names are taken out again for the tests that follow.
    for (const char* progId : {"Test.First", "Test.Second", "Test.Failing", "Test.Plain"}) {
      ClassRegistry::instance().remove(progId);
    }
  }
  static void add(const char* progId, GetClassObjectFn factory) {
    ClassRegistry::instance().add({progId, Guid{}, "Apartment", nullptr, factory});
  }

  // Must stay above page, which is built from it and writes to it.
  StringSink sink;
  Page page = makeTestPage(sink);
};

TEST_F(CreateObjectTest, BindsEachObjectAndEndsThemInCreationOrder) {
  // Created before "first", so that creation order differs from the order of the names. This
  // reference outlives endPage, which is why the log below has no "gone second".
  const ObjectRef second = toObject(callMethod(page.server, "CreateObject", "test.second"));
  callMethod(page.server, "createobject", "Test.First");  // not held by the caller: lives until the page ends
  callMethod(page.server, "CreateObject", "Test.Plain");  // no binding members: created and kept silently
  EXPECT_EQ(bindingLog, (std::vector<std::string>{"start second with page", "start first with page"}));
  page.server->endPage();
  EXPECT_EQ(bindingLog, (std::vector<std::string>{"start second with page", "start first with page", "end second",
                                                  "end first", "gone first"}));
}

TEST_F(CreateObjectTest, EndPageEndsEveryObjectEvenAfterAFailureAndReportsIt) {
  page.server->createPageObject("Test.Failing");
  page.server->createPageObject("Test.First");
  // The failing object comes first on purpose: the other one must still be ended, and the error is
  // raised once that is done. The "gone" entries follow both "end" entries, so no object is
  // released while another still waits for its end.
  EXPECT_THROW(page.server->endPage(), AutomationError);
  EXPECT_EQ(bindingLog, (std::vector<std::string>{"start failing with page", "start first with page", "end failing",
                                                  "end first", "gone failing", "gone first"}));
  bindingLog.clear();
  page.server->endPage();  // the objects were released: nothing is ended twice
  EXPECT_TRUE(bindingLog.empty());
}

TEST_F(CreateObjectTest, UnknownClassIsAnInvalidClassString) {
  EXPECT_EQ(test_support::raisedBy([&] { callMethod(page.server, "CreateObject", "No.Such.Class"); }).number,
            errnum::kInvalidClassString);
}

TEST(ScriptingContext, YieldsThePageObjectsByName) {
  StringSink sink;
  Page page = makeTestPage(sink);
  // Compares pointers, so the context must yield the page's own objects and not copies; a name it
  // does not know raises an error.
  EXPECT_EQ(toObject(getProperty(page.context, "response")), page.response);
  EXPECT_EQ(toObject(getProperty(page.context, "Request")), page.request);
  EXPECT_EQ(toObject(getProperty(page.context, "SERVER")), page.server);
  EXPECT_THROW(getProperty(page.context, "Session"), AutomationError);
}

}  // namespace
}  // namespace tavrin::platform
