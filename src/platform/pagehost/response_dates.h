#pragma once
// Dates in the head of a response: Expires and cookie expiry, in the one form HTTP reads.

#include <chrono>
#include <string>

#include "platform/automation/value.h"

namespace tavrin::platform {

// "Wed, 01 Jan 2031 00:00:00 GMT" for a moment of the system clock.
std::string httpDate(std::chrono::system_clock::time_point moment);

// The moment a page's date means: a date value, a number of days as a date
// holds them, or ISO text, read as the server's local time. Anything else
// raises "Type mismatch".
std::chrono::system_clock::time_point momentOfPageDate(const Value& date);

}  // namespace tavrin::platform
