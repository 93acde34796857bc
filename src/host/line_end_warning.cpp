/*
 * Reads and decodes a menu file only to look at its line ends, and stays silent if it cannot be
 * read.
 */
#include "host/line_end_warning.h"

#include <cstdio>

#include "host/exit_codes.h"
#include "host/input_file.h"
#include "platform/text_decoding.h"

namespace tavrin::host {

void warnAboutLineFeedsOnly(const std::string& path) {
  std::string text;
  try {
    text = platform::decodeFileText(readInputFile(path));
  } catch (const HostError&) {
    return;  // the loader reports the file itself
  }
  // A single CR LF anywhere suppresses the warning, and so does text without any LF.
  if (text.find('\n') != std::string::npos && text.find("\r\n") == std::string::npos) {
    std::fprintf(stderr,
                 "tavrin-popup render: warning: %s has LF line ends only; the text menu format breaks lines at "
                 "CR LF, so it loads as one line\n",
                 path.c_str());
  }
}

}  // namespace tavrin::host
