#include "host/script/class_instance.h"

#include <new>

#include "platform/automation/error.h"
#include "platform/automation/value_array.h"

namespace tavrin::host {

// Frees an instance once its last reference goes, after Class_Terminate has run. Terminate gets
// a reference of its own (Me): if it keeps one, the instance lives on and is freed when that goes.
struct ClassInstanceRelease {
  void operator()(ClassInstance* instance) const noexcept {
    ClassRunner* runner = instance->link_->runner;
    if (instance->terminated_ || runner == nullptr || instance->definition_.terminate == nullptr) {
      delete instance;
      return;
    }
    instance->terminated_ = true;
    platform::ObjectRef self;
    try {
      self = platform::ObjectRef(instance, ClassInstanceRelease{});
    } catch (const std::bad_alloc&) {
      return;  // the reference could not be made: it has freed the instance already
    }
    runner->terminateInstance(self);
  }
};

ClassInstance::ClassInstance(const ClassDefinition& definition, std::shared_ptr<ClassRunnerLink> link)
    : definition_(definition), link_(std::move(link)), fields_(definition.fields.size()) {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const ClassField& field = definition.fields[i];
    if (field.upperBounds == nullptr) continue;
    fields_[i].value = platform::Value(
        platform::ValueArray::create(std::span<const std::int32_t>(field.upperBounds, field.dimensions)));
    fields_[i].value.array()->fixedSize = field.dimensions > 0;
  }
}

platform::ObjectRef ClassInstance::create(const ClassDefinition& definition, std::shared_ptr<ClassRunnerLink> link) {
  return platform::ObjectRef(new ClassInstance(definition, std::move(link)), ClassInstanceRelease{});
}

// Members are looked up in the class definition, not in a table of handlers.
const platform::DispatchTable& ClassInstance::members() const {
  static const platform::DispatchTable none{};
  return none;
}

platform::Value ClassInstance::invoke(std::string_view name, unsigned kinds, platform::Args args) {
  ClassRunner* runner = link_->runner;
  if (runner == nullptr) platform::raiseNotSupported();
  return runner->invokeClassMember(*this, name, kinds, args);
}

}  // namespace tavrin::host
