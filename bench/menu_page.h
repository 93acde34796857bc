#pragma once
// One page served natively into memory: the host objects, the component's
// settings and menu data, and a response that only counts what it receives.

#include <cstddef>
#include <string>
#include <string_view>

#include "menudata/menu_data.h"
#include "menudata/tag_names.h"
#include "output/menu_bar.h"
#include "output/script_block.h"
#include "platform/pagehost/page.h"

namespace tavrin::bench {

// Keeps nothing, so memory stays flat however much the writers produce.
class CountingSink final : public platform::OutputSink {
 public:
  void write(std::string_view text) override { bytes_ += text.size(); }
  std::size_t bytes() const { return bytes_; }
  void reset() { bytes_ = 0; }

 private:
  std::size_t bytes_ = 0;
};

enum class MenuFormat { Xml, Text };

class MenuPage {
 public:
  // `documentRoot` is where the page's virtual paths lead.
  explicit MenuPage(std::string documentRoot = "/srv/site");

  // Load, insertJS and insertMenu; the bytes written.
  std::size_t render(MenuFormat format, std::string_view menu);
  // The same, with loadDataFromXMLFile at `virtualPath`, as a typical page does.
  std::size_t renderXmlFile(std::string_view virtualPath);
  // Only the loader, for telling loading and writing apart.
  void load(MenuFormat format, std::string_view menu);
  // Only the writers, over the menu loaded last: insertJS and insertMenu; the bytes written.
  std::size_t writeMenu();

 private:

  CountingSink sink_;
  platform::Page page_;
  menudata::MenuData data_;
  menudata::TagNames tags_;
  output::OutputSettings settings_;
  output::FixedClassNames classNames_;
};

}  // namespace tavrin::bench
