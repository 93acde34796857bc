#pragma once
// Where a command's page output goes: standard output, or a file written whole,
// streamed either way and bounded by the page's output limit.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/files/atomic_file.h"
#include "platform/pagehost/descriptor_sink.h"
#include "platform/pagehost/output_sink.h"

namespace tavrin::host {

// 1 GiB: far above any real menu, far below what a runaway one writes.
inline constexpr std::uint64_t kDefaultMaxOutput = std::uint64_t{1} << 30;

class OutputTarget {
 public:
  // `file` empty: standard output. A file is written beside itself and appears
  // only at finish(); its folder is created when missing.
  OutputTarget(const std::string& file, std::uint64_t maxOutput);
  OutputTarget(const OutputTarget&) = delete;
  OutputTarget& operator=(const OutputTarget&) = delete;

  // What the page writes to: past the limit it throws PageAbort (OutputLimit),
  // and a refused write throws PageAbort (WriteFailed).
  platform::OutputSink& sink() { return limited_; }
  // Everything out, and the file in place under its name. Without it nothing
  // more goes out: what is buffered is dropped, and so is a file.
  void finish();
  // After an abort: what the page wrote so far still reaches standard output;
  // a file is dropped, its old version left as it was. Never throws.
  void keepWhatWentOut() noexcept;

 private:
  std::unique_ptr<platform::AtomicFile> file_;
  platform::DescriptorSink descriptor_;
  platform::LimitedSink limited_;
};

}  // namespace tavrin::host
