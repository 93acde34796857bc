/*
 * Collects messages about the running page in the list that a thread-local pointer selects. A
 * DiagnosticsScope sets that pointer and puts the earlier one back on destruction, so scopes must
 * end in reverse order on the thread that opened them. The free functions wrap their text in an
 * entry and pass it to the current list, which drops repeats.
 */
#include "platform/automation/page_diagnostics.h"

#include <algorithm>
#include <utility>

namespace tavrin::platform {
namespace {

thread_local PageDiagnostics* currentPage = nullptr;

void addToCurrentPage(PageDiagnostics::Entry entry) {
  if (currentPage != nullptr) currentPage->add(std::move(entry));
}

}  // namespace

void PageDiagnostics::add(Entry entry) {
  // The topic is not compared: the same kind and text under another topic counts as known, and the
  // first topic stays.
  const bool known = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& recorded) {
    return recorded.kind == entry.kind && recorded.text == entry.text;
  });
  if (!known) entries_.push_back(std::move(entry));
}

DiagnosticsScope::DiagnosticsScope(PageDiagnostics& diagnostics) : previous_(currentPage) {
  currentPage = &diagnostics;
}

DiagnosticsScope::~DiagnosticsScope() { currentPage = previous_; }

void addPageDetail(std::string text) { addToCurrentPage({PageDiagnostics::Kind::Detail, std::move(text)}); }

void addPageWarning(std::string text, PageDiagnostics::Topic topic) {
  addToCurrentPage({PageDiagnostics::Kind::Warning, std::move(text), topic});
}

void addPageNote(std::string text, PageDiagnostics::Topic topic) {
  addToCurrentPage({PageDiagnostics::Kind::Note, std::move(text), topic});
}

std::string quotedExcerpt(std::string_view text, std::size_t limit) {
  // Past this return text[limit] exists, so the loop below may start reading there.
  if (text.size() <= limit) return "\"" + std::string(text) + "\"";
  // Cut before a UTF-8 continuation byte, never inside a character.
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return "\"" + std::string(text.substr(0, cut)) + "...\"";
}

}  // namespace tavrin::platform
