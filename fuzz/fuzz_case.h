#pragma once
// What one fuzz input describes: a header of settings bytes, then the menu
// source. Each header byte picks a value from a short list of telling
// values, so a mutation of one byte swaps one setting; a missing byte means
// the default.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "menudata/tag_names.h"
#include "output/output_settings.h"
#include "platform/automation/error.h"
#include "platform/pagehost/page.h"

namespace tavrin::fuzz {

inline constexpr std::size_t kHeaderSize = 16;

struct FuzzCase {
  output::OutputSettings settings;
  menudata::TagNames tags;
  std::optional<std::string> separator;  // none: a left-out argument
  std::string_view source;
};

FuzzCase readFuzzCase(const std::uint8_t* data, std::size_t size);

// Page output that refuses to grow past a few megabytes: a deep menu may
// write the square of its depth, and one iteration must stay quick.
class BoundedSink final : public platform::OutputSink {
 public:
  void write(std::string_view text) override;
  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  std::string text_;
};

// Runs insertJS and insertMenu on the loaded document, each into a fresh
// sink, and checks what a complete output must look like. A failure must be
// an automation error that names its source and says what went wrong;
// anything else stops the fuzzer.
void writeMenuChecked(const FuzzCase& fuzzCase, const platform::ObjectRef& document);

// Stops the fuzzer unless `error` names its source and describes itself.
void requireClearError(const platform::AutomationError& error);

// Calls `load`, letting only a well-formed automation error through.
template <class Load>
void loadChecked(Load&& load) {
  try {
    load();
  } catch (const platform::AutomationError& error) {
    requireClearError(error);
  }
}

}  // namespace tavrin::fuzz
