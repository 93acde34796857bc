#include "platform/scripting/file_system_object.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/automation/date_serial.h"
#include "platform/automation/error.h"
#include "platform/automation/object.h"
#include "platform/automation/page_diagnostics.h"
#include "platform/files/regular_file.h"
#include "platform/files/site_root.h"
#include "platform/files/virtual_path.h"
#include "platform/scripting/text_stream.h"
#include "platform/text/text_decoding.h"

namespace tavrin::platform {
namespace {

namespace fs = std::filesystem;

// Each names the file as the caller wrote it.
[[noreturn]] void raiseFileNotFound(std::string_view path) {
  throw AutomationError(errsource::kFileSystem, errnum::kFileNotFound, "File not found: " + std::string(path));
}

[[noreturn]] void raisePathNotFound(std::string_view path) {
  throw AutomationError(errsource::kFileSystem, errnum::kPathNotFound, "Path not found: " + std::string(path));
}

// The reason is the system's (or "not a regular file" for a device, a FIFO, a socket or a folder).
[[noreturn]] void raiseFileAccessError(std::string_view path, const std::error_code& reason) {
  throw AutomationError(errsource::kFileSystem, errnum::kPathFileAccess,
                        "Path/File access error: " + std::string(path) + " (" + reason.message() + ")");
}

// The physical path a page gave, as the system here reads it, within the site root.
std::string physicalPath(std::string_view given) {
  // The system would read a name only up to a NUL, and find another file.
  if (given.find('\0') != std::string_view::npos) raiseFileNotFound(given);
  return confineToSiteRoot(nativePhysicalPath(given), given);
}

Value truth(bool value) { return Value(value ? kTrue : kFalse); }

bool fileExists(const std::string& given) {
  if (given.find('\0') != std::string::npos) return false;
  const std::string native = nativePhysicalPath(given);
  std::error_code error;
  const fs::file_status status = fs::status(physicalPath(given), error);
  if (fs::is_regular_file(status)) return true;
  // A caller asks when it means to open the file, so a "no" says why.
  if (!error) error = notRegularFileError();
  addPageDetail("The file \"" + native + "\" cannot be opened: " + error.message());
  return false;
}

bool folderExists(const std::string& given) {
  if (given.find('\0') != std::string::npos) return false;
  std::error_code error;
  return fs::is_directory(physicalPath(given), error);
}

ObjectRef openForReading(const std::string& given) {
  RegularFile file = openRegularFile(physicalPath(given));
  if (file.error == std::errc::no_such_file_or_directory || file.error == std::errc::not_a_directory) {
    raiseFileNotFound(given);
  }
  if (file.error) raiseFileAccessError(given, file.error);
  std::string bytes;
  if (const std::error_code error = readRest(file.descriptor.get(), bytes)) raiseFileAccessError(given, error);
  return openReadingStream(given, decodeFileText(std::move(bytes)));
}

enum class Existing { Truncate, Append, Refuse };

// A file to write: made when `create` allows, else it must be there.
ObjectRef openForWriting(const std::string& given, Existing existing, bool create) {
  const std::string path = physicalPath(given);
  int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
  if (create) flags |= O_CREAT;
  if (existing == Existing::Truncate) flags |= O_TRUNC;
  if (existing == Existing::Append) flags |= O_APPEND;
  if (existing == Existing::Refuse) flags |= O_CREAT | O_EXCL;
  FileDescriptor file(::open(path.c_str(), flags, 0644));
  if (!file) {
    const int reason = errno;
    if (reason == EEXIST) {
      throw AutomationError(errsource::kFileSystem, errnum::kFileAlreadyExists, "File already exists: " + given);
    }
    if (reason == ENOENT) {
      std::error_code ignored;
      if (!fs::is_directory(fs::path(path).parent_path(), ignored)) raisePathNotFound(given);
      raiseFileNotFound(given);
    }
    // Opened without waiting, so a FIFO without a reader says so rather than hanging the page.
    if (reason == ENXIO || reason == ELOOP) raiseFileAccessError(given, notRegularFileError());
    raiseFileAccessError(given, {reason, std::system_category()});
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    raiseFileAccessError(given, notRegularFileError());
  }
  const int current = ::fcntl(file.get(), F_GETFL);
  if (current != -1) ::fcntl(file.get(), F_SETFL, current & ~O_NONBLOCK);
  return openWritingStream(given, std::move(file));
}

// OpenTextFile(path, [iomode 1, 2 or 8], [create], [format]); the format is read
// from the file itself, and what is written is UTF-8.
Value openTextFile(Args args) {
  expectArgCount(args, 1, 4);
  const std::string path = toText(args[0]);
  const Value& mode = optionalArg(args, 1);
  const Value& create = optionalArg(args, 2);
  const Value& format = optionalArg(args, 3);
  const std::int16_t ioMode = mode.isMissing() ? kForReading : toInt16(mode);
  const bool mayCreate = !create.isMissing() && static_cast<bool>(toTruth(create));
  if (!format.isMissing()) toInt16(format);
  switch (ioMode) {
    case kForReading:
      if (mayCreate) {
        std::error_code ignored;
        if (!fs::exists(physicalPath(path), ignored)) openForWriting(path, Existing::Append, true);
      }
      return Value(openForReading(path));
    case kForWriting: return Value(openForWriting(path, Existing::Truncate, mayCreate));
    case kForAppending: return Value(openForWriting(path, Existing::Append, mayCreate));
    default:
      throw AutomationError(
          errsource::kFileSystem, errnum::kBadFileMode,
          "Bad file mode: " + std::to_string(ioMode) + " is none of reading (1), writing (2) or appending (8)");
  }
}

// CreateTextFile(path, [overwrite True], [unicode]).
Value createTextFile(Args args) {
  expectArgCount(args, 1, 3);
  const Value& overwrite = optionalArg(args, 1);
  const Value& unicode = optionalArg(args, 2);
  if (!unicode.isMissing()) toTruth(unicode);
  const bool replace = overwrite.isMissing() || static_cast<bool>(toTruth(overwrite));
  return Value(openForWriting(toText(args[0]), replace ? Existing::Truncate : Existing::Refuse, true));
}

DateValue localDateOf(std::time_t seconds) {
  std::tm local{};
  localtime_r(&seconds, &local);
  return DateValue{
      toSerial({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec})};
}

// GetFile's file: Name, Path, Size, DateLastModified, OpenAsTextStream.
class FileItem final : public Object {
 public:
  FileItem(std::string given, std::string physical) : given_(std::move(given)), physical_(std::move(physical)) {}

