/*
 * Lays out help texts by overriding parts of CLI11's formatter. A command's own description is
 * wrapped to 80 columns, while option and subcommand descriptions get the 54 columns that remain
 * right of the 26-column name column.
 */
#include "host/cli/help_formatter.h"

namespace tavrin::host {

HelpFormatter::HelpFormatter() {
  column_width(kHelpNameColumn);
  label("SUBCOMMAND", "COMMAND");
}

std::string HelpFormatter::make_description(const CLI::App* command) const {
  const std::string description = command->get_description();
  return description.empty() ? std::string() : wrapText(description, kHelpWidth) + "\n";
}

std::string HelpFormatter::make_option_opts(const CLI::Option* option) const {
  // A positional's name says what it is; its usage line says that it is required.
  return option->nonpositional() ? CLI::Formatter::make_option_opts(option) : std::string();
}

std::string HelpFormatter::make_option_desc(const CLI::Option* option) const {
  return wrapText(CLI::Formatter::make_option_desc(option), kHelpWidth - kHelpNameColumn);
}

std::string HelpFormatter::make_subcommand(const CLI::App* command) const {
  std::string line = "  " + command->get_name();
  // A line that fills the name column still gets one space before its description: with 30
  // characters it grows to 31. Continuation lines keep the indent of 26.
  line.resize(std::max(line.size() + 1, kHelpNameColumn), ' ');
  std::string description = wrapText(command->get_description(), kHelpWidth - kHelpNameColumn);
  // Continuing from at + 1 passes the newline just handled; the inserted spaces contain none, so
  // the search ends.
  for (std::size_t at = description.find('\n'); at != std::string::npos; at = description.find('\n', at + 1)) {
    description.insert(at + 1, kHelpNameColumn, ' ');
  }
  return line + description + "\n";
}

std::string wrapText(std::string_view text, std::size_t width) {
  std::string wrapped;
  std::size_t lineLength = 0;
  while (!text.empty()) {
    const std::size_t end = text.find(' ');
    const std::string_view word = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Runs of spaces give empty words; skipping them collapses each run to one space or one line
    // break.
    if (word.empty()) continue;
    // The extra 1 is the joining space: at width 10, words of 5 and 4 characters make exactly 10
    // and share a line.
    if (lineLength > 0 && lineLength + 1 + word.size() > width) {
      wrapped += '\n';
      lineLength = 0;
    } else if (lineLength > 0) {
      wrapped += ' ';
      ++lineLength;
    }
    wrapped.append(word);
    lineLength += word.size();
  }
  return wrapped;
}

}  // namespace tavrin::host
