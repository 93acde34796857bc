#include "host/script/interpreter.h"

#include <algorithm>
#include <ctime>
#include <utility>
#include <exception>
#include <new>

#include "host/script/operators.h"
#include "platform/automation/date_serial.h"
#include "platform/automation/page_abort.h"
#include "platform/automation/value_array.h"

namespace tavrin::host {
namespace {

using platform::Value;
using platform::ValueType;

// An error on its way out of the statement where it happened, with that statement's position.
struct RaisedError : std::exception {
  RaisedError(platform::AutomationError raised, SourcePosition at) : error(std::move(raised)), where(at) {}
  const char* what() const noexcept override { return error.what(); }

  platform::AutomationError error;
  SourcePosition where;
};

platform::DateValue localNow() {
  const std::time_t seconds = std::time(nullptr);
  std::tm local{};
  localtime_r(&seconds, &local);
  return platform::DateValue{platform::toSerial(
      {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec})};
}

// The array whose element `argument` names, as in "S x(1)"; null for anything else.
const NameExpr* elementOwner(const Expr& argument) {
  if (argument.kind != ExprKind::Call) return nullptr;
  const auto& call = as<CallExpr>(argument);
  if (call.callee->kind != ExprKind::Name || call.arguments.count == 0) return nullptr;
  return &as<NameExpr>(*call.callee);
}

bool holds(const platform::ValueArray& array, const std::vector<std::int32_t>& subscripts) {
  if (subscripts.size() != array.upperBounds.size()) return false;
  for (std::size_t i = 0; i < subscripts.size(); ++i) {
    if (subscripts[i] < 0 || subscripts[i] > array.upperBounds[i]) return false;
  }
  return true;
}

// Pages seldom nest calls deeper: the list of frames grows once at most.
constexpr std::size_t kFramesReserved = 16;

}  // namespace

PageInterpreter::PageInterpreter(const PageProgram& program, const platform::Page& page, const PageRunOptions& options)
    : program_(program),
      response_(*page.response),
      server_(*page.server),
      err_(std::make_shared<ErrObject>()),
      deadline_(options.deadline, options.cancel, page.server.get()),
      watch_(options.watch),
      globalMisses_(program.nameCount, 0) {
  builtins_.now = options.now ? *options.now : localNow();
  builtins_.deadline = &deadline_;
  builtins_.server = page.server.get();
  const auto hostObject = [&](std::string_view name, platform::ObjectRef object) {
    globals_.variables[name] = Variable{Value(std::move(object)), nullptr, true};
  };
  hostObject("response", page.response);
  hostObject("request", page.request);
  hostObject("server", page.server);
  hostObject("scriptingcontext", page.context);
  hostObject("session", page.session);
  hostObject("application", page.application);
  hostObject("err", err_);
  classLink_ = std::make_shared<ClassRunnerLink>(ClassRunnerLink{this});
  frames_.reserve(kFramesReserved);
}

PageInterpreter::~PageInterpreter() { classLink_->runner = nullptr; }

std::optional<PageFailure> PageInterpreter::run() {
  frames_.push_back(&globals_);
  std::optional<PageFailure> failure;
  try {
    declare(globals_, program_.globals);
    executeBlock(program_.body);
  } catch (const RaisedError& raised) {
    failure = PageFailure{raised.error, raised.where.line, raised.where.file};
  } catch (const platform::AutomationError& error) {
    // Raised while the page's declarations were set up, before its first statement.
    failure = PageFailure{error, 1, 0};
  }
  releaseGlobals();
  return failure;
}

// The page's variables go when it ends, and with them the last references to its instances:
// their Class_Terminate runs now, while the page can still write, in the order of the names.
void PageInterpreter::releaseGlobals() noexcept {
  try {
    std::vector<std::pair<std::string_view, Value>> released;
    globals_.variables.forEach([&](std::string_view name, Variable& variable) {
      const platform::ValueType type = variable.value.type();
      // The host's objects stay for the Terminate code to use.
      if (!variable.constant && (type == platform::ValueType::Object || type == platform::ValueType::Array)) {
        released.emplace_back(name, std::exchange(variable.value, Value()));
      }
    });
    std::sort(released.begin(), released.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [name, value] : released) value = Value();
  } catch (const std::bad_alloc&) {
    // Without room to order them, the instances are freed with the interpreter, unterminated.
  }
}

void PageInterpreter::raiseOutOfStack() {
  throw platform::AutomationError(platform::errsource::kRuntime, platform::errnum::kOutOfStack, "Out of stack space");
}

PageInterpreter::Flow PageInterpreter::executeBlock(Block block) {
  // Counted here as well as per statement: a loop with an empty body runs no statement.
  checkDeadline();
  for (const Stmt* statement = block; statement != nullptr; statement = statement->next) {
    Flow flow = Flow::Normal;
    std::optional<RaisedError> failure;
    try {
      flow = execute(*statement);
    } catch (const RaisedError& raised) {
      failure = raised;
    } catch (const platform::AutomationError& error) {
      failure = RaisedError{error, statement->where};
    } catch (const std::bad_alloc&) {
      failure = RaisedError{platform::outOfMemoryError(), statement->where};
    } catch (const platform::PageAbort&) {
      throw;
    } catch (const std::exception& error) {
      // A fault below the automation boundary still ends as a page error, never a crash.
      failure = RaisedError{{kScriptSource, scripterr::kUnexpected, error.what()}, statement->where};
    }
    if (failure) {
      server_.noteError({failure->error, program_.files[failure->where.file].virtualPath, failure->where.line});
      if (!frames_.back()->resumeNext) throw *failure;
      err_->set(failure->error);
      continue;
    }
    if (flow != Flow::Normal) return flow;
  }
  return Flow::Normal;
}

PageInterpreter::Flow PageInterpreter::execute(const Stmt& statement) {
  checkStack();
  checkDeadline();
  switch (statement.kind) {
    case StmtKind::WriteText: response_.write(as<WriteTextStmt>(statement).text); return Flow::Normal;
    case StmtKind::WriteValue: {
      const Value value = valueOf(evaluate(*as<WriteValueStmt>(statement).value));
      if (value.type() == ValueType::Text) {
        response_.write(value.text());
      } else if (!value.isNull()) {
        response_.write(platform::toText(value));
      }
      return Flow::Normal;
    }
    case StmtKind::Assign: {
      const auto& assignment = as<AssignStmt>(statement);
      assign(*assignment.target, evaluate(*assignment.value), assignment.byReference);
      return Flow::Normal;
    }
    case StmtKind::Call: callStatement(*as<CallStmt>(statement).call); return Flow::Normal;
    case StmtKind::If: return executeIf(as<IfStmt>(statement));
    case StmtKind::Select: return executeSelect(as<SelectStmt>(statement));
    case StmtKind::For: return executeFor(as<ForStmt>(statement));
    case StmtKind::ForEach: return executeForEach(as<ForEachStmt>(statement));
    case StmtKind::Loop: return executeLoop(as<LoopStmt>(statement));
    case StmtKind::With: return executeWith(as<WithStmt>(statement));
    case StmtKind::Exit:
      switch (as<ExitStmt>(statement).which) {
        case ExitKind::For: return Flow::ExitFor;
        case ExitKind::Do: return Flow::ExitDo;
        case ExitKind::Sub:
        case ExitKind::Function:
        case ExitKind::Property: return Flow::ExitProcedure;
      }
      return Flow::Normal;  // unreachable: every kind of Exit is handled above
    case StmtKind::OnError:
      frames_.back()->resumeNext = as<OnErrorStmt>(statement).resumeNext;
      err_->clear();
      return Flow::Normal;
    case StmtKind::ReDim: executeReDim(as<ReDimStmt>(statement)); return Flow::Normal;
    case StmtKind::Erase: {
      Value& slot = assignableSlot(*as<EraseStmt>(statement).array);
      if (slot.type() != platform::ValueType::Array) platform::raiseTypeMismatch();
      platform::ValueArray& array = platform::ownArray(slot);
      if (array.fixedSize) {
        for (Value& element : array.elements) element = Value();
      } else {
        slot = Value(platform::ValueArray::create({}));
      }
      return Flow::Normal;
    }
  }
  return Flow::Normal;  // unreachable: every statement kind is handled above
}

// Under On Error Resume Next, execution goes on at the statement after the one that raised. For a
// block's condition that statement is the first one inside the block, so the block runs.
template <class Work>
bool PageInterpreter::trapped(Work&& work) {
  try {
    work();
    return true;
  } catch (const RaisedError& raised) {
    if (!frames_.back()->resumeNext) throw;
    err_->set(raised.error);
  } catch (const platform::AutomationError& error) {
    if (!frames_.back()->resumeNext) throw;
    err_->set(error);
  }
  return false;
}

std::optional<bool> PageInterpreter::testCondition(const Expr& condition) {
  bool truth = false;
  if (!trapped([&] { truth = isTrue(valueOf(evaluate(condition))); })) return std::nullopt;
  return truth;
}

PageInterpreter::Flow PageInterpreter::executeIf(const IfStmt& statement) {
  for (const IfBranch* branch = statement.branches; branch != nullptr; branch = branch->next) {
    if (testCondition(*branch->condition).value_or(true)) return executeBlock(branch->body);
  }
  return executeBlock(statement.otherwise);
}

PageInterpreter::Flow PageInterpreter::executeSelect(const SelectStmt& statement) {
  Value subject;
  // A subject that raised leaves no Case to compare with: the statement after End Select is next.
  if (!trapped([&] { subject = valueOf(evaluate(*statement.subject)); })) return Flow::Normal;
  // The subject is read once and held, so it compares as a variable would, even when written as a literal.
  constexpr bool subjectLiteral = false;
  for (const CaseClause* clause = statement.cases; clause != nullptr; clause = clause->next) {
    if (clause->values.count == 0) return executeBlock(clause->body);  // Case Else
    for (const Expr* candidate : clause->values) {
      const bool candidateLiteral = candidate->kind == ExprKind::Number || candidate->kind == ExprKind::Text;
      bool matches = false;
      const bool tested = trapped([&] {
        matches = isTrue(applyBinary(Operator::Equal, subject, valueOf(evaluate(*candidate)),
                                     {subjectLiteral, candidateLiteral}));
      });
      if (!tested || matches) return executeBlock(clause->body);
    }
  }
  return Flow::Normal;
}

namespace {

// For's start, end and step are numbers whatever they were written as: a bound read from the request is text.
Value loopNumber(const Value& value) {
  switch (value.type()) {
    case platform::ValueType::Empty: return Value(std::int16_t{0});
    case platform::ValueType::Truth: return Value(static_cast<std::int16_t>(value.truth().raw));
    case platform::ValueType::Text: return Value(platform::toDouble(value));
    case platform::ValueType::Int16:
    case platform::ValueType::Int32:
    case platform::ValueType::Double:
    case platform::ValueType::Date: return value;
    case platform::ValueType::Null: platform::raiseInvalidUseOfNull();
    default: platform::raiseTypeMismatch();
  }
}

}  // namespace

PageInterpreter::Flow PageInterpreter::executeFor(const ForStmt& statement) {
  Value counter;
  Value limit;
  Value step(std::int16_t{1});
  const bool started = trapped([&] {
    counter = loopNumber(valueOf(evaluate(*statement.from)));
    limit = loopNumber(valueOf(evaluate(*statement.to)));
    if (statement.step != nullptr) step = loopNumber(valueOf(evaluate(*statement.step)));
  });
  // A header that raised under On Error Resume Next: the body is next in line, and runs once.
  if (!started) return exitedFor(executeBlock(statement.body));
  const double last = platform::toDouble(limit);
  const bool upward = platform::toDouble(step) >= 0;
  assign(*statement.counter, counter, false);
  while (true) {
    // The body may have set the counter to anything; it is compared as a number.
    const double position = platform::toDouble(assignableSlot(*statement.counter));
    if (upward ? position > last : position < last) break;
    const Flow flow = executeBlock(statement.body);
    if (flow == Flow::ExitFor) break;
    if (flow != Flow::Normal) return flow;
    Value& slot = assignableSlot(*statement.counter);
    slot = applyBinary(Operator::Add, slot, step);
  }
  return Flow::Normal;
}

namespace {

// For Each walks an array with its first subscript changing fastest; the elements are stored the other way round.
std::vector<Value> inVisitingOrder(const platform::ValueArray& array) {
  if (array.upperBounds.size() <= 1) return array.elements;
  const std::size_t dimensions = array.upperBounds.size();
  std::vector<std::size_t> strides(dimensions, 1);
  for (std::size_t d = dimensions - 1; d > 0; --d) {
    strides[d - 1] = strides[d] * static_cast<std::size_t>(array.upperBounds[d] + 1);
  }
  std::vector<Value> items;
  items.reserve(array.elements.size());
  std::vector<std::int32_t> subscript(dimensions, 0);
  for (std::size_t visited = 0; visited < array.elements.size(); ++visited) {
    std::size_t offset = 0;
    for (std::size_t d = 0; d < dimensions; ++d) offset += static_cast<std::size_t>(subscript[d]) * strides[d];
    items.push_back(array.elements[offset]);
    for (std::size_t d = 0; d < dimensions && ++subscript[d] > array.upperBounds[d]; ++d) subscript[d] = 0;
  }
  return items;
}

}  // namespace

PageInterpreter::Flow PageInterpreter::executeForEach(const ForEachStmt& statement) {
  std::vector<Value> items;
  const bool started = trapped([&] {
    const Value group = evaluate(*statement.group);
    if (group.type() == platform::ValueType::Array) {
      items = inVisitingOrder(*group.array());
    } else if (group.type() == platform::ValueType::Object && group.object()) {
      items = group.object()->enumerate();
    } else {
      throw platform::AutomationError(platform::errsource::kRuntime, platform::errnum::kNotCollection,
                                      "Object not a collection");
    }
  });
  if (!started) return exitedFor(executeBlock(statement.body));
  for (Value& item : items) {
    // Each element is taken as it is: an object is set, not read through its default member.
    const bool isObject = item.type() == platform::ValueType::Object;
    assign(*statement.element, std::move(item), isObject);
    const Flow flow = executeBlock(statement.body);
    if (flow == Flow::ExitFor) break;
    if (flow != Flow::Normal) return flow;
  }
  return Flow::Normal;
}

PageInterpreter::Flow PageInterpreter::executeLoop(const LoopStmt& statement) {
  // A condition that raised: before the body the body is next in line, after it the statement after Loop.
  const auto proceed = [&] {
    if (statement.condition == nullptr) return true;
    const std::optional<bool> truth = testCondition(*statement.condition);
    return truth ? *truth != statement.until : statement.testFirst;
  };
  if (statement.testFirst && !proceed()) return Flow::Normal;
  while (true) {
    const Flow flow = executeBlock(statement.body);
    if (flow == Flow::ExitDo) break;
    if (flow != Flow::Normal) return flow;
    if (!proceed()) break;
  }
  return Flow::Normal;
}

PageInterpreter::Flow PageInterpreter::executeWith(const WithStmt& statement) {
  withObjects_.push_back(evaluate(*statement.object));
  struct Pop {
    std::vector<Value>& objects;
    ~Pop() { objects.pop_back(); }
  } pop{withObjects_};
  platform::toObjectRef(withObjects_.back());  // Nothing is refused only when a member is reached
  return executeBlock(statement.body);
}

void PageInterpreter::executeReDim(const ReDimStmt& statement) {
  const auto raiseFixed = [] {
    throw platform::AutomationError(platform::errsource::kRuntime, platform::errnum::kArrayFixed,
                                    "This array is fixed or temporarily locked");
  };
  for (const Dimensioned* item = statement.items; item != nullptr; item = item->next) {
    // Without Preserve, a fixed array is refused before its bounds are read; with it, after.
    if (!statement.preserve) {
      const Value& current = assignableSlot(*item->name);
      if (current.type() == platform::ValueType::Array && current.array()->fixedSize) raiseFixed();
    }
    std::vector<std::int32_t> bounds;
    for (const Expr* bound : item->upperBounds) bounds.push_back(platform::toInt32(evaluate(*bound)));
    Value& slot = assignableSlot(*item->name);
    if (slot.type() == platform::ValueType::Array) {
      platform::ValueArray& array = platform::ownArray(slot);
      if (array.fixedSize) raiseFixed();
      if (statement.preserve && !array.upperBounds.empty()) {
        array.resize(bounds, true);
        continue;
      }
    }
    slot = Value(platform::ValueArray::create(bounds));
  }
}

void PageInterpreter::declare(Frame& frame, const Declaration* declarations) {
  for (const Declaration* declaration = declarations; declaration != nullptr; declaration = declaration->next) {
    Variable variable;
    if (declaration->constant != nullptr) {
      variable.value = evaluate(*declaration->constant);
      variable.constant = true;
    } else if (declaration->upperBounds != nullptr) {
      variable.value = Value(platform::ValueArray::create(
          std::span<const std::int32_t>(declaration->upperBounds, declaration->dimensions)));
      variable.value.array()->fixedSize = declaration->dimensions > 0;
    }
    frame.variables[declaration->name] = std::move(variable);
  }
}

void PageInterpreter::enterCall(const Procedure& procedure, std::size_t argumentCount) const {
  if (argumentCount != procedure.parameterCount) {
    throw platform::AutomationError(
        platform::errsource::kRuntime, platform::errnum::kWrongArguments,
        "Wrong number of arguments or invalid property assignment: '" + std::string(procedure.name) + "'");
  }
  if (frames_.size() > kMaxCallDepth) {
    throw platform::AutomationError(platform::errsource::kRuntime, platform::errnum::kOutOfStack, "Out of stack space");
  }
  checkStack();
}

Value PageInterpreter::callProcedure(const Procedure& procedure, const ArgumentList& arguments,
                                     const platform::ObjectRef& self) {
  enterCall(procedure, arguments.count);
  Frame frame;
  frame.procedure = &procedure;
  frame.self = self;
  // An array element passed by reference goes in as a copy and is written back on return: the
  // procedure may ReDim or Erase that array meanwhile, so nothing may point into it.
  struct ElementBack {
    std::string_view array;
    std::vector<std::int32_t> subscripts;
    std::string_view parameter;
  };
  std::vector<ElementBack> elementsBack;
  for (std::uint32_t i = 0; i < procedure.parameterCount; ++i) {
    const Parameter& parameter = procedure.parameters[i];
    const Expr* argument = arguments.items[i];
    if (argument == nullptr) platform::raiseWrongArguments();
    Variable variable;
    Variable* caller = nullptr;
    if (parameter.byReference && argument->kind == ExprKind::Name && !isOwnResult(as<NameExpr>(*argument).name)) {
      caller = findVariable(as<NameExpr>(*argument));
    }
    if (caller != nullptr && !caller->constant) {
      variable.reference = &caller->slot();
    } else if (const NameExpr* owner = parameter.byReference ? elementOwner(*argument) : nullptr;
               owner != nullptr && !isOwnResult(owner->name) && (caller = findVariable(*owner)) != nullptr &&
               caller->slot().type() == ValueType::Array) {
      ElementBack back{owner->name, {}, parameter.name};
      for (const Value& index : evaluateArguments(as<CallExpr>(*argument).arguments)) {
        if (index.isMissing()) platform::raiseSubscriptOutOfRange();
        back.subscripts.push_back(platform::toInt32(index));
      }
      if (caller->slot().type() != ValueType::Array) platform::raiseTypeMismatch();  // an index changed it
      const platform::ValueArray& array = *caller->slot().array();
      variable.value = array.elements[array.offsetOf(back.subscripts)];
      elementsBack.push_back(std::move(back));
    } else {
      variable.value = evaluate(*argument);
    }
    frame.variables[parameter.name] = std::move(variable);
  }
  Value result = runProcedure(frame);
  for (ElementBack& back : elementsBack) {
    Variable* owner = findVariable(back.array);
    if (owner == nullptr || owner->slot().type() != ValueType::Array || !holds(*owner->slot().array(), back.subscripts)) {
      continue;  // the array went or shrank: the element is gone
    }
    platform::ValueArray& array = platform::ownArray(owner->slot());
    array.elements[array.offsetOf(back.subscripts)] = std::move(frame.variables[back.parameter].slot());
  }
  return result;
}

// A call from outside the page's code (a member of an instance): the arguments are values already.
Value PageInterpreter::callWithValues(const Procedure& procedure, platform::Args arguments,
                                     const platform::ObjectRef& self) {
  enterCall(procedure, arguments.size());
  Frame frame;
  frame.procedure = &procedure;
  frame.self = self;
  for (std::uint32_t i = 0; i < procedure.parameterCount; ++i) {
    if (arguments[i].isMissing()) platform::raiseWrongArguments();
    frame.variables[procedure.parameters[i].name] = Variable{arguments[i]};
  }
  return runProcedure(frame);
}

Value PageInterpreter::runProcedure(Frame& frame) {
  if (frame.self) {
    frame.instance = static_cast<ClassInstance*>(frame.self.get());
    frame.variables["me"] = Variable{Value(frame.self), nullptr, true};
  }
  declare(frame, frame.procedure->locals);
  frames_.push_back(&frame);
  struct Pop {
    std::vector<Frame*>& frames;
    ~Pop() { frames.pop_back(); }
  } pop{frames_};
  executeBlock(frame.procedure->body);
  return std::move(frame.result);
}

}  // namespace tavrin::host
