/*
 * Decides from the syntax tree alone, without running the page, whether its answer depends only on
 * inputs that can be named. One walk visits the page body, the constants, the procedures and the
 * class members, and collects the server variables read, whether the menu component is created,
 * and the first reason for refusal. Host objects are allowed only in listed uses, so a use that is
 * not recognized leads to refusal. Calls are tested for their special forms before their parts are
 * walked, because the general path would refuse some of those forms.
 */
#include "host/script/answer_cacheability.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "host/script/builtins/builtins.h"
#include "platform/text/ascii_case.h"

namespace tavrin::host {
namespace {

using platform::equalsIgnoringCase;

// The classes whose results depend only on their arguments and the files they read, which the
// loaders note: the menu component, the XML document and the dictionary, all of which stay in the page.
constexpr std::string_view kVouchedClasses[] = {"Tavrin.TavrinPopUp", "Microsoft.XMLDOM", "Scripting.Dictionary"};
// Taken by position, so the component has to stay first in the list above; another class in its
// place would set createsComponent instead.
constexpr std::string_view kComponentClass = kVouchedClasses[0];

// Built-ins that read the clock or a random sequence.
constexpr std::string_view kUnrepeatableBuiltins[] = {"Now", "Date", "Time", "Timer", "Rnd", "Randomize"};

// Built-ins that read a date from text, where text without a year takes the current one.
constexpr std::string_view kDateReadingBuiltins[] = {"Year",    "Month",   "Day",      "Hour",     "Minute",
                                                     "Second",  "CDate",   "DateValue", "TimeValue", "IsDate",
                                                     "Weekday", "DateAdd", "DateDiff", "DatePart", "FormatDateTime"};

// Members of any other object that write outside the page, or reach a host object (the component's
// Request, Response and Server), which could then be asked anything past what the walk sees.
constexpr std::string_view kEscapingMembers[] = {"Save", "Request", "Response", "Server"};

// What each host object may be asked without its answer depending on more than the request:
// Request's server variables are keyed one by one, so only constant names pass (see the calls).
constexpr std::string_view kRequestMembers[] = {"QueryString", "Form", "Cookies"};
// CacheControl is left out on purpose: assignment() judges it by its value, and any other use of
// it is refused.
constexpr std::string_view kResponseMembers[] = {"Write",    "ContentType", "Charset", "Status", "AddHeader",
                                                 "Redirect", "End",         "Buffer",  "Flush",  "Clear"};
// CreateObject is not listed, since call() handles it first; a mention of Server.CreateObject that
// is no such call ends in a refusal.
constexpr std::string_view kServerMembers[] = {"MapPath", "HTMLEncode", "URLEncode", "GetLastError", "ScriptTimeout"};

enum class HostObject { None, Request, Response, Server };

template <std::size_t N>
bool listed(const std::string_view (&names)[N], std::string_view name) {
  return std::any_of(std::begin(names), std::end(names),
                     [&](std::string_view listedName) { return equalsIgnoringCase(listedName, name); });
}

// Accepts only a node that is itself a text literal. A text inside a Binary or Parenthesized node
// gives null and so counts as computed.
const TextExpr* constantText(const Expr* expr) {
  return expr != nullptr && expr->kind == ExprKind::Text ? &as<TextExpr>(*expr) : nullptr;
}

class CacheabilityWalk {
 public:
  // Procedures are walked from the program's tables and not from their calls, so one that is never
  // called can still cause a refusal. A walk serves for one program only, since its result is
  // moved out at the end.
  AnswerInputs run(const PageProgram& program) {
    block(program.body);
    for (const Declaration* item = program.globals; item != nullptr; item = item->next) expr(item->constant);
    for (const auto& [name, procedure] : program.procedures) this->procedure(procedure);
    for (const auto& [name, definition] : program.classes) {
      for (const auto& [member, reaches] : definition.members) {
        procedure(reaches.get);
        procedure(reaches.let);
        procedure(reaches.set);
      }
      procedure(definition.initialize);
      procedure(definition.terminate);
    }
    std::sort(inputs_.serverVariables.begin(), inputs_.serverVariables.end());
    // unique drops only neighbouring duplicates, hence the sort before it. The names were put in
    // upper case when collected, so "Http_Host" and "HTTP_HOST" become one entry.
    inputs_.serverVariables.erase(std::unique(inputs_.serverVariables.begin(), inputs_.serverVariables.end()),
                                  inputs_.serverVariables.end());
    return std::move(inputs_);
  }

