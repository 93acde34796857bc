#pragma once
// A complete HTML document around the rendered menu, to open in a browser as it is.

#include <string>
#include <string_view>

#include "platform/pagehost/output_sink.h"

namespace tavrin::host {

// Writes the document's head to `target` at once, passes the menu on as it
// comes, and writes the tail at close(): a page titled `title` whose stylesheet
// is `jsPath` + "/TavrinPopUp.css", beside the client script the menu includes,
// with the menu in its navigation landmark and the title as the heading of its main part.
class HtmlPageWrapper final : public platform::OutputSink {
 public:
  HtmlPageWrapper(platform::OutputSink& target, std::string_view title, std::string_view jsPath);

  void write(std::string_view text) override;
  void close();

 private:
  platform::OutputSink& target_;
  std::string title_;  // HTML-encoded
  char last_ = '\n';  // the body's last byte; an empty body needs no line end either
};

}  // namespace tavrin::host
