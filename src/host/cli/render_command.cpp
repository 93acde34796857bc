/*
 * Declares the render command and carries it out. While the command line is parsed, CLI11 fills
 * shared argument objects; the command's callback then turns the raw texts into RenderArguments
 * and calls renderCommand. That streams the menu through an optional page wrapper into an
 * OutputTarget, reports failures and diagnostics on standard error, and finishes the output last.
 * The order matters: client files are copied before the output is finished, and a failed menu
 * returns without finishing it.
 */
#include "host/cli/render_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "host/cli/exit_status.h"
#include "host/cli/output_options.h"
#include "host/cli/property_help.h"
#include "host/cli/site_options.h"
#include "host/pagerun/client_files.h"
#include "host/pagerun/component_loader.h"
#include "host/pagerun/component_properties.h"
#include "host/pagerun/diagnostics_report.h"
#include "host/pagerun/error_report.h"
#include "host/pagerun/host_errors.h"
#include "host/pagerun/html_page_wrapper.h"
#include "host/pagerun/menu_render.h"
#include "host/pagerun/output_target.h"
#include "host/pagerun/property_values.h"
#include "host/pagerun/render_arguments.h"
#include "host/pagerun/setting_refusal.h"
#include "platform/automation/page_abort.h"
#include "platform/xml/document_cache.h"

namespace tavrin::host {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCommandName = "tavrin-popup render";

// What --set takes: NAME=VALUE with a name; the value may be empty.
std::string checkSetting(const std::string& text) {
  // Position 0 means an empty name, so "=x" and "x" are refused while "x=" passes.
  const std::size_t equals = text.find('=');
  if (equals == 0 || equals == std::string::npos) return "needs NAME=VALUE, not '" + text + "'";
  return {};
}

// Splits at the first equals sign, so "A=b=c" gives the name A and the value "b=c". The text must
// have passed checkSetting: without an equals sign, npos + 1 wraps to 0 and the whole text would
// become the value as well as the name.
PropertySetting splitSetting(const std::string& text) {
  const std::size_t equals = text.find('=');
  return {text.substr(0, equals), text.substr(equals + 1)};
}

// The menu, in a document of its own with --page, streamed to the target.
RenderedMenu renderTo(platform::OutputSink& target, const RenderArguments& arguments) {
  // Without --page the menu goes straight to the target, with nothing around it.
  if (!arguments.wholePage) return renderMenu(arguments, target);
  const std::string title =
      arguments.fromStandardInput() ? "standard input" : fs::path(arguments.source).filename().string();
  HtmlPageWrapper page(target, title, arguments.jsPathInForce());
  RenderedMenu rendered = renderMenu(arguments, page);
  // The document is closed only after a menu that succeeded; a failed one is handed back with its
  // failure for renderCommand to report.
  if (!rendered.failure) page.close();
  return rendered;
}

// The page takes these as they stand; the user hears that the menu will not know them.
void warnAboutUnknownValues(const std::vector<PropertySetting>& settings) {
  for (const PropertySetting& setting : settings) {
    const platform::MemberDesc* property = findProperty(setting.name);
    // A name that findProperty does not know gets no warning here; only values of known properties
    // are looked at.
    if (property == nullptr) continue;
    if (const std::optional<std::string> warning = unknownValueWarning(*property, setting.value)) {
      std::fprintf(stderr, "%s: warning: --set %s=%s: %s\n", kCommandName, setting.name.c_str(), setting.value.c_str(),
                   warning->c_str());
    }
  }
}

// Returns the exit status for a finished or failed menu. A page abort and a refused setting leave
// as exceptions instead, so callers must expect both ways out.
int renderCommand(const RenderArguments& arguments, ClientFlavour clientFlavour) {
  // One page per process: a cached copy of its menu would only cost memory.
  platform::xml::setDocumentCacheLimit(0);
  // The library is required before the output target is constructed, so a throw here comes before
  // any output is set up.
  requireComponentLibrary(arguments.site.componentLibrary);
  warnAboutUnknownValues(arguments.settings);

  OutputTarget output(arguments.outputFile, arguments.maxOutput);
  RenderedMenu rendered;
  try {
    rendered = renderTo(output.sink(), arguments);
  } catch (const platform::PageAbort&) {
    // An abort in mid-stream keeps what was already written, unlike a failed menu, and is then
    // rethrown unchanged for the caller to turn into a status.
    output.keepWhatWentOut();
    throw;
  }
  // A failure that points to a setting may be the user's mistake on the command line. If
  // settingRefusal has a text for it, it becomes a usage error and neither the error report nor
  // the diagnostics below are written; otherwise it is reported like any other failure.
  if (rendered.failure && rendered.failure->setting != nullptr) {
    if (std::optional<std::string> refusal = settingRefusal(*rendered.failure->setting, rendered.failure->error)) {
      throw UsageError(std::move(*refusal));
    }
  }
  if (rendered.failure) {
    std::fputs(formatErrorReport(rendered.failure->error, rendered.failure->location).c_str(), stderr);
  }
  // Diagnostics are written for successful menus too, so this comes before the return for a
  // failure.
  const std::string diagnostics = formatDiagnostics(*rendered.diagnostics, kCommandName, rendered.failure.has_value());
  std::fwrite(diagnostics.data(), 1, diagnostics.size(), stderr);
  // A failed menu leaves no output behind, as far as none has gone out yet, and no file.
  if (rendered.failure) return exitcode::kPageError;
  // The page appears only once the client files it includes are beside it.
  if (!arguments.outputFile.empty()) {
    // For "out/menu.html" the client files go to "out"; a bare "menu.html" has no parent path, so
    // they go to the current folder.
    const fs::path file(arguments.outputFile);
    copyClientFiles(file.has_parent_path() ? file.parent_path() : fs::path("."), clientFlavour);
  }
  // Reached only on success: the returns and throws above skip it, so a new early exit must decide
  // whether the output is to be finished.
  output.finish();
  return exitcode::kOk;
}

}  // namespace