 private:
  void refuse(std::string reason) {
    // The first reason stands and later ones are dropped. The walk goes on after a refusal, so the
    // other results are still collected.
    if (!inputs_.refusal) inputs_.refusal = std::move(reason);
  }

  void procedure(const Procedure* procedure) {
    // A property may lack some of its get, let and set procedures, which arrive here as null. The
    // insert fails for a procedure already seen, so one reached from two places is walked once.
    if (procedure == nullptr || !visited_.insert(procedure).second) return;
    for (const Declaration* item = procedure->locals; item != nullptr; item = item->next) expr(item->constant);
    block(procedure->body);
  }

  void block(Block first) {
    for (const Stmt* stmt = first; stmt != nullptr; stmt = stmt->next) statement(*stmt);
  }

  void arguments(const ArgumentList& list) {
    for (const Expr* item : list) expr(item);
  }

  void statement(const Stmt& stmt) {
    switch (stmt.kind) {
      case StmtKind::WriteText: return;
      case StmtKind::WriteValue: return expr(as<WriteValueStmt>(stmt).value);
      case StmtKind::Assign: return assignment(as<AssignStmt>(stmt));
      case StmtKind::Call: return expr(as<CallStmt>(stmt).call);
      case StmtKind::If: {
        const auto& node = as<IfStmt>(stmt);
        for (const IfBranch* branch = node.branches; branch != nullptr; branch = branch->next) {
          expr(branch->condition);
          block(branch->body);
        }
        return block(node.otherwise);
      }
      case StmtKind::Select: {
        const auto& node = as<SelectStmt>(stmt);
        expr(node.subject);
        for (const CaseClause* clause = node.cases; clause != nullptr; clause = clause->next) {
          arguments(clause->values);
          block(clause->body);
        }
        return;
      }
      case StmtKind::For: {
        const auto& node = as<ForStmt>(stmt);
        expr(node.from);
        expr(node.to);
        expr(node.step);
        return block(node.body);
      }
      case StmtKind::ForEach: {
        const auto& node = as<ForEachStmt>(stmt);
        expr(node.group);
        return block(node.body);
      }
      case StmtKind::Loop: {
        const auto& node = as<LoopStmt>(stmt);
        expr(node.condition);
        return block(node.body);
      }
      case StmtKind::With: {
        const auto& node = as<WithStmt>(stmt);
        const HostObject subject = hostObjectNamed(node.object);
        // A host object as the subject is not walked, since name() would refuse it as passed on;
        // it is remembered for the members written with a leading dot.
        if (subject == HostObject::None) expr(node.object);
        // None is pushed as well, so that an inner With hides the outer one: in With Response,
        // With d, the member .Save belongs to d and not to Response.
        withSubjects_.push_back(subject);
        block(node.body);
        withSubjects_.pop_back();
        return;
      }
      case StmtKind::ReDim:
        for (const Dimensioned* item = as<ReDimStmt>(stmt).items; item != nullptr; item = item->next) {
          arguments(item->upperBounds);
        }
        return;
      case StmtKind::Exit:
      case StmtKind::OnError:
      case StmtKind::Erase: return;
    }
  }

  // "Response.CacheControl = "Public"" leaves the answer as shareable as it was; any other value may make it private.
  void assignment(const AssignStmt& node) {
    if (node.target->kind == ExprKind::Member) {
      const auto& member = as<MemberExpr>(*node.target);
      // Has to be caught before the general path below, where member() would refuse CacheControl
      // whatever its value. A constant "Public" leaves nothing more to walk.
      if (objectOf(member) == HostObject::Response && equalsIgnoringCase(member.member, "CacheControl")) {
        const TextExpr* value = constantText(node.value);
        if (value == nullptr || !equalsIgnoringCase(value->text, "Public")) {
          refuse("it sets Response.CacheControl to other than \"Public\"");
        }
        return;
      }
    }
    // The target is walked like a value that is read, so Session("x") = 1 is refused through the
    // name Session.
    expr(node.target);
    expr(node.value);
  }

