#include "platform/scripting/file_system_object.h"

#include <filesystem>
#include <string>
#include <utility>

#include "platform/automation/error.h"
#include "platform/automation/object.h"
#include "platform/automation/page_diagnostics.h"
#include "platform/files/regular_file.h"
#include "platform/files/virtual_path.h"
#include "platform/text/text_decoding.h"

namespace tavrin::platform {
namespace {

// Both name the file as the caller wrote it.
[[noreturn]] void raiseFileNotFound(std::string_view path) {
  throw AutomationError(errsource::kFileSystem, errnum::kFileNotFound, "File not found: " + std::string(path));
}

// The reason is the system's (or "not a regular file" for a device, a FIFO, a socket or a folder).
[[noreturn]] void raiseFileAccessError(std::string_view path, const std::error_code& reason) {
  throw AutomationError(errsource::kFileSystem, errnum::kPathFileAccess,
                        "Path/File access error: " + std::string(path) + " (" + reason.message() + ")");
}

// A file opened for reading; the file is closed when the last reference goes.
class TextStream final : public Object {
 public:
  TextStream(std::string path, FileDescriptor file) : path_(std::move(path)), file_(std::move(file)) {}

  const DispatchTable& members() const override {
    static const DispatchTable table{
        {"readAll", kCall | kGet,
         [](Object& self, MemberKind, Args args) -> Value {
           expectArgCount(args, 0, 0);
           return Value(static_cast<TextStream&>(self).readAll());
         }},
    };
    return table;
  }

  // Everything from the current position to the end, as UTF-8.
  std::string readAll() {
    std::string bytes;
    if (const std::error_code error = readRest(file_.get(), bytes)) raiseFileAccessError(path_, error);
    std::string text = decodeFileText(std::move(bytes));
    warnAboutLineFeedsOnly(text);
    return text;
  }

  // Text files here are menus, whose lines end in CR LF; with LF alone the whole file is one line.
  void warnAboutLineFeedsOnly(std::string_view text) const {
    if (text.find('\n') == std::string_view::npos || text.find("\r\n") != std::string_view::npos) return;
    const std::string native = nativePhysicalPath(path_);
    addPageWarning("The file \"" + native +
                       "\" has LF line ends only, so as a text menu it is one line: the format ends lines in CR LF. "
                       "Convert it with sed -i 's/$/\\r/' " +
                       native,
                   PageDiagnostics::Topic::LineEnds);
  }

 private:
  std::string path_;  // for messages
  FileDescriptor file_;
};

class FileSystemObject final : public Object {
 public:
  const DispatchTable& members() const override {
    static const DispatchTable table{
        {"FileExists", kCall | kGet,
         [](Object&, MemberKind, Args args) -> Value {
           expectArgCount(args, 1, 1);
           return Value(fileExists(toText(args[0])) ? kTrue : kFalse);
         }},
        {"OpenTextFile", kCall | kGet,
         [](Object&, MemberKind, Args args) -> Value {
           expectArgCount(args, 1, 2);
           const Value& mode = optionalArg(args, 1);
           if (!mode.isMissing() && toInt16(mode) != kForReading) {
             throw AutomationError(errsource::kFileSystem, errnum::kBadFileMode,
                                   "Bad file mode: only reading (1) is supported");
           }
           return Value(openTextFile(toText(args[0])));
         }},
    };
    return table;
  }

 private:
  static bool fileExists(const std::string& path) {
    // The system would read a name only up to a NUL, and find another file.
    if (path.find('\0') != std::string::npos) return false;
    const std::string native = nativePhysicalPath(path);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(native, error);
    if (std::filesystem::is_regular_file(status)) return true;
    // A caller asks when it means to open the file, so a "no" says why.
    if (!error) error = notRegularFileError();
    addPageDetail("The file \"" + native + "\" cannot be opened: " + error.message());
    return false;
  }

  static ObjectRef openTextFile(std::string path) {
    RegularFile file = openRegularFile(nativePhysicalPath(path));
    if (file.error == std::errc::no_such_file_or_directory || file.error == std::errc::not_a_directory) {
      raiseFileNotFound(path);
    }
    if (file.error) raiseFileAccessError(path, file.error);
    return std::make_shared<TextStream>(std::move(path), std::move(file.descriptor));
  }
};

}  // namespace

ObjectRef createFileSystemObject() { return std::make_shared<FileSystemObject>(); }

}  // namespace tavrin::platform
