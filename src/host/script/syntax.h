#pragma once
// The parsed page: a tree of statements and expressions that never changes
// once built, so one program can run many times, on several threads at once.
// Every node lives in the program's arena and is trivially destructible.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/automation/value.h"
#include "platform/files/file_identity.h"

namespace tavrin::platform {
struct MemberBinding;
}  // namespace tavrin::platform

namespace tavrin::host {

// Where a statement stands: the file (an index into PageProgram::files) and its 1-based line.
struct SourcePosition {
  std::uint32_t file = 0;
  std::uint32_t line = 1;
};

enum class ExprKind : std::uint8_t { Number, Text, Constant, Name, Member, Call, Unary, Binary, Parenthesized, New };

struct Expr {
  ExprKind kind;
};

// A number literal: 16-bit when it fits, then 32-bit, else a double; or a date literal (type Date, the serial).
struct NumberExpr : Expr {
  static constexpr ExprKind kKind = ExprKind::Number;
  platform::ValueType type;
  bool integral;  // written without a fraction or exponent
  double value;
};

struct TextExpr : Expr {
  static constexpr ExprKind kKind = ExprKind::Text;
  std::string_view text;
};

enum class ConstantKind : std::uint8_t { True, False, Empty, Null, Nothing };

struct ConstantExpr : Expr {
  static constexpr ExprKind kKind = ExprKind::Constant;
  ConstantKind which;
};

struct Procedure;

// A variable, constant or procedure named on its own; `name` in lower case. One node stands for
// every use of the same name in a program.
struct NameExpr : Expr {
  static constexpr ExprKind kKind = ExprKind::Name;
  std::string_view name;
  std::int16_t builtin;  // index in the built-in table, or -1
  std::uint32_t index;   // numbers the program's names from 0, for tables a run keeps per name
  const Procedure* procedure;  // the page's Sub or Function of that name, or null; set once the page is read
  // Where this name was found last, on any thread: the running procedure's variables and the page's
  // keep their order from run to run, so the same place most often holds it again. Checked before use.
  mutable std::atomic<std::uint32_t> localSlot;
  mutable std::atomic<std::uint32_t> globalSlot;
};

// `object.member`; a null `object` is the object of the enclosing With.
struct MemberExpr : Expr {
  static constexpr ExprKind kKind = ExprKind::Member;
  const Expr* object;
  std::string_view member;  // as written
  // The member this site reached last, on any thread: used again while the object's table holds it.
  // Objects that find their members themselves (a page's classes) give none and are reached by name.
  mutable std::atomic<const platform::MemberBinding*> binding;
};

// Arguments in call order; a null entry is an argument left out.
struct ArgumentList {
  const Expr* const* items = nullptr;
  std::uint32_t count = 0;

