#pragma once
// Which files of a site are published: never the sources of its scripts, nor
// dot-files, nor what the operator denies.

#include <string>
#include <string_view>
#include <vector>

namespace tavrin::host::serve {

struct PublishRules {
  std::vector<std::string> deny;  // --deny globs
  bool allowDotfiles = false;     // names starting with "." may be answered (.well-known)
};

// `.asp` in any letter case: run, never sent.
bool isPageName(std::string_view path);

// Script that only runs inside a page (`.inc`, `.asa`, and `global.asa` with
// them), in any letter case: neither sent nor run.
bool isScriptSourceName(std::string_view path);

// Whether a request may reach `path` ("/a/b", a path inside the site): no
// segment starts with "." unless dot-files are allowed, and no deny glob
// matches. A glob holding "/" matches the whole path from the root ("*" crosses
// folders: "/private/*"); any other matches each segment ("*.bak", "drafts").
// Letter case does not matter, so that no spelling gets past a rule.
bool isPublished(const PublishRules& rules, std::string_view path);

}  // namespace tavrin::host::serve
