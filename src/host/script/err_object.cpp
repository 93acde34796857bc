#include "host/script/err_object.h"

#include <string_view>

namespace tavrin::host {
namespace {

using platform::Args;
using platform::MemberKind;
using platform::Object;
using platform::Value;

constexpr std::uint32_t kLanguageFacility = 0x800A0000;

// Descriptions of the language's own errors, for Err.Raise without one.
struct KnownError {
  std::uint32_t code;
  std::string_view description;
};
constexpr KnownError kKnownErrors[] = {
    {platform::errnum::kInvalidProcedureCall, "Invalid procedure call or argument"},
    {platform::errnum::kOverflow, "Overflow"},
    {platform::errnum::kOutOfMemory, "Out of memory"},
    {platform::errnum::kSubscriptOutOfRange, "Subscript out of range"},
    {platform::errnum::kDivisionByZero, "Division by zero"},
    {platform::errnum::kTypeMismatch, "Type mismatch"},
    {platform::errnum::kOutOfStack, "Out of stack space"},
    {platform::errnum::kFileNotFound, "File not found"},
    {platform::errnum::kInvalidUseOfNull, "Invalid use of Null"},
    {platform::errnum::kObjectRequired, "Object required"},
    {platform::errnum::kNotSupported, "Object doesn't support this property or method"},
    {platform::errnum::kWrongArguments, "Wrong number of arguments or invalid property assignment"},
    {platform::errnum::kVariableUndefined, "Variable is undefined"},
};

ErrObject& err(Object& self) { return static_cast<ErrObject&>(self); }

Value raiseMember(Object&, MemberKind, Args args) {
  platform::expectArgCount(args, 1, 5);
  const auto text = [&](std::size_t index) {
    const Value& value = platform::optionalArg(args, index);
    return value.isMissing() ? std::string() : platform::toText(value);
  };
  throw ErrObject::raised(platform::toInt32(args[0]), text(1), text(2));
}

}  // namespace

const platform::DispatchTable& ErrObject::members() const {
  static const platform::DispatchTable table{
      {"Number", platform::kGet,
       [](Object& self, MemberKind, Args args) {
         platform::expectArgCount(args, 0, 0);
         return Value(err(self).number());
       }},
      {"Description", platform::kGet,
       [](Object& self, MemberKind, Args args) {
         platform::expectArgCount(args, 0, 0);
         return Value(err(self).description());
       }},
      {"Source", platform::kGet,
       [](Object& self, MemberKind, Args args) {
         platform::expectArgCount(args, 0, 0);
         return Value(err(self).source());
       }},
      {"Clear", platform::kCall,
       [](Object& self, MemberKind, Args args) {
         platform::expectArgCount(args, 0, 0);
         err(self).clear();
         return Value();
       }},
      {"Raise", platform::kCall, &raiseMember},
  };
  return table;
}

void ErrObject::set(const platform::AutomationError& error) {
  code_ = error.number();
  source_ = error.source();
  description_ = error.description();
}

void ErrObject::clear() {
  code_ = 0;
  source_.clear();
  description_.clear();
}

std::int32_t ErrObject::number() const {
  if ((code_ & 0xFFFF0000u) == kLanguageFacility) return static_cast<std::int32_t>(code_ & 0xFFFFu);
  return static_cast<std::int32_t>(code_);
}

platform::AutomationError ErrObject::raised(std::int32_t number, std::string source, std::string description) {
  if (number == 0) platform::raiseInvalidProcedureCall();
  const std::uint32_t code = number > 0 && number <= 0xFFFF ? kLanguageFacility | static_cast<std::uint32_t>(number)
                                                            : static_cast<std::uint32_t>(number);
  if (description.empty()) {
    description = "Unknown runtime error";
    for (const KnownError& known : kKnownErrors) {
      if (known.code == code) description = known.description;
    }
  }
  if (source.empty()) source = platform::errsource::kRuntime;
  return platform::AutomationError(std::move(source), code, std::move(description));
}

}  // namespace tavrin::host
