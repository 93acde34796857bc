#include "platform/scripting/file_system_object.h"

#include <string>
#include <utility>

#include "platform/automation/error.h"
#include "platform/automation/object.h"
#include "platform/automation/page_abort.h"
#include "platform/automation/page_diagnostics.h"
#include "platform/files/confined_file.h"
#include "platform/files/regular_file.h"
#include "platform/files/virtual_path.h"
#include "platform/files/whole_file.h"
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

  // The whole file as UTF-8, one version of it even while another process rewrites it.
  std::string readAll() {
    WholeFile file = readWholeFile(file_.get());
    if (file.error == fileChangingError()) {
      throw PageAbort(PageAbort::Reason::FileChanging, "the file " + path_ + " kept changing while it was read");
    }
    if (file.error) raiseFileAccessError(path_, file.error);
    std::string text = decodeFileText(std::move(file.bytes));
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

class FileSystemObject final : public Object, public RootConfinable {
 public:
  void confineTo(FileRoot root) override { root_ = std::move(root); }

  const DispatchTable& members() const override {
    static const DispatchTable table{
        {"FileExists", kCall | kGet,
         [](Object& self, MemberKind, Args args) -> Value {
           expectArgCount(args, 1, 1);
           return Value(static_cast<FileSystemObject&>(self).fileExists(toText(args[0])) ? kTrue : kFalse);
         }},
        {"OpenTextFile", kCall | kGet,
         [](Object& self, MemberKind, Args args) -> Value {
           expectArgCount(args, 1, 2);
           const Value& mode = optionalArg(args, 1);
           if (!mode.isMissing() && toInt16(mode) != kForReading) {
             throw AutomationError(errsource::kFileSystem, errnum::kBadFileMode,
                                   "Bad file mode: only reading (1) is supported");
           }
           return Value(static_cast<FileSystemObject&>(self).openTextFile(toText(args[0])));
         }},
    };
    return table;
  }

 private:
  // Opened by the rule the read opens it by, so that a link out of the root is no file here either.
  bool fileExists(const std::string& path) const {
    // The system would read a name only up to a NUL, and find another file.
    if (path.find('\0') != std::string::npos) return false;
    const std::string native = nativePhysicalPath(path);
    const RegularFile file = openRegularFileInRoot(root_, native);
    if (!file.error || file.error == std::errc::permission_denied) return true;
    // A caller asks when it means to open the file, so a "no" says why.
    addPageDetail("The file \"" + native + "\" cannot be opened: " + file.error.message());
    return false;
  }

  ObjectRef openTextFile(std::string path) const {
    RegularFile file = openRegularFileInRoot(root_, nativePhysicalPath(path));
    if (file.error == std::errc::no_such_file_or_directory || file.error == std::errc::not_a_directory) {
      raiseFileNotFound(path);
    }
    if (file.error) raiseFileAccessError(path, file.error);
    return std::make_shared<TextStream>(std::move(path), std::move(file.descriptor));
  }

  FileRoot root_;
};

}  // namespace

ObjectRef createFileSystemObject() { return std::make_shared<FileSystemObject>(); }

}  // namespace tavrin::platform
