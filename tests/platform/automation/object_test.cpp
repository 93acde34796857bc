/*
 * Checks how members of an automation object are found, called and refused. A sample class offers
 * a property and two methods through a dispatch table, and the tests reach them by name through
 * invoke, getProperty and callMethod.
 */
#include "platform/automation/object.h"

#include <gtest/gtest.h>

#include <new>

#include "platform/automation/error.h"
#include "support/raised_error.h"

namespace tavrin::platform {
namespace {

using test_support::raisedBy;

// Members of every kind, and one that runs out of memory.
class Sample final : public Object {
 public:
  // The table is built once and shared by all instances, so its handlers take the object as an
  // argument.
  const DispatchTable& members() const override {
    static const DispatchTable table{
        {"Value", kGet | kPut,
         [](Object& self, MemberKind kind, Args args) {
           auto& sample = static_cast<Sample&>(self);
           // One handler serves reading and writing; a put takes exactly one argument and returns
           // an empty value.
           if (kind == kPut) {
             expectArgCount(args, 1, 1);
             sample.value = toText(args[0]);
             return Value();
           }
           return Value(sample.value);
         }},
        {"Echo", kCall,
         [](Object&, MemberKind, Args args) {
           expectArgCount(args, 1, 2);
           // A second argument left out counts as an empty value, so "a" alone echoes "a".
           return Value(toText(args[0]) + toText(optionalArg(args, 1).isMissing() ? Value() : args[1]));
         }},
        {"Exhaust", kCall, [](Object&, MemberKind, Args) -> Value { throw std::bad_alloc(); }},
    };
    return table;
  }
  std::string value;
};

TEST(Object, FindsMembersInAnyLetterCaseAndByKind) {
  const ObjectRef sample = std::make_shared<Sample>();
  Value put[] = {Value("x")};
  invoke(sample, "vALUE", kPut, put);
  EXPECT_EQ(getProperty(sample, "value"), Value("x"));
  EXPECT_EQ(callMethod(sample, "ECHO", "a", "b"), Value("ab"));
  EXPECT_EQ(callMethod(sample, "echo", "a"), Value("a"));
}

TEST(Object, RefusesWithTheClassicErrors) {
  const ObjectRef sample = std::make_shared<Sample>();
  Value args[] = {Value("x")};
  EXPECT_EQ(raisedBy([&] { getProperty(sample, "Missing"); }).number, errnum::kNotSupported);
  EXPECT_EQ(raisedBy([&] { invoke(sample, "Echo", kPut, args); }).number, errnum::kNotSupported);
  EXPECT_EQ(raisedBy([&] { callMethod(sample, "Echo"); }).number, errnum::kWrongArguments);
  // An explicitly missing argument does not satisfy the required first one.
  EXPECT_EQ(raisedBy([&] { callMethod(sample, "Echo", MissingArgument{}); }).number, errnum::kWrongArguments);
  EXPECT_EQ(raisedBy([&] { getProperty(ObjectRef(), "Value"); }).number, errnum::kObjectRequired);
  // The handler's std::bad_alloc reaches the caller as an automation error, not as the C++
  // exception.
  EXPECT_EQ(raisedBy([&] { callMethod(sample, "Exhaust"); }).number, errnum::kOutOfMemory);
}

}  // namespace
}  // namespace tavrin::platform
