#pragma once
// Running a parsed page against the page host objects.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "host/script/builtins/builtins.h"
#include "host/script/class_instance.h"
#include "host/script/err_object.h"
#include "host/script/page_deadline.h"
#include "host/script/property_watch.h"
#include "host/script/script_error.h"
#include "host/script/stack_budget.h"
#include "host/script/syntax.h"
#include "host/script/value_list_pool.h"
#include "host/script/variable_table.h"
#include "platform/pagehost/page.h"

namespace tavrin::host {

// Sub and Function calls nest up to this depth; deeper, "Out of stack space".
inline constexpr std::size_t kMaxCallDepth = 1000;

struct PageRunOptions {
  std::optional<platform::DateValue> now;  // a fixed clock; otherwise the local time
  // Past it, or past the page's Server.ScriptTimeout, the page ends (PageAbort,
  // ScriptTimeout) whatever its error handling says.
  std::optional<std::chrono::steady_clock::time_point> deadline;
  const PropertyWatch* watch = nullptr;  // told of every property the page sets on an object
  // Raised from another thread, it ends the page as its deadline would.
  const std::atomic<bool>* cancel = nullptr;
};

// Runs one page once; the program may be shared by interpreters on other threads.
class PageInterpreter final : private ClassRunner {
 public:
  // `Response`, `Request`, `Server`, `ScriptingContext`, `Session`, `Application` and `Err` are
  // variables from the start.
  PageInterpreter(const PageProgram& program, const platform::Page& page, const PageRunOptions& options = {});
  // Instances of the page's classes that outlive the page are freed without Class_Terminate.
  ~PageInterpreter();
  PageInterpreter(const PageInterpreter&) = delete;
  PageInterpreter& operator=(const PageInterpreter&) = delete;

  // Runs the page; the first error that no On Error Resume Next traps stops it and is returned.
  // PageAbort passes through, whatever the page's error handling says.
  std::optional<PageFailure> run();

 private:
  using Variable = ScriptVariable;

  struct Frame {
    const Procedure* procedure = nullptr;  // null for the page itself
    platform::ObjectRef self;              // Me: the instance whose procedure runs, else null
    ClassInstance* instance = nullptr;     // the same, as its class
    VariableTable variables;
    platform::Value result;  // a Function's return value
    bool resumeNext = false;
  };

  enum class Flow { Normal, ExitFor, ExitDo, ExitProcedure };
  // The flow after a For loop's body: Exit For ends there.
  static Flow exitedFor(Flow flow) { return flow == Flow::ExitFor ? Flow::Normal : flow; }

  // Statements (page_interpreter.cpp).
  Flow executeBlock(Block block);
  Flow execute(const Stmt& statement);
  Flow executeIf(const IfStmt& statement);
  Flow executeSelect(const SelectStmt& statement);
  Flow executeFor(const ForStmt& statement);
  Flow executeForEach(const ForEachStmt& statement);
  Flow executeLoop(const LoopStmt& statement);
  Flow executeWith(const WithStmt& statement);
  void executeReDim(const ReDimStmt& statement);
  // Runs `work`; an error it raises under On Error Resume Next goes to Err and makes it return false.
  template <class Work>
  bool trapped(Work&& work);
  // A condition's truth; nullopt when it raised and On Error Resume Next let it pass.
  std::optional<bool> testCondition(const Expr& condition);
  void declare(Frame& frame, const Declaration* declarations);
  platform::Value callProcedure(const Procedure& procedure, const ArgumentList& arguments,
                                const platform::ObjectRef& self = {});
  platform::Value callWithValues(const Procedure& procedure, platform::Args arguments, const platform::ObjectRef& self);
  platform::Value runProcedure(Frame& frame);
  void releaseGlobals() noexcept;

  // Classes (page_classes.cpp).
  platform::Value newInstance(const NewExpr& expression);
  // The member of the running procedure's own class that a bare name reaches, or null.
  const ClassMember* ownClassMember(std::string_view name) const;
  platform::Value invokeClassMember(ClassInstance& instance, std::string_view name, unsigned kinds,
                                    platform::Args args) override;
  void terminateInstance(const platform::ObjectRef& instance) noexcept override;
  // Asked at every expression and statement: the test stays inline, the error out of line.
  void checkStack() const {
    if (!stack_.available()) raiseOutOfStack();
  }
  [[noreturn]] static void raiseOutOfStack();
  // What every call of a procedure checks before its frame is made: the argument count, the depth, the stack.
  void enterCall(const Procedure& procedure, std::size_t argumentCount) const;
  void checkDeadline() { deadline_.poll(); }

  // Expressions and assignments (page_expressions.cpp).
  platform::Value evaluate(const Expr& expression);
  platform::Value evaluateBinary(const BinaryExpr& binary);
  // What an object stands for where a page uses it as a value: its default property; anything else as it is.
  platform::Value valueOf(platform::Value value);
  platform::Value evaluateName(const NameExpr& name);
  platform::Value evaluateCall(const CallExpr& call, unsigned memberKinds);
  platform::Value callStatement(const Expr& call);
  platform::Value applyArguments(platform::Value target, std::span<platform::Value> arguments);
  platform::Value invokeMember(const MemberExpr& member, unsigned kinds, std::span<platform::Value> arguments);
  // The site's member of `object`, through the binding the site keeps when the object's table holds it.
  platform::Value invokeAt(const MemberExpr& site, const platform::ObjectRef& object, unsigned kinds,
                           platform::Args arguments);
  platform::ObjectRef objectOf(const MemberExpr& member);
  ValueListPool::Lease evaluateArguments(const ArgumentList& arguments);
  void assign(const Expr& target, platform::Value value, bool byReference);
  void setProperty(const platform::ObjectRef& object, const MemberExpr& site, unsigned putKind, platform::Value& value);
  platform::Value& assignableSlot(const NameExpr& name);
  Variable* findVariable(std::string_view name);
  Variable* findVariable(const NameExpr& name);
  // A field of the instance whose procedure runs in `frame`, or null.
  static Variable* ownField(Frame& frame, std::string_view name);
  bool isOwnResult(std::string_view name) const;
  [[noreturn]] void raiseUndefined(std::string_view name) const;

  const PageProgram& program_;
  platform::Response& response_;
  platform::Server& server_;
  std::shared_ptr<ErrObject> err_;
  BuiltinContext builtins_;
  PageDeadline deadline_;
  const PropertyWatch* watch_;
  StackBudget stack_;
  Frame globals_;
  std::vector<Frame*> frames_;  // the page, then each procedure being called
  std::vector<platform::Value> withObjects_;
  ValueListPool argumentLists_;
  // Per name of the program: 1 + how many variables the page had when the name was last missing from them.
  std::vector<std::uint32_t> globalMisses_;
  std::shared_ptr<ClassRunnerLink> classLink_;
};

}  // namespace tavrin::host
