/*
 * Renders one menu source on a page made for it, with the source's folder as the site root. The
 * steps run in order through `attempt`: create the component, set its properties, load the source,
 * write the output. The first automation error is kept with its location, and the steps after it
 * are skipped. An error from ending the page is reported only when no step failed before it.
 */
#include "host/pagerun/menu_render.h"

#include <filesystem>

#include "host/pagerun/component_loader.h"
#include "host/pagerun/input_file.h"
#include "platform/automation/object.h"
#include "platform/pagehost/page_ending.h"
#include "platform/text/text_decoding.h"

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

// Run from /home/web, "menus/main.txt" gives the root /home/web/menus and the path "/main.txt".
// For "." the normalized path ends in a slash, so the root is /home/web itself and the path just
// "/".
SourceSite siteOfSource(const std::string& source) {
  const fs::path file = fs::absolute(source).lexically_normal();
  return {file.parent_path().string(), "/" + file.filename().string()};
}

// Every LF without a CR before it becomes CR LF, the line end of the text format.
std::string withCrLfLineEnds(std::string_view text) {
  std::string converted;
  // Room for one added CR in 32 bytes, 3300 for 3200; shorter lines only make the string grow.
  converted.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The test looks at the input, not at the converted text, so an existing CR LF stays as it is:
    // "a\nb\r\n" becomes "a\r\nb\r\n".
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) converted += '\r';
    converted += text[i];
  }
  return converted;
}

// Picks the component's load method by format and origin. Line-end conversion is checked first, so
// it covers text from a file and from standard input alike; XML ignores both it and the separator.
void loadSource(const platform::ObjectRef& menu, const RenderArguments& arguments, const std::string& virtualPath) {
  // A separator that was not given goes as a missing argument, which differs from an empty text.
  const platform::Value separator =
      arguments.separator ? platform::Value(*arguments.separator) : platform::Value(platform::MissingArgument{});
  if (arguments.lineFeedEnds && !arguments.isXml()) {
    // Read here rather than by the component, which would take the file's lines as they end.
    const std::string text = withCrLfLineEnds(platform::decodeFileText(readInputFile(arguments.source)));
    platform::callMethod(menu, "loadDataFromTextString", text, separator);
  } else if (arguments.fromStandardInput()) {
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
  // Standard input has no folder, so the current one becomes the site root; the virtual path is
  // then not used.
  const SourceSite source = siteOfSource(arguments.fromStandardInput() ? "." : arguments.source);
  site.root = source.root;
  const platform::Page page = makeSitePage(site, sink);
  const platform::DiagnosticsScope diagnostics(*page.diagnostics);

  std::optional<RenderFailure> failure;
  // Only an AutomationError becomes a failure here; a HostError from reading the source, for one,
  // passes through. The setting is kept as a pointer into the caller's arguments, so those must
  // outlive the result.
  const auto attempt = [&failure](const std::string& location, auto&& step, const PropertySetting* setting = nullptr) {
    if (failure) return;
    try {
      step();
    } catch (const platform::AutomationError& error) {
      failure = RenderFailure{error, location, setting};
    }
  };
  const std::optional<platform::AutomationError> ending = platform::runThenEndPage(page, [&] {
    platform::ObjectRef menu;
    const auto put = [&menu](const std::string& name, const std::string& text) {
      platform::Value value(text);
      platform::invoke(menu, name, platform::kPut, platform::Args(&value, 1));
    };
    // If this fails, `menu` stays unset, but `attempt` then skips each later step, so none of them
    // reaches it.
    attempt(kCommandLine, [&] { menu = page.server->createPageObject(kComponentProgId); });
    // Before the --set properties, so that a JsPath given there wins.
    if (!arguments.outputFile.empty()) attempt(kCommandLine, [&] { put("JsPath", "."); });
    // The settings go in the order given, so of two for the same property the later one is put
    // last.
    for (const PropertySetting& setting : arguments.settings) {
      attempt(
          std::string(kCommandLine) + ", --set " + setting.name + "=" + setting.value,
          [&] { put(setting.name, setting.value); }, &setting);
    }
    attempt(std::string(kCommandLine) + ", SOURCE " + arguments.source,
            [&] { loadSource(menu, arguments, source.virtualPath); });
    // One step for both calls: when insertJS fails, insertMenu is not called.
    attempt(kCommandLine, [&] {
      platform::callMethod(menu, "insertJS");
      platform::callMethod(menu, "insertMenu");
    });
  });
  if (ending && !failure) failure = RenderFailure{*ending, kCommandLine};
  return {failure, page.diagnostics};
}

}  // namespace tavrin::host
