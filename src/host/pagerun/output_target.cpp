#include "host/pagerun/output_target.h"

#include <unistd.h>

#include <filesystem>

#include "platform/automation/page_abort.h"

namespace tavrin::host {
namespace {

std::unique_ptr<platform::AtomicFile> openFile(const std::string& file) {
  if (file.empty()) return nullptr;
  const std::filesystem::path path(file);
  std::error_code ignored;  // a folder that cannot be made shows when the file is created in it
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
  return std::make_unique<platform::AtomicFile>(path);
}

}  // namespace

OutputTarget::OutputTarget(const std::string& file, std::uint64_t maxOutput)
    : file_(openFile(file)),
      descriptor_(file_ ? file_->descriptor() : STDOUT_FILENO, file_ ? file_->quotedName() : "standard output"),
      limited_(descriptor_, maxOutput) {}

void OutputTarget::finish() {
  descriptor_.flush();
  if (file_) file_->commit();
}

void OutputTarget::keepWhatWentOut() noexcept {
  if (file_) {
    file_.reset();
    return;
  }
  try {
    descriptor_.flush();
  } catch (const platform::PageAbort&) {
    // The reader is gone or the disk is full: the failure being reported already says so.
  }
}

}  // namespace tavrin::host
