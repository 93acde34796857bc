/*
 * Frames the body passed through it: the constructor writes everything up to the open nav element,
 * and close() ends that element and the document. No destructor does this, so the owner has to
 * call close() once, after the last write.
 */
#include "host/pagerun/html_page_wrapper.h"

#include "platform/text/url_encoding.h"

namespace tavrin::host {

HtmlPageWrapper::HtmlPageWrapper(platform::OutputSink& target, std::string_view title, std::string_view jsPath)
    : target_(target), title_(platform::htmlEncode(title)) {
  // The icon is an empty one of the page's own, so that no browser asks the site for /favicon.ico.
  target_.write(
      "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n"
      "<meta name=\"description\" content=\"The menu " +
      title_ + " as a page shows it\">\r\n<title>" + title_ +
      "</title>\r\n<link rel=\"icon\" href=\"data:,\">\r\n<link rel=\"stylesheet\" href=\"" +
      platform::htmlEncode(jsPath) + "/TavrinPopUp.css\">\r\n</head>\r\n<body>\r\n<nav>\r\n");
}

void HtmlPageWrapper::write(std::string_view text) {
  // back() is undefined on an empty view, and an empty write must leave last_ as it was.
  if (text.empty()) return;
  target_.write(text);
  last_ = text.back();
}

void HtmlPageWrapper::close() {
  // After a body ending in LF the tail starts with the closing nav tag; after one ending in '>' a
  // CR LF goes first.
  target_.write((last_ == '\n' ? "</nav>\r\n<main>\r\n<h1>" : "\r\n</nav>\r\n<main>\r\n<h1>") + title_ +
                "</h1>\r\n</main>\r\n</body>\r\n</html>\r\n");
}

}  // namespace tavrin::host