  // Compares with lower-case names exactly, so it needs NameExpr to hold names in lower case;
  // member names are compared in any letter case instead. It goes by the name alone, so a variable
  // called response is treated as the host object too.
  HostObject hostObjectNamed(const Expr* expr) const {
    if (expr == nullptr || expr->kind != ExprKind::Name) return HostObject::None;
    const std::string_view name = as<NameExpr>(*expr).name;
    if (name == "request") return HostObject::Request;
    if (name == "response") return HostObject::Response;
    if (name == "server") return HostObject::Server;
    return HostObject::None;
  }

  // The host object a member belongs to: named before the dot, or the subject of the enclosing With.
  HostObject objectOf(const MemberExpr& member) const {
    if (member.object != nullptr) return hostObjectNamed(member.object);
    // Only the innermost With counts for a leading dot; outside any With the member belongs to no
    // host object.
    return withSubjects_.empty() ? HostObject::None : withSubjects_.back();
  }

  void expr(const Expr* node) {
    // Callers pass optional parts, such as the step of a For, without a test of their own.
    if (node == nullptr) return;
    switch (node->kind) {
      case ExprKind::Number:
      case ExprKind::Text:
      case ExprKind::Constant:
      case ExprKind::New: return;
      case ExprKind::Name: return name(as<NameExpr>(*node));
      case ExprKind::Member: return member(as<MemberExpr>(*node));
      case ExprKind::Call: return call(as<CallExpr>(*node));
      case ExprKind::Unary: return expr(as<UnaryExpr>(*node).operand);
      case ExprKind::Binary:
        expr(as<BinaryExpr>(*node).left);
        return expr(as<BinaryExpr>(*node).right);
      case ExprKind::Parenthesized: return expr(as<ParenthesizedExpr>(*node).inner);
    }
  }

  void name(const NameExpr& node) {
    // A negative index marks a name that is no built-in. The test sits here and not in call(),
    // because Now can be written without parentheses and is then a bare name.
    if (node.builtin >= 0) {
      const std::string_view builtin = builtinName(node.builtin);
      if (listed(kUnrepeatableBuiltins, builtin)) refuse("it calls " + std::string(builtin));
      // call() returns before it walks the callee of a creating call, so CreateObject arrives here
      // only in some other use.
      if (equalsIgnoringCase(builtin, "CreateObject")) refuse("it uses CreateObject other than to create a class by name");
      return;
    }
    if (node.name == "session" || node.name == "application") {
      refuse("it uses the " + std::string(node.name == "session" ? "Session" : "Application") + " object");
    }
    // A host object held in a variable or passed on could be asked anything, past what the walk sees.
    if (hostObjectNamed(&node) != HostObject::None) refuse("it passes the " + std::string(node.name) + " object on");
  }

  void member(const MemberExpr& node) {
    const HostObject host = objectOf(node);
    // The object before the dot is walked as well, so a refused use deep in a chain such as
    // Request.Foo.Bar is found. A host object is skipped, since name() would refuse it.
    if (node.object != nullptr && host == HostObject::None) expr(node.object);
    const std::string text(node.member);
    switch (host) {
      case HostObject::Request:
        if (!listed(kRequestMembers, node.member)) refuse("it reads Request." + text + " as a whole or by a computed name");
        return;
      case HostObject::Response:
        if (!listed(kResponseMembers, node.member)) refuse("it uses Response." + text);
        return;
      case HostObject::Server:
        if (!listed(kServerMembers, node.member)) refuse("it uses Server." + text);
        return;
      case HostObject::None:
        // The object's class is not known here, so the name alone decides: .Save is refused on a
        // dictionary and on a class of the page alike.
        if (listed(kEscapingMembers, node.member)) refuse("it uses ." + text + " of an object");
        return;
    }
  }

