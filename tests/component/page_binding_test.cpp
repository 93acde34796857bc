/*
 * Checks how the component takes its host objects from a scripting context, lets them go again,
 * and refuses calls with the wrong number or kind of arguments. A fake context hands out distinct
 * objects and records each read, so the tests can compare by identity what the component holds
 * with what was offered, and in which order it was fetched. Calls go through the dispatch by
 * member name, as a page makes them, while most results are read through the component's C++
 * accessors. Each test builds its own component, so no binding carries over from one to the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "component/tavrin_popup.h"
#include "member_calls.h"
#include "platform/automation/error.h"
#include "support/raised_error.h"

namespace tavrin::component {
namespace {

using platform::Args;
using platform::DispatchTable;
using platform::kGet;
using platform::kPut;
using platform::kPutRef;
using platform::MemberKind;
using platform::Object;
using platform::ObjectRef;
using platform::Value;
using platform::errnum::kNotSupported;
using platform::errnum::kObjectRequired;
using platform::errnum::kWrongArguments;
using test_support::raisedBy;
using testing::call;
using testing::invokeAs;

// Stands in for a response, request, server or document object.
class HostObject final : public Object {
 public:
  // The table is empty because the tests need these objects for their identity, not for members of
  // their own.
  const DispatchTable& members() const override {
    static const DispatchTable none{};
    return none;
  }
};

ObjectRef newHostObject() { return std::make_shared<HostObject>(); }

// A scripting context that records which of its members were read, in order.
class FakeContext final : public Object {
 public:
  // With false, members() leaves Server out of its table, so a read of that name fails while
  // Response and Request still answer.
  explicit FakeContext(bool offersServer = true) : offersServer_(offersServer) {}

  const DispatchTable& members() const override;

  Value response{newHostObject()};
  Value request{newHostObject()};
  Value server{newHostObject()};
  // Holds the field that answered rather than the name asked for, so the record does not depend on
  // letter case.
  std::vector<Value FakeContext::*> reads;

 private:
  bool offersServer_;
};

// One handler is instantiated per field. The cast down from Object holds only because the tables
// naming these handlers are returned by FakeContext alone.
template <Value FakeContext::*Field>
Value yield(Object& self, MemberKind, Args) {
  auto& context = static_cast<FakeContext&>(self);
  context.reads.push_back(Field);
  return context.*Field;
}

// Both tables are static because a reference is returned; they are shared by all contexts, and the
// flag picks one per object.
const DispatchTable& FakeContext::members() const {
  static const DispatchTable all{{"Response", kGet, &yield<&FakeContext::response>},
                                 {"Request", kGet, &yield<&FakeContext::request>},
                                 {"Server", kGet, &yield<&FakeContext::server>}};
  static const DispatchTable withoutServer{{"Response", kGet, &yield<&FakeContext::response>},
                                           {"Request", kGet, &yield<&FakeContext::request>}};
  return offersServer_ ? all : withoutServer;
}

void startPage(TavrinPopUp& popUp, const std::shared_ptr<FakeContext>& context) {
  call(popUp, "OnStartPage", ObjectRef(context));
}

TEST(OnStartPage, KeepsResponseRequestAndServerReadInThatOrder) {
  TavrinPopUp popUp;
  const auto context = std::make_shared<FakeContext>();
  // The lower-case name also shows that members are found whatever their letter case.
  EXPECT_TRUE(call(popUp, "onstartpage", ObjectRef(context)).isEmpty());
  EXPECT_EQ(popUp.response(), context->response.object());
  EXPECT_EQ(popUp.request(), context->request.object());
  EXPECT_EQ(popUp.server(), context->server.object());
  const std::vector<Value FakeContext::*> order{&FakeContext::response, &FakeContext::request, &FakeContext::server};
  // Comparing the whole list fixes the number of reads as well: a second fetch of any member would
  // fail here.
  EXPECT_EQ(context->reads, order);
}

TEST(OnStartPage, CalledTwiceKeepsTheSecondContextsObjects) {
  TavrinPopUp popUp;
  const auto first = std::make_shared<FakeContext>();
  const auto second = std::make_shared<FakeContext>();
  startPage(popUp, first);
  startPage(popUp, second);
  EXPECT_EQ(popUp.response(), second->response.object());
  EXPECT_EQ(popUp.request(), second->request.object());
  EXPECT_EQ(popUp.server(), second->server.object());
}

// Each object is stored as soon as it is read, and an error does not roll back the earlier steps.
// When Request yields "GET", the component ends up with the new context's response but the old
// request and server.
TEST(OnStartPage, AFailingStepKeepsWhatTheEarlierStepsTook) {
  struct Case {
    const char* label;
    bool offersServer;
    Value request;
    std::uint32_t error;
    // True only where the error comes after Request was taken, which here means at Server.
    bool requestReplaced;
  };
  const Case cases[] = {
      {"context without Server", false, Value(newHostObject()), kNotSupported, true},
      {"Request yields text", true, Value("GET"), kObjectRequired, false},
      {"Request yields empty", true, Value(), kObjectRequired, false},
  };
  for (const Case& c : cases) {
    TavrinPopUp popUp;
    const auto bound = std::make_shared<FakeContext>();
    startPage(popUp, bound);
    const auto failing = std::make_shared<FakeContext>(c.offersServer);
    failing->request = c.request;
    EXPECT_EQ(raisedBy([&] { startPage(popUp, failing); }).number, c.error) << c.label;
    EXPECT_EQ(popUp.response(), failing->response.object()) << c.label;
    EXPECT_EQ(popUp.request(), (c.requestReplaced ? failing : bound)->request.object()) << c.label;
    // No row gets past the Server step, so the first context's server must survive in each of
    // them.
    EXPECT_EQ(popUp.server(), bound->server.object()) << c.label;
  }
}

TEST(OnStartPage, RefusesAnythingButOneContextObject) {
  TavrinPopUp popUp;
  EXPECT_EQ(raisedBy([&] { call(popUp, "OnStartPage", ObjectRef()); }).number, kObjectRequired);
  EXPECT_EQ(raisedBy([&] { call(popUp, "OnStartPage", "context"); }).number, kObjectRequired);
  EXPECT_EQ(raisedBy([&] { call(popUp, "OnStartPage"); }).number, kWrongArguments);
  EXPECT_EQ(raisedBy([&] { call(popUp, "OnStartPage", newHostObject(), newHostObject()); }).number, kWrongArguments);
  // None of the refused calls may have stored anything on the way to its error.
  EXPECT_EQ(popUp.response(), nullptr);
}

TEST(OnEndPage, ReleasesTheHostObjectsAndKeepsSettingsAndDocument) {
  TavrinPopUp popUp;
  const ObjectRef document = newHostObject();
  // A weak reference watches the response without keeping it alive.
  std::weak_ptr<Object> response;
  {
    // The inner scope drops the context and its own references, so afterwards only the component
    // can keep the response alive.
    const auto context = std::make_shared<FakeContext>();
    response = context->response.object();
    startPage(popUp, context);
  }
  testing::put(popUp, "name", "siteMenu");
  call(popUp, "loadDataFromXMLObject", document);

  EXPECT_TRUE(call(popUp, "OnEndPage").isEmpty());
  EXPECT_EQ(popUp.response(), nullptr);
  EXPECT_EQ(popUp.request(), nullptr);
  EXPECT_EQ(popUp.server(), nullptr);
  // Expiry proves that OnEndPage gave up the last reference, and did not merely stop returning it.
  EXPECT_TRUE(response.expired());
  EXPECT_EQ(popUp.settings().output.name, "siteMenu");
  EXPECT_EQ(popUp.menuData().document, document);
  EXPECT_EQ(raisedBy([&] { call(popUp, "OnEndPage", 1.0); }).number, kWrongArguments);

  // Ending a page leaves the component usable: the next OnStartPage binds it afresh.
  const auto again = std::make_shared<FakeContext>();
  startPage(popUp, again);
  EXPECT_EQ(popUp.request(), again->request.object());
}

TEST(HostObjectVariables, ReadBackAndSetByReference) {
  for (const char* name : {"m_Response", "M_SERVER"}) {
    TavrinPopUp popUp;
    // Reads through the dispatch on each use, so every check sees the current state and not a copy
    // taken earlier.
    const auto value = [&] { return invokeAs(popUp, name, kGet).object(); };
    EXPECT_EQ(value(), nullptr) << name;
    const ObjectRef page = newHostObject();
    EXPECT_TRUE(invokeAs(popUp, name, kPutRef, page).isEmpty()) << name;
    EXPECT_EQ(value(), page) << name;
    EXPECT_EQ(raisedBy([&] { invokeAs(popUp, name, kPutRef, "text"); }).number, kObjectRequired) << name;
    // A plain put is refused even with an object as its value; only the by-reference kind may
    // assign these variables.
    EXPECT_EQ(raisedBy([&] { invokeAs(popUp, name, kPut, newHostObject()); }).number, kNotSupported) << name;
    EXPECT_EQ(raisedBy([&] { invokeAs(popUp, name, kGet, 1.0); }).number, kWrongArguments) << name;
    EXPECT_EQ(value(), page) << name;
    // An empty reference is a valid value and clears the variable, unlike text, which raises
    // kObjectRequired.
    invokeAs(popUp, name, kPutRef, ObjectRef());
    EXPECT_EQ(value(), nullptr) << name;
    EXPECT_EQ(popUp.request(), nullptr) << name;
  }
}

TEST(Methods, TakeTheArgumentCountsOfTheTypeLibrary) {
  struct Case {
    const char* name;
    std::vector<std::size_t> allowed;
    std::vector<std::size_t> refused;
  };
  const Case cases[] = {
      {"loadDataFromXMLFile", {1}, {0, 2}},
      {"loadDataFromXMLObject", {1}, {0, 2}},
      {"loadDataFromXMLString", {1}, {0, 2}},
      {"loadDataFromTextFile", {1, 2}, {0, 3}},
      {"loadDataFromTextString", {1, 2}, {0, 3}},
      {"insertJS", {0}, {1}},
      {"insertMenu", {0}, {1}},
  };
  for (const Case& c : cases) {
    // Builds a fresh component for each count, so data loaded by one call cannot influence the
    // next. Only the argument count matters, so a host object serves for every position.
    const auto errorWith = [&](std::size_t count) {
      TavrinPopUp popUp;
      std::vector<Value> args(count, Value(newHostObject()));
      return raisedBy([&] { popUp.invoke(c.name, platform::kCall, args); }).number;
    };
    // Allowed counts may still fail further on, for reasons of their own.
    for (const std::size_t count : c.allowed) EXPECT_NE(errorWith(count), kWrongArguments) << c.name << count;
    for (const std::size_t count : c.refused) EXPECT_EQ(errorWith(count), kWrongArguments) << c.name << count;
  }
}

TEST(Methods, AdoptADocumentObjectOrNothing) {
  TavrinPopUp popUp;
  const ObjectRef document = newHostObject();
  call(popUp, "LOADDATAFROMXMLOBJECT", document);
  EXPECT_EQ(popUp.menuData().document, document);
  // An empty reference is accepted and drops the document adopted before.
  call(popUp, "loadDataFromXMLObject", ObjectRef());
  EXPECT_EQ(popUp.menuData().document, nullptr);
  // Text is refused even when it is well-formed XML; this member does not parse.
  EXPECT_EQ(raisedBy([&] { call(popUp, "loadDataFromXMLObject", "<TREE/>"); }).number, kObjectRequired);
}

}  // namespace
}  // namespace tavrin::component
