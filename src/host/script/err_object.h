#pragma once
// The page's Err object: the last error that On Error Resume Next let pass.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/automation/error.h"
#include "platform/automation/object.h"

namespace tavrin::host {

class ErrObject final : public platform::Object {
 public:
  const platform::DispatchTable& members() const override;
  // "x = Err" and "If Err Then" read the number.
  std::string_view defaultMember() const override { return "Number"; }

  // Records a trapped error; HelpFile and HelpContext are kept only for the error Raise made.
  void set(const platform::AutomationError& error);
  void clear();

  // The number as pages see it: the language's own errors by their short
  // number (13), any other by its 32-bit value read as signed (-2147221501).
  std::int32_t number() const;
  const std::string& description() const { return description_; }
  const std::string& source() const { return source_; }
  const std::string& helpFile() const { return helpFile_; }
  std::int32_t helpContext() const { return helpContext_; }

  // The error Err.Raise raises: a short number becomes the language's own, an HRESULT the
  // language knows becomes its classic number. What the call leaves out stays as Err holds it.
  platform::AutomationError raise(platform::Args args);

 private:
  struct Help {
    std::uint32_t code;
    std::string file;
    std::int32_t context;
  };

  std::uint32_t code_ = 0;  // 0: no error
  std::string source_;
  std::string description_;
  std::string helpFile_;
  std::int32_t helpContext_ = 0;
  std::optional<Help> raisedHelp_;  // of the error Raise is throwing, until it is trapped
};

}  // namespace tavrin::host
