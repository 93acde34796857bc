#pragma once
// The layout of every help text: aligned columns, descriptions wrapped to fit 80 columns.

#include <CLI/CLI.hpp>

namespace tavrin::host {

inline constexpr std::size_t kHelpWidth = 80;
inline constexpr std::size_t kHelpNameColumn = 26;

class HelpFormatter final : public CLI::Formatter {
 public:
  HelpFormatter();
  std::string make_description(const CLI::App* command) const override;
  std::string make_option_opts(const CLI::Option* option) const override;
  std::string make_option_desc(const CLI::Option* option) const override;
  std::string make_subcommand(const CLI::App* command) const override;
};

// `text` broken at spaces into lines of at most `width` characters; a word
// longer than that stands on a line of its own.
std::string wrapText(std::string_view text, std::size_t width);

}  // namespace tavrin::host
