#include "host/output_target.h"

#include <unistd.h>
#include <CLI/CLI.hpp>

#include <charconv>
#include <filesystem>

#include "platform/page_abort.h"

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

void addMaxOutputOption(CLI::App& command, std::uint64_t& limit) {
  command
      .add_option("--max-output", limit,
                  "ends the page when its output would exceed BYTES (default: " + std::to_string(limit) + ")")
      ->type_name("BYTES")
      // Digits that fit: the option's own parser would take "-1" as the largest number and "" as 0.
      ->check([](const std::string& text) {
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        const bool number = !text.empty() && error == std::errc() && end == text.data() + text.size();
        return number ? std::string() : "is a number of bytes up to 18446744073709551615, not '" + text + "'";
      });
}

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
