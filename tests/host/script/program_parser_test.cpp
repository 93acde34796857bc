/*
 * Checks the page parser by writing its result back as compact text and comparing that with the
 * expected text. describePage does the round trip: it parses, then gives either the syntax error
 * with its line or one line per statement, found by following the program's linked list.
 * Statements are rendered through describe for expressions, which calls itself through the
 * argument and chain helpers. Nothing is executed, so names such as o or "A.B" need not exist. A
 * few tests look at the parse result directly, for success, error numbers or the last line.
 */
#include "host/script/program_parser.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>

#include "host/script/builtins/builtins.h"

namespace tavrin::host {
namespace {

using platform::ValueType;

// Makes line breaks and tabs visible so a statement stays on one output line. Quotes inside the
// text are left as they are, so the text say "hi" shows as "say "hi"" in the expected strings.
std::string escaped(const std::string& text) {
  std::string result = "\"";
  for (char c : text) {
    if (c == '\r')
      result += "\\r";
    else if (c == '\n')
      result += "\\n";
    else if (c == '\t')
      result += "\\t";
    else
      result += c;
  }
  return result + "\"";
}

// Literals show their kind the classic way: 1% Int16, 1& Int32, 1# Double.
std::string describeNumber(const NumberExpr& number) {
  // to_chars writes the shortest digits that read back as the same number, which fits easily into
  // 64 characters. It adds no terminator, so the string is built from the two pointers.
  char digits[64];
  const auto written = std::to_chars(digits, digits + sizeof digits, number.value);
  const std::string text(digits, written.ptr);
  switch (number.type) {
    case ValueType::Int16: return text + "%";
    case ValueType::Int32: return text + "&";
    // Any kind other than the two integer ones gets the # mark.
    default: return text + "#";
  }
}

// Declared early because the argument and chain helpers below call it and it calls them in turn.
std::string describe(const Expr& expression);

std::string describeArguments(const ArgumentList& arguments) {
  std::string text = "(";
  for (std::uint32_t i = 0; i < arguments.count; ++i) {
    if (i > 0) text += ", ";
    // A null item is an argument left out. It adds nothing between its commas, so "o.M a, , c"
    // shows as "(a, , c)" and a trailing comma as "(a, )".
    if (arguments.items[i]) text += describe(*arguments.items[i]);
  }
  return text + ")";
}

// "a & b & c" reads as one chain, however the tree nests it.
void describeChain(const Expr& expression, std::string& text) {
  // Both sides are flattened, so (a & b) & c and a & (b & c) give the same text when only the tree
  // differs. Parentheses written in the page are nodes of their own and end the chain, so they
  // remain visible.
  if (expression.kind == ExprKind::Binary && as<BinaryExpr>(expression).op == Operator::Concatenate) {
    describeChain(*as<BinaryExpr>(expression).left, text);
    text += " & ";
    describeChain(*as<BinaryExpr>(expression).right, text);
    return;
  }
  text += describe(expression);
}

std::string describe(const Expr& expression) {
  switch (expression.kind) {
    case ExprKind::Number: return describeNumber(as<NumberExpr>(expression));
    case ExprKind::Text: return escaped(std::string(as<TextExpr>(expression).text));
    case ExprKind::Constant: {
      // Indexed by the enum value without a range check, so the names must stand in the order of
      // the enumerators.
      static const char* const names[] = {"True", "False", "Empty", "Null", "Nothing"};
      return names[static_cast<int>(as<ConstantExpr>(expression).which)];
    }
    case ExprKind::Name: {
      const auto& name = as<NameExpr>(expression);
      // A builtin index of zero or more means the parser recognized the name, and the table's
      // spelling is printed: Response in a page shows as "response". Other names come from the
      // node, where the tests expect lower case, as in my_Var2 becoming my_var2.
      return name.builtin >= 0 ? std::string(builtinName(name.builtin)) : std::string(name.name);
    }
    case ExprKind::Member: {
      const auto& member = as<MemberExpr>(expression);
      // The object can be null, in which case the text begins with the dot.
      return (member.object ? describe(*member.object) : "") + "." + std::string(member.member);
    }
    case ExprKind::Call: {
      const auto& call = as<CallExpr>(expression);
      // In an expression an empty argument list is dropped, so o.Item() and o.Item read alike.
      // Call statements do not use this branch for their outermost call and show "()" instead.
      return describe(*call.callee) + (call.arguments.count == 0 ? "" : describeArguments(call.arguments));
    }
    // Operators other than & are printed as "op" without saying which, so these texts show the
    // shape of such an expression but not its operator.
    case ExprKind::Unary: return "(op " + describe(*as<UnaryExpr>(expression).operand) + ")";
    case ExprKind::Parenthesized: return "(" + describe(*as<ParenthesizedExpr>(expression).inner) + ")";
    case ExprKind::New: return "new " + std::string(as<NewExpr>(expression).className);
    case ExprKind::Binary: {
      std::string text = "(";
      if (as<BinaryExpr>(expression).op == Operator::Concatenate) {
        // The whole chain gets one pair of parentheses, where plain recursion would add a pair for
        // every &.
        describeChain(expression, text);
      } else {
        text += describe(*as<BinaryExpr>(expression).left) + " op " + describe(*as<BinaryExpr>(expression).right);
      }
      return text + ")";
    }
  }
  return "?";
}

std::string describe(const Stmt& statement) {
  // Kinds without a case below, such as loops or declarations, come out as "other" with their
  // line.
  std::string action = "other";
  switch (statement.kind) {
    case StmtKind::WriteText: action = "text " + escaped(std::string(as<WriteTextStmt>(statement).text)); break;
    case StmtKind::WriteValue: action = "write " + describe(*as<WriteValueStmt>(statement).value); break;
    case StmtKind::Assign: {
      const auto& assign = as<AssignStmt>(statement);
      const bool member = assign.target->kind == ExprKind::Member;
      // The four words keep apart what the interpreter must treat differently: let and set for
      // variables, put and putref for members, the second of each pair being assignment with Set.
      action =
          std::string(member ? (assign.byReference ? "putref " : "put ") : (assign.byReference ? "set " : "let ")) +
          describe(*assign.target) + " = " + describe(*assign.value);
      break;
    }
    case StmtKind::Call: {
      const Expr& call = *as<CallStmt>(statement).call;
      // A call without parentheses or arguments can arrive as a bare name or member. Both forms
      // are printed with "()", so "o.insertJS" and "o.insertMenu()" look the same in kind.
      action = "call " + (call.kind == ExprKind::Call
                              ? describe(*as<CallExpr>(call).callee) + describeArguments(as<CallExpr>(call).arguments)
                              : describe(call) + "()");
      break;
    }
    default: break;
  }
  return std::to_string(statement.where.line) + ": " + action;
}

// The program as one line per statement, or "line N: description" for a syntax error.
std::string describePage(std::string_view page) {
  const PageParseResult result = parsePage(page);
  // After a syntax error the error line is the entire result; no statements are listed with it.
  if (!result) return "line " + std::to_string(result.error->line) + ": " + result.error->description;
  std::string text;
  for (const Stmt* statement = result.program.body; statement; statement = statement->next) {
    text += describe(*statement) + "\n";
  }
  return text;
}

// One row of a test table. The label serves just as the message on a mismatch; expected is in the
// format of describePage.
struct Case {
  const char* label;
  const char* page;
  const char* expected;
};

TEST(PageParser, ReadsTextBlocksAndExpressions) {
  const Case cases[] = {
      {"text only", "<p>hi</p>\r\n", "1: text \"<p>hi</p>\\r\\n\"\n"},
      {"empty page", "", ""},
      {"directive ignored, its line break kept", "<%@ CodePage=65001 %>\r\n<p>", "1: text \"\\r\\n<p>\"\n"},
      {"expression block", "a\n<%= x %>b", "1: text \"a\\n\"\n2: write x\n2: text \"b\"\n"},
      {"expression after line breaks", "<%=\n\n  x\n%>", "3: write x\n"},
      {"empty code block", "<%%>|<%\n%>", "1: text \"|\"\n"},
      {"percent sign in text", "100% <b>%></b>", "1: text \"100% <b>%></b>\"\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(describePage(c.page), c.expected) << c.label;
}

TEST(PageParser, ReadsEveryStatementForm) {
  const Case cases[] = {
      {"assignments", "<% x = 1\r\nSet y = Nothing\r\nSet y = Server.CreateObject(\"A.B\") %>",
       "1: let x = 1%\n2: set y = Nothing\n3: set y = server.CreateObject(\"A.B\")\n"},
      {"unbound creation", "<% Set y = CreateObject(\"A.B\") %>", "1: set y = CreateObject(\"A.B\")\n"},
      {"member put and put by reference",
       "<% o.Title = \"t\"\nSet o.Child = o2\nSet o.Child = Nothing\nSet o.Child = Response %>",
       "1: put o.Title = \"t\"\n2: putref o.Child = o2\n3: putref o.Child = Nothing\n4: putref o.Child = response\n"},
      {"bare call", "<% Response.Write \"a\" & x %>", "1: call response.Write((\"a\" & x))\n"},
      {"call without arguments", "<% o.insertJS\no.insertMenu() %>", "1: call o.insertJS()\n2: call o.insertMenu()\n"},
      {"parenthesized call", "<% o.load(\"m.xml\") %>", "1: call o.load(\"m.xml\")\n"},
      {"Call statement", "<% Call o.M(1, 2)\nCall o.N %>", "1: call o.M(1%, 2%)\n2: call o.N()\n"},
      {"member reads in expressions", "<%= o.Title & o.Item(1) & o.Item() %>",
       "1: write (o.Title & o.Item(1%) & o.Item)\n"},
      {"keywords and names in any case", "<% SET X = NOTHING\nx = TRUE & vbcrlf & VBTAB %>",
       "1: set x = Nothing\n2: let x = (True & \"\\r\\n\" & \"\\t\")\n"},
      {"constants", "<%= False & Empty & vbCr & vbLf & Chr(65) %>",
       "1: write (False & Empty & \"\\r\" & \"\\n\" & Chr(65%))\n"},
      {"Dim and Option Explicit ignored", "<% Option Explicit\nDim a, b\nDim c\na = 1 %>", "4: let a = 1%\n"},
      {"doubled quotes", "<%= \"say \"\"hi\"\"\" %>", "1: write \"say \"hi\"\"\n"},
      {"names with digits and underscores", "<% my_Var2 = 1 %>", "1: let my_var2 = 1%\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(describePage(c.page), c.expected) << c.label;
}

// Left-out arguments still count: "o.M a," has two and "o.M a" has one. Dropping the empty place
// would shift later arguments to the wrong parameter.
TEST(PageParser, LeavesOptionalArgumentsOut) {
  const Case cases[] = {
      {"middle left out", "<% o.M a, , c %>", "1: call o.M(a, , c)\n"},
      {"first left out", "<% o.M , b %>", "1: call o.M(, b)\n"},
      {"trailing comma", "<% o.M a, %>", "1: call o.M(a, )\n"},
      {"trailing one not given", "<% o.M a %>", "1: call o.M(a)\n"},
      {"in parentheses", "<% o.M(a, , c) %>", "1: call o.M(a, , c)\n"},
      {"in an expression", "<%= o.M(, 2) %>", "1: write o.M(, 2%)\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(describePage(c.page), c.expected) << c.label;
}

// The kind is chosen from the digits before the minus is applied: 32768 exceeds 32767 and is
// 32-bit, so -32768 stays 32-bit although it would fit in 16. Hexadecimal goes by width: &HFFFF
// fills 16 bits and reads as -1, but with the closing & it is read as 32 bits and gives 65535.
TEST(PageParser, GivesNumberLiteralsTheirClassicKinds) {
  const Case cases[] = {
      {"16-bit", "<%= 32767 %>", "1: write 32767%\n"},
      {"16-bit negated", "<%= -32767 %>", "1: write -32767%\n"},
      {"a negated literal keeps the kind of its digits", "<%= -32768 %>", "1: write -32768&\n"},
      {"a negated 32-bit limit stays a double", "<%= -2147483648 %>", "1: write -2147483648#\n"},
      {"32-bit above", "<%= 32768 %>", "1: write 32768&\n"},
      {"32-bit below", "<%= -32769 %>", "1: write -32769&\n"},
      {"double beyond 32 bits", "<%= 2147483648 %>", "1: write 2147483648#\n"},
      {"huge integer", "<%= 123456789012345678901234567890 %>", "1: write 1.2345678901234568e+29#\n"},
      {"fraction", "<%= 1.25 %>", "1: write 1.25#\n"},
      {"negative fraction", "<%= -0.5 %>", "1: write -0.5#\n"},
      {"leading zeros", "<%= 007 %>", "1: write 7%\n"},
      {"hexadecimal of four digits: 16 bits, sign bit as written", "<%= &HFFFF %>", "1: write -1%\n"},
      {"hexadecimal beyond four digits", "<%= &H10000 %>", "1: write 65536&\n"},
      {"hexadecimal with & reads 32 bits, of the kind its value needs", "<%= &H10& %>", "1: write 16%\n"},
      {"hexadecimal with &, above 16 bits", "<%= &HFFFF& %>", "1: write 65535&\n"},
      {"hexadecimal with &, all bits set", "<%= &HFFFFFFFF& %>", "1: write -1%\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(describePage(c.page), c.expected) << c.label;
}

TEST(PageParser, CountsLinesOverTheWholeFile) {
  const Case cases[] = {
      {"separated by colons", "<% a = 1 : b = 2\r\n c = 3 %>", "1: let a = 1%\n1: let b = 2%\n2: let c = 3%\n"},
      {"after text lines", "x\r\ny\r\n<% a = 1\r\n\r\nb = 2 %>",
       "1: text \"x\\r\\ny\\r\\n\"\n3: let a = 1%\n5: let b = 2%\n"},
      {"continuation keeps the first line", "<% a = \"x\" _\r\n  & \"y\" _ \r\n  & \"z\"\r\nb = 1 %>",
       "1: let a = (\"x\" & \"y\" & \"z\")\n4: let b = 1%\n"},
      {"comments", "<% ' note\r\na = 1 ' why\r\nRem a remark\r\nb = 2 : Rem another\r\nRemark = 3 %>",
       "2: let a = 1%\n4: let b = 2%\n5: let remark = 3%\n"},
      {"comment ends at the block", "<% a = 1 ' note %>t", "1: let a = 1%\n1: text \"t\"\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(describePage(c.page), c.expected) << c.label;
}

// Syntax errors name the line where parsing stopped, even inside a continued statement, unlike
// errors while running, which name the statement's first line. An unclosed block is the exception
// and names the line that opened it. The mark %> ends a block even within quotes, which is why
// that string counts as unterminated.
TEST(PageParser, ReportsSyntaxErrorsWithTheirLine) {
  const Case cases[] = {
      {"unterminated string", "a\r\n<% x = 1\r\ny = \"abc\r\n%>", "line 3: Unterminated string constant"},
      {"block mark inside a string", "<% Response.Write \"%>\" %>", "line 1: Unterminated string constant"},
      {"unclosed block", "a\n\n<% x = 1\n", "line 3: The script block opened here is not closed with '%>'"},
      {"unclosed expression", "<%= x", "line 1: The script block opened here is not closed with '%>'"},
      {"empty expression", "<%= %>", "line 1: Expected expression"},
      {"two expressions", "<%= a b %>", "line 1: Expected '%>'"},
      {"missing value", "<% x = \n%>", "line 1: Expected expression"},
      {"name and a number", "<% x = y 2 %>", "line 1: Expected end of statement"},
      {"statement not starting with a name", "<% = 1 %>", "line 1: Expected statement"},
      {"open parenthesis", "<% o.M(a %>", "line 1: Expected ')'"},
      {"more after a call", "<% o.M(a) b %>", "line 1: Expected end of statement"},
      {"Set without a name", "<% Set = 1 %>", "line 1: Expected identifier"},
      {"member without a name", "<% o. = 1 %>", "line 1: Expected identifier"},
      {"other Option", "<% Option Strict %>", "line 1: Expected 'Explicit'"},
      {"invalid character", "<% x = 1 @ 2 %>", "line 1: Invalid character '@'"},
      {"minus with nothing after", "<% x = - %>", "line 1: Expected expression"},
      {"error on a continuation line", "<% x = 1 & _\r\n  ) %>", "line 2: Expected expression"},
      {"first of several errors", "<% x = \"a\n%>\n<% y = \"b %>", "line 1: Unterminated string constant"},
      {"underscore not at the line end", "<% x = 1 _ 2 %>", "line 1: Invalid character '_'"},
  };
  for (const Case& c : cases) EXPECT_EQ(describePage(c.page), c.expected) << c.label;
}

// The refusal names the construct and its line, so it cannot be mistaken for a spelling mistake in
// the page.
TEST(PageParser, NamesTheConstructsThisHostDoesNotRun) {
  const Case cases[] = {
      {"code run from text", "<%\r\nExecute code %>", "line 2: not supported by this page host: Execute"},
  };
  for (const Case& c : cases) EXPECT_EQ(describePage(c.page), c.expected) << c.label;
}

// Extreme nesting has to end in an ordinary syntax error instead of exhausting the stack. The test
// allows 150 levels and refuses 100000, leaving the exact limit open in between.
TEST(PageParser, RefusesExpressionsNestedTooDeeply) {
  const auto nested = [](std::size_t depth) {
    std::string page = "<%= ";
    // Builds calls inside each other; a depth of 2 gives "<%= Chr(Chr(65)) %>".
    for (std::size_t i = 0; i < depth; ++i) page += "Chr(";
    page += "65";
    for (std::size_t i = 0; i < depth; ++i) page += ")";
    return page + " %>";
  };
  EXPECT_TRUE(parsePage(nested(150)));
  EXPECT_EQ(describePage(nested(100000)), "line 1: Expression nested too deeply");
}

// The text block before the error is valid, yet the body is null: a page with a syntax error runs
// nothing, not even the part that was read correctly.
TEST(PageParser, SyntaxErrorLeavesNoStatementsToRun) {
  const PageParseResult result = parsePage("text first\r\n<% x = \"open %>");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.program.body, nullptr);
  EXPECT_EQ(result.error->toAutomationError().source(), kScriptSource);
  EXPECT_EQ(result.error->toAutomationError().number(), scripterr::kUnterminatedString);
}

// A final line break does not start another line, so both spellings of the two-line page give 2.
// An empty page gives 1, which keeps the number usable in a message.
TEST(PageParser, RecordsTheLastLineForFailuresAfterTheLastStatement) {
  EXPECT_EQ(parsePage("a\r\nb\r\n").program.lastLine, 2u);
  EXPECT_EQ(parsePage("a\r\nb").program.lastLine, 2u);
  EXPECT_EQ(parsePage("").program.lastLine, 1u);
}

}  // namespace
}  // namespace tavrin::host
