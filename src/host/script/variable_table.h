#pragma once
// The variables of one scope (the page's, or one call's) by lower-case name.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "host/script/script_variable.h"

namespace tavrin::host {

// A scope holds a handful of names, so they are searched in order rather than hashed, and the first few
// live inside the table itself: a call allocates nothing for its variables. No variable moves once added:
// by-reference parameters point at their callers' variables.
class VariableTable {
 public:
  VariableTable() = default;
  VariableTable(const VariableTable&) = delete;
  VariableTable& operator=(const VariableTable&) = delete;
  // The last added goes first, as a scope's values are let go.
  ~VariableTable();

  ScriptVariable* find(std::string_view name) noexcept;
  // The same, looking first at `slot`, where the name was found before; `slot` is set to where it is.
  ScriptVariable* find(std::string_view name, std::atomic<std::uint32_t>& slot) noexcept;
  bool contains(std::string_view name) noexcept { return find(name) != nullptr; }
  std::size_t size() const { return size_; }
  // The variable of that name, added Empty when the scope has none.
  ScriptVariable& operator[](std::string_view name);

  template <class Visit>
  void forEach(Visit&& visit) {
    for (std::size_t index = 0; index < size_; ++index) {
      Entry& entry = at(index);
      visit(entry.name, entry.variable);
    }
  }

 private:
  struct Entry {
    std::string_view name;
    ScriptVariable variable;
  };
  static constexpr std::size_t kInline = 8;  // the page's host objects and a few more
  static constexpr std::size_t kChunk = 8;

  // The parser keeps one copy of each name, so most matches are the same characters. A name kept from
  // elsewhere (the host objects') takes the caller's copy once it matches, for the next search.
  static bool sameName(std::string_view& kept, std::string_view name) noexcept {
    if (kept.size() != name.size()) return false;
    if (kept.data() == name.data()) return true;
    if (std::memcmp(kept.data(), name.data(), name.size()) != 0) return false;
    kept = name;
    return true;
  }
  Entry& at(std::size_t index) {
    if (index < kInline) return inline_[index];
    index -= kInline;
    return chunks_[index / kChunk][index % kChunk];
  }

  std::array<Entry, kInline> inline_;
  std::vector<std::unique_ptr<Entry[]>> chunks_;  // the names past the first few, kChunk at a time
  std::size_t size_ = 0;
};

}  // namespace tavrin::host
