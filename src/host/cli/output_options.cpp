#include "host/cli/output_options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <string>

namespace tavrin::host {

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

}  // namespace tavrin::host
