#pragma once
// What `tavrin-popup serve` is told on its command line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrin::host::serve {

struct ServeOptions {
  std::string siteFolder;  // empty: the current folder
  std::vector<std::string> bindAddresses;  // addresses or host names; none: 127.0.0.1
  unsigned short port = 8080;
  unsigned threads = 0;                  // 0: one per core
  std::string userAgent = "compat";      // "compat", "forward" or the text to present
  std::string clientFiles = "/scripts";  // where the installed client files answer
  std::string accessLog;                 // empty: standard error; "-": standard output
  std::uint64_t maxBody = 1024 * 1024;
  std::size_t maxConnections = 1024;
  std::uint64_t maxOutput = 64 * 1024 * 1024;
  double scriptTimeout = 90;  // seconds
  std::optional<std::string> trustedProxy;
  std::string componentLibrary;   // empty: the library installed beside the host
  std::vector<std::string> deny;  // globs of paths never answered, beside the script sources
  bool allowDotfiles = false;
  bool followSymlinks = false;          // links that stay inside the site
  std::string errors;                   // "detailed", "generic"; empty: detailed for loopback clients only
  std::vector<std::string> errorPages;  // CODE=VPATH
  std::int32_t sessionTimeout = 20;     // minutes
  std::size_t maxSessions = 10000;      // kept in memory at once
  std::string sessionStore = "memory";  // or redis://HOST:PORT/DB
};

}  // namespace tavrin::host::serve
