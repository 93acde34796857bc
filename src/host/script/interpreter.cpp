#include "host/script/interpreter.h"

#include <ctime>
#include <exception>
#include <new>

#include "host/script/operators.h"
#include "platform/automation/date_serial.h"
#include "platform/automation/page_abort.h"
#include "platform/automation/value_array.h"

namespace tavrin::host {
namespace {

using platform::Value;

// An error on its way out of the statement where it happened, with that statement's position.
struct RaisedError {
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

}  // namespace

PageInterpreter::PageInterpreter(const PageProgram& program, const platform::Page& page, const PageRunOptions& options)
    : program_(program),
      response_(*page.response),
      err_(std::make_shared<ErrObject>()),
      deadline_(options.deadline, options.cancel) {
  builtins_.now = options.now ? *options.now : localNow();
  builtins_.deadline = &deadline_;
  const auto hostObject = [&](std::string_view name, platform::ObjectRef object) {
    globals_.variables[name] = Variable{Value(std::move(object)), nullptr, true};
  };
  hostObject("response", page.response);
  hostObject("request", page.request);
  hostObject("server", page.server);
  hostObject("scriptingcontext", page.context);
  hostObject("err", err_);
}

std::optional<PageFailure> PageInterpreter::run() {
  frames_.push_back(&globals_);
  try {
    declare(globals_, program_.globals);
    executeBlock(program_.body);
  } catch (const RaisedError& raised) {
    return PageFailure{raised.error, raised.where.line, raised.where.file};
  } catch (const platform::AutomationError& error) {
    // Raised while the page's declarations were set up, before its first statement.
    return PageFailure{error, 1, 0};
  }
  return std::nullopt;
}

void PageInterpreter::checkStack() const {
  if (!stack_.available()) {
    throw platform::AutomationError(platform::errsource::kRuntime, platform::errnum::kOutOfStack, "Out of stack space");
  }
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
      const Value value = evaluate(*as<WriteValueStmt>(statement).value);
      if (!value.isNull()) response_.write(platform::toText(value));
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
        case ExitKind::Function: return Flow::ExitProcedure;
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

PageInterpreter::Flow PageInterpreter::executeIf(const IfStmt& statement) {
  for (const IfBranch* branch = statement.branches; branch != nullptr; branch = branch->next) {
    if (isTrue(evaluate(*branch->condition))) return executeBlock(branch->body);
  }
  return executeBlock(statement.otherwise);
}

PageInterpreter::Flow PageInterpreter::executeSelect(const SelectStmt& statement) {
  const Value subject = evaluate(*statement.subject);
  const bool subjectLiteral = statement.subject->kind == ExprKind::Number || statement.subject->kind == ExprKind::Text;
  for (const CaseClause* clause = statement.cases; clause != nullptr; clause = clause->next) {
    if (clause->values.count == 0) return executeBlock(clause->body);  // Case Else
    for (const Expr* candidate : clause->values) {
      const bool candidateLiteral = candidate->kind == ExprKind::Number || candidate->kind == ExprKind::Text;
      const Value matches =
          applyBinary(Operator::Equal, subject, evaluate(*candidate), {subjectLiteral, candidateLiteral});
      if (isTrue(matches)) return executeBlock(clause->body);
    }
  }
  return Flow::Normal;
}

PageInterpreter::Flow PageInterpreter::executeFor(const ForStmt& statement) {
  Value counter = evaluate(*statement.from);
  const Value limit = evaluate(*statement.to);
  const Value step = statement.step != nullptr ? evaluate(*statement.step) : Value(std::int16_t{1});
  const bool upward = platform::toDouble(step) >= 0;
  const Operator beyond = upward ? Operator::Greater : Operator::Less;
  assign(*statement.counter, counter, false);
  while (!isTrue(applyBinary(beyond, assignableSlot(*statement.counter), limit))) {
    const Flow flow = executeBlock(statement.body);
    if (flow == Flow::ExitFor) break;
    if (flow != Flow::Normal) return flow;
    Value& slot = assignableSlot(*statement.counter);
    slot = applyBinary(Operator::Add, slot, step);
  }
  return Flow::Normal;
}

PageInterpreter::Flow PageInterpreter::executeForEach(const ForEachStmt& statement) {
  const Value group = evaluate(*statement.group);
  std::vector<Value> items;
  if (group.type() == platform::ValueType::Array) {
    items = group.array()->elements;
  } else if (group.type() == platform::ValueType::Object && group.object()) {
    items = group.object()->enumerate();
  } else {
    throw platform::AutomationError(platform::errsource::kRuntime, platform::errnum::kNotCollection,
                                    "Object not a collection");
  }
  for (Value& item : items) {
    assign(*statement.element, std::move(item), false);
    const Flow flow = executeBlock(statement.body);
    if (flow == Flow::ExitFor) break;
    if (flow != Flow::Normal) return flow;
  }
  return Flow::Normal;
}

PageInterpreter::Flow PageInterpreter::executeLoop(const LoopStmt& statement) {
  const auto proceed = [&] {
    if (statement.condition == nullptr) return true;
    return isTrue(evaluate(*statement.condition)) != statement.until;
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
  platform::toObject(withObjects_.back());
  return executeBlock(statement.body);
}

void PageInterpreter::executeReDim(const ReDimStmt& statement) {
  for (const Dimensioned* item = statement.items; item != nullptr; item = item->next) {
    std::vector<std::int32_t> bounds;
    for (const Expr* bound : item->upperBounds) bounds.push_back(platform::toInt32(evaluate(*bound)));
    Value& slot = assignableSlot(*item->name);
    if (slot.type() == platform::ValueType::Array) {
      platform::ValueArray& array = platform::ownArray(slot);
      if (array.fixedSize) {
        throw platform::AutomationError(platform::errsource::kRuntime, platform::errnum::kArrayFixed,
                                        "This array is fixed or temporarily locked");
      }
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

Value PageInterpreter::callProcedure(const Procedure& procedure, const ArgumentList& arguments) {
  if (arguments.count != procedure.parameterCount) {
    throw platform::AutomationError(
        platform::errsource::kRuntime, platform::errnum::kWrongArguments,
        "Wrong number of arguments or invalid property assignment: '" + std::string(procedure.name) + "'");
  }
  if (frames_.size() > kMaxCallDepth) {
    throw platform::AutomationError(platform::errsource::kRuntime, platform::errnum::kOutOfStack, "Out of stack space");
  }
  checkStack();
  Frame frame;
  frame.procedure = &procedure;
  for (std::uint32_t i = 0; i < procedure.parameterCount; ++i) {
    const Parameter& parameter = procedure.parameters[i];
    const Expr* argument = arguments.items[i];
    if (argument == nullptr) platform::raiseWrongArguments();
    Variable variable;
    Variable* caller = nullptr;
    if (parameter.byReference && argument->kind == ExprKind::Name && !isOwnResult(as<NameExpr>(*argument).name)) {
      caller = findVariable(as<NameExpr>(*argument).name);
    }
    if (caller != nullptr && !caller->constant) {
      variable.reference = &caller->slot();
    } else {
      variable.value = evaluate(*argument);
    }
    frame.variables[parameter.name] = std::move(variable);
  }
  declare(frame, procedure.locals);
  frames_.push_back(&frame);
  struct Pop {
    std::vector<Frame*>& frames;
    ~Pop() { frames.pop_back(); }
  } pop{frames_};
  executeBlock(procedure.body);
  return std::move(frame.result);
}

}  // namespace tavrin::host
