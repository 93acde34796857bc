/*
 * Finds a built-in by name and runs it by index. The index is the row's position in one constant
 * table; builtinIndex gives it out, and the other lookups and callBuiltin take it back without
 * checking it, so -1 must be dealt with before any of them is called. callBuiltin applies the
 * row's rules on arguments and then hands over to the function. Since positions shift when a row
 * is added, an index means something only within the running program.
 */
#include "host/script/builtins/builtins.h"

#include <algorithm>
#include <string>

#include "host/script/builtins/builtin_functions.h"
#include "host/script/script_error.h"
#include "platform/automation/error.h"
#include "platform/text/ascii_case.h"

namespace tavrin::host {
namespace {

using namespace builtins;

// Marks a row without an upper limit. It is the largest value the field can hold, so 255 cannot
// serve as a real maximum.
constexpr std::uint8_t kAny = 255;

// Each row gives the script name, the fewest and the most arguments, and the function. Functions
// rely on the minimum when they index `args` unasked, so raising or lowering it means looking at
// the function too.
constexpr Builtin kBuiltins[] = {
    {"Len", 1, 1, &len},
    {"Left", 2, 2, &left},
    {"Right", 2, 2, &right},
    {"Mid", 2, 3, &mid},
    {"InStr", 2, 4, &inStr},
    {"InStrRev", 2, 4, &inStrRev},
    {"LCase", 1, 1, &lCase},
    {"UCase", 1, 1, &uCase},
    {"Trim", 1, 1, &trim},
    {"LTrim", 1, 1, &lTrim},
    {"RTrim", 1, 1, &rTrim},
    {"Replace", 3, 6, &replace},
    {"String", 2, 2, &string},
    {"Space", 1, 1, &space},
    {"Asc", 1, 1, &asc},
    {"Chr", 1, 1, &chr},
    {"AscW", 1, 1, &ascW},
    {"ChrW", 1, 1, &chrW},
    {"StrComp", 2, 3, &strComp},
    {"StrReverse", 1, 1, &strReverse},
    {"Escape", 1, 1, &escape},
    {"Unescape", 1, 1, &unescape},
    {"Split", 1, 4, &split},
    {"Join", 1, 2, &join},
    {"Filter", 2, 4, &filter},
    {"UBound", 1, 2, &uBound},
    {"LBound", 1, 2, &lBound},
    {"Array", 0, kAny, &array},
    {"CStr", 1, 1, &cStr},
    {"CInt", 1, 1, &cInt},
    {"CLng", 1, 1, &cLng},
    {"CDbl", 1, 1, &cDbl},
    {"CBool", 1, 1, &cBool},
    {"CByte", 1, 1, &cByte},
    {"CSng", 1, 1, &cSng},
    {"CCur", 1, 1, &cCur},
    {"VarType", 1, 1, &varType},
    {"TypeName", 1, 1, &typeName},
    {"IsEmpty", 1, 1, &isEmpty},
    {"IsNull", 1, 1, &isNull},
    {"IsNumeric", 1, 1, &isNumeric},
    {"IsObject", 1, 1, &isObject},
    {"IsArray", 1, 1, &isArray},
    {"Int", 1, 1, &intPart},
    {"Fix", 1, 1, &fix},
    {"Abs", 1, 1, &abs},
    {"Round", 1, 2, &round},
    {"Sgn", 1, 1, &sgn},
    {"Sqr", 1, 1, &sqr},
    {"Exp", 1, 1, &exp},
    {"Log", 1, 1, &log},
    {"Sin", 1, 1, &sin},
    {"Cos", 1, 1, &cos},
    {"Tan", 1, 1, &tan},
    {"Atn", 1, 1, &atn},
    {"Hex", 1, 1, &hex},
    {"Oct", 1, 1, &oct},
    {"RGB", 3, 3, &rgb},
    {"Rnd", 0, 1, &rnd},
    {"Randomize", 0, 1, &randomize},
    {"Timer", 0, 0, &timer},
    {"FormatNumber", 1, 5, &formatNumber},
    {"FormatCurrency", 1, 5, &formatCurrency},
    {"FormatPercent", 1, 5, &formatPercent},
    {"CreateObject", 1, 1, &createObject},
    {"ScriptEngine", 0, 0, &scriptEngine},
    {"ScriptEngineMajorVersion", 0, 0, &scriptEngineMajorVersion},
    {"ScriptEngineMinorVersion", 0, 0, &scriptEngineMinorVersion},
    {"ScriptEngineBuildVersion", 0, 0, &scriptEngineBuildVersion},
    {"GetLocale", 0, 0, &getLocale},
    {"SetLocale", 0, 1, &setLocale},
    {"Now", 0, 0, &now},
    {"Date", 0, 0, &date},
    {"Time", 0, 0, &time},
    {"Year", 1, 1, &year},
    {"Month", 1, 1, &month},
    {"Day", 1, 1, &day},
    {"Hour", 1, 1, &hour},
    {"Minute", 1, 1, &minute},
    {"Second", 1, 1, &second},
    {"DateSerial", 3, 3, &dateSerial},
    {"TimeSerial", 3, 3, &timeSerial},
    {"CDate", 1, 1, &cDate},
    {"DateValue", 1, 1, &dateValue},
    {"TimeValue", 1, 1, &timeValue},
    {"IsDate", 1, 1, &isDate},
    {"Weekday", 1, 2, &weekday},
    {"WeekdayName", 1, 3, &weekdayName},
    {"MonthName", 1, 2, &monthName},
    {"FormatDateTime", 1, 2, &formatDateTime},
    {"DateAdd", 3, 3, &dateAdd},
    {"DateDiff", 3, 5, &dateDiff},
    {"DatePart", 2, 4, &datePart},
    // The language has these, this host does not: each is refused by name when called.
    {"MsgBox", 0, kAny, nullptr},
    {"InputBox", 0, kAny, nullptr},
    {"GetObject", 0, kAny, nullptr},
    {"GetRef", 0, kAny, nullptr},
    {"LoadPicture", 0, kAny, nullptr},
    // Byte-wise text functions see the wide-character form of a text, which UTF-8 text does not have.
    {"AscB", 0, kAny, nullptr},
    {"ChrB", 0, kAny, nullptr},
    {"LenB", 0, kAny, nullptr},
    {"LeftB", 0, kAny, nullptr},
    {"RightB", 0, kAny, nullptr},
    {"MidB", 0, kAny, nullptr},
    {"InStrB", 0, kAny, nullptr},
};

// Must be spelled exactly as in the table above, because the search for these names heeds case.
constexpr std::string_view kResultRequired[] = {"CByte", "CCur", "CDate", "CDbl", "CInt", "CLng", "CSng"};

}  // namespace

int builtinIndex(std::string_view lowerName) {
  for (std::size_t i = 0; i < std::size(kBuiltins); ++i) {
    // The table keeps the documented spelling while callers pass lower case, so "mid" finds "Mid"
    // and gives 3. Rows without a function are found as well: an index does not mean that the call
    // will succeed.
    if (platform::equalsIgnoringCase(kBuiltins[i].name, lowerName)) return static_cast<int>(i);
  }
  return -1;
}

// An index of -1 would become a huge unsigned number and read far outside the table.
std::string_view builtinName(int index) { return kBuiltins[static_cast<std::size_t>(index)].name; }

// Goes by name rather than position, so rows can be moved without touching this.
bool builtinHasNoValue(int index) { return builtinName(index) == "Randomize"; }

bool builtinResultRequired(int index) {
  return std::ranges::find(kResultRequired, builtinName(index)) != std::end(kResultRequired);
}

platform::Value callBuiltin(int index, const BuiltinContext& context, std::span<const platform::Value> args) {
  const Builtin& builtin = kBuiltins[static_cast<std::size_t>(index)];
  // Comes before the count, so MsgBox is refused by name whatever its arguments, and the null
  // pointer is never called.
  if (builtin.run == nullptr) {
    throw platform::AutomationError(kScriptSource, scripterr::kNotProvided,
                                    "not supported by this page host: " + std::string(builtin.name));
  }
  // UBound takes 1 to 2 arguments, so none or three fail here. Left-out arguments between commas
  // are counted too, which is why the next line looks at the values.
  bool countFits = args.size() >= builtin.minArgs && (builtin.maxArgs == kAny || args.size() <= builtin.maxArgs);
  // Left(, 3) has two arguments, yet its first is Missing and it is refused. Missing values past
  // the minimum go on to the function. Testing `countFits` in the loop condition also keeps a list
  // that is too short from being read past its end.
  for (std::size_t i = 0; countFits && i < builtin.minArgs; ++i) countFits = !args[i].isMissing();
  if (!countFits) {
    throw platform::AutomationError(
        kScriptSource, platform::errnum::kWrongArguments,
        "Wrong number of arguments or invalid property assignment: '" + std::string(builtin.name) + "'");
  }
  // Errors raised by the function pass unchanged to the caller.
  return builtin.run(context, args);
}

// The name goes into the message as given, so callers pass the documented spelling, such as
// "Split". It never returns, so the checks that call it need no return of their own.
void raiseInvalidCall(std::string_view function) {
  throw platform::AutomationError(kScriptSource, platform::errnum::kInvalidProcedureCall,
                                  "Invalid procedure call or argument: '" + std::string(function) + "'");
}

}  // namespace tavrin::host