  const DispatchTable& members() const override {
    static const DispatchTable table{
        {"Name", kGet,
         [](Object& self, MemberKind, Args args) -> Value {
           expectArgCount(args, 0, 0);
           return Value(fs::path(item(self).physical_).filename().string());
         }},
        {"Path", kGet,
         [](Object& self, MemberKind, Args args) -> Value {
           expectArgCount(args, 0, 0);
           return Value(item(self).physical_);
         }},
        {"Size", kGet,
         [](Object& self, MemberKind, Args args) -> Value {
           expectArgCount(args, 0, 0);
           const struct stat status = item(self).status();
           return Value(static_cast<double>(status.st_size));
         }},
        {"DateLastModified", kGet,
         [](Object& self, MemberKind, Args args) -> Value {
           expectArgCount(args, 0, 0);
           return Value(localDateOf(item(self).status().st_mtime));
         }},
        {"OpenAsTextStream", kCall | kGet,
         [](Object& self, MemberKind, Args args) -> Value {
           expectArgCount(args, 0, 2);
           Value forwarded[] = {Value(item(self).given_), optionalArg(args, 0), Value(kFalse), optionalArg(args, 1)};
           return openTextFile(forwarded);
         }},
    };
    return table;
  }

 private:
  static FileItem& item(Object& self) { return static_cast<FileItem&>(self); }

  struct stat status() const {
    struct stat status {};
    if (::stat(physical_.c_str(), &status) != 0) raiseFileNotFound(given_);
    return status;
  }

  std::string given_;
  std::string physical_;
};

class FileSystemObject final : public Object {
 public:
  const DispatchTable& members() const override {
    static const DispatchTable table{
        {"FileExists", kCall | kGet,
         [](Object&, MemberKind, Args args) -> Value {
           expectArgCount(args, 1, 1);
           return truth(fileExists(toText(args[0])));
         }},
        {"FolderExists", kCall | kGet,
         [](Object&, MemberKind, Args args) -> Value {
           expectArgCount(args, 1, 1);
           return truth(folderExists(toText(args[0])));
         }},
        {"GetFile", kCall | kGet,
         [](Object&, MemberKind, Args args) -> Value {
           expectArgCount(args, 1, 1);
           const std::string given = toText(args[0]);
           const std::string physical = physicalPath(given);
           std::error_code error;
           if (!fs::is_regular_file(physical, error)) raiseFileNotFound(given);
           return Value(ObjectRef(std::make_shared<FileItem>(given, physical)));
         }},
        {"OpenTextFile", kCall | kGet, [](Object&, MemberKind, Args args) { return openTextFile(args); }},
        {"CreateTextFile", kCall | kGet, [](Object&, MemberKind, Args args) { return createTextFile(args); }},
    };
    return table;
  }
};

}  // namespace

ObjectRef createFileSystemObject() { return std::make_shared<FileSystemObject>(); }

}  // namespace tavrin::platform
