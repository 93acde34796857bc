#pragma once
// A page served into memory with the component's state beside it: the host
// objects over one sink, a menu loaded from a literal or a file, and the two
// writers, each returning what it wrote.

#include <string>
#include <string_view>

#include "menudata/menu_data.h"
#include "menudata/tag_names.h"
#include "menudata/text_loaders.h"
#include "menudata/xml_loaders.h"
#include "output/menu_bar.h"
#include "output/output_context.h"
#include "output/output_settings.h"
#include "output/script_block.h"
#include "platform/pagehost/page.h"

namespace tavrin::test_support {

// The browser for which both writers write everything.
inline constexpr const char* kInternetExplorerOnWindows = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";

class MenuPage {
 public:
  explicit MenuPage(std::string userAgent = kInternetExplorerOnWindows, std::string siteRoot = "/srv/site")
      : page_(platform::makePage(sink_, {std::move(siteRoot), "/default.asp"},
                                 {{"HTTP_USER_AGENT", std::move(userAgent)}})),
        request(page_.request),
        response(page_.response),
        server(page_.server),
        scriptingContext(page_.context) {}

  void loadXml(std::string_view xml) { menudata::loadXmlString(data, xml); }
  void loadXmlFile(std::string_view path) { menudata::loadXmlFile(data, server, path); }
  void loadText(std::string_view text) { menudata::loadTextString(data, tags, text, kSeparatorLeftOut); }
  void loadTextFile(std::string_view path) { menudata::loadTextFile(data, tags, server, path, kSeparatorLeftOut); }

  output::OutputContext context() const { return {request, response, settings, classNames, tags, data.document}; }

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
  // What the page holds since the last operation began, also after it failed.
  const std::string& written() const { return sink_.text(); }

 private:
  inline static const platform::Value kSeparatorLeftOut{platform::MissingArgument{}};

  platform::StringSink sink_;
  platform::Page page_;

 public:
  // The response may be replaced by one over a sink of the test's own.
  platform::ObjectRef request;
  platform::ObjectRef response;
  platform::ObjectRef server;
  platform::ObjectRef scriptingContext;  // what OnStartPage takes
  menudata::MenuData data;
  menudata::TagNames tags;
  output::OutputSettings settings;
  output::FixedClassNames classNames;
};

}  // namespace tavrin::test_support
