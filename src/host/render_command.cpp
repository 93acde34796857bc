/*
 * Declares the render subcommand and carries it out. Parsing fills a shared RenderArguments; the
 * callback then completes it with the split settings and the separator and calls renderCommand,
 * which renders into memory, reports failures and diagnostics, and only then writes the result.
 * The exit status goes back through the reference that the caller handed in.
 */
#include "host/render_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "host/client_files.h"
#include "host/component_loader.h"
#include "host/diagnostics_report.h"
#include "host/error_report.h"
#include "host/exit_codes.h"
#include "host/html_page_wrapper.h"
#include "host/menu_render.h"
#include "host/output_file.h"
#include "host/property_help.h"
#include "host/render_arguments.h"

namespace tavrin::host {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCommandName = "tavrin-popup render";

// What --set takes: NAME=VALUE with a name; the value may be empty.
std::string checkSetting(const std::string& text) {
  // Only the first equals sign counts: "=x" has it at 0 and is refused for its empty name, while
  // "JsPath=" passes.
  const std::size_t equals = text.find('=');
  if (equals == 0 || equals == std::string::npos) return "needs NAME=VALUE, not '" + text + "'";
  return {};
}

// Needs a text that checkSetting has passed: without an equals sign, npos + 1 wraps to 0 and the
// whole text would be both name and value. The value may hold further equals signs, so "Title=a=b"
// gives "a=b".
PropertySetting splitSetting(const std::string& text) {
  const std::size_t equals = text.find('=');
  return {text.substr(0, equals), text.substr(equals + 1)};
}

int renderCommand(const RenderArguments& arguments) {
  requireComponentLibrary(arguments.site.componentLibrary);

  // The menu is gathered in memory, so a failed rendering puts no partial menu on standard output
  // or in the file.
  platform::StringSink menu;
  const RenderedMenu rendered = renderMenu(arguments, menu);
  if (rendered.failure) {
    std::fputs(formatErrorReport(rendered.failure->error, rendered.failure->location).c_str(), stderr);
  }
  // Diagnostics are printed before the failure return, so they are seen for a failed menu as well.
  printDiagnostics(*rendered.diagnostics, kCommandName, rendered.failure.has_value());
  if (rendered.failure) return exitcode::kPageError;
  const std::string title =
      arguments.fromStandardInput() ? "standard input" : fs::path(arguments.source).filename().string();
  const std::string output =
      arguments.wholePage ? wrapInDocument(menu.text(), title, arguments.jsPathInForce()) : menu.text();
  if (arguments.outputFile.empty()) {
    writeStandardOutput(output);
    return exitcode::kOk;
  }
  const fs::path file(arguments.outputFile);
  writeOutputFile(file, output);
  // A bare file name such as "menu.html" has an empty parent path, for which the current folder
  // stands in.
  copyClientFiles(file.has_parent_path() ? file.parent_path() : fs::path("."));
  return exitcode::kOk;
}

}  // namespace

void declareRenderCommand(CLI::App& program, int& exitStatus) {
  // The options are bound to these objects and filled when the command line is parsed, after this
  // function has returned. Shared ownership by the callback keeps them alive until then; as plain
  // locals they would be gone.
  const auto arguments = std::make_shared<RenderArguments>();
  const auto settings = std::make_shared<std::vector<std::string>>();
  const auto separator = std::make_shared<std::string>();
  CLI::App* command = program.add_subcommand(
      "render", "Renders the menu of an XML or text menu file: the client script block and the menu bar.");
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
  // Without allow_extra_args(false), a vector option goes on taking values, and in "--set A=1
  // menu.xml" it would swallow the source.
  command->add_option("--set", *settings, "sets a property of the component before the menu is loaded; repeatable")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false)
      ->check(checkSetting);
  CLI::Option* separatorOption =
      command->add_option("--separator", *separator, "the field separator of a text menu (default: the component's)")
          ->type_name("S");
  command->add_flag("--page", arguments->wholePage, "writes a complete HTML document around the menu");
  command
      ->add_option("-o,--output", arguments->outputFile,
                   "writes to FILE, with the client script and stylesheet beside it (JsPath becomes \".\" unless "
                   "--set gives it)")
      ->type_name("FILE")
      ->check([](const std::string& file) { return file.empty() ? "needs a file name" : std::string(); });
  addComponentOptions(*command, arguments->site);
  // Given as a function, so the property list is made when the help is printed and not at each
  // start, by which time a library named on the command line can be known.
  command->footer([arguments] { return propertyHelp(arguments->site.componentLibrary); });
  command->callback([arguments, settings, separator, separatorOption, &exitStatus] {
    for (const std::string& setting : *settings) arguments->settings.push_back(splitSetting(setting));
    // The count tells an option that was given from one that was not; without it the optional
    // stays empty and the component's own separator applies.
    if (separatorOption->count() > 0) arguments->separator = *separator;
    exitStatus = renderCommand(*arguments);
  });
}

}  // namespace tavrin::host
