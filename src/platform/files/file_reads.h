#pragma once
// The files a page reads while it runs, noted on the page's thread for a cache
// that keeps what came of them: each identity is taken before its file is read,
// so that any later change of the file shows as a change of identity.

#include <optional>
#include <string>
#include <vector>

#include "platform/files/file_identity.h"

namespace tavrin::platform {

struct FileRead {
  std::string path;                       // as opened
  std::optional<FileIdentity> identity;  // none: there was no such file
};

// Notes, while it lives, the reads of its own thread; one made inside another takes them instead.
class FileReadNotes {
 public:
  FileReadNotes();
  ~FileReadNotes();
  FileReadNotes(const FileReadNotes&) = delete;
  FileReadNotes& operator=(const FileReadNotes&) = delete;

  // Each file once, in the order first read.
  const std::vector<FileRead>& reads() const { return reads_; }

 private:
  friend void noteFileRead(const std::string& path);
  std::vector<FileRead> reads_;
  FileReadNotes* outer_;
};

// Called by whatever reads a file for a page, before it reads it; nothing happens when nobody notes.
void noteFileRead(const std::string& path);

}  // namespace tavrin::platform
