#pragma once
// What `tavrin-popup serve` is told on its command line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tavrin::host::serve {

struct ServeOptions {
  std::string siteFolder;  // empty: the current folder
  std::string bindAddress = "127.0.0.1";
  unsigned short port = 8080;
  unsigned threads = 0;                  // 0: one per core
  std::string userAgent = "compat";      // "compat", "forward" or the text to present
  std::string clientFiles = "/scripts";  // where the installed client files answer
  bool readableClient = false;           // those files as written instead of minified
  std::string accessLog;                 // empty: standard error; "-": standard output
  std::uint64_t maxBody = 1024 * 1024;
  std::size_t maxConnections = 1024;
  std::uint64_t maxOutput = 64 * 1024 * 1024;
  double scriptTimeout = 90;  // seconds
  std::optional<std::string> trustedProxy;
  std::string componentLibrary;  // empty: the library installed beside the host
};

}  // namespace tavrin::host::serve
