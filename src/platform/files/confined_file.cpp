#include "platform/files/confined_file.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

#include "platform/files/virtual_path.h"

namespace tavrin::platform {
namespace {

enum class RootError { Outside = 1, Link };

class RootCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "site folder"; }
  std::string message(int code) const override {
    return code == static_cast<int>(RootError::Outside) ? "it lies outside the site folder"
                                                        : "it is a symbolic link, and links are not followed";
  }
};

const RootCategory& rootCategory() {
  static const RootCategory category;
  return category;
}

// As the kernel counts them before it gives up on a path.
constexpr int kMaxLinks = 40;

std::error_code systemError(int error) { return {error, std::system_category()}; }

// Adds the segments of `path` to `names`, resolving "." and ".."; false when ".." climbs above them all.
bool appendNames(std::vector<std::string>& names, std::string_view path) {
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (names.empty()) return false;
      names.pop_back();
      continue;
    }
    names.emplace_back(name);
  }
  return true;
}

// "/a/b" for {"a", "b"}; "/" for none.
std::string joinedPath(const std::vector<std::string>& names) {
  std::string path(1, '/');
  for (const std::string& name : names) {
    if (path.size() > 1) path.push_back('/');
    path += name;
  }
  return path;
}

std::optional<std::string> below(std::string_view folder, std::string_view path) {
  if (path == folder) return "/";
  if (folder == "/") return std::string(path);
  if (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/') {
    return std::string(path.substr(folder.size()));
  }
  return std::nullopt;
}

// An absolute link target inside the root, as written or under the root's real path.
std::optional<std::string> targetInsideRoot(const FileRoot& root, std::string_view target) {
  if (std::optional<std::string> inside = pathInsideRoot(root, target)) return inside;
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(root.folder.c_str(), nullptr), &std::free);
  if (!real) return std::nullopt;
  return pathInsideRoot({real.get(), root.followLinks}, target);
}

std::optional<std::string> readLink(int folder, const std::string& name) {
  char target[PATH_MAX];
  const ssize_t length = ::readlinkat(folder, name.c_str(), target, sizeof target);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof target) return std::nullopt;
  return std::string(target, static_cast<std::size_t>(length));
}

bool isLink(int folder, const std::string& name) {
  struct stat status {};
  return ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
}

}  // namespace

std::error_code outsideRootError() { return {static_cast<int>(RootError::Outside), rootCategory()}; }

std::error_code linkNotFollowedError() { return {static_cast<int>(RootError::Link), rootCategory()}; }

