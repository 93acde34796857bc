/*
 * Turns raw fuzz bytes into settings, tag names, a separator and a menu source, then checks what
 * the writers make of a loaded document. readFuzzCase decodes the input, and writeMenuChecked runs
 * both writers into a BoundedSink. An automation error is an accepted outcome if requireClearError
 * finds it complete; a broken check aborts the process, which the fuzzer sees as a crash.
 */
#include "fuzz_case.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "output/menu_bar.h"
#include "output/script_block.h"

namespace tavrin::fuzz {
namespace {

constexpr std::size_t kOutputLimit = std::size_t{4} << 20;
constexpr const char* kInternetExplorerOnWindows = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";

// The first entry of a list of texts keeps the default.
using Choice = std::optional<std::string_view>;
constexpr Choice kTexts[] = {
    std::nullopt,  "",         "x",          "popup_1",  "It's \"quoted\"", "a\\b",   "</SCRIPT>", "\r\n",
    "caf\xC3\xA9", "VERTICAL", "HORIZONTAL", "vertical", "<b>&amp;</b>",    "onItem",
};
constexpr Choice kTagNames[] = {
    std::nullopt, "ITEM", "TITLE", "HREF", "item", "A", "x:y", "_a.b-c", "1bad", "", "with space", "caf\xC3\xA9",
};
// No separator stands for a left-out argument.
constexpr Choice kSeparators[] = {std::nullopt, ";", "|", "||", ";;", "\r\n", ",", "\n", "ab", "\xC3\xA9", ""};
// Unlike the text lists, this one has no entry that keeps the default: a missing header byte
// assigns 0.
constexpr std::int16_t kNumbers[] = {0, 1, -1, 5, INT16_MAX, INT16_MIN};

[[noreturn]] void stop(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

class HeaderReader {
 public:
  HeaderReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(std::min(size, kHeaderSize)) {}

  template <class T, std::size_t N>
  T pick(const T (&choices)[N]) {
    // Past the end of the header the byte counts as 0, which picks the first entry. Byte 20 on the
    // 14 entries of kTexts gives index 6, "</SCRIPT>". Changing a list's length therefore changes
    // what existing inputs mean.
    const std::uint8_t byte = next_ < size_ ? data_[next_] : 0;
    ++next_;
    return choices[byte % N];
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;
};

void choose(std::string& setting, Choice picked) {
  // An empty text is a real choice and overwrites the setting; only an absent one leaves it alone.
  if (picked) setting = *picked;
}

bool endsWith(std::string_view text, std::string_view ending) {
  // The length test must come first, because the unsigned subtraction would wrap for a text
  // shorter than the ending.
  return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

}  // namespace

FuzzCase readFuzzCase(const std::uint8_t* data, std::size_t size) {
  FuzzCase c;
  HeaderReader header(data, size);
  output::OutputSettings& s = c.settings;
  menudata::TagNames& t = c.tags;
  // The order of the picks is the input format: each takes the next header byte. There are 16 up
  // to the separator, exactly kHeaderSize, so a further pick would read 0 unless that constant
  // grows too.
  choose(s.name, header.pick(kTexts));
  choose(s.menuDirection, header.pick(kTexts));
  choose(s.stylePrefix, header.pick(kTexts));
  choose(s.imagesPath, header.pick(kTexts));
  choose(s.menuIconLeft, header.pick(kTexts));
  choose(s.menuExpandedIcon, header.pick(kTexts));
  choose(s.popupIconLeft, header.pick(kTexts));
  choose(s.jsEventItemOnClick, header.pick(kTexts));
  choose(s.jsEventFolderOnMouseover, header.pick(kTexts));
  s.menuShowPopupOnClick = platform::TruthValue{header.pick(kNumbers)};
  s.menuPadding = header.pick(kNumbers);
  choose(t.item, header.pick(kTagNames));
  choose(t.title, header.pick(kTagNames));
  choose(t.href, header.pick(kTagNames));
  choose(t.root, header.pick(kTagNames));
  c.separator = header.pick(kSeparators);
  const std::size_t bodyStart = std::min(size, kHeaderSize);
  // A view into `data`, so the case must not outlive the input buffer. An input of 16 bytes or
  // fewer has an empty source.
  c.source = std::string_view(reinterpret_cast<const char*>(data) + bodyStart, size - bodyStart);
  return c;
}

void BoundedSink::write(std::string_view text) {
  // Checked before appending, so the kept text never passes 4 MiB. The error carries a source, a
  // description and a nonzero number, as requireClearError demands.
  if (text_.size() + text.size() > kOutputLimit) {
    throw platform::AutomationError("Fuzz harness", 0x80040100, "The page output passed its limit");
  }
  text_.append(text);
}

void requireClearError(const platform::AutomationError& error) {
  if (error.source().empty()) stop("an error without a source");
  if (error.description().empty()) stop("an error without a description");
  if (error.number() == 0) stop("an error without a number");
}

void writeMenuChecked(const FuzzCase& fuzzCase, const platform::ObjectRef& document) {
  BoundedSink sink;
  const platform::Page page =
      platform::makePage(sink, {"/srv/site", "/default.asp"}, {{"HTTP_USER_AGENT", kInternetExplorerOnWindows}});
  const platform::ObjectRef request = page.request;
  const platform::ObjectRef response = page.response;
  const output::FixedClassNames classNames;
  const output::OutputContext context{request, response, fuzzCase.settings, classNames, fuzzCase.tags, document};
  try {
    output::insertJS(context);
    // Reached only when insertJS returns normally; output cut short by an error is not checked.
    if (!endsWith(sink.text(), "</SCRIPT>\r\n")) stop("insertJS finished without closing its script block");
  } catch (const platform::AutomationError& error) {
    requireClearError(error);
  }
  // Removes the script, whole or partial, so that the next check sees insertMenu's output alone.
  // insertMenu runs even if insertJS failed.
  sink.clear();
  try {
    output::insertMenu(context);
    // Writing nothing at all is accepted here, whereas insertJS must always end its block.
    if (!sink.text().empty() && !endsWith(sink.text(), "</TABLE>\r\n"))
      stop("insertMenu finished without closing its table");
  } catch (const platform::AutomationError& error) {
    requireClearError(error);
  }
}

}  // namespace tavrin::fuzz
