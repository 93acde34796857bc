/*
 * Builds the text of a page's error report and of the location line in it.
 */
#include "host/pagerun/error_report.h"

#include <cstdio>

namespace tavrin::host {

std::string formatErrorReport(const platform::AutomationError& error, std::string_view location) {
  // Eight hex digits and the terminating null. The cast prints a negative number in its unsigned
  // form: -1 becomes ffffffff.
  char number[9];
  std::snprintf(number, sizeof number, "%08x", static_cast<unsigned>(error.number()));
  std::string report = error.source();
  report.append(" error '").append(number).append("'\n");
  report.append(error.reportedDescription()).append("\n");
  report.append(location).append("\n");
  return report;
}

std::string pageLocation(std::string_view url, std::size_t line) {
  return std::string(url) + ", line " + std::to_string(line);
}

}  // namespace tavrin::host
