/*
 * Runs the component's loaders and writers against one in-memory page and reports how many bytes
 * the writers produced. The loaded menu stays in data_ between calls, so writeMenu can be repeated
 * after a single load, while render and renderXmlFile do both steps.
 */
#include "menu_page.h"

#include <utility>

#include "menudata/text_loaders.h"
#include "menudata/xml_loaders.h"

namespace tavrin::bench {
namespace {

constexpr const char* kInternetExplorerOnWindows = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";

}  // namespace

MenuPage::MenuPage(std::string documentRoot)
    : page_(platform::makePage(sink_, {std::move(documentRoot), "/default.asp"},
                               {{"HTTP_USER_AGENT", kInternetExplorerOnWindows}})) {}

void MenuPage::load(MenuFormat format, std::string_view menu) {
  if (format == MenuFormat::Xml) {
    menudata::loadXmlString(data_, menu);
  } else {
    // MissingArgument stands for a separator that the caller left out.
    menudata::loadTextString(data_, tags_, menu, platform::Value(platform::MissingArgument{}));
  }
}

std::size_t MenuPage::render(MenuFormat format, std::string_view menu) {
  load(format, menu);
  return writeMenu();
}

std::size_t MenuPage::renderXmlFile(std::string_view virtualPath) {
  menudata::loadXmlFile(data_, page_.server, virtualPath);
  return writeMenu();
}

std::size_t MenuPage::writeMenu() {
  // Cleared first so that the result counts this run alone, script and menu together.
  sink_.reset();
  const platform::ObjectRef request = page_.request;
  const platform::ObjectRef response = page_.response;
  const output::OutputContext context{request, response, settings_, classNames_, tags_, data_.document};
  output::insertJS(context);
  output::insertMenu(context);
  return sink_.bytes();
}

}  // namespace tavrin::bench
