/*
 * Tests whether a file exists and opens files for reading, through objects whose members are
 * listed by name in dispatch tables. The first object converts the path to native form, checks
 * what it names and hands the open file to a second object, which reads and decodes the bytes only
 * when asked. Failures while opening or reading raise errors that carry the path as given, whereas
 * the existence test simply answers false.
 */
#include "platform/file_system_object.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "platform/error.h"
#include "platform/text_decoding.h"
#include "platform/virtual_path.h"

namespace tavrin::platform {
namespace {

// The only mode of `OpenTextFile`.
constexpr std::int16_t kForReading = 1;

// Both name the file as the caller wrote it.
[[noreturn]] void raiseFileNotFound(std::string_view path) {
  throw AutomationError(errsource::kFileSystem, errnum::kFileNotFound, "File not found: " + std::string(path));
}

[[noreturn]] void raiseFileAccessError(std::string_view path) {
  throw AutomationError(errsource::kFileSystem, errnum::kPathFileAccess,
                        "Path/File access error: " + std::string(path));
}

// A file opened for reading; the file is closed when the last reference goes.
class TextStream final : public Object {
 public:
  TextStream(std::string path, std::ifstream file) : path_(std::move(path)), file_(std::move(file)) {}

  const DispatchTable& members() const override {
    // One table serves every instance, so the handler captures nothing and reaches its stream
    // through self, which must be a TextStream for the cast to hold.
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
    char buffer[64 * 1024];
    // The last, short read sets the fail state yet still delivers bytes, so gcount keeps the tail:
    // 70000 bytes arrive as 65536, then 4464, then 0, which ends the loop.
    while (file_.read(buffer, sizeof buffer) || file_.gcount() > 0) {
      bytes.append(buffer, static_cast<std::size_t>(file_.gcount()));
    }
    // Reaching the end sets failbit too, so only badbit tells a real read error from a finished
    // file.
    if (file_.bad()) raiseFileAccessError(path_);
    return decodeFileText(bytes);
  }

 private:
  std::string path_;  // for messages
  std::ifstream file_;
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
           // A mode left out counts as reading; any other mode is refused before the path is
           // looked at.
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
    std::error_code error;
    // With an error code passed in, a failed lookup gives false instead of throwing; a folder
    // gives false as well.
    return std::filesystem::is_regular_file(nativePhysicalPath(path), error);
  }

  static ObjectRef openTextFile(std::string path) {
    const std::filesystem::path native = nativePhysicalPath(path);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(native, error);
    if (!std::filesystem::exists(status)) raiseFileNotFound(path);
    // A folder opens like a file here but cannot be read as one.
    if (std::filesystem::is_directory(status)) raiseFileAccessError(path);
    // Binary mode keeps the bytes unchanged for the decoder in readAll.
    std::ifstream file(native, std::ios::binary);
    if (!file) raiseFileAccessError(path);
    return std::make_shared<TextStream>(std::move(path), std::move(file));
  }
};

}  // namespace

ObjectRef createFileSystemObject() { return std::make_shared<FileSystemObject>(); }

}  // namespace tavrin::platform
