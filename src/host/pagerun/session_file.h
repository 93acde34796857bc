#pragma once
// A session kept in a JSON file between runs of single pages, so that a page that
// uses Session can be tried from the command line.
//
// The file is one JSON object of the session's values by name. Text, Booleans,
// Null, numbers and one-dimensional arrays are JSON's own; a date is
// {"date": "2026-12-22T09:05:07"} and Empty is {"empty": true}. Whole numbers
// read back as Long where they fit, other numbers as Double.

#include <string>

#include "platform/pagehost/session_object.h"

namespace tavrin::host {

// Fills `session` from the file at `path`; a missing file is an empty session.
// A file that is no such object throws HostError naming the file and why.
void loadSessionFile(const std::string& path, platform::SessionState& session);

// Writes what `session` holds to `path`, whole or not at all; an abandoned session leaves an empty object.
void saveSessionFile(const std::string& path, const platform::SessionState& session);

}  // namespace tavrin::host
