/*
 * Wraps PCRE2: the constructor compiles a pattern once and sets its work limits, and find() runs
 * it over a subject and returns byte positions. PCRE2's error codes become script errors on both
 * paths, with "no match" the one negative result that is an ordinary answer. The compiled pattern
 * and limits are only read after construction, and each find() has its own match data, so searches
 * share nothing they write.
 */
#include "platform/scripting/pattern_matcher.h"

// Must come before the header: it makes plain names such as pcre2_compile stand for the 8-bit
// functions, whose offsets count bytes.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <string>

#include "platform/automation/error.h"

namespace tavrin::platform {
namespace {

// The low 16 bits, 0x1399, are 5017, the number scripts see for a syntax error.
constexpr std::uint32_t kRegexSyntax = 0x800A1399;

// Enough for any sensible page pattern over page-sized text, small enough that a runaway one stops in
// well under a second.
constexpr std::uint32_t kMatchLimit = 2'000'000;
constexpr std::uint32_t kDepthLimit = 5'000;
// PCRE2 takes this limit in KiB, so the product is 16 MiB.
constexpr std::uint32_t kHeapLimitKiB = 16 * 1024;

// ECMAScript rules where PCRE2's differ: \uXXXX and two-digit \xHH escapes, [] and [^] as classes, a
// back reference to a group not yet set matches nothing rather than failing, and $ without Multiline is
// the very end of the text, not also before a last line break.
std::uint32_t compileOptions(PatternOptions options) {
  // PCRE2_MATCH_INVALID_UTF lets a subject with broken UTF-8 be searched around the bad bytes;
  // without it the match would fail with an error.
  std::uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS |
                        PCRE2_MATCH_UNSET_BACKREF;
  if (options.ignoreCase) flags |= PCRE2_CASELESS;
  // Without Multiline, "a$" does not match "a" followed by a line break.
  flags |= options.multiline ? PCRE2_MULTILINE : PCRE2_DOLLAR_ENDONLY;
  return flags;
}

std::string errorMessage(int code) {
  PCRE2_UCHAR buffer[256];
  const int length = pcre2_get_error_message(code, buffer, sizeof buffer);
  // Negative when the code is unknown or the buffer too small; otherwise the length without the
  // closing NUL.
  if (length < 0) return "unknown error";
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

}  // namespace

// Owns both PCRE2 objects. Either may still be null if the constructor throws midway, and the free
// functions accept that.
struct PatternMatcher::Compiled {
  pcre2_code* code = nullptr;
  pcre2_match_context* limits = nullptr;
  std::uint32_t groupCount = 0;

  ~Compiled() {
    pcre2_match_context_free(limits);
    pcre2_code_free(code);
  }
};

PatternMatcher::PatternMatcher(std::string_view pattern, PatternOptions options)
    : compiled_(std::make_unique<Compiled>()) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  compiled_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                  compileOptions(options), &error, &offset, nullptr);
  if (compiled_->code == nullptr) {
    throw AutomationError(errsource::kRuntime, kRegexSyntax,
                          "Syntax error in regular expression: " + errorMessage(error) + " at offset " +
                              std::to_string(offset));
  }
  pcre2_pattern_info(compiled_->code, PCRE2_INFO_CAPTURECOUNT, &compiled_->groupCount);
  compiled_->limits = pcre2_match_context_create(nullptr);
  if (compiled_->limits == nullptr) raiseOutOfMemory();
  pcre2_set_match_limit(compiled_->limits, kMatchLimit);
  pcre2_set_depth_limit(compiled_->limits, kDepthLimit);
  pcre2_set_heap_limit(compiled_->limits, kHeapLimitKiB);
}

// Defined here because deleting a Compiled needs its full definition, which the header lacks.
PatternMatcher::~PatternMatcher() = default;

std::optional<PatternMatch> PatternMatcher::find(std::string_view subject, std::size_t from) const {
  // A start equal to the size is allowed, so that an empty match at the very end can be found;
  // beyond it PCRE2 would report a bad offset.
  if (from > subject.size()) return std::nullopt;
  const std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
      pcre2_match_data_create_from_pattern(compiled_->code, nullptr), &pcre2_match_data_free);
  if (!data) raiseOutOfMemory();
  // The whole subject is passed with a start offset, not a cut-off tail, so ^, \b and lookbehind
  // still see the text before `from`, and positions count from the subject's start.
  const int result = pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from,
                                 0, data.get(), compiled_->limits);
  if (result == PCRE2_ERROR_NOMATCH) return std::nullopt;
  if (result == PCRE2_ERROR_MATCHLIMIT || result == PCRE2_ERROR_DEPTHLIMIT || result == PCRE2_ERROR_HEAPLIMIT) {
    throw AutomationError(errsource::kRuntime, errnum::kOutOfStack,
                          "Out of stack space: the regular expression needs more work than a page may spend (" +
                              errorMessage(result) + ")");
  }
  if (result == PCRE2_ERROR_NOMEMORY) raiseOutOfMemory();
  if (result < 0) throw AutomationError(errsource::kRuntime, kRegexSyntax, "Regular expression: " + errorMessage(result));
  const PCRE2_SIZE* spans = pcre2_get_ovector_pointer(data.get());
  PatternMatch match;
  match.whole = {spans[0], spans[1] > spans[0] ? spans[1] - spans[0] : 0};  // \K can end a match before its start
  match.groups.resize(compiled_->groupCount);
  // `result` is one more than the highest group that was set. For "(a)|(b)|(c)" on "b" it is 3:
  // group 1 is unset, group 2 is stored, and group 3 is not visited and stays empty from the
  // resize.
  for (std::uint32_t group = 1; group <= compiled_->groupCount && group < static_cast<std::uint32_t>(result); ++group) {
    if (spans[2 * group] != PCRE2_UNSET) match.groups[group - 1] = MatchSpan{spans[2 * group], spans[2 * group + 1] - spans[2 * group]};
  }
  return match;
}

}  // namespace tavrin::platform