// The parsed values live in shared pointers because CLI11 writes to them, and runs the lambdas
// below, after this function has returned. The callback holds exitStatus by reference, so the
// caller's variable must outlive the parsing.
void declareRenderCommand(CLI::App& program, const char* name, int& exitStatus) {
  const auto arguments = std::make_shared<RenderArguments>();
  const auto settings = std::make_shared<std::vector<std::string>>();
  const auto separator = std::make_shared<std::string>();
  const auto lineEnds = std::make_shared<std::string>("crlf");
  const auto readableClient = std::make_shared<bool>(false);
  CLI::App* command = program.add_subcommand(
      name, "Renders the menu of an XML or text menu file: the client script block and the menu bar.");
  command
      ->add_option("SOURCE", arguments->source,
                   "the menu file, relative to the current folder; - reads the menu from standard input")
      ->required();
  command
      ->add_option("--format", arguments->format,
                   "the menu's format (default: xml for a name ending in .xml, else text)")
      ->type_name("xml|text")
      ->check([](const std::string& format) {
        return format == "xml" || format == "text" ? std::string() : "is xml or text, not '" + format + "'";
      });
  // CLI11 lets a vector option take several values in a row; with allow_extra_args(false) each
  // --set takes one, so in "--set A=1 menu.xml" the file name is left for SOURCE.
  command->add_option("--set", *settings, "sets a property of the component before the menu is loaded; repeatable")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false)
      ->check(checkSetting);
  // The option itself is kept so that the callback can ask whether it was given at all.
  CLI::Option* separatorOption =
      command->add_option("--separator", *separator, "the field separator of a text menu (default: the component's)")
          ->type_name("S");
  command
      ->add_option("--line-ends", *lineEnds,
                   "how the lines of a text menu end: crlf, as the format has it (default), or lf, to read LF "
                   "alone as CR LF")
      ->type_name("crlf|lf")
      ->check([](const std::string& ends) {
        return ends == "crlf" || ends == "lf" ? std::string() : "is crlf or lf, not '" + ends + "'";
      });
  command->add_flag("--page", arguments->wholePage, "writes a complete HTML document around the menu");
  command
      ->add_option("-o,--output", arguments->outputFile,
                   "writes to FILE, with the client script and stylesheet beside it (JsPath becomes \".\" unless "
                   "--set gives it)")
      ->type_name("FILE")
      ->check([](const std::string& file) { return file.empty() ? "needs a file name" : std::string(); });
  command->add_flag("--readable-client", *readableClient,
                    "copies the client script and stylesheet as written instead of minified, for debugging");
  addComponentOptions(*command, arguments->site);
  addMaxOutputOption(*command, arguments->maxOutput);
  // Passed as a function, not as text, so the component library is loaded only when the footer is
  // built, and from the path the arguments hold at that moment.
  command->footer([arguments] { return propertyHelp(arguments->site.componentLibrary); });
  command->callback([arguments, settings, separator, separatorOption, lineEnds, readableClient, &exitStatus] {
    arguments->lineFeedEnds = *lineEnds == "lf";
    // Settings keep their command-line order, and a name given twice is passed on twice.
    for (const std::string& setting : *settings) arguments->settings.push_back(splitSetting(setting));
    // Decided by count() and not by the text, so the component's default stays in force unless the
    // option was used.
    if (separatorOption->count() > 0) arguments->separator = *separator;
    exitStatus = renderCommand(*arguments, *readableClient ? ClientFlavour::readable : ClientFlavour::minified);
  });
}

}  // namespace tavrin::host
