// The library as a page host sees it: loaded at run time, reached only
// through its four exports and the class registry.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "member_calls.h"
#include "platform/automation/error.h"
#include "platform/classes/class_registry.h"
#include "support/raised_error.h"

namespace tavrin::component {
namespace {

using platform::Guid;
using platform::status::kClassNotAvailable;
using platform::status::kFalse;
using platform::status::kNoInterface;
using platform::status::kOk;

using EntryPoint = std::int32_t (*)();

constexpr const char* kProgId = "Tavrin.TavrinPopUp";

// Loads the library once for the suite and registers the class anew around each test, so a test
// may unregister it without affecting the others.
class ServerLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a test.
    // RTLD_LOCAL keeps the library's symbols out of the global scope, so the tests have to look
    // the exports up through the handle.
    handle_ = dlopen(TAVRIN_COMPONENT_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
  }

  static void TearDownTestSuite() {
    platform::ClassRegistry::instance().remove(kProgId);  // no entry may point into the unloaded library
    dlclose(handle_);
    handle_ = nullptr;
  }

  void SetUp() override { ASSERT_EQ(entry("DllRegisterServer")(), kOk); }

  void TearDown() override { ASSERT_EQ(entry("DllUnregisterServer")(), kOk); }

  static void* symbol(const char* name) {
    void* address = dlsym(handle_, name);
    EXPECT_NE(address, nullptr) << name;
    return address;
  }

  // Fits only exports that take no arguments and return a status; DllGetClassObject has its own
  // type below.
  static EntryPoint entry(const char* name) { return reinterpret_cast<EntryPoint>(symbol(name)); }

  static platform::GetClassObjectFn getClassObject() {
    return reinterpret_cast<platform::GetClassObjectFn>(symbol("DllGetClassObject"));
  }

  // kOk means that the library may go and kFalse that it must stay. This kFalse is the status
  // code, not the truth value of the same name.
  static std::int32_t canUnloadNow() { return entry("DllCanUnloadNow")(); }

  // Reads the optional without a check, so the class must be registered, as SetUp leaves it.
  static Guid registeredClassId() { return platform::ClassRegistry::instance().findByProgId(kProgId)->clsid; }

 private:
  // Static because the suite's set-up and tear-down run without a fixture object.
  static inline void* handle_ = nullptr;
};

TEST_F(ServerLibrary, RegistersTheClassWithItsTypeLibrary) {
  const auto registration = platform::ClassRegistry::instance().findByProgId(kProgId);
  ASSERT_TRUE(registration.has_value());
  EXPECT_EQ(registration->progId, kProgId);
  EXPECT_EQ(registration->threadingModel, "Apartment");
  // The registry must hold the very function that the library exports.
  EXPECT_EQ(registration->getClassObject, getClassObject());
  ASSERT_NE(registration->typeLibrary, nullptr);
  EXPECT_EQ(registration->typeLibrary->name, "Tavrin");
  ASSERT_EQ(registration->typeLibrary->classes.size(), 1u);
  EXPECT_EQ(registration->typeLibrary->classes[0].clsid, registration->clsid);
  EXPECT_EQ(registration->typeLibrary->classes[0].defaultInterface->members.size(), 47u);
}

TEST_F(ServerLibrary, CreatesInstancesReachedByName) {
  // The lower-case name shows that the registry lookup ignores letter case.
  const platform::ObjectRef popUp = platform::createObject("tavrin.tavrinpopup");
  ASSERT_NE(popUp, nullptr);
  EXPECT_TRUE(testing::put(*popUp, "MenuDirection", "VERTICAL").isEmpty());
  // Errors raised inside the library reach the caller as automation errors.
  EXPECT_EQ(test_support::raisedBy([&] { testing::put(*popUp, "MenuBorder", std::int32_t{70000}); }).number,
            platform::errnum::kOverflow);
  EXPECT_EQ(test_support::raisedBy([&] { testing::invokeAs(*popUp, "MenuDirection", platform::kGet); }).number,
            platform::errnum::kNotSupported);
  // The number is 0 when nothing was raised: OnEndPage is accepted even though no page was
  // started.
  EXPECT_EQ(test_support::raisedBy([&] { testing::call(*popUp, "OnEndPage"); }).number, 0u);
}

TEST_F(ServerLibrary, HandsOutTheFactoryOnlyForItsClassAndFactoryInterface) {
  const Guid clsid = registeredClassId();
  Guid otherClass = clsid;
  // Flipping one bit gives an id sure to differ from the class; it serves below as an unknown
  // interface id too.
  otherClass.data1 ^= 1u;
  // Starts out non-null, so the null checks prove that a failing call clears the pointer.
  void* factory = &factory;

  EXPECT_EQ(getClassObject()(&otherClass, &platform::kClassFactoryInterface, &factory), kClassNotAvailable);
  EXPECT_EQ(factory, nullptr);
  EXPECT_EQ(getClassObject()(&clsid, &otherClass, &factory), kNoInterface);
  EXPECT_EQ(factory, nullptr);
  ASSERT_EQ(getClassObject()(&clsid, &platform::kClassFactoryInterface, &factory), kOk);
  ASSERT_NE(factory, nullptr);
  EXPECT_NE(static_cast<platform::ClassFactory*>(factory)->createInstance(), nullptr);
  // Gives back the lock that came with the factory; left in place, it would keep the library from
  // reporting itself unloadable in other tests.
  static_cast<platform::ClassFactory*>(factory)->lockServer(false);
}

TEST_F(ServerLibrary, CanUnloadOnlyWithoutLiveInstancesOrLocks) {
  EXPECT_EQ(canUnloadNow(), kOk);
  {
    // The instances live until the end of this block, and their release alone must bring the
    // answer back to kOk.
    const platform::ObjectRef first = platform::createObject(kProgId);
    const platform::ObjectRef second = platform::createObject(kProgId);
    EXPECT_EQ(canUnloadNow(), kFalse);
  }
  EXPECT_EQ(canUnloadNow(), kOk);

  const Guid clsid = registeredClassId();
  void* factory = nullptr;
  ASSERT_EQ(getClassObject()(&clsid, &platform::kClassFactoryInterface, &factory), kOk);
  auto& classFactory = *static_cast<platform::ClassFactory*>(factory);
  // The factory comes locked: the library stays until its holder lets go.
  EXPECT_EQ(canUnloadNow(), kFalse);
  // Locks are counted: one comes with the factory, this call makes it two, and the next line takes
  // it back to one. So the library still has to stay until the last unlock brings the count to
  // zero.
  classFactory.lockServer(true);
  classFactory.lockServer(false);
  EXPECT_EQ(canUnloadNow(), kFalse);
  classFactory.lockServer(false);
  EXPECT_EQ(canUnloadNow(), kOk);
}

// The library stays loaded throughout, so creation fails purely because the registry entry is
// gone.
TEST_F(ServerLibrary, UnregisteredClassIsNoLongerCreatable) {
  ASSERT_EQ(entry("DllUnregisterServer")(), kOk);
  EXPECT_FALSE(platform::ClassRegistry::instance().findByProgId(kProgId).has_value());
  const test_support::RaisedError error = test_support::raisedBy([] { platform::createObject(kProgId); });
  EXPECT_EQ(error.number, platform::errnum::kInvalidClassString);
  EXPECT_EQ(error.description, "Invalid class string");
  ASSERT_EQ(entry("DllRegisterServer")(), kOk);  // TearDown unregisters again
}

}  // namespace
}  // namespace tavrin::component
