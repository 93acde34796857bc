#pragma once
// The page's Err object: the last error that On Error Resume Next let pass.

#include <cstdint>
#include <string>

#include "platform/automation/error.h"
#include "platform/automation/object.h"

namespace tavrin::host {

class ErrObject final : public platform::Object {
 public:
  const platform::DispatchTable& members() const override;

  // Records a trapped error.
  void set(const platform::AutomationError& error);
  void clear();

  // The number as pages see it: the language's own errors by their short
  // number (13), any other by its 32-bit value read as signed (-2147221501).
  std::int32_t number() const;
  const std::string& description() const { return description_; }
  const std::string& source() const { return source_; }

  // The error Err.Raise raises: a short number becomes the language's own.
  static platform::AutomationError raised(std::int32_t number, std::string source, std::string description);

 private:
  std::uint32_t code_ = 0;  // 0: no error
  std::string source_;
  std::string description_;
};

}  // namespace tavrin::host
