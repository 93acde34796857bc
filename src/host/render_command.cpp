#include "host/render_command.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "host/command_line.h"
#include "host/component_loader.h"
#include "host/error_report.h"
#include "host/html_page_wrapper.h"
#include "host/input_file.h"
#include "host/installed_files.h"
#include "host/page_lexer.h"
#include "host/site_options.h"
#include "host/stream_sink.h"
#include "platform/class_registry.h"
#include "platform/text_decoding.h"

namespace tavrin::host {
namespace {

namespace fs = std::filesystem;

struct PropertySetting {
  std::string name;
  std::string value;
  std::size_t argument;  // where it stands on the command line
};

struct RenderArguments {
  SiteOptions site;
  std::string source;
  std::size_t sourceArgument = 0;
  std::string format;  // "xml", "text", or empty: by the source's extension
  std::vector<PropertySetting> settings;
  std::optional<std::string> separator;
  bool wholePage = false;
  std::string outputFile;  // empty: standard output
  bool help = false;

  bool isXml() const {
    return format.empty() ? lowerAscii(fs::path(source).extension().string()) == ".xml" : format == "xml";
  }
};

PropertySetting parseSetting(const std::string& text, std::size_t argument) {
  const std::size_t equals = text.find('=');
  if (equals == 0 || equals == std::string::npos) throw UsageError("--set needs NAME=VALUE, not '" + text + "'");
  return {text.substr(0, equals), text.substr(equals + 1), argument};
}

RenderArguments parseRenderArguments(std::span<char* const> arguments) {
  RenderArguments parsed;
  ArgumentCursor cursor(arguments);
  std::string value;
  while (!cursor.done()) {
    if (cursor.takeFlag("--help")) {
      parsed.help = true;
    } else if (cursor.takeFlag("--page")) {
      parsed.wholePage = true;
    } else if (cursor.takeValue("--set", value)) {
      parsed.settings.push_back(parseSetting(value, cursor.valueNumber()));
    } else if (cursor.takeValue("--format", parsed.format)) {
      if (parsed.format != "xml" && parsed.format != "text") throw UsageError("--format is xml or text");
    } else if (cursor.takeValue("--separator", value)) {
      parsed.separator = value;
    } else if (cursor.takeValue("-o", parsed.outputFile)) {
      if (parsed.outputFile.empty()) throw UsageError("-o needs a file name");
    } else if (takeSiteOption(cursor, parsed.site)) {
      continue;
    } else if (const std::size_t number = cursor.number(); const auto source = cursor.takePositional()) {
      if (parsed.sourceArgument != 0) throw UsageError("more than one source given");
      parsed.source = *source;
      parsed.sourceArgument = number;
    } else {
      throw UsageError("unknown option '" + std::string(cursor.current()) + "'");
    }
  }
  if (parsed.sourceArgument == 0 && !parsed.help) throw UsageError("no source given");
  return parsed;
}

ComponentLoad loadComponentOrFail(const SiteOptions& site) {
  ComponentLoad component = loadComponentLibrary(site.componentLibrary);
  if (!component)
    throw HostError("the component library " + component.library + " could not be loaded: " + component.failure);
  return component;
}

// The write-only properties with their kinds and defaults, from the component's type library.
void printProperties() {
  const auto registration = platform::ClassRegistry::instance().findByProgId(kComponentProgId);
  if (!registration || registration->typeLibrary == nullptr) return;
  std::printf("\nproperties (--set NAME=VALUE, any letter case):\n");
  for (const platform::ClassDesc& description : registration->typeLibrary->classes) {
    for (const platform::MemberDesc& member : description.defaultInterface->members) {
      if ((member.kinds & platform::kPut) == 0) continue;
      std::printf("  %-26.*s %.*s\n", static_cast<int>(member.name.size()), member.name.data(),
                  static_cast<int>(member.help.size()), member.help.data());
    }
  }
}

std::string commandLineLocation(std::size_t argument) { return "command line, argument " + std::to_string(argument); }

// The loaders take a path with "\" as a physical path as it stands; "/" would go through mapPath.
std::string loaderPath(const std::string& source) {
  std::string path = fs::absolute(source).lexically_normal().string();
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// The text format breaks lines at CR LF only: a file with LF alone loads as one line.
void warnAboutLineFeedsOnly(const std::string& source) {
  std::string text;
  try {
    text = platform::decodeFileText(readInputFile(source));
  } catch (const HostError&) {
    return;  // the loader reports the file itself
  }
  if (text.find('\n') != std::string::npos && text.find("\r\n") == std::string::npos) {
    std::fprintf(stderr,
                 "tavrin-popup render: warning: %s has LF line ends only; the text menu format breaks lines at "
                 "CR LF, so it loads as one line\n",
                 source.c_str());
  }
}

// The JsPath the menu includes its client files from: the last --set of it, else
// "." for a page written to disk (the client files are copied beside it), else the default.
std::string jsPathInForce(const RenderArguments& arguments) {
  std::string jsPath = arguments.outputFile.empty() ? "" : ".";
  for (const PropertySetting& setting : arguments.settings) {
    if (lowerAscii(setting.name) == "jspath") jsPath = setting.value;
  }
  return jsPath;
}

struct RenderFailure {
  platform::AutomationError error;
  std::string location;
};

// Runs the steps in order until one fails; the page is ended in any case.
std::optional<RenderFailure> renderMenu(const platform::Page& page, const RenderArguments& arguments) {
  std::optional<RenderFailure> failure;
  const auto attempt = [&failure](const std::string& location, auto&& step) {
    if (failure) return;
    try {
      step();
    } catch (const platform::AutomationError& error) {
      failure = RenderFailure{error, location};
    }
  };
  platform::ObjectRef menu;
  const auto put = [&menu](const std::string& name, const std::string& text) {
    platform::Value value(text);
    platform::invoke(menu, name, platform::kPut, platform::Args(&value, 1));
  };
  attempt("command line", [&] { menu = page.server->createPageObject(kComponentProgId); });
  // Before the --set properties, so that a JsPath given there wins.
  if (!arguments.outputFile.empty()) attempt("command line", [&] { put("JsPath", "."); });
  for (const PropertySetting& setting : arguments.settings) {
    attempt(commandLineLocation(setting.argument), [&] { put(setting.name, setting.value); });
  }
  attempt(commandLineLocation(arguments.sourceArgument), [&] {
    const std::string path = loaderPath(arguments.source);
    if (arguments.isXml()) {
      platform::callMethod(menu, "loadDataFromXMLFile", path);
    } else {
      platform::callMethod(
          menu, "loadDataFromTextFile", path,
          arguments.separator ? platform::Value(*arguments.separator) : platform::Value(platform::MissingArgument{}));
    }
  });
  attempt("command line", [&] {
    platform::callMethod(menu, "insertJS");
    platform::callMethod(menu, "insertMenu");
  });
  try {
    page.server->endPage();
  } catch (const platform::AutomationError& error) {
    if (!failure) failure = RenderFailure{error, "command line"};
  }
  return failure;
}

void writeOutputFile(const fs::path& file, const std::string& bytes) {
  std::error_code failure;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), failure);
  std::FILE* stream = std::fopen(file.c_str(), "wb");
  if (stream == nullptr)
    throw HostError("cannot write '" + file.string() +
                    "': " + std::error_code(errno, std::generic_category()).message());
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
  if (std::fclose(stream) != 0 || !written) throw HostError("cannot write '" + file.string() + "'");
}

void copyClientFiles(const fs::path& folder) {
  const std::optional<fs::path> source = installedClientFolder();
  if (!source) {
    const std::vector<fs::path> candidates = clientFolderCandidates();
    throw HostError("the client files were found neither in " + candidates[0].string() + " nor in " +
                    candidates[1].string());
  }
  for (const char* name : kClientFiles) {
    std::error_code failure;
    fs::copy_file(*source / name, folder / name, fs::copy_options::overwrite_existing, failure);
    if (failure) throw HostError("cannot copy " + (*source / name).string() + ": " + failure.message());
  }
}

}  // namespace

