// The document around a rendered menu, written as the menu streams through it.
#include "host/pagerun/html_page_wrapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin::host {
namespace {

constexpr const char* kHead =
    "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n"
    "<meta name=\"description\" content=\"The menu a&lt;b&gt; &amp; &quot;c&quot; as a page shows it\">\r\n"
    "<title>a&lt;b&gt; &amp; &quot;c&quot;</title>\r\n<link rel=\"icon\" href=\"data:,\">\r\n"
    "<link rel=\"stylesheet\" href=\"./x&amp;y/TavrinPopUp.css\">\r\n</head>\r\n<body>\r\n<nav>\r\n";
constexpr const char* kTail = "</nav>\r\n<main>\r\n<h1>a&lt;b&gt; &amp; &quot;c&quot;</h1>\r\n</main>\r\n</body>\r\n</html>\r\n";

TEST(HtmlPageWrapper, WritesTheHeadAtOnceAndEndsTheBodyOnALineOfItsOwn) {
  struct Case {
    const char* label;
    std::vector<std::string> pieces;
    std::string body;  // between the head and "</nav>"
  };
  const Case cases[] = {
      {"no menu (a browser turned away)", {}, ""},
      {"menu ending its last line", {"<TABLE>\r\n", "</TABLE>\r\n"}, "<TABLE>\r\n</TABLE>\r\n"},
      {"menu without a last line end", {"<TABLE>", "</TABLE>"}, "<TABLE></TABLE>\r\n"},
      // An empty piece after the last one must not hide how the body ended.
      {"empty pieces at the end", {"<TABLE>", "", ""}, "<TABLE>\r\n"},
  };
  for (const Case& c : cases) {
    platform::StringSink sink;
    HtmlPageWrapper page(sink, "a<b> & \"c\"", "./x&y");
    EXPECT_EQ(sink.text(), kHead) << c.label;
    for (const std::string& piece : c.pieces) page.write(piece);
    page.close();
    EXPECT_EQ(sink.text(), kHead + c.body + kTail) << c.label;
  }
}

}  // namespace
}  // namespace tavrin::host
