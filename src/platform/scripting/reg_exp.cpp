/*
 * Runs regular expressions for scripts, for testing, replacing or listing matches. RegExp holds
 * the pattern and options, compiles them at the first search and keeps the result until a setter
 * drops it. Its three operations share eachMatch(), which steps through the subject and hands each
 * match to a callback. Execute turns those matches into a Matches collection of Match objects,
 * each with its SubMatches. Searching works in byte offsets, while positions and lengths shown to
 * scripts count characters.
 */
#include "platform/scripting/reg_exp.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/automation/error.h"
#include "platform/scripting/pattern_matcher.h"

namespace tavrin::platform {
namespace {

// UTF-8 continuation bytes have the form 10xxxxxx: 0xA9 masked with 0xC0 leaves 0x80, while a
// letter such as 0x41 leaves 0x40.
bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Counts the bytes that start a character, so "é", stored as 0xC3 0xA9, counts as one. A character
// outside the basic plane also counts as one, not as a surrogate pair.
std::int32_t characterCount(std::string_view text) {
  std::int32_t count = 0;
  for (char byte : text) count += isContinuation(byte) ? 0 : 1;
  return count;
}

// Past the character that starts at `offset`: how a search moves on after an empty match.
std::size_t nextCharacter(std::string_view text, std::size_t offset) {
  // For "é!" offset 0 moves to 2, never into the middle of "é". At the end of the text it gives
  // size + 1, which is what ends the loop in eachMatch().
  ++offset;
  while (offset < text.size() && isContinuation(text[offset])) ++offset;
  return offset;
}

Value truth(bool condition) { return Value(condition ? kTrue : kFalse); }

// The groups of one match; an unset one is Empty.
class SubMatches final : public Object {
 public:
  explicit SubMatches(std::vector<Value> values) : values_(std::move(values)) {}
  const DispatchTable& members() const override;
  std::string_view typeName() const override { return "ISubMatches"; }
  std::vector<Value> enumerate() const override { return values_; }

  // Indexes count from 0. The sign is tested before the cast, since a negative number would turn
  // into a huge unsigned one.
  const Value& at(const Value& index) const {
    const std::int32_t position = toInt32(index);
    if (position < 0 || static_cast<std::size_t>(position) >= values_.size()) raiseInvalidProcedureCall();
    return values_[static_cast<std::size_t>(position)];
  }
  std::int32_t count() const { return static_cast<std::int32_t>(values_.size()); }

 private:
  std::vector<Value> values_;
};

const DispatchTable& SubMatches::members() const {
  static const DispatchTable table{
      {"Item", kGet | kCall,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 1, 1);
         return static_cast<SubMatches&>(self).at(args[0]);
       }},
      {"Count", kGet,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 0, 0);
         return Value(static_cast<SubMatches&>(self).count());
       }},
  };
  return table;
}

// One match, with its text and groups copied out of the subject, so it stays valid after the
// subject is gone and the RegExp has changed.
class Match final : public Object {
 public:
  Match(std::string value, std::int32_t firstIndex, std::vector<Value> groups)
      : value_(std::move(value)), firstIndex_(firstIndex), groups_(std::make_shared<SubMatches>(std::move(groups))) {}
  const DispatchTable& members() const override;
  std::string_view typeName() const override { return "IMatch2"; }
  std::string_view defaultMember() const override { return "Value"; }

 private:
  std::string value_;
  std::int32_t firstIndex_;
  std::shared_ptr<SubMatches> groups_;
};

const DispatchTable& Match::members() const {
  static const DispatchTable table{
      {"Value", kGet,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 0, 0);
         return Value(static_cast<Match&>(self).value_);
       }},
      {"FirstIndex", kGet,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 0, 0);
         return Value(static_cast<Match&>(self).firstIndex_);
       }},
      {"Length", kGet,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 0, 0);
         // In characters, the same unit as FirstIndex, so the two can be added to find where the
         // match ends.
         return Value(characterCount(static_cast<Match&>(self).value_));
       }},
      // m.SubMatches(0) reaches a group at once: the collection's default member takes the index.
      {"SubMatches", kGet | kCall,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 0, 1);
         const auto& groups = static_cast<Match&>(self).groups_;
         // With an index the group's value itself is returned; without one, the collection, which
         // is the same object on every call.
         if (!args.empty()) return groups->at(args[0]);
         return Value(ObjectRef(groups));
       }},
  };
  return table;
}

// What Execute returns: the Match objects in the order they were found, fixed at that moment.
class Matches final : public Object {
 public:
  explicit Matches(std::vector<Value> items) : items_(std::move(items)) {}
  const DispatchTable& members() const override;
  std::string_view typeName() const override { return "IMatchCollection2"; }
  std::vector<Value> enumerate() const override { return items_; }

