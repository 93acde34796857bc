#pragma once
// What the layers under a page tell its host beyond the error the page sees:
// the file and the reason behind a failure, warnings and notes about the input.
// Kept per page; code running for the page reaches the list through the thread
// that runs it, since a page runs on one thread from start to end.

#include <string>
#include <string_view>
#include <vector>

namespace tavrin::platform {

class PageDiagnostics {
 public:
  enum class Kind {
    Detail,   // why the failing step failed; worth showing only with an error
    Warning,  // the input is likely not what its author meant
    Note,     // the output is not what its author may expect
  };
  // What a host may have an option for: it can add how that option changes it.
  enum class Topic {
    General,
    LineEnds,     // a text file with LF line ends only
    BrowserGate,  // no menu written for a browser other than Internet Explorer on Windows
  };
  struct Entry {
    Kind kind;
    std::string text;
    Topic topic = Topic::General;
  };

  // An entry equal to one already recorded is not recorded again.
  void add(Entry entry);
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

// While it lives, what the current thread records goes to `diagnostics`.
// Scopes nest: the one before comes back when this one ends.
class DiagnosticsScope {
 public:
  explicit DiagnosticsScope(PageDiagnostics& diagnostics);
  ~DiagnosticsScope();
  DiagnosticsScope(const DiagnosticsScope&) = delete;
  DiagnosticsScope& operator=(const DiagnosticsScope&) = delete;

 private:
  PageDiagnostics* previous_;
};

// Record on the list of the page the current thread runs; nothing happens on a
// thread that runs no page.
void addPageDetail(std::string text);
void addPageWarning(std::string text, PageDiagnostics::Topic topic = PageDiagnostics::Topic::General);
void addPageNote(std::string text, PageDiagnostics::Topic topic = PageDiagnostics::Topic::General);

// `text` cut to `limit` bytes, "..." marking the cut, for quoting input in a message.
std::string quotedExcerpt(std::string_view text, std::size_t limit = 40);

}  // namespace tavrin::platform