  void call(const CallExpr& node) {
    // Has to come first: walking the callee of Request.ServerVariables("HTTP_HOST") would refuse
    // it, as ServerVariables is not among kRequestMembers.
    if (const std::optional<std::string_view> variable = serverVariableRead(node)) {
      inputs_.serverVariables.push_back(platform::upperAscii(*variable));
      return;
    }
    if (createsObject(node)) {
      // The class has to be one literal name. A computed name, or a second argument, leaves progId
      // null and is refused.
      const TextExpr* progId = node.arguments.count == 1 ? constantText(node.arguments.items[0]) : nullptr;
      if (progId == nullptr || !listed(kVouchedClasses, progId->text)) {
        refuse("it creates an object other than the menu component, an XML document or a dictionary");
      } else if (equalsIgnoringCase(progId->text, kComponentClass)) {
        inputs_.createsComponent = true;
      }
      return;
    }
    // No return here: the callee and the arguments are still walked.
    if (readsDateText(node)) refuse("it reads a date from text, which takes the current year");
    expr(node.callee);
    arguments(node.arguments);
  }

  // A date built-in whose arguments are not all number or date literals.
  static bool readsDateText(const CallExpr& node) {
    if (node.callee->kind != ExprKind::Name) return false;
    const auto& callee = as<NameExpr>(*node.callee);
    if (callee.builtin < 0 || !listed(kDateReadingBuiltins, builtinName(callee.builtin))) return false;
    // Errs towards refusal, since the kind of a variable's value is unknown: Year(d) is refused
    // although d may hold a complete date.
    return std::any_of(node.arguments.begin(), node.arguments.end(),
                       [](const Expr* argument) { return argument != nullptr && argument->kind != ExprKind::Number; });
  }

  // Request.ServerVariables("NAME"), its .Item("NAME"), Request("NAME") and Request.Item("NAME"):
  // the name of a server variable read by a constant name. The last two reach the server
  // variables only when no other collection has the name, which keying on it as well allows for.
  std::optional<std::string_view> serverVariableRead(const CallExpr& node) const {
    const TextExpr* name = node.arguments.count == 1 ? constantText(node.arguments.items[0]) : nullptr;
    const Expr* callee = node.callee;
    if (hostObjectNamed(callee) == HostObject::Request) {
      // A computed name gives nothing here; call() then walks the callee, and name() refuses the
      // bare Request.
      if (name == nullptr) return std::nullopt;
      return name->text;
    }
    if (callee->kind != ExprKind::Member) return std::nullopt;
    const auto& member = as<MemberExpr>(*callee);
    const bool item = equalsIgnoringCase(member.member, "Item");
    const bool variables = equalsIgnoringCase(member.member, "ServerVariables");
    if (objectOf(member) == HostObject::Request && (item || variables)) {
      // With a computed name the general path refuses this too, since neither Item nor
      // ServerVariables is among kRequestMembers.
      if (name == nullptr) return std::nullopt;
      return name->text;
    }
    // The two-step form: in Request.ServerVariables.Item("HTTP_HOST") the callee is Item, its
    // object is the member ServerVariables, and that one's object is Request.
    if (item && member.object != nullptr && member.object->kind == ExprKind::Member) {
      const auto& collection = as<MemberExpr>(*member.object);
      if (objectOf(collection) == HostObject::Request &&
          equalsIgnoringCase(collection.member, "ServerVariables") && name != nullptr) {
        return name->text;
      }
    }
    return std::nullopt;
  }

  // Recognizes both spellings, the bare built-in and the member of Server. The latter goes through
  // objectOf, so .CreateObject inside With Server counts too.
  bool createsObject(const CallExpr& node) const {
    if (node.callee->kind == ExprKind::Name) {
      const auto& callee = as<NameExpr>(*node.callee);
      return callee.builtin >= 0 && equalsIgnoringCase(builtinName(callee.builtin), "CreateObject");
    }
    if (node.callee->kind != ExprKind::Member) return false;
    const auto& member = as<MemberExpr>(*node.callee);
    return objectOf(member) == HostObject::Server && equalsIgnoringCase(member.member, "CreateObject");
  }

  AnswerInputs inputs_;
  // One entry for each With around the current statement, innermost last. It is empty when a
  // procedure's walk begins, since procedures are not entered from their calls.
  std::vector<HostObject> withSubjects_;
  std::unordered_set<const Procedure*> visited_;
};

}  // namespace

// Each call makes a new walk, so nothing carries over from one program to the next.
AnswerInputs answerInputsOf(const PageProgram& program) { return CacheabilityWalk().run(program); }

}  // namespace tavrin::host
