/*
 * Streams an HTML document around text that arrives in pieces. The constructor writes the head and
 * opens the body, write passes each piece straight to the target, and close adds the end tags, so
 * it belongs after the last piece.
 */
#include "host/html_page_wrapper.h"

namespace tavrin::host {
namespace {

// The double quote is replaced too, because jsPath ends up inside a quoted href.
std::string escapedHtml(std::string_view text) {
  std::string result;
  for (char c : text) {
    switch (c) {
      case '&': result += "&amp;"; break;
      case '<': result += "&lt;"; break;
      case '>': result += "&gt;"; break;
      case '"': result += "&quot;"; break;
      default: result += c;
    }
  }
  return result;
}

}  // namespace

HtmlPageWrapper::HtmlPageWrapper(platform::OutputSink& target, std::string_view title, std::string_view jsPath)
    : target_(target) {
  target_.write(
      "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n<title>" +
      escapedHtml(title) + "</title>\r\n<link rel=\"stylesheet\" href=\"" + escapedHtml(jsPath) +
      "/TavrinPopUp.css\">\r\n</head>\r\n<body>\r\n");
}

void HtmlPageWrapper::write(std::string_view text) {
  // An empty view has no back(), and last_ must keep the last byte written for close.
  if (text.empty()) return;
  target_.write(text);
  last_ = text.back();
}

void HtmlPageWrapper::close() {
  target_.write(last_ == '\n' ? "</body>\r\n</html>\r\n" : "\r\n</body>\r\n</html>\r\n");
}

}  // namespace tavrin::host