 private:
  std::vector<Value> items_;
};

const DispatchTable& Matches::members() const {
  static const DispatchTable table{
      {"Item", kGet | kCall,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 1, 1);
         const auto& items = static_cast<Matches&>(self).items_;
         const std::int32_t index = toInt32(args[0]);
         // Zero-based like the groups, so the last valid index is Count - 1 and an empty
         // collection rejects every index.
         if (index < 0 || static_cast<std::size_t>(index) >= items.size()) raiseInvalidProcedureCall();
         return items[static_cast<std::size_t>(index)];
       }},
      {"Count", kGet,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 0, 0);
         return Value(static_cast<std::int32_t>(static_cast<Matches&>(self).items_.size()));
       }},
  };
  return table;
}

class RegExp final : public Object {
 public:
  const DispatchTable& members() const override;
  std::string_view typeName() const override { return "IRegExp2"; }

  // Each match in turn, from the start; with Global off, the first only.
  template <class Visit>
  void eachMatch(std::string_view subject, bool all, Visit visit) {
    // Fetched once, before the loop, so a faulty pattern raises even if the subject is empty. The
    // callback must not call changed(), which would destroy the matcher while this reference is in
    // use.
    const PatternMatcher& matcher = this->matcher();
    std::size_t from = 0;
    // The end of the text is a valid start, as an empty match can lie there. "x*" over "ab"
    // matches at 0, 1 and 2; the next start, 3, ends the loop.
    while (from <= subject.size()) {
      const std::optional<PatternMatch> match = matcher.find(subject, from);
      if (!match) break;
      visit(*match);
      if (!all) break;
      const std::size_t end = match->whole.start + match->whole.length;
      // An empty match would be found again at the same place forever, so the search steps over
      // one whole character.
      from = match->whole.length == 0 ? nextCharacter(subject, end) : end;
    }
  }

  std::string replace(std::string_view subject, std::string_view replacement);

  // The next match compiles the pattern again.
  void changed() { matcher_.reset(); }

  // The options, open to the member table's handlers.
  std::string pattern_;
  bool ignoreCase_ = false;
  bool global_ = false;
  bool multiline_ = false;

 private:
  const PatternMatcher& matcher() {
    // Compiled on first use, so a syntax error appears at Test, Replace or Execute and not when
    // Pattern is set. If the constructor throws, matcher_ stays empty and the next call tries
    // again.
    if (!matcher_) matcher_ = std::make_unique<PatternMatcher>(pattern_, PatternOptions{ignoreCase_, multiline_});
    return *matcher_;
  }

  std::unique_ptr<PatternMatcher> matcher_;
};

// The replacement text for one match: $n and $nn name groups (the longer when that group exists),
// $& the match, $` and $' the text before and after it, $$ a dollar sign; any other $ stays as written.
void appendReplacement(std::string& out, std::string_view replacement, std::string_view subject,
                       const PatternMatch& match) {
  const auto span = [&](const MatchSpan& s) { return subject.substr(s.start, s.length); };
  for (std::size_t i = 0; i < replacement.size(); ++i) {
    const char c = replacement[i];
    // A "$" at the very end has nothing after it to name, so it is copied; the test also keeps the
    // read of the next character within bounds.
    if (c != '$' || i + 1 == replacement.size()) {
      out += c;
      continue;
    }
    const char next = replacement[i + 1];
    if (next == '$') {
      out += '$';
      ++i;
    } else if (next == '&') {
      out += span(match.whole);
      ++i;
    } else if (next == '`') {
      // Taken from the original subject right from its start, not from the output built so far or
      // from the previous match.
      out += subject.substr(0, match.whole.start);
      ++i;
    } else if (next == '\'') {
      out += subject.substr(match.whole.start + match.whole.length);
      ++i;
    } else if (next >= '0' && next <= '9') {
      std::size_t group = static_cast<std::size_t>(next - '0');
      std::size_t used = 1;
      if (i + 2 < replacement.size() && replacement[i + 2] >= '0' && replacement[i + 2] <= '9') {
        // With 3 groups, "$12" gives 12, which is out of range, so group 1 is inserted and the "2"
        // follows as text. With 12 groups the same input inserts group 12. "$01" reaches group 1
        // and uses both digits.
        const std::size_t twoDigits = group * 10 + static_cast<std::size_t>(replacement[i + 2] - '0');
        if (twoDigits >= 1 && twoDigits <= match.groups.size()) {
          group = twoDigits;
          used = 2;
        }
      }
      if (group < 1 || group > match.groups.size()) {
        // Only the "$" is written here; the digits are copied by the following passes, so "$0"
        // comes out as "$0".
        out += c;
        continue;
      }
      // A group that took no part in the match adds nothing, but its reference is still consumed.
      if (match.groups[group - 1]) out += span(*match.groups[group - 1]);
      // Skips the digits; the loop's own increment then moves past the last one.
      i += used;
    } else {
      out += c;
    }
  }
}