  const Expr* const* begin() const { return items; }
  const Expr* const* end() const { return items + count; }
};

// `callee(arguments)`: a call, an array element or an object's default member.
struct CallExpr : Expr {
  static constexpr ExprKind kKind = ExprKind::Call;
  const Expr* callee;  // a NameExpr, MemberExpr or CallExpr
  ArgumentList arguments;
};

// A variable or an element in parentheses, "(x)", "(x(0))": its value, so a ByRef parameter gets a copy.
struct ParenthesizedExpr : Expr {
  static constexpr ExprKind kKind = ExprKind::Parenthesized;
  const Expr* inner;  // a NameExpr or a CallExpr
};

// "New ClassName": a fresh instance of a class the page defines; `className` in lower case.
struct NewExpr : Expr {
  static constexpr ExprKind kKind = ExprKind::New;
  std::string_view className;
};

enum class Operator : std::uint8_t {
  Power,
  Negate,
  Multiply,
  Divide,
  IntegerDivide,
  Modulo,
  Add,
  Subtract,
  Concatenate,
  Equal,
  NotEqual,
  Less,
  Greater,
  LessEqual,
  GreaterEqual,
  Is,
  Not,
  And,
  Or,
  Xor,
  Eqv,
  Imp,
};

struct UnaryExpr : Expr {
  static constexpr ExprKind kKind = ExprKind::Unary;
  Operator op;  // Negate or Not
  const Expr* operand;
};

struct BinaryExpr : Expr {
  static constexpr ExprKind kKind = ExprKind::Binary;
  Operator op;
  const Expr* left;
  const Expr* right;
};

enum class StmtKind : std::uint8_t {
  WriteText,
  WriteValue,
  Assign,
  Call,
  If,
  Select,
  For,
  ForEach,
  Loop,
  With,
  Exit,
  OnError,
  ReDim,
  Erase,
};

struct Stmt {
  StmtKind kind;
  SourcePosition where;
  const Stmt* next;  // the following statement of the same block
};

// A block is its first statement; null for an empty one.
using Block = const Stmt*;

// Page text outside the script blocks.
struct WriteTextStmt : Stmt {
  static constexpr StmtKind kKind = StmtKind::WriteText;
  std::string_view text;
};

// "<%= value %>".
struct WriteValueStmt : Stmt {
  static constexpr StmtKind kKind = StmtKind::WriteValue;
  const Expr* value;
};

// "target = value" and, with `byReference`, "Set target = value".
struct AssignStmt : Stmt {
  static constexpr StmtKind kKind = StmtKind::Assign;
  const Expr* target;  // a NameExpr, MemberExpr or CallExpr
  const Expr* value;
  bool byReference;
};

// "Name args", "object.Member args" and "Call name(args)".
struct CallStmt : Stmt {
  static constexpr StmtKind kKind = StmtKind::Call;
  const Expr* call;  // a NameExpr, MemberExpr or CallExpr
};

struct IfBranch {
  const Expr* condition;
  Block body;
  const IfBranch* next;  // the following ElseIf
};

struct IfStmt : Stmt {
  static constexpr StmtKind kKind = StmtKind::If;
  const IfBranch* branches;
  Block otherwise;  // Else
};

// One Case; no values marks Case Else.
struct CaseClause {
  ArgumentList values;
  Block body;
  const CaseClause* next;
};

struct SelectStmt : Stmt {
  static constexpr StmtKind kKind = StmtKind::Select;
  const Expr* subject;
  const CaseClause* cases;
};

struct ForStmt : Stmt {
  static constexpr StmtKind kKind = StmtKind::For;
  const NameExpr* counter;
  const Expr* from;
  const Expr* to;
  const Expr* step;  // null: 1
  Block body;
};

struct ForEachStmt : Stmt {
  static constexpr StmtKind kKind = StmtKind::ForEach;
  const NameExpr* element;
  const Expr* group;
  Block body;
};

// Do/Loop with While or Until before or after the body, and While/Wend.
struct LoopStmt : Stmt {
  static constexpr StmtKind kKind = StmtKind::Loop;
  const Expr* condition;  // null: loops until Exit Do
  bool until;
  bool testFirst;
  Block body;
};

struct WithStmt : Stmt {
  static constexpr StmtKind kKind = StmtKind::With;
  const Expr* object;
  Block body;
};

enum class ExitKind : std::uint8_t { For, Do, Sub, Function, Property };

struct ExitStmt : Stmt {
  static constexpr StmtKind kKind = StmtKind::Exit;
  ExitKind which;
};

// "On Error Resume Next" and "On Error GoTo 0".
struct OnErrorStmt : Stmt {
  static constexpr StmtKind kKind = StmtKind::OnError;
  bool resumeNext;
};

// One name with its upper bounds, as Dim and ReDim list them.
struct Dimensioned {
  const NameExpr* name;
  ArgumentList upperBounds;
  const Dimensioned* next;
};

struct ReDimStmt : Stmt {
  static constexpr StmtKind kKind = StmtKind::ReDim;
  bool preserve;
  const Dimensioned* items;
};

struct EraseStmt : Stmt {
  static constexpr StmtKind kKind = StmtKind::Erase;
  const NameExpr* array;
};

// A name a scope declares: a variable (Dim), a fixed-size array (Dim a(3)) or a constant.
struct Declaration {
  std::string_view name;            // lower case
  const std::int32_t* upperBounds;  // a fixed-size array's, else null
  std::uint32_t dimensions;
  const Expr* constant;  // Const's value, else null
  const Declaration* next;
};

struct Parameter {
  std::string_view name;  // lower case
  bool byReference;
};

struct Procedure {
  std::string_view name;  // lower case
  bool isFunction;        // a Function or Property Get: it has a result
  bool isPublic;          // a class member the class's users may reach
  const Parameter* parameters;
  std::uint32_t parameterCount;
  const Declaration* locals;
  Block body;
  SourcePosition where;
};

// A class's variable; fixed-size arrays carry their bounds as Dim does.
struct ClassField {
  std::string_view name;  // lower case
  bool isPublic;
  const std::int32_t* upperBounds;  // a fixed-size or dynamic array's, else null
  std::uint32_t dimensions;
};

// What one name of a class reaches: a field, or the procedures that read, assign and set it.
struct ClassMember {
  std::int32_t field = -1;          // index into ClassDefinition::fields, or -1
  const Procedure* get = nullptr;   // Function, Sub or Property Get
  const Procedure* let = nullptr;   // Property Let
  const Procedure* set = nullptr;   // Property Set
};

struct ClassDefinition {
  std::string_view name;  // as written
  std::vector<ClassField> fields;
  std::unordered_map<std::string_view, ClassMember> members;  // by lower-case name
  const Procedure* initialize = nullptr;                      // Class_Initialize
  const Procedure* terminate = nullptr;                       // Class_Terminate
  std::string_view defaultMember;                             // the Public Default one, or empty
};

// The node storage of one program: freed all at once with the program.
class SyntaxArena {
 public:
  // A value-initialized node with its kind set.
  template <class Node>
  Node* make() {
    static_assert(std::is_trivially_destructible_v<Node>, "the arena never runs destructors");
    Node* node = new (memory_.allocate(sizeof(Node), alignof(Node))) Node{};
    if constexpr (requires { Node::kKind; }) node->kind = Node::kKind;
    return node;
  }

