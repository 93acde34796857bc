/*
 * Keeps a per-thread stack of note takers, linked through outer_, in which only the innermost one
 * gets each newly read path.
 */
#include "platform/files/file_reads.h"

#include <algorithm>

namespace tavrin::platform {
namespace {

thread_local FileReadNotes* current = nullptr;

}  // namespace

FileReadNotes::FileReadNotes() : outer_(current) { current = this; }

FileReadNotes::~FileReadNotes() { current = outer_; }

void noteFileRead(const std::string& path) {
  FileReadNotes* notes = current;
  if (notes == nullptr) return;
  const bool known = std::any_of(notes->reads_.begin(), notes->reads_.end(),
                                 [&](const FileRead& read) { return read.path == path; });
  // A repeated read keeps the first identity, so a change between the two reads still shows.
  if (!known) notes->reads_.push_back({path, identityOf(path)});
}

}  // namespace tavrin::platform
