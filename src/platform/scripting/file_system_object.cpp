/*
 * Gives scripts file checks, file properties and text streams, with every path passing through one
 * ScriptFiles value that holds the root. A path as the caller wrote it is first turned into a path
 * below that root by insidePath(), then looked at or opened by the confined-file functions, and
 * their error codes become script errors. FileSystemObject owns the ScriptFiles and replaces it
 * when confined; each FileItem carries its own copy. The path as written is kept alongside, for
 * messages and for later lookups.
 */
#include "platform/scripting/file_system_object.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "platform/automation/date_serial.h"
#include "platform/automation/error.h"
#include "platform/automation/object.h"
#include "platform/automation/page_diagnostics.h"
#include "platform/files/regular_file.h"
#include "platform/files/confined_file.h"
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

Value truth(bool value) { return Value(value ? kTrue : kFalse); }

enum class Existing { Truncate, Append, Refuse };

// The files a page reaches: those inside its root, opened through the same walk
// as every other file of the site. With no root, the whole file system is the
// root and its links are followed.
class ScriptFiles {
 public:
  ScriptFiles() = default;
  // An empty folder means the whole file system. Trailing slashes go, so "/srv/site//" becomes
  // "/srv/site" and physicalPath() can append to it, but a lone "/" is kept.
  explicit ScriptFiles(FileRoot root) : root_(std::move(root)) {
    if (root_.folder.empty()) root_ = {"/", true};
    while (root_.folder.size() > 1 && root_.folder.back() == '/') root_.folder.pop_back();
  }

  // Where `given` lies below the root; raises when it lies outside.
  std::string insidePath(std::string_view given) const {
    // The system would read a name only up to a NUL, and find another file.
    if (given.empty() || given.find('\0') != std::string_view::npos) raiseFileNotFound(given);
    std::error_code ignored;
    // A relative path is taken from the process's working directory. This step does not resolve
    // links; the outcome of the later walk reports those.
    const fs::path absolute = fs::absolute(nativePhysicalPath(given), ignored);
    const std::optional<std::string> inside = pathInsideRoot(root_, absolute.string());
    if (!inside) raiseDenied(given, "lies outside the site root " + root_.folder);
    return *inside;
  }

  // The physical path of a path below the root.
  std::string physicalPath(const std::string& inside) const {
    // Joining would double the slash when the root is "/". With the root "/srv/site", "/a.txt"
    // gives "/srv/site/a.txt", and "/" gives the root itself without a slash at its end.
    if (root_.folder == "/") return inside;
    return inside == "/" ? root_.folder : root_.folder + inside;
  }