  // `count` value-initialized items; null for none.
  template <class Item>
  Item* makeArray(std::size_t count) {
    static_assert(std::is_trivially_destructible_v<Item>, "the arena never runs destructors");
    if (count == 0) return nullptr;
    auto* items = static_cast<Item*>(memory_.allocate(sizeof(Item) * count, alignof(Item)));
    std::uninitialized_value_construct_n(items, count);
    return items;
  }

  std::string_view copy(std::string_view text) {
    if (text.empty()) return {};
    auto* bytes = static_cast<char*>(memory_.allocate(text.size(), 1));
    std::copy(text.begin(), text.end(), bytes);
    return {bytes, text.size()};
  }

 private:
  std::pmr::monotonic_buffer_resource memory_{4096};
};

// A file the page is made of: the page itself first, then each included file.
struct PageFile {
  std::string virtualPath;   // what error reports name
  std::string physicalPath;  // empty for a page given as text
  // The version read, taken before the read; none for a page given as text or
  // an include looked for and not found, which is listed too.
  std::optional<platform::FileIdentity> identity;
};

struct PageProgram {
  std::unique_ptr<SyntaxArena> arena = std::make_unique<SyntaxArena>();
  Block body = nullptr;
  const Declaration* globals = nullptr;
  std::unordered_map<std::string_view, const Procedure*> procedures;
  std::unordered_map<std::string_view, ClassDefinition> classes;  // by lower-case name
  std::vector<PageFile> files;
  bool optionExplicit = false;
  std::uint32_t nameCount = 0;  // of NameExpr nodes: each has its own index below this
  std::uint32_t lastLine = 1;  // of the page file: where failures after the last statement are reported
};

// The node behind a base pointer of the kind it says it is.
template <class Node, class Base>
const Node& as(const Base& base) {
  return static_cast<const Node&>(base);
}

}  // namespace tavrin::host
