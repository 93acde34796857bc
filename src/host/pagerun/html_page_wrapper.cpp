#include "host/pagerun/html_page_wrapper.h"

#include "platform/text/url_encoding.h"

namespace tavrin::host {

HtmlPageWrapper::HtmlPageWrapper(platform::OutputSink& target, std::string_view title, std::string_view jsPath)
    : target_(target) {
  target_.write(
      "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n<title>" +
      platform::htmlEncode(title) + "</title>\r\n<link rel=\"stylesheet\" href=\"" + platform::htmlEncode(jsPath) +
      "/TavrinPopUp.css\">\r\n</head>\r\n<body>\r\n");
}

void HtmlPageWrapper::write(std::string_view text) {
  if (text.empty()) return;
  target_.write(text);
  last_ = text.back();
}

void HtmlPageWrapper::close() {
  target_.write(last_ == '\n' ? "</body>\r\n</html>\r\n" : "\r\n</body>\r\n</html>\r\n");
}

}  // namespace tavrin::host
