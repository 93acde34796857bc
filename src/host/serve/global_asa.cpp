/*
 * Turns the text of global.asa into page source and keeps one parsed program for each event
 * procedure it declares. Loading reads the file and hands its text to parse, which extracts the
 * server script, parses it once for errors and declarations, then parses it again for each event
 * found with a call to that procedure added. A run only picks the finished program by its event,
 * so no parsing happens while requests are served. Extraction keeps line ends throughout, because
 * error reports count them to name lines of the file.
 */
#include "host/serve/global_asa.h"

#include <algorithm>

#include "host/pagerun/host_errors.h"
#include "host/pagerun/input_file.h"
#include "platform/text/ascii_case.h"

namespace tavrin::host::serve {
namespace {

constexpr const char* kVirtualPath = "/global.asa";
// Must stay in the order of SiteEvent: parse stores a program under its index here, and run finds
// it by the enum's value.
constexpr std::string_view kEventNames[] = {"Application_OnStart", "Session_OnStart", "Session_OnEnd",
                                            "Application_OnEnd"};

// A start past the end is clamped to the end, so callers may pass the position just after a match
// without a check.
std::size_t findIgnoringCase(std::string_view text, std::string_view what, std::size_t from) {
  const auto found =
      std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())), text.end(), what.begin(),
                  what.end(), [](char a, char b) { return platform::lowerAscii(a) == platform::lowerAscii(b); });
  return found == text.end() ? std::string_view::npos : static_cast<std::size_t>(found - text.begin());
}

// Counts the line ends before the position, so the first line is 1.
std::size_t lineAt(std::string_view text, std::size_t position) {
  return 1 +
         static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(position), '\n'));
}

[[noreturn]] void refuse(std::string_view text, std::size_t position, const std::string& reason) {
  throw HostError(std::string(kVirtualPath) + ", line " + std::to_string(lineAt(text, position)) + ": " + reason);
}

// The value of attribute `name` in the tag text, lower-cased, without quotes; empty when absent.
std::string attribute(std::string_view tag, std::string_view name) {
  std::size_t at = 0;
  while ((at = findIgnoringCase(tag, name, at)) != std::string_view::npos) {
    // The name counts only after white space and before an equals sign. In <script data-runat="x"
    // runat="server"> the first hit follows a hyphen and is passed over; the second one gives
    // "server".
    const bool starts =
        at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\t' || tag[at - 1] == '\n' || tag[at - 1] == '\r');
    std::size_t next = at + name.size();
    while (next < tag.size() && tag[next] == ' ') ++next;
    if (!starts || next >= tag.size() || tag[next] != '=') {
      at += name.size();
      continue;
    }
    ++next;
    while (next < tag.size() && tag[next] == ' ') ++next;
    // A quoted value runs to the same kind of quote, an unquoted one to a space or the closing
    // bracket, so runat=server> gives "server".
    const char quote = next < tag.size() && (tag[next] == '"' || tag[next] == '\'') ? tag[next] : '\0';
    if (quote != '\0') ++next;
    std::size_t end = next;
    while (end < tag.size() && (quote != '\0' ? tag[end] != quote : tag[end] != ' ' && tag[end] != '>')) ++end;
    return platform::lowerAscii(tag.substr(next, end - next));
  }
  return {};
}

// Stands in for text that is left out: its line ends alone are added, so that the code after it
// keeps its line number.
void keepLineEnds(std::string_view text, std::string& source) {
  source.append(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), '\n');
}

}  // namespace

std::string globalAsaSource(std::string_view text) {
  std::string source;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('<', at);
    if (open == std::string_view::npos) break;
    keepLineEnds(text.substr(at, open - at), source);
    const std::size_t close = text.find('>', open);
    if (close == std::string_view::npos) break;
    const std::string_view tag = text.substr(open, close + 1 - open);
    // The match must be at the tag's very start. A commented-out "<!-- <script runat=server>" is
    // taken as one tag with its match at 5, and is dropped like other markup.
    const bool script = findIgnoringCase(tag, "<script", 0) == 0;
    const bool object = findIgnoringCase(tag, "<object", 0) == 0;
    if (attribute(tag, "runat") != "server" || (!script && !object)) {
      keepLineEnds(tag, source);
      at = close + 1;
      continue;
    }
    if (object) refuse(text, open, "<object runat=server> is not supported by this page host");
    const std::string language = attribute(tag, "language");
    if (!language.empty() && language != "vbscript") {
      refuse(text, open, "a server script in " + language + " is not supported by this page host");
    }
    keepLineEnds(tag, source);
    const std::size_t end = findIgnoringCase(text, "</script", close + 1);
    if (end == std::string_view::npos) refuse(text, open, "this <script runat=server> has no </script>");
    const std::string_view code = text.substr(close + 1, end - close - 1);
    if (const std::size_t mark = code.find("%>"); mark != std::string_view::npos) {
      // The mark counts from the start of the code, so the code's own offset is added to name the
      // line in the file.
      refuse(text, close + 1 + mark, "'%>' in a server script block is not supported by this page host");
    }
    source += code;
    const std::size_t endClose = text.find('>', end);
    at = endClose == std::string_view::npos ? text.size() : endClose + 1;
  }
  return "<%" + source + "%>";
}

GlobalAsa GlobalAsa::load(const std::filesystem::path& root) {
  const std::filesystem::path file = root / "global.asa";
  std::error_code failure;
  // With the error code given, a failed lookup does not throw; it counts as no file, and the site
  // has no events.
  if (!std::filesystem::is_regular_file(file, failure)) return {};
  return parse(readInputFile(file.string()), root);
}

GlobalAsa GlobalAsa::parse(std::string_view text, const std::filesystem::path& root) {
  const std::string source = globalAsaSource(text);
  const PageLocation location{root.string(), kVirtualPath, (root / "global.asa").string(), {root.string(), false}};
  // The declarations are parsed without a call first: this reports syntax errors once, and shows
  // which event procedures exist.
  const PageParseResult declarations = parsePage(source, location);
  if (!declarations) {
    const SyntaxError& syntax = *declarations.error;
    throw HostError(PageRunError{syntax.toAutomationError(), kVirtualPath, syntax.line}.report());
  }
  GlobalAsa events;
  for (std::size_t event = 0; event < events.programs_.size(); ++event) {
    const std::string name = platform::lowerAscii(kEventNames[event]);
    if (!declarations.program.procedures.contains(name)) continue;
    // The event is the declarations with one call after them, on a line of its own past the file's last.
    std::string withCall = source;
    // Two characters from the end is just before the closing mark: "<%code%>" becomes "<%code", a
    // line "session_onstart", then "%>".
    withCall.insert(withCall.size() - 2, "\n" + name + "\n");
    auto program = std::make_shared<PageParseResult>(parsePage(withCall, location));
    events.programs_[event] = std::move(program);
  }
  return events;
}

std::optional<PageRunError> GlobalAsa::run(SiteEvent event, const platform::Page& page,
                                        const PageRunOptions& options) const {
  const auto& program = programs_[static_cast<std::size_t>(event)];
  if (program == nullptr) return std::nullopt;
  return runPage(*program, page, options);
}

}  // namespace tavrin::host::serve
