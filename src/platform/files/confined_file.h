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

// The status of what `insidePath` names, reached as openInsideRoot reaches it,
// without opening it (a file one may not read has a status too); the descriptor
// stays empty unless a link had to be followed to it.
ConfinedFile statusInsideRoot(const FileRoot& root, std::string_view insidePath);

// Opens the regular file `insidePath` names for writing, with `flags` of
// O_CREAT, O_EXCL, O_TRUNC and O_APPEND: its folder is walked to as
// openInsideRoot walks, and the file is opened relative to that folder without
// following a link. Under root.followLinks a link is written through when it
// leads to a regular file inside the root; a new file is never made through one.
ConfinedFile openForWritingInRoot(const FileRoot& root, std::string_view insidePath, int flags);

// What an object that opens files by path takes to confine them to a root.
class RootConfinable {
 public:
  virtual void confineTo(FileRoot root) = 0;
  // Whether it stays inside its site's folder even where a host opens other
  // files as they stand, as an object that writes files does.
  virtual bool alwaysConfined() const { return false; }

 protected:
  ~RootConfinable() = default;
};

// openRegularFile for a physical path that must lie inside `root`; with no
// root folder, openRegularFile itself.
RegularFile openRegularFileInRoot(const FileRoot& root, std::string_view physicalPath);

// The identity of the regular file that openRegularFileInRoot would open now; nothing when it would open none.
std::optional<FileIdentity> identityInRoot(const FileRoot& root, const std::string& physicalPath);

}  // namespace tavrin::platform
