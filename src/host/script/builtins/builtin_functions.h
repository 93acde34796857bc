/*
 * Declares the functions behind the script's built-ins, all with one signature so that a single
 * table can hold pointers to them. callBuiltin checks the arguments against that table first, so a
 * function may index its required arguments directly but must ask `given` about each optional one.
 * A direct C++ call skips that check. Whatever else a function may read, such as the page's clock,
 * its deadline or the random state, comes in through the context.
 */
#pragma once
// The built-in functions themselves, one family per source file; the table
// in builtins.cpp names them.

#include <span>

#include "host/script/builtins/builtins.h"

namespace tavrin::host::builtins {

using Args = std::span<const platform::Value>;
using platform::Value;

// Whether the optional argument at `index` was given.
inline bool given(Args args, std::size_t index) { return index < args.size() && !args[index].isMissing(); }

// Text (text_builtins.cpp): positions count characters, not bytes.
Value len(const BuiltinContext&, Args args);
Value left(const BuiltinContext&, Args args);
Value right(const BuiltinContext&, Args args);
Value mid(const BuiltinContext&, Args args);
// Only args[0] and args[1] are sure to be there; the table lets two to four arguments through.
Value inStr(const BuiltinContext&, Args args);
Value inStrRev(const BuiltinContext&, Args args);
Value lCase(const BuiltinContext&, Args args);
Value uCase(const BuiltinContext&, Args args);
Value trim(const BuiltinContext&, Args args);
Value lTrim(const BuiltinContext&, Args args);
Value rTrim(const BuiltinContext&, Args args);
// The first three arguments are required and up to three more may follow, each of which can be
// absent or Missing.
Value replace(const BuiltinContext&, Args args);
Value string(const BuiltinContext&, Args args);
Value space(const BuiltinContext&, Args args);
Value asc(const BuiltinContext&, Args args);
Value chr(const BuiltinContext&, Args args);
Value strComp(const BuiltinContext&, Args args);
Value strReverse(const BuiltinContext&, Args args);
Value chrW(const BuiltinContext&, Args args);
Value ascW(const BuiltinContext&, Args args);

// Escape and Unescape (escape_builtins.cpp).
Value escape(const BuiltinContext&, Args args);
Value unescape(const BuiltinContext&, Args args);

// Arrays (array_builtins.cpp).
Value split(const BuiltinContext&, Args args);
Value join(const BuiltinContext&, Args args);
Value filter(const BuiltinContext&, Args args);
Value uBound(const BuiltinContext&, Args args);
Value lBound(const BuiltinContext&, Args args);
Value array(const BuiltinContext&, Args args);

// Numbers, conversions and kinds of value (value_builtins.cpp).
Value cStr(const BuiltinContext&, Args args);
// One of the conversions listed in kResultRequired, with CByte, CCur, CDate, CDbl, CLng and CSng:
// a page may not call it as a statement and drop the value. CStr and CBool are not in that list.
Value cInt(const BuiltinContext&, Args args);
Value cLng(const BuiltinContext&, Args args);
Value cDbl(const BuiltinContext&, Args args);
Value cBool(const BuiltinContext&, Args args);
Value cByte(const BuiltinContext&, Args args);
Value cSng(const BuiltinContext&, Args args);
Value cCur(const BuiltinContext&, Args args);
Value varType(const BuiltinContext&, Args args);
Value typeName(const BuiltinContext&, Args args);
Value isEmpty(const BuiltinContext&, Args args);
Value isNull(const BuiltinContext&, Args args);
Value isNumeric(const BuiltinContext&, Args args);
Value isObject(const BuiltinContext&, Args args);
Value isArray(const BuiltinContext&, Args args);
// The script knows this as Int, a name that C++ keeps for itself.
Value intPart(const BuiltinContext&, Args args);
Value fix(const BuiltinContext&, Args args);
// The C library may bring its own abs, exp, log, sin, cos and tan into view. The table's `&abs`
// picks this one by the field's function type, so the signature must match BuiltinFunction
// exactly.
Value abs(const BuiltinContext&, Args args);
// The objects it makes open files through `context.server`, a pointer that is null outside a page.
Value createObject(const BuiltinContext&, Args args);

// The engine and the locale (engine_builtins.cpp).
Value scriptEngine(const BuiltinContext&, Args args);
Value scriptEngineMajorVersion(const BuiltinContext&, Args args);
Value scriptEngineMinorVersion(const BuiltinContext&, Args args);
Value scriptEngineBuildVersion(const BuiltinContext&, Args args);
Value getLocale(const BuiltinContext&, Args args);
Value setLocale(const BuiltinContext&, Args args);

// Formatted numbers, en-US (format_builtins.cpp).
Value formatNumber(const BuiltinContext&, Args args);
// FormatCurrency(1.5, , 0) arrives with three arguments, the second of them Missing, so the size
// of `args` alone does not tell which options were given.
Value formatCurrency(const BuiltinContext&, Args args);
Value formatPercent(const BuiltinContext&, Args args);

// Numbers (math_builtins.cpp).
Value round(const BuiltinContext&, Args args);
Value sgn(const BuiltinContext&, Args args);
Value sqr(const BuiltinContext&, Args args);
Value exp(const BuiltinContext&, Args args);
Value log(const BuiltinContext&, Args args);
Value sin(const BuiltinContext&, Args args);
Value cos(const BuiltinContext&, Args args);
Value tan(const BuiltinContext&, Args args);
Value atn(const BuiltinContext&, Args args);
Value hex(const BuiltinContext&, Args args);
Value oct(const BuiltinContext&, Args args);
Value rgb(const BuiltinContext&, Args args);
// Its state is `context.randomSeed`, which is mutable so that it can change through a const
// context. Each new context starts from the same seed.
Value rnd(const BuiltinContext&, Args args);
// Returns a Value only because the shared signature asks for one; builtinHasNoValue marks it as
// giving none.
Value randomize(const BuiltinContext&, Args args);
Value timer(const BuiltinContext&, Args args);

// Dates and times (date_builtins.cpp).
Value now(const BuiltinContext&, Args args);
// The context holds one clock reading, taken when the page starts, so the date cannot change under
// a page that runs past midnight if it is taken from there.
Value date(const BuiltinContext&, Args args);
Value time(const BuiltinContext&, Args args);
Value year(const BuiltinContext&, Args args);
Value month(const BuiltinContext&, Args args);
Value day(const BuiltinContext&, Args args);
Value hour(const BuiltinContext&, Args args);
Value minute(const BuiltinContext&, Args args);
Value second(const BuiltinContext&, Args args);
Value dateSerial(const BuiltinContext&, Args args);
Value timeSerial(const BuiltinContext&, Args args);
Value cDate(const BuiltinContext&, Args args);
Value dateValue(const BuiltinContext&, Args args);
Value timeValue(const BuiltinContext&, Args args);
Value isDate(const BuiltinContext&, Args args);
Value weekday(const BuiltinContext&, Args args);
Value weekdayName(const BuiltinContext&, Args args);
Value monthName(const BuiltinContext&, Args args);
Value formatDateTime(const BuiltinContext&, Args args);

// Intervals of dates (date_interval_builtins.cpp).
Value dateAdd(const BuiltinContext&, Args args);
// The optional arguments start at args[3] here but at args[2] in datePart, which has one required
// argument fewer.
Value dateDiff(const BuiltinContext&, Args args);
Value datePart(const BuiltinContext&, Args args);

}  // namespace tavrin::host::builtins