std::optional<std::string> pathInsideRoot(const FileRoot& root, std::string_view physicalPath) {
  if (root.folder.empty() || physicalPath.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string native = nativePhysicalPath(physicalPath);
  if (native.empty() || native.front() != '/') return std::nullopt;
  std::vector<std::string> names;
  if (!appendNames(names, native)) return std::nullopt;
  std::string folder = nativePhysicalPath(root.folder);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return below(folder, joinedPath(names));
}

ConfinedFile openInsideRoot(const FileRoot& root, std::string_view insidePath) {
  ConfinedFile result;
  std::vector<std::string> names;
  if (insidePath.find('\0') != std::string_view::npos) {
    result.error = std::make_error_code(std::errc::no_such_file_or_directory);
    return result;
  }
  if (!appendNames(names, insidePath)) {
    result.error = outsideRootError();
    return result;
  }
  const auto openRoot = [&] { return FileDescriptor(::open(root.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)); };
  FileDescriptor current = openRoot();
  if (!current) {
    result.error = systemError(errno);
    return result;
  }
  std::deque<std::string> rest(names.begin(), names.end());
  std::vector<std::string> walked;
  int links = 0;
  while (!rest.empty()) {
    const std::string name = std::move(rest.front());
    rest.pop_front();
    // Folders on the way are opened for their path only, so a folder one may enter but not list still works.
    const int flags = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | (rest.empty() ? O_RDONLY | O_NONBLOCK : O_PATH | O_DIRECTORY);
    FileDescriptor next(::openat(current.get(), name.c_str(), flags));
    if (next) {
      walked.push_back(name);
      current = std::move(next);
      continue;
    }
    const int error = errno;
    if ((error != ELOOP && error != ENOTDIR) || !isLink(current.get(), name)) {
      // A socket cannot be opened at all: say what it is rather than "No such device".
      result.error = error == ENXIO ? notRegularFileError() : systemError(error);
      return result;
    }
    if (!root.followLinks) {
      result.error = linkNotFollowedError();
      return result;
    }
    const std::optional<std::string> target = readLink(current.get(), name);
    if (++links > kMaxLinks || !target) {
      result.error = systemError(ELOOP);
      return result;
    }
    // The target replaces the link's name: what is left of the path goes on from where it leads.
    std::vector<std::string> resolved;
    if (target->starts_with('/')) {
      const std::optional<std::string> inside = targetInsideRoot(root, *target);
      if (!inside) {
        result.error = outsideRootError();
        return result;
      }
      appendNames(resolved, *inside);
    } else {
      resolved = walked;
      if (!appendNames(resolved, *target)) {
        result.error = outsideRootError();
        return result;
      }
    }
    rest.insert(rest.begin(), resolved.begin(), resolved.end());
    walked.clear();
    current = openRoot();
    if (!current) {
      result.error = systemError(errno);
      return result;
    }
  }
  if (::fstat(current.get(), &result.status) != 0) {
    result.error = systemError(errno);
    return result;
  }
  if (S_ISREG(result.status.st_mode)) {
    const int flags = ::fcntl(current.get(), F_GETFL);
    if (flags == -1 || ::fcntl(current.get(), F_SETFL, flags & ~O_NONBLOCK) == -1) {
      result.error = systemError(errno);
      return result;
    }
  }
  result.insidePath = joinedPath(walked);
  result.descriptor = std::move(current);
  return result;
}

namespace {

// The folder that holds what `insidePath` names, opened as openInsideRoot opens it, and that thing's name.
struct ConfinedParent {
  ConfinedFile folder;
  std::string name;  // empty for the root itself
};

ConfinedParent openParentInRoot(const FileRoot& root, std::string_view insidePath) {
  ConfinedParent parent;
  std::vector<std::string> names;
  if (insidePath.find('\0') != std::string_view::npos) {
    parent.folder.error = std::make_error_code(std::errc::no_such_file_or_directory);
    return parent;
  }
  if (!appendNames(names, insidePath)) {
    parent.folder.error = outsideRootError();
    return parent;
  }
  if (!names.empty()) {
    parent.name = std::move(names.back());
    names.pop_back();
  }
  parent.folder = openInsideRoot(root, joinedPath(names));
  if (!parent.folder.error && !S_ISDIR(parent.folder.status.st_mode)) {
    parent.folder.error = std::make_error_code(std::errc::not_a_directory);
  }
  return parent;
}

std::string childPath(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

}  // namespace

ConfinedFile statusInsideRoot(const FileRoot& root, std::string_view insidePath) {
  ConfinedParent parent = openParentInRoot(root, insidePath);
  if (parent.folder.error || parent.name.empty()) {
    parent.folder.descriptor = FileDescriptor();
    return std::move(parent.folder);
  }
  ConfinedFile result;
  result.insidePath = childPath(parent.folder.insidePath, parent.name);
  if (::fstatat(parent.folder.descriptor.get(), parent.name.c_str(), &result.status, AT_SYMLINK_NOFOLLOW) != 0) {
    result.error = systemError(errno);
  } else if (S_ISLNK(result.status.st_mode)) {
    if (!root.followLinks) {
      result.error = linkNotFollowedError();
      return result;
    }
    return openInsideRoot(root, result.insidePath);
  }
  return result;
}

ConfinedFile openForWritingInRoot(const FileRoot& root, std::string_view insidePath, int flags) {
  ConfinedParent parent = openParentInRoot(root, insidePath);
  ConfinedFile result;
  if (parent.folder.error) {
    result.error = parent.folder.error;
    return result;
  }
  if (parent.name.empty()) {
    result.error = notRegularFileError();
    return result;
  }
  const int folder = parent.folder.descriptor.get();
  // Opened without waiting, so a FIFO without a reader says so rather than hanging the caller.
  FileDescriptor file(
      ::openat(folder, parent.name.c_str(), flags | O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644));
  if (!file) {
    const int error = errno;
    if (error != ELOOP || !isLink(folder, parent.name)) {
      result.error = error == ENXIO || error == EISDIR ? notRegularFileError() : systemError(error);
      return result;
    }
    if (!root.followLinks) {
      result.error = linkNotFollowedError();
      return result;
    }
    // Where the link leads is walked to like any path, then written without following anything more.
    const ConfinedFile target = openInsideRoot(root, childPath(parent.folder.insidePath, parent.name));
    if (target.error) {
      result.error = target.error;
      return result;
    }
    if (!S_ISREG(target.status.st_mode)) {
      result.error = notRegularFileError();
      return result;
    }
    return openForWritingInRoot({root.folder, false}, target.insidePath, flags & ~(O_CREAT | O_EXCL));
  }
  if (::fstat(file.get(), &result.status) != 0) {
    result.error = systemError(errno);
    return result;
  }
  if (!S_ISREG(result.status.st_mode)) {
    result.error = notRegularFileError();
    return result;
  }
  const int current = ::fcntl(file.get(), F_GETFL);
  if (current == -1 || ::fcntl(file.get(), F_SETFL, current & ~O_NONBLOCK) == -1) {
    result.error = systemError(errno);
    return result;
  }
  result.insidePath = childPath(parent.folder.insidePath, parent.name);
  result.descriptor = std::move(file);
  return result;
}

RegularFile openRegularFileInRoot(const FileRoot& root, std::string_view physicalPath) {
  if (root.folder.empty()) return openRegularFile(physicalPath);
  RegularFile file;
  const std::optional<std::string> inside = pathInsideRoot(root, physicalPath);
  if (!inside) {
    file.error = outsideRootError();
    return file;
  }
  ConfinedFile opened = openInsideRoot(root, *inside);
  if (opened.error) {
    file.error = opened.error;
  } else if (!S_ISREG(opened.status.st_mode)) {
    file.error = notRegularFileError();
  } else {
    file.descriptor = std::move(opened.descriptor);
  }
  return file;
}

// Asked of every file a cached page was made from on every request, so a plain file below plain folders is
// looked at by name, without opening anything; a link on the way, or anything else that is not plainly a
// readable file, takes the opening walk, which decides as it does for a read. A folder swapped for a link
// between two looks can only make the answer stale, never let a read out of the root: reads take the walk.
std::optional<FileIdentity> identityInRoot(const FileRoot& root, const std::string& physicalPath) {
  if (root.folder.empty()) return identityOf(physicalPath);
  std::vector<std::string> names;
  if (const std::optional<std::string> inside = pathInsideRoot(root, physicalPath);
      inside && appendNames(names, *inside) && !names.empty()) {
    std::string path = root.folder;
    struct stat status {};
    bool plain = true;
    for (std::size_t index = 0; plain && index < names.size(); ++index) {
      if (path.empty() || path.back() != '/') path.push_back('/');
      path += names[index];
      const bool last = index + 1 == names.size();
      plain = ::fstatat(AT_FDCWD, path.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
              (last ? S_ISREG(status.st_mode) : S_ISDIR(status.st_mode));
    }
    if (plain && ::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0) {
      return identityOf(status);
    }
  }
  const RegularFile file = openRegularFileInRoot(root, physicalPath);
  struct stat status {};
  if (file.error || ::fstat(file.descriptor.get(), &status) != 0) return std::nullopt;
  return identityOf(status);
}

}  // namespace tavrin::platform
