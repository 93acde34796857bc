/*
 * Keeps a compile-time table of named values and finds one by scanning it from the top. Three
 * small helpers build the rows, each setting the type and the one field, number or text, that
 * carries the value. A lookup returns a pointer into the table itself, which lasts as long as the
 * program, so callers may keep it and have nothing to free. If a name stood in two rows, the first
 * would win.
 */
#include "host/script/builtins/builtin_constants.h"

namespace tavrin::host {
namespace {

using platform::ValueType;

// A double holds every 16-bit and 32-bit integer exactly, so one field serves both integer kinds
// and `type` tells them apart. The helper does not check the range: a value outside -32768 to
// 32767 belongs in number32.
constexpr BuiltinConstant number16(std::string_view name, double value) { return {name, ValueType::Int16, value, {}}; }
// The colours passed here have red in the lowest byte and blue in the third: vbred is 0x0000FF, or
// 255, and vbblue is 0xFF0000, or 16711680.
constexpr BuiltinConstant number32(std::string_view name, double value) { return {name, ValueType::Int32, value, {}}; }
// The view carries its own length, which is why the vbnullchar row gives a length of 1: counted up
// to the first null character, its text would be empty.
constexpr BuiltinConstant text(std::string_view name, std::string_view value) { return {name, ValueType::Text, 0, value}; }

// The kind of each constant is the language's own: colours and the message-box flags above 16 bits are Long
// even where the value would fit an Integer.
constexpr BuiltinConstant kConstants[] = {
    text("vbcr", "\r"),
    text("vblf", "\n"),
    text("vbcrlf", "\r\n"),
    text("vbnewline", "\r\n"),
    text("vbtab", "\t"),
    text("vbformfeed", "\f"),
    text("vbverticaltab", "\v"),
    text("vbnullchar", std::string_view("\0", 1)),
    text("vbnullstring", ""),
    number16("vbbinarycompare", 0),
    number16("vbtextcompare", 1),
    number16("vbdatabasecompare", 2),
    number16("vbsunday", 1),
    number16("vbmonday", 2),
    number16("vbtuesday", 3),
    number16("vbwednesday", 4),
    number16("vbthursday", 5),
    number16("vbfriday", 6),
    number16("vbsaturday", 7),
    number16("vbusesystem", 0),
    number16("vbusesystemdayofweek", 0),
    number16("vbfirstjan1", 1),
    number16("vbfirstfourdays", 2),
    number16("vbfirstfullweek", 3),
    number16("vbgeneraldate", 0),
    number16("vblongdate", 1),
    number16("vbshortdate", 2),
    number16("vblongtime", 3),
    number16("vbshorttime", 4),
    number16("vbusedefault", -2),
    number16("vbtrue", -1),
    number16("vbfalse", 0),
    number16("vbempty", 0),
    number16("vbnull", 1),
    number16("vbinteger", 2),
    number16("vblong", 3),
    number16("vbsingle", 4),
    number16("vbdouble", 5),
    number16("vbcurrency", 6),
    number16("vbdate", 7),
    number16("vbstring", 8),
    number16("vbobject", 9),
    number16("vberror", 10),
    number16("vbboolean", 11),
    number16("vbvariant", 12),
    number16("vbdataobject", 13),
    number16("vbdecimal", 14),
    number16("vbbyte", 17),
    number16("vbarray", 8192),
    number16("vbokonly", 0),
    number16("vbokcancel", 1),
    number16("vbabortretryignore", 2),
    number16("vbyesnocancel", 3),
    number16("vbyesno", 4),
    number16("vbretrycancel", 5),
    number16("vbcritical", 16),
    number16("vbquestion", 32),
    number16("vbexclamation", 48),
    number16("vbinformation", 64),
    number16("vbdefaultbutton1", 0),
    number16("vbdefaultbutton2", 256),
    number16("vbdefaultbutton3", 512),
    number16("vbdefaultbutton4", 768),
    number16("vbapplicationmodal", 0),
    number16("vbsystemmodal", 4096),
    number32("vbmsgboxhelpbutton", 16384),
    number32("vbmsgboxsetforeground", 65536),
    number32("vbmsgboxright", 524288),
    number32("vbmsgboxrtlreading", 1048576),
    number16("vbok", 1),
    number16("vbcancel", 2),
    number16("vbabort", 3),
    number16("vbretry", 4),
    number16("vbignore", 5),
    number16("vbyes", 6),
    number16("vbno", 7),
    number32("vbobjecterror", -2147221504.0),
    number32("vbblack", 0x000000),
    number32("vbred", 0x0000FF),
    number32("vbgreen", 0x00FF00),
    number32("vbyellow", 0x00FFFF),
    number32("vbblue", 0xFF0000),
    number32("vbmagenta", 0xFF00FF),
    number32("vbcyan", 0xFFFF00),
    number32("vbwhite", 0xFFFFFF),
};

}  // namespace

const BuiltinConstant* findBuiltinConstant(std::string_view lowerName) {
  // Spares most other names the scan. It also binds the table: a row whose name began differently
  // could never be found.
  if (!lowerName.starts_with("vb")) return nullptr;
  for (const BuiltinConstant& constant : kConstants) {
    // The comparison is exact, so a name that still has capitals finds nothing. The loop must go
    // by reference, or this would return the address of a local copy.
    if (constant.name == lowerName) return &constant;
  }
  return nullptr;
}

}  // namespace tavrin::host
