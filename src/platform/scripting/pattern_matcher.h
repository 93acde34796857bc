#pragma once
// Regular-expression matching over UTF-8 text with the pattern rules page scripts use
// (ECMAScript-style), bounded in work so that a pattern that backtracks without end
// fails with an error instead of holding the page.

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tavrin::platform {

struct PatternOptions {
  bool ignoreCase = false;
  bool multiline = false;  // ^ and $ at every line, not only the text's ends
};

// Where a match or one of its groups lies, in bytes of the subject.
struct MatchSpan {
  std::size_t start = 0;
  std::size_t length = 0;
};

struct PatternMatch {
  MatchSpan whole;
  std::vector<std::optional<MatchSpan>> groups;  // one per capturing group; empty for one that took no part
};

// One compiled pattern; safe to use from several threads at once.
class PatternMatcher {
 public:
  // Raises "Syntax error in regular expression" (5017) with the reason and where it stands.
  PatternMatcher(std::string_view pattern, PatternOptions options);
  ~PatternMatcher();
  PatternMatcher(const PatternMatcher&) = delete;
  PatternMatcher& operator=(const PatternMatcher&) = delete;

  // The first match at or after byte `from`; a match that needs too much work raises
  // "Out of stack space" (28) naming the limit.
  std::optional<PatternMatch> find(std::string_view subject, std::size_t from) const;

 private:
  struct Compiled;
  std::unique_ptr<Compiled> compiled_;
};

}  // namespace tavrin::platform