int renderMenuCommand(const Command& command, std::span<char* const> arguments) {
  const RenderArguments parsed = parseRenderArguments(arguments);
  if (parsed.help) {
    printHelp(command);
    loadComponentOrFail(parsed.site);
    printProperties();
    return 0;
  }
  loadComponentOrFail(parsed.site);
  if (!parsed.isXml()) warnAboutLineFeedsOnly(parsed.source);

  platform::StringSink menu;
  if (const std::optional<RenderFailure> failure = renderMenu(makeSitePage(parsed.site, menu), parsed)) {
    std::fputs(formatErrorReport(failure->error, failure->location).c_str(), stderr);
    return 1;
  }
  const std::string title = fs::path(parsed.source).filename().string();
  const std::string output = parsed.wholePage ? wrapInDocument(menu.text(), title, jsPathInForce(parsed)) : menu.text();
  if (parsed.outputFile.empty()) {
    StreamSink standardOutput(stdout);
    standardOutput.write(output);
    if (!standardOutput.flush()) throw HostError("cannot write the menu to standard output");
    return 0;
  }
  const fs::path file(parsed.outputFile);
  writeOutputFile(file, output);
  copyClientFiles(file.has_parent_path() ? file.parent_path() : fs::path("."));
  return 0;
}

}  // namespace tavrin::host
