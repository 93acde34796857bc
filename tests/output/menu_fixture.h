#pragma once
// A page with a menu loaded from a literal, ready for the output operations.

#include <string>
#include <string_view>

#include "menudata/menu_data.h"
#include "menudata/xml_loaders.h"
#include "output/menu_bar.h"
#include "output/script_block.h"
#include "platform/page_host.h"

namespace tavrin::output::testing {

inline constexpr const char* kInternetExplorerOnWindows = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";

class MenuFixture {
 public:
  explicit MenuFixture(std::string userAgent = kInternetExplorerOnWindows)
      : page_(platform::makePage(sink_, {"/srv/site", "/default.asp"}, {{"HTTP_USER_AGENT", std::move(userAgent)}})),
        request(page_.request),
        response(page_.response) {}

  void loadXml(std::string_view xml) { menudata::loadXmlString(data, xml); }

  OutputContext context() const { return {request, response, settings, classNames, tags, data.document}; }

  // The page text one operation writes.
  std::string insertJS() {
    sink_.clear();
    output::insertJS(context());
    return sink_.text();
  }
  std::string insertMenu() {
    sink_.clear();
    output::insertMenu(context());
    return sink_.text();
  }
  // What the page holds so far, also after an operation failed.
  const std::string& written() const { return sink_.text(); }

 private:
  platform::StringSink sink_;
  platform::Page page_;

 public:
  platform::ObjectRef request;
  platform::ObjectRef response;
  menudata::MenuData data;
  menudata::TagNames tags;
  OutputSettings settings;
  FixedClassNames classNames;
};

}  // namespace tavrin::output::testing
