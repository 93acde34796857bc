#pragma once
// An instance of a class the page defines: its fields, and members reached by name through the
// interpreter that runs the class's procedures.

#include <memory>
#include <string_view>
#include <vector>

#include "host/script/script_variable.h"
#include "host/script/syntax.h"
#include "platform/automation/object.h"

namespace tavrin::host {

class ClassInstance;

// Runs the procedures of the page's classes: the interpreter of the page that made the instances.
class ClassRunner {
 public:
  virtual platform::Value invokeClassMember(ClassInstance& instance, std::string_view name, unsigned kinds,
                                            platform::Args args) = 0;
  // Runs Class_Terminate; whatever it raises goes no further.
  virtual void terminateInstance(const platform::ObjectRef& instance) noexcept = 0;

 protected:
  ~ClassRunner() = default;
};

// The runner while its page runs; null after, when instances that outlive it are only freed.
struct ClassRunnerLink {
  ClassRunner* runner;
};

class ClassInstance final : public platform::Object, public std::enable_shared_from_this<ClassInstance> {
 public:
  // A reference to a new instance, fields Empty (arrays as declared); Class_Initialize is the caller's.
  static platform::ObjectRef create(const ClassDefinition& definition, std::shared_ptr<ClassRunnerLink> link);

  const platform::DispatchTable& members() const override;
  std::string_view typeName() const override { return definition_.name; }
  std::string_view defaultMember() const override { return definition_.defaultMember; }
  platform::Value invoke(std::string_view name, unsigned kinds, platform::Args args) override;
  // A class's members are the page's procedures and fields, found by name at every call.
  const platform::MemberBinding* bind(std::string_view) const override { return nullptr; }

  const ClassDefinition& definition() const { return definition_; }
  ScriptVariable& field(std::size_t index) { return fields_[index]; }

 private:
  ClassInstance(const ClassDefinition& definition, std::shared_ptr<ClassRunnerLink> link);
  friend struct ClassInstanceRelease;

  const ClassDefinition& definition_;
  std::shared_ptr<ClassRunnerLink> link_;
  std::vector<ScriptVariable> fields_;
  bool terminated_ = false;
};

}  // namespace tavrin::host
