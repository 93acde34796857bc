#include "output/page_writer.h"

#include <string>

#include "platform/automation/error.h"
#include "platform/pagehost/browser_gate.h"

namespace tavrin::output {

PageWriter::PageWriter(const platform::ObjectRef& response)
    : response_(response), native_(dynamic_cast<platform::Response*>(response.get())) {}

void PageWriter::write(std::string_view text) const {
  if (native_ != nullptr) {
    native_->write(text);
    return;
  }
  platform::callMethod(response_, "Write", text);
}

bool passesBrowserGate(const platform::ObjectRef& request) {
  const std::string userAgent = platform::toText(platform::callMethod(request, "servervariables", "HTTP_USER_AGENT"));
  return platform::userAgentPassesGate(userAgent);
}

}  // namespace tavrin::output
