#pragma once
// What `tavrin-popup serve` is told on its command line, and the one place its
// defaults stand: the help texts print them from here.

#include <chrono>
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
  unsigned threads = 0;                  // network threads; 0: one per core
  unsigned workers = 0;                  // page workers; 0: one per core
  std::size_t pageQueue = 256;           // pages waiting for a worker; beyond, 503
  std::string userAgent = "compat";      // "compat", "forward" or the text to present
  std::string clientFiles = "/scripts";  // where the installed client files answer
  bool readableClient = false;           // those files as written instead of minified
  std::string accessLog;                 // empty: standard error; "-": standard output
  std::uint64_t maxBody = 1024 * 1024;
  std::size_t maxConnections = 0;  // 0: kDefaultMaxConnections, or fewer where descriptors are short
  std::uint64_t maxOutput = 64 * 1024 * 1024;
  std::uint64_t maxPageMemory = 256 * 1024 * 1024;
  double scriptTimeout = 90;  // seconds
  double drain = 5;           // seconds a stop waits for requests in flight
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
  std::string answerCache = "on";       // or "off"
  std::uint64_t answerCacheMemory = 64 * 1024 * 1024;
};

// The connection cap when none is given and descriptors allow it.
inline constexpr std::size_t kDefaultMaxConnections = 1024;

// Limits the command line does not set.
struct FixedLimits {
  std::uint32_t maxHeader = 16 * 1024;
  std::size_t maxChunkExtension = 1024;      // of one chunk-size line's extensions
  std::chrono::seconds requestTimeout{10};  // from a request's first byte to its last
  std::chrono::seconds idleTimeout{5};      // a kept-alive connection waiting for its next request
  std::chrono::seconds writeTimeout{30};
  std::chrono::milliseconds acceptBackoff{100};  // after the system ran out of descriptors
  std::chrono::seconds retryAfter{1};            // what a 503 for a full page queue suggests
};

}  // namespace tavrin::host::serve
