#pragma once
// Opening files that must lie inside one folder, a site's root: the path is
// walked from the root one folder at a time, each opened without following a
// link, so that no link, wherever it stands, leads a caller out of the root.
// The server, includes, menu files and the file-system object all open their
// files through here, so one rule decides for all of them.

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/files/file_descriptor.h"
#include "platform/files/file_identity.h"
#include "platform/files/regular_file.h"

namespace tavrin::platform {

struct FileRoot {
  std::string folder;        // absolute; empty: no folder confines the files
  bool followLinks = false;  // links whose target stays inside the folder are followed
};

// A file or folder opened inside a root, or why it could not be.
struct ConfinedFile {
  FileDescriptor descriptor;  // a regular file is open for reading; a folder only for fstat and its path
  struct stat status {};
  std::string insidePath;  // where it lies below the root once links are followed: "/" or "/a/b.txt"
  std::error_code error;
};

// The error for a path or a link target that leads out of the root.
std::error_code outsideRootError();
// The error for a link met while links are not followed.
std::error_code linkNotFollowedError();

// The path of `physicalPath` ("\" counts as "/") below root.folder, as "/a/b";
// nothing when it lies elsewhere or root.folder is empty.
std::optional<std::string> pathInsideRoot(const FileRoot& root, std::string_view physicalPath);

// Opens what `insidePath` ("/"-separated names below root.folder) names. Links
// are refused (linkNotFollowedError) unless root.followLinks, and then followed
// only while their target stays inside (outsideRootError otherwise). A FIFO,
// device or socket is opened without blocking and left for the caller to refuse.
ConfinedFile openInsideRoot(const FileRoot& root, std::string_view insidePath);

// What an object that opens files by path takes to confine them to a root.
class RootConfinable {
 public:
  virtual void confineTo(FileRoot root) = 0;

 protected:
  ~RootConfinable() = default;
};

// openRegularFile for a physical path that must lie inside `root`; with no
// root folder, openRegularFile itself.
RegularFile openRegularFileInRoot(const FileRoot& root, std::string_view physicalPath);

// The identity of the regular file that openRegularFileInRoot would open now; nothing when it would open none.
std::optional<FileIdentity> identityInRoot(const FileRoot& root, const std::string& physicalPath);

}  // namespace tavrin::platform
