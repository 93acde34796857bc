// The class registry as pages on several threads use it: lookups and creation
// while another library registers, and the server lock around each creation.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/classes/builtin_classes.h"
#include "platform/classes/class_registry.h"

namespace tavrin::platform {
namespace {

// Its dispatch table is empty because the tests need an instance to exist and never call a member
// on it.
class Counted final : public Object {
 public:
  const DispatchTable& members() const override {
    static const DispatchTable table{};
    return table;
  }
};

// A factory that counts the server locks it holds, as a loaded library does.
std::atomic<int> locksHeld{0};

class LockCountingFactory final : public ClassFactory {
 public:
  // The hold is checked at the moment of creation, since a count taken afterwards could not show a
  // lock that was released too early.
  ObjectRef createInstance() override {
    EXPECT_GT(locksHeld.load(), 0) << "an instance was created without a hold on its library";
    return std::make_shared<Counted>();
  }
  void lockServer(bool lock) override { lock ? ++locksHeld : --locksHeld; }

  // Hands out the factory with one lock already taken, which the caller has to give back through
  // lockServer(false). The pointer is cast to ClassFactory before it becomes void*, so that a
  // caller casting back to ClassFactory* gets the right address.
  static std::int32_t getClassObject(const Guid*, const Guid*, void** factory) {
    static LockCountingFactory instance;
    instance.lockServer(true);
    *factory = static_cast<ClassFactory*>(&instance);
    return status::kOk;
  }
};

ObjectRef createCounted() { return std::make_shared<Counted>(); }

TEST(ClassRegistry, ReleasesTheFactoryLockOnceTheInstanceIsMade) {
  ClassRegistry::instance().add({"Test.Locking", Guid{}, "Apartment", nullptr, &LockCountingFactory::getClassObject});
  EXPECT_NE(createObject("Test.Locking"), nullptr);
  // The lock taken in getClassObject is balanced by one release: 0 to 1 to 0.
  EXPECT_EQ(locksHeld.load(), 0);
  ClassRegistry::instance().remove("Test.Locking");
}

TEST(ClassRegistry, CreatesOnManyThreadsWhileAnotherClassComesAndGoes) {
  ClassRegistry::instance().add(
      {"Test.Steady", Guid{}, "Apartment", nullptr, &BuiltinFactory<&createCounted>::getClassObject});
  std::atomic<bool> stop{false};
  // Round r adds the name that round r - 1 removed: round 0 adds Passing0 and removes Passing1,
  // round 1 adds Passing1 and removes Passing2. The removal in round 0 names a class that is not
  // registered yet.
  std::thread churn([&] {
    for (int round = 0; round < 500; ++round) {
      ClassRegistry::instance().add({"Test.Passing" + std::to_string(round % 3), Guid{}, "Apartment", nullptr,
                                     &BuiltinFactory<&createCounted>::getClassObject});
      ClassRegistry::instance().remove("Test.Passing" + std::to_string((round + 1) % 3));
    }
    stop = true;
  });
  std::vector<std::thread> pages;
  std::atomic<int> failures{0};
  for (int thread = 0; thread < 4; ++thread) {
    pages.emplace_back([&] {
      while (!stop) {
        // The lower-case name must find the class registered as "Test.Steady", which stays
        // registered throughout, so a failed creation can't be blamed on the churn.
        if (createObject("test.steady") == nullptr || !ClassRegistry::instance().findByProgId("Microsoft.XMLDOM")) {
          ++failures;
        }
      }
    });
  }
  // The threads use stop and failures by reference, so all of them are joined before the count is
  // read and these locals go away.
  churn.join();
  for (std::thread& page : pages) page.join();
  EXPECT_EQ(failures.load(), 0);
  for (const char* progId : {"Test.Steady", "Test.Passing0", "Test.Passing1", "Test.Passing2"}) {
    ClassRegistry::instance().remove(progId);
  }
}

}  // namespace
}  // namespace tavrin::platform
