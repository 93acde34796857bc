/*
 * Keeps one error as a 32-bit code with its texts and serves them to page script through a table
 * of named members. A trapped error comes in through set() and stays until clear() or the next
 * set(). Raise works the other way: it builds a new error from its arguments and from what Err
 * still holds, and the table entry throws it. The help file and context are not taken from the
 * error object, so raise() parks them in raisedHelp_ and the following set() picks them up when
 * the codes match.
 */
#include "host/script/err_object.h"

#include <string_view>

namespace tavrin::host {
namespace {

using platform::Args;
using platform::MemberKind;
using platform::Object;
using platform::Value;

constexpr std::uint32_t kLanguageFacility = 0x800A0000;
constexpr std::uint32_t kNoNumberGiven = 450;  // Err.Raise without a number: wrong number of arguments

// Descriptions of the language's own errors, for Err.Raise without one.
struct KnownError {
  std::uint32_t code;
  std::string_view description;
};
// Entries are matched on the full 32-bit code, so a short number must have the language facility
// added before it is looked up.
constexpr KnownError kKnownErrors[] = {
    {platform::errnum::kInvalidProcedureCall, "Invalid procedure call or argument"},
    {platform::errnum::kOverflow, "Overflow"},
    {platform::errnum::kOutOfMemory, "Out of memory"},
    {platform::errnum::kSubscriptOutOfRange, "Subscript out of range"},
    {platform::errnum::kDivisionByZero, "Division by zero"},
    {platform::errnum::kTypeMismatch, "Type mismatch"},
    {platform::errnum::kOutOfStack, "Out of stack space"},
    {platform::errnum::kFileNotFound, "File not found"},
    {kLanguageFacility | 70, "Permission denied"},
    {platform::errnum::kInvalidUseOfNull, "Invalid use of Null"},
    {platform::errnum::kObjectRequired, "Object required"},
    {kLanguageFacility | 429, "ActiveX component can't create object"},
    {kLanguageFacility | 430, "Class doesn't support Automation"},
    {platform::errnum::kNotSupported, "Object doesn't support this property or method"},
    {kLanguageFacility | 445, "Object doesn't support this action"},
    {kLanguageFacility | 449, "Argument not optional"},
    {platform::errnum::kWrongArguments, "Wrong number of arguments or invalid property assignment"},
    {kLanguageFacility | 458, "Variable uses an Automation type not supported in VBScript"},
    {platform::errnum::kVariableUndefined, "Variable is undefined"},
};

// System and automation HRESULTs that the language reports by its own numbers.
struct MappedResult {
  std::uint32_t result;
  std::uint32_t number;
};
constexpr MappedResult kMappedResults[] = {
    {0x8007000E, 7},    // out of memory
    {0x80070057, 5},    // invalid argument
    {0x80070002, 53},   // file not found
    {0x80070005, 70},   // access denied
    {0x80004001, 445},  // not implemented
    {0x80004002, 430},  // no such interface
    {0x80020003, 438},  // member not found
    {0x80020006, 438},  // unknown name
    {0x80020005, 13},   // type mismatch
    {0x80020008, 458},  // bad variant type
    {0x8002000A, 6},    // overflow
    {0x8002000B, 9},    // bad index
    {0x8002000E, 450},  // bad parameter count
    {0x8002000F, 449},  // parameter not optional
    {0x80020012, 11},   // division by zero
    {0x800401E3, 429},  // operation unavailable
};

// The code Err.Raise gives a number: 1..65535 are the language's own errors; a negative number
// within 16 bits keeps its low word signed; other negative numbers are HRESULTs.
std::uint32_t codeOfRaised(std::int32_t number) {
  // Zero is how Err says that there is no error, so it cannot be raised; 65536 and above fit
  // neither the short numbers nor a negative HRESULT.
  if (number == 0 || number > 0xFFFF) platform::raiseInvalidProcedureCall();
  if (number > 0) return kLanguageFacility | static_cast<std::uint32_t>(number);
  const auto result = static_cast<std::uint32_t>(number);
  // This covers -65536 to -32769. For example, -40000 is 0xFFFF63C0, whose low word 0x63C0 gives
  // 0x800A63C0, so Err.Number reads 25536. From -32768 up to -1 the number goes on to the table
  // below.
  if ((result & 0xFFFF0000u) == 0xFFFF0000u && number < -0x8000) return kLanguageFacility | (result & 0xFFFFu);
  // For example, -2147024891 is 0x80070005, which the table turns into 70, so the code becomes
  // 0x800A0046. A result not in the table is raised unchanged.
  for (const MappedResult& mapped : kMappedResults) {
    if (mapped.result == result) return kLanguageFacility | mapped.number;
  }
  return result;
}

std::string_view knownDescription(std::uint32_t code) {
  for (const KnownError& known : kKnownErrors) {
    if (known.code == code) return known.description;
  }
  return "Unknown runtime error";
}

ErrObject& err(Object& self) { return static_cast<ErrObject&>(self); }

// The getters share this check, so passing an argument to any of them is an error.
template <class Read>
Value property(Object& self, Args args, Read read) {
  platform::expectArgCount(args, 0, 0);
  return Value(read(err(self)));
}

}  // namespace

const platform::DispatchTable& ErrObject::members() const {
  // One table, built on first use, serves every ErrObject, which is why the entries capture
  // nothing and reach their object through self. Raise needs its written return type because its
  // body only throws.
  static const platform::DispatchTable table{
      {"Number", platform::kGet,
       [](Object& self, MemberKind, Args args) { return property(self, args, [](ErrObject& e) { return e.number(); }); }},
      {"Description", platform::kGet,
       [](Object& self, MemberKind, Args args) {
         return property(self, args, [](ErrObject& e) { return e.description(); });
       }},
      {"Source", platform::kGet,
       [](Object& self, MemberKind, Args args) { return property(self, args, [](ErrObject& e) { return e.source(); }); }},
      {"HelpFile", platform::kGet,
       [](Object& self, MemberKind, Args args) {
         return property(self, args, [](ErrObject& e) { return e.helpFile(); });
       }},
      {"HelpContext", platform::kGet,
       [](Object& self, MemberKind, Args args) {
         return property(self, args, [](ErrObject& e) { return e.helpContext(); });
       }},
      {"Clear", platform::kCall,
       [](Object& self, MemberKind, Args args) {
         platform::expectArgCount(args, 0, 0);
         err(self).clear();
         return Value();
       }},
      {"Raise", platform::kCall, [](Object& self, MemberKind, Args args) -> Value { throw err(self).raise(args); }},
  };
  return table;
}

void ErrObject::set(const platform::AutomationError& error) {
  code_ = error.number();
  source_ = error.source();
  description_ = error.description();
  // Parked help belongs to this error only if the codes agree. An error with another code, raised
  // on the way, must not inherit it.
  if (raisedHelp_ && raisedHelp_->code == code_) {
    helpFile_ = std::move(raisedHelp_->file);
    helpContext_ = raisedHelp_->context;
  } else {
    helpFile_.clear();
    helpContext_ = 0;
  }
  // Dropped whether it was used or not, so a later error with the same code cannot pick up old
  // help.
  raisedHelp_.reset();
}

void ErrObject::clear() {
  code_ = 0;
  source_.clear();
  description_.clear();
  helpFile_.clear();
  helpContext_ = 0;
  // Parked help goes too, or the next trapped error with that code would bring it back after a
  // Clear.
  raisedHelp_.reset();
}

std::int32_t ErrObject::number() const {
  // 0x800A000D reads as 13, while 0x80004005 keeps all its bits and reads as -2147467259. A code
  // of 0 lies outside the facility and stays 0.
  if ((code_ & 0xFFFF0000u) == kLanguageFacility) return static_cast<std::int32_t>(code_ & 0xFFFFu);
  return static_cast<std::int32_t>(code_);
}

platform::AutomationError ErrObject::raise(Args args) {
  // The missing number is tested before the count check, so Raise without one gets this error with
  // its own description.
  if (args.empty() || args[0].isMissing()) {
    throw platform::AutomationError(platform::errsource::kRuntime, kLanguageFacility | kNoNumberGiven,
                                    std::string(knownDescription(kLanguageFacility | kNoNumberGiven)));
  }
  platform::expectArgCount(args, 1, 5);
  const std::uint32_t code = codeOfRaised(platform::toInt32(args[0]));
  const auto given = [&](std::size_t index) { return !platform::optionalArg(args, index).isMissing(); };
  // A parameter left out or skipped with a comma falls back to the field Err holds now, so raising
  // again inside a handler keeps the earlier source and description.
  const auto text = [&](std::size_t index, const std::string& kept) {
    return given(index) ? platform::toText(args[index]) : kept;
  };
  std::string source = text(1, source_);
  std::string description = text(2, description_);
  Help help{code, text(3, helpFile_), given(4) ? platform::toInt32(args[4]) : helpContext_};
  // Reached when Err was clear and the call gave no source, and also when the call passed an empty
  // one. The description below works the same way.
  if (source.empty()) source = platform::errsource::kRuntime;
  if (description.empty()) description = knownDescription(code);
  // Stored last, after the conversions above: if one of them throws, the help parked earlier is
  // left as it was.
  raisedHelp_ = std::move(help);
  return platform::AutomationError(std::move(source), code, std::move(description));
}

}  // namespace tavrin::host
