#pragma once
// Dates as HTTP writes them: "Tue, 22 Dec 2026 09:41:20 GMT".

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::host::serve {

std::string formatHttpDate(std::time_t time);

// "Jan" for 0 to "Dec" for 11, as dates in HTTP and in logs name months.
std::string_view monthAbbreviation(int month);

// The current time, formatted once per second per thread.
const std::string& currentHttpDate();

// The preferred form only (the one every current client sends); anything else is no date.
std::optional<std::time_t> parseHttpDate(std::string_view text);

}  // namespace tavrin::host::serve
