/*
 * Renders a menu without a page script, by driving the component through the calls a page would
 * make. renderMenu builds a page over the source's folder, creates the component, sets its
 * properties, loads the source and inserts script and menu, with the output going to the sink.
 * Each step runs through attempt, which keeps the first AutomationError with its location and
 * skips the steps after it. The page is ended in either case, and a failure there is reported only
 * when no step failed.
 */
#include "host/menu_render.h"

#include <filesystem>

#include "host/component_loader.h"
#include "host/input_file.h"
#include "host/page_ending.h"
#include "platform/object.h"

namespace tavrin::host {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCommandLine = "command line";

// The source's own folder is the page's site, so the loaders map the source
// by its virtual path "/name" straight to the file, as for any page.
struct SourceSite {
  std::string root;
  std::string virtualPath;
};

// Made absolute first, so that a bare file name also gets a parent folder. From /srv,
// menus/main.xml gives the root /srv/menus and the virtual path /main.xml.
SourceSite siteOfSource(const std::string& source) {
  const fs::path file = fs::absolute(source).lexically_normal();
  return {file.parent_path().string(), "/" + file.filename().string()};
}

void loadSource(const platform::ObjectRef& menu, const RenderArguments& arguments, const std::string& virtualPath) {
  // An unset separator is passed as a missing argument, which keeps it distinct from an empty
  // string.
  const platform::Value separator =
      arguments.separator ? platform::Value(*arguments.separator) : platform::Value(platform::MissingArgument{});
  if (arguments.fromStandardInput()) {
    const std::string text = readInputFile(arguments.source);
    if (arguments.isXml()) {
      platform::callMethod(menu, "loadDataFromXMLString", text);
    } else {
      platform::callMethod(menu, "loadDataFromTextString", text, separator);
    }
  } else if (arguments.isXml()) {
    platform::callMethod(menu, "loadDataFromXMLFile", virtualPath);
  } else {
    platform::callMethod(menu, "loadDataFromTextFile", virtualPath, separator);
  }
}

}  // namespace

RenderedMenu renderMenu(const RenderArguments& arguments, platform::OutputSink& sink) {
  SiteOptions site = arguments.site;
  // For standard input, "." in /srv/menus normalises to "/srv/menus/", whose parent is /srv/menus,
  // so the root is the current folder. The virtual path is then not used.
  const SourceSite source = siteOfSource(arguments.fromStandardInput() ? "." : arguments.source);
  site.root = source.root;
  const platform::Page page = makeSitePage(site, sink);
  // Lives until the function returns, so it also covers the calls made while the page ends.
  const platform::DiagnosticsScope diagnostics(*page.diagnostics);

  std::optional<RenderFailure> failure;
  const auto attempt = [&failure](const std::string& location, auto&& step) {
    // Without this, a failed creation would leave the later steps working on an empty menu
    // reference.
    if (failure) return;
    try {
      step();
    } catch (const platform::AutomationError& error) {
      failure = RenderFailure{error, location};
    }
  };
  const std::optional<platform::AutomationError> ending = runThenEndPage(page, [&] {
    // Local to the body, so this reference is released before runThenEndPage ends the page.
    platform::ObjectRef menu;
    const auto put = [&menu](const std::string& name, const std::string& text) {
      platform::Value value(text);
      platform::invoke(menu, name, platform::kPut, platform::Args(&value, 1));
    };
    attempt(kCommandLine, [&] { menu = page.server->createPageObject(kComponentProgId); });
    // Before the --set properties, so that a JsPath given there wins.
    if (!arguments.outputFile.empty()) attempt(kCommandLine, [&] { put("JsPath", "."); });
    for (const PropertySetting& setting : arguments.settings) {
      attempt(std::string(kCommandLine) + ", --set " + setting.name + "=" + setting.value,
              [&] { put(setting.name, setting.value); });
    }
    attempt(std::string(kCommandLine) + ", SOURCE " + arguments.source,
            [&] { loadSource(menu, arguments, source.virtualPath); });
    // One step for both calls: if insertJS fails, insertMenu is not tried.
    attempt(kCommandLine, [&] {
      platform::callMethod(menu, "insertJS");
      platform::callMethod(menu, "insertMenu");
    });
  });
  if (ending && !failure) failure = RenderFailure{*ending, kCommandLine};
  return {failure, page.diagnostics};
}

}  // namespace tavrin::host
