/*
 * Works out the format and the JsPath in force where the command line may leave them open.
 */
#include "host/pagerun/render_arguments.h"

#include <filesystem>

#include "platform/text/ascii_case.h"

namespace tavrin::host {

bool RenderArguments::isXml() const {
  if (!format.empty()) return format == "xml";
  return platform::lowerAscii(std::filesystem::path(source).extension().string()) == ".xml";
}

std::string RenderArguments::jsPathInForce() const {
  std::string jsPath = outputFile.empty() ? "" : ".";
  for (const PropertySetting& setting : settings) {
    // The loop runs to the end, so after JsPath=a and jspath=b the result is b.
    if (platform::lowerAscii(setting.name) == "jspath") jsPath = setting.value;
  }
  return jsPath;
}

}  // namespace tavrin::host
