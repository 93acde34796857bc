#pragma once
// The one error type that crosses the automation boundary.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tavrin::platform {

class AutomationError : public std::runtime_error {
 public:
  AutomationError(std::string source, std::uint32_t number, std::string description)
      : std::runtime_error(description),
        source_(std::move(source)),
        number_(number),
        description_(std::move(description)) {}
  // `subject` names what the error is about where its report shows it
  // ("...: 'MenuDirecton'"); the description, as Err gives it, stays the fixed text.
  AutomationError(std::string source, std::uint32_t number, std::string description, std::string subject)
      : AutomationError(std::move(source), number, std::move(description)) {
    subject_ = std::move(subject);
  }

  const std::string& source() const { return source_; }
  std::uint32_t number() const { return number_; }
  const std::string& description() const { return description_; }
  const std::string& subject() const { return subject_; }
  // The description as a report shows it: with the subject, when there is one.
  std::string reportedDescription() const {
    return subject_.empty() ? description_ : description_ + ": '" + subject_ + "'";
  }

 private:
  std::string source_;
  std::uint32_t number_;
  std::string description_;
  std::string subject_;
};

// Numbers of the errors page authors know from classic page scripting.
namespace errnum {
inline constexpr std::uint32_t kInvalidProcedureCall = 0x800A0005;
inline constexpr std::uint32_t kOverflow = 0x800A0006;
inline constexpr std::uint32_t kOutOfMemory = 0x800A0007;
inline constexpr std::uint32_t kSubscriptOutOfRange = 0x800A0009;
inline constexpr std::uint32_t kArrayFixed = 0x800A000A;
inline constexpr std::uint32_t kDivisionByZero = 0x800A000B;
inline constexpr std::uint32_t kTypeMismatch = 0x800A000D;
inline constexpr std::uint32_t kOutOfStack = 0x800A001C;
inline constexpr std::uint32_t kInvalidUseOfNull = 0x800A005E;
inline constexpr std::uint32_t kFileNotFound = 0x800A0035;
inline constexpr std::uint32_t kBadFileMode = 0x800A0036;
inline constexpr std::uint32_t kFileAlreadyExists = 0x800A003A;
inline constexpr std::uint32_t kInputPastEndOfFile = 0x800A003E;
inline constexpr std::uint32_t kPermissionDenied = 0x800A0046;
inline constexpr std::uint32_t kPathFileAccess = 0x800A004B;
inline constexpr std::uint32_t kPathNotFound = 0x800A004C;
inline constexpr std::uint32_t kObjectRequired = 0x800A01A8;
inline constexpr std::uint32_t kNotSupported = 0x800A01B6;
inline constexpr std::uint32_t kWrongArguments = 0x800A01C2;
inline constexpr std::uint32_t kNotCollection = 0x800A01C3;
inline constexpr std::uint32_t kKeyExists = 0x800A01C9;
inline constexpr std::uint32_t kVariableUndefined = 0x800A01F4;
inline constexpr std::uint32_t kIllegalAssignment = 0x800A01F5;
inline constexpr std::uint32_t kElementNotFound = 0x800A802B;
inline constexpr std::uint32_t kInvalidClassString = 0x800401F3;
// The XML document service's own refusals.
inline constexpr std::uint32_t kXmlInvalidName = 0x80042001;
inline constexpr std::uint32_t kXmlSecondRoot = 0x80042002;
inline constexpr std::uint32_t kXmlBadNode = 0x80042003;
// The page host's Session and Application: a lock waited for too long, a store out of reach.
inline constexpr std::uint32_t kStateUnavailable = 0x80043001;
}  // namespace errnum

// Source names of the platform's own errors; none names a product.
namespace errsource {
inline constexpr const char* kRuntime = "Automation runtime";
inline constexpr const char* kPageHost = "Page host";
inline constexpr const char* kXml = "XML document service";
inline constexpr const char* kFileSystem = "File system object";
}  // namespace errsource

[[noreturn]] void raiseTypeMismatch();
[[noreturn]] void raiseOverflow();
[[noreturn]] void raiseOutOfMemory();
// Error 7, "Out of memory", for a caller that reports it rather than raises it.
AutomationError outOfMemoryError();
[[noreturn]] void raiseObjectRequired();
[[noreturn]] void raiseNotSupported();
[[noreturn]] void raiseWrongArguments();
[[noreturn]] void raiseInvalidClassString();
[[noreturn]] void raiseInvalidUseOfNull();
[[noreturn]] void raiseSubscriptOutOfRange();
[[noreturn]] void raiseInvalidProcedureCall();

}  // namespace tavrin::platform
