#include "menu_page.h"

#include "menudata/text_loaders.h"
#include "menudata/xml_loaders.h"

namespace tavrin::bench {
namespace {

constexpr const char* kInternetExplorerOnWindows = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";

}  // namespace

MenuPage::MenuPage()
    : page_(platform::makePage(sink_, {"/srv/site", "/default.asp"}, {{"HTTP_USER_AGENT", kInternetExplorerOnWindows}})) {}

void MenuPage::loadXml(std::string_view xml) { menudata::loadXmlString(data_, xml); }

void MenuPage::loadText(std::string_view text) { menudata::loadTextString(data_, tags_, text, platform::Value(platform::MissingArgument{})); }

std::size_t MenuPage::renderXml(std::string_view xml) {
  loadXml(xml);
  return writeMenu();
}

std::size_t MenuPage::renderText(std::string_view text) {
  loadText(text);
  return writeMenu();
}

std::size_t MenuPage::writeMenu() {
  sink_.reset();
  const platform::ObjectRef request = page_.request;
  const platform::ObjectRef response = page_.response;
  const output::OutputContext context{request, response, settings_, classNames_, tags_, data_.document};
  output::insertJS(context);
  output::insertMenu(context);
  return sink_.bytes();
}

}  // namespace tavrin::bench
