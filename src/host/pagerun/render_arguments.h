#pragma once
// What `tavrin-popup render` was asked to do, as its command line gives it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/pagerun/output_target.h"
#include "host/pagerun/site_page.h"

namespace tavrin::host {

struct PropertySetting {
  std::string name;
  std::string value;
};

struct RenderArguments {
  SiteOptions site;                       // only the browser and the component library count
  std::string source;                     // "-": standard input
  std::string format;                     // "xml", "text", or empty: by the source's extension
  std::vector<PropertySetting> settings;  // in command-line order
  std::optional<std::string> separator;
  bool lineFeedEnds = false;  // --line-ends lf: a text menu's lines end in LF alone, to be read as CR LF
  bool wholePage = false;
  std::string outputFile;  // empty: standard output
  std::uint64_t maxOutput = kDefaultMaxOutput;

  bool isXml() const;
  bool fromStandardInput() const { return source == "-"; }
  // The JsPath the menu includes its client files from: the last --set of it,
  // else "." for a page written to a file (the client files go beside it), else empty.
  std::string jsPathInForce() const;
};

}  // namespace tavrin::host
