/*
 * Sends page text to the response piece by piece, through the host's own response class where
 * possible and a call by name otherwise. An optional record collects the same pieces, which
 * writeAgain can later send with their boundaries intact.
 */
#include "output/page_writer.h"

#include <new>
#include <string>

#include "platform/automation/error.h"
#include "platform/pagehost/browser_gate.h"

namespace tavrin::output {

PageWriter::PageWriter(const platform::ObjectRef& response, WrittenPieces* record)
    : response_(response), native_(dynamic_cast<platform::Response*>(response.get())), record_(record) {}

void PageWriter::write(std::string_view text) const {
  if (record_ != nullptr && record_->complete) {
    // Keeping a copy must not fail a page that would have had memory enough without it.
    try {
      record_->text.append(text);
      record_->ends.push_back(record_->text.size());
    } catch (const std::bad_alloc&) {
      // The text may already hold a piece whose end was not stored, so the record is given up
      // while the page goes on.
      record_->complete = false;
    }
  }
  if (native_ != nullptr) {
    native_->write(text);
    return;
  }
  platform::callMethod(response_, "Write", text);
}

void PageWriter::writeAgain(const WrittenPieces& pieces) const {
  // The bulk call bypasses write, so it serves only when nothing is being recorded.
  if (native_ != nullptr && record_ == nullptr) {
    native_->writePieces(pieces.text, pieces.ends);
    return;
  }
  std::size_t start = 0;
  for (const std::size_t end : pieces.ends) {
    // Ends of 3 and 7 give the pieces at 0 to 3 and 3 to 7.
    write(std::string_view(pieces.text).substr(start, end - start));
    start = end;
  }
}

bool passesBrowserGate(const platform::ObjectRef& request) {
  const std::string userAgent = platform::toText(platform::callMethod(request, "servervariables", "HTTP_USER_AGENT"));
  return platform::userAgentPassesGate(userAgent);
}

}  // namespace tavrin::output
