#include "host/html_page_wrapper.h"

namespace tavrin::host {
namespace {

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

std::string wrapInDocument(std::string_view body, std::string_view title, std::string_view jsPath) {
  std::string page =
      "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n<title>" +
      escapedHtml(title) + "</title>\r\n<link rel=\"stylesheet\" href=\"" + escapedHtml(jsPath) +
      "/TavrinPopUp.css\">\r\n</head>\r\n<body>\r\n";
  page.append(body);
  if (!body.empty() && body.back() != '\n') page.append("\r\n");
  page.append("</body>\r\n</html>\r\n");
  return page;
}

}  // namespace tavrin::host