  // The error of an open or a look at `given`, as the page sees it.
  [[noreturn]] void raiseOpenError(std::string_view given, const std::error_code& error) const {
    // The two errors of the confined walk come first, because they need their own wording;
    // otherwise they would end as a general access error.
    if (error == outsideRootError()) {
      raiseDenied(given, "lies outside the site root " + root_.folder + " (a link on its path leads out of it)");
    }
    if (error == linkNotFollowedError()) {
      raiseDenied(given, "is reached through a symbolic link, and links are not followed");
    }
    // "Not a directory" counts as not found as well: for "a.txt/b", where a.txt is a plain file,
    // there can be no such file.
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
      raiseFileNotFound(given);
    }
    raiseFileAccessError(given, error);
  }

  // The status of a file or folder; nothing when there is none, with the reason in `error`.
  std::optional<struct stat> statusOf(std::string_view given, std::error_code& error) const {
    // There are three outcomes: a status, nothing with the reason in `error`, or a raised error.
    // Raising covers a path outside the root, a refused link, and an empty path or one with a NUL,
    // which insidePath() rejects.
    const ConfinedFile found = statusInsideRoot(root_, insidePath(given));
    if (found.error == outsideRootError() || found.error == linkNotFollowedError()) raiseOpenError(given, found.error);
    error = found.error;
    if (error) return std::nullopt;
    return found.status;
  }

  bool fileExists(const std::string& given) const {
    // Tested here because insidePath() would raise for such a name, and an existence question
    // should answer False. A path outside the root still raises.
    if (given.empty() || given.find('\0') != std::string::npos) return false;
    std::error_code error;
    const std::optional<struct stat> status = statusOf(given, error);
    // A folder passes the look without an error, so the not-a-regular-file reason is filled in
    // below before the detail is written.
    if (status && S_ISREG(status->st_mode)) return true;
    // A caller asks when it means to open the file, so a "no" says why.
    if (!error) error = notRegularFileError();
    addPageDetail("The file \"" + nativePhysicalPath(given) + "\" cannot be opened: " + error.message());
    return false;
  }

  bool folderExists(const std::string& given) const {
    // Same early answer as in fileExists(), but a "no" here leaves no page detail.
    if (given.empty() || given.find('\0') != std::string::npos) return false;
    std::error_code error;
    const std::optional<struct stat> status = statusOf(given, error);
    return status && S_ISDIR(status->st_mode);
  }

  ObjectRef openForReading(const std::string& given) const {
    ConfinedFile file = openInsideRoot(root_, insidePath(given));
    // The type is judged by the status that came with the open, not by an earlier look at the
    // path, which might have described another file.
    if (!file.error && !S_ISREG(file.status.st_mode)) file.error = notRegularFileError();
    if (file.error) raiseOpenError(given, file.error);
    std::string bytes;
    // The rest of the file is read and decoded before the stream exists, so the stream works on a
    // text in memory and read errors surface here, not in later calls.
    if (const std::error_code error = readRest(file.descriptor.get(), bytes)) raiseFileAccessError(given, error);
    return openReadingStream(given, decodeFileText(std::move(bytes)));
  }

  // A file to write: made when `create` allows, else it must be there.
  ObjectRef openForWriting(const std::string& given, Existing existing, bool create) const {
    const std::string inside = insidePath(given);
    // `create` alone decides whether Truncate and Append may make the file. Refuse adds O_CREAT
    // itself, since O_EXCL needs it to fail on a file that is already there.
    int flags = create ? O_CREAT : 0;
    if (existing == Existing::Truncate) flags |= O_TRUNC;
    if (existing == Existing::Append) flags |= O_APPEND;
    if (existing == Existing::Refuse) flags |= O_CREAT | O_EXCL;
    ConfinedFile file = openForWritingInRoot(root_, inside, flags);
    // O_EXCL makes the check and the creation one step in the system, so no separate existence
    // test is needed before the open.
    if (file.error == std::errc::file_exists) {
      throw AutomationError(errsource::kFileSystem, errnum::kFileAlreadyExists, "File already exists: " + given);
    }
    if (file.error == std::errc::no_such_file_or_directory || file.error == std::errc::not_a_directory) {
      // The system gives the same error for a missing folder and a missing file, so the parent is
      // looked at to tell them apart. For "/logs/a.txt", no "/logs" folder gives "Path not found";
      // if it is there, the file itself is missing and may not be created.
      const ConfinedFile folder = statusInsideRoot(root_, fs::path(inside).parent_path().string());
      if (folder.error || !S_ISDIR(folder.status.st_mode)) raisePathNotFound(given);
      raiseFileNotFound(given);
    }
    if (file.error) raiseOpenError(given, file.error);
    // The descriptor moves into the stream, which owns it from here on.
    return openWritingStream(given, std::move(file.descriptor));
  }

  // OpenTextFile(path, [iomode 1, 2 or 8], [create], [format]); the format is read
  // from the file itself, and what is written is UTF-8.
  Value openTextFile(Args args) const {
    expectArgCount(args, 1, 4);
    const std::string path = toText(args[0]);
    const Value& mode = optionalArg(args, 1);
    const Value& create = optionalArg(args, 2);
    const Value& format = optionalArg(args, 3);
    const std::int16_t ioMode = mode.isMissing() ? kForReading : toInt16(mode);
    // Leaving out the third argument means the file must already exist.
    const bool mayCreate = !create.isMissing() && static_cast<bool>(toTruth(create));
    // The format is converted but its result dropped, so it selects no encoding.
    if (!format.isMissing()) toInt16(format);
    switch (ioMode) {
      case kForReading:
        if (mayCreate) {
          std::error_code missing;
          // Only a plain "no such file" leads to creation; other failures fall through to
          // openForReading(), which reports them.
          if (!statusOf(path, missing) && missing == std::errc::no_such_file_or_directory) {
            // The stream returned is dropped at once; the call only makes an empty file. Append
            // rather than Truncate matters if another process creates and fills the file after the
            // look above: its content stays.
            openForWriting(path, Existing::Append, true);
          }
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
  Value createTextFile(Args args) const {
    expectArgCount(args, 1, 3);
    const Value& overwrite = optionalArg(args, 1);
    const Value& unicode = optionalArg(args, 2);
    // Converted like the format of OpenTextFile, with no effect on what is written.
    if (!unicode.isMissing()) toTruth(unicode);
    // With no second argument an existing file is emptied; with False it is left alone and "File
    // already exists" is raised.
    const bool replace = overwrite.isMissing() || static_cast<bool>(toTruth(overwrite));
    return Value(openForWriting(toText(args[0]), replace ? Existing::Truncate : Existing::Refuse, true));
  }

 private:
  // `why` continues the sentence after the path, so it must begin with a verb, as in "lies outside
  // the site root".
  [[noreturn]] static void raiseDenied(std::string_view given, const std::string& why) {
    throw AutomationError(errsource::kFileSystem, errnum::kPermissionDenied,
                          "Permission denied: " + std::string(given) + " " + why);
  }

  FileRoot root_{"/", true};
};

// Breaks the time down in the server's local zone. The tm fields count years from 1900 and months
// from 0, so 124 and 0 stand for January 2024. localtime_r fills the caller's buffer, where
// localtime would share one between threads.
DateValue localDateOf(std::time_t seconds) {
  std::tm local{};
  localtime_r(&seconds, &local);
  return DateValue{
      toSerial({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec})};
}

// GetFile's file: Name, Path, Size, DateLastModified, OpenAsTextStream.
class FileItem final : public Object {
 public:
  // Stores paths but no status, so the object describes whatever lies at the path when a property
  // is read. `given` is used for each new lookup, `physical` for Name and Path. The copied
  // ScriptFiles keeps the root that was in force at GetFile.
  FileItem(ScriptFiles files, std::string given, std::string physical)
      : files_(std::move(files)), given_(std::move(given)), physical_(std::move(physical)) {}

  const DispatchTable& members() const override {
    static const DispatchTable table{
        {"Name", kGet,
         [](Object& self, MemberKind, Args args) -> Value {
           expectArgCount(args, 0, 0);
           // Cut from the stored path without touching the disk, so Name still answers after the
           // file is gone.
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
           // A double holds whole numbers exactly up to 2^53, while a 32-bit integer would
           // overflow at 2 GiB.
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
           // Fits this member's (mode, format) into OpenTextFile's (path, mode, create, format).
           // Create is fixed to False, so a file deleted since GetFile is reported missing, not
           // made anew.
           Value forwarded[] = {Value(item(self).given_), optionalArg(args, 0), Value(kFalse), optionalArg(args, 1)};
           return item(self).files_.openTextFile(forwarded);
         }},
    };
    return table;
  }

 private:
  static FileItem& item(Object& self) { return static_cast<FileItem&>(self); }

  // Looks the file up afresh on each call and raises "File not found" when it has disappeared in
  // the meantime.
  struct stat status() const {
    std::error_code error;
    const std::optional<struct stat> status = files_.statusOf(given_, error);
    if (!status) raiseFileNotFound(given_);
    return *status;
  }

  ScriptFiles files_;
  std::string given_;
  std::string physical_;
};

// The script-facing object: it converts arguments and leaves the file work to ScriptFiles. Until
// confineTo() is called, its root is the whole file system.
class FileSystemObject final : public Object, public RootConfinable {
 public:
  const DispatchTable& members() const override {
    static const DispatchTable table{
        {"FileExists", kCall | kGet,
         [](Object& self, MemberKind, Args args) -> Value {
           expectArgCount(args, 1, 1);
           return truth(files(self).fileExists(toText(args[0])));
         }},
        {"FolderExists", kCall | kGet,
         [](Object& self, MemberKind, Args args) -> Value {
           expectArgCount(args, 1, 1);
           return truth(files(self).folderExists(toText(args[0])));
         }},
        {"GetFile", kCall | kGet,
         [](Object& self, MemberKind, Args args) -> Value {
           expectArgCount(args, 1, 1);
           const ScriptFiles& reached = files(self);
           const std::string given = toText(args[0]);
           std::error_code error;
           const std::optional<struct stat> status = reached.statusOf(given, error);
           // A folder or device is reported as not found too, so a FileItem starts out naming a
           // regular file.
           if (!status || !S_ISREG(status->st_mode)) raiseFileNotFound(given);
           return Value(ObjectRef(
               std::make_shared<FileItem>(reached, given, reached.physicalPath(reached.insidePath(given)))));
         }},
        {"OpenTextFile", kCall | kGet,
         [](Object& self, MemberKind, Args args) { return files(self).openTextFile(args); }},
        {"CreateTextFile", kCall | kGet,
         [](Object& self, MemberKind, Args args) { return files(self).createTextFile(args); }},
    };
    return table;
  }

  // Every path then must lie inside `root`, and is opened through its walk.
  void confineTo(FileRoot root) override { files_ = ScriptFiles(std::move(root)); }
  bool alwaysConfined() const override { return true; }

 private:
  // Handlers get the set of files as const; only confineTo() replaces it.
  static const ScriptFiles& files(Object& self) { return static_cast<FileSystemObject&>(self).files_; }

  ScriptFiles files_;
};

}  // namespace

ObjectRef createFileSystemObject() { return std::make_shared<FileSystemObject>(); }

}  // namespace tavrin::platform