// Builds the result from the text between matches and the replacement for each. `copied` marks how
// far the subject has been dealt with. For "a1b2", the pattern "\d", Global on and "<$&>", the
// pieces are "a", "<1>", "b", "<2>".
std::string RegExp::replace(std::string_view subject, std::string_view replacement) {
  std::string out;
  std::size_t copied = 0;
  eachMatch(subject, global_, [&](const PatternMatch& match) {
    // The subtraction relies on matches arriving in order, each starting at or after the end of
    // the one before.
    out.append(subject.substr(copied, match.whole.start - copied));
    appendReplacement(out, replacement, subject, match);
    copied = match.whole.start + match.whole.length;
  });
  // The tail after the last match; with no match at all, this is the whole subject.
  out.append(subject.substr(copied));
  return out;
}

// Unchecked, and right only because these handlers sit in RegExp's own table.
RegExp& regExp(Object& self) { return static_cast<RegExp&>(self); }

// A Boolean option: get it, or set it and let the next match compile again.
template <bool RegExp::*Option>
Value optionMember(Object& self, MemberKind kind, Args args) {
  if (kind == kGet) {
    expectArgCount(args, 0, 0);
    return truth(regExp(self).*Option);
  }
  expectArgCount(args, 1, 1);
  regExp(self).*Option = static_cast<bool>(toTruth(args[0]));
  regExp(self).changed();
  return Value();
}

const DispatchTable& RegExp::members() const {
  static const DispatchTable table{
      {"Pattern", kGet | kPut,
       [](Object& self, MemberKind kind, Args args) {
         if (kind == kGet) {
           expectArgCount(args, 0, 0);
           return Value(regExp(self).pattern_);
         }
         expectArgCount(args, 1, 1);
         regExp(self).pattern_ = toText(args[0]);
         // Without this the next search would still use the matcher compiled from the old pattern.
         regExp(self).changed();
         return Value();
       }},
      {"IgnoreCase", kGet | kPut, &optionMember<&RegExp::ignoreCase_>},
      {"Global", kGet | kPut, &optionMember<&RegExp::global_>},
      {"Multiline", kGet | kPut, &optionMember<&RegExp::multiline_>},
      {"Test", kGet | kCall,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 1, 1);
         bool found = false;
         // One match is enough, so the search stops after the first whatever Global says. The
         // subject text needs to last only until this call returns.
         regExp(self).eachMatch(toText(args[0]), false, [&](const PatternMatch&) { found = true; });
         return truth(found);
       }},
      {"Replace", kGet | kCall,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 2, 2);
         return Value(regExp(self).replace(toText(args[0]), toText(args[1])));
       }},
      {"Execute", kGet | kCall,
       [](Object& self, MemberKind, Args args) {
         expectArgCount(args, 1, 1);
         // Kept in a variable because the callback cuts the match, its groups and the text before
         // it from the same string.
         const std::string subject = toText(args[0]);
         std::vector<Value> items;
         regExp(self).eachMatch(subject, regExp(self).global_, [&](const PatternMatch& match) {
           std::vector<Value> groups;
           groups.reserve(match.groups.size());
           for (const std::optional<MatchSpan>& group : match.groups) {
             // An unset group becomes Empty, while a group that matched no characters becomes a
             // text value, so a script can tell them apart.
             groups.push_back(group ? Value(subject.substr(group->start, group->length)) : Value());
           }
           // The byte offset is turned into a character index by counting the text before the
           // match. In "é1" the "1" starts at byte 2 but has FirstIndex 1.
           items.emplace_back(ObjectRef(std::make_shared<Match>(subject.substr(match.whole.start, match.whole.length),
                                                                characterCount(std::string_view(subject).substr(0, match.whole.start)),
                                                                std::move(groups))));
         });
         // With no match the script still receives a collection, whose Count is 0.
         return Value(ObjectRef(std::make_shared<Matches>(std::move(items))));
       }},
  };
  return table;
}

}  // namespace

// Each call gives a separate object with the three options off, so neither settings nor the
// compiled pattern are shared.
ObjectRef createRegExp() { return std::make_shared<RegExp>(); }

}  // namespace tavrin::platform
