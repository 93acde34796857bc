#include "host/serve/http_server.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "host/pagerun/component_loader.h"
#include "host/pagerun/host_errors.h"
#include "host/pagerun/installed_files.h"
#include "host/pagerun/site_page.h"
#include "host/serve/bind_addresses.h"
#include "host/serve/io_pool.h"
#include "host/serve/listener.h"
#include "host/serve/log_stream.h"
#include "host/serve/memory_state_store.h"
#include "host/serve/page_state.h"
#include "host/serve/redis_state_store.h"
#include "host/serve/server_context.h"
#include "host/serve/site_router.h"

namespace tavrin::host::serve {
namespace {

namespace net = boost::asio;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds kDrainTime{5};
constexpr std::chrono::milliseconds kDrainPoll{20};

fs::path siteRoot(const std::string& given) {
  std::error_code failure;
  const fs::path root = fs::absolute(given.empty() ? "." : given, failure).lexically_normal();
  if (failure || !fs::is_directory(root, failure)) throw HostError("the site folder '" + given + "' is no folder");
  std::string text = root.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

ErrorSettings errorSettings(const ServeOptions& options) {
  ErrorSettings settings;
  if (options.errors == "detailed") settings.detail = ErrorDetail::Detailed;
  if (options.errors == "generic") settings.detail = ErrorDetail::Generic;
  for (const std::string& page : options.errorPages) {
    const std::size_t equals = page.find('=');
    unsigned code = 0;
    const char* end = page.data() + (equals == std::string::npos ? page.size() : equals);
    const auto [stop, failure] = std::from_chars(page.data(), end, code);
    if (equals == std::string::npos || failure != std::errc() || stop != end || code < 400 || code > 599 ||
        page.size() == equals + 1 || page[equals + 1] != '/') {
      throw UsageError("--error-page needs CODE=VPATH, a status from 400 to 599 and a path from the site root, not '" +
                       page + "'");
    }
    settings.pages[code] = page.substr(equals + 1);
  }
  return settings;
}

std::unique_ptr<LogStream> openAccessLog(const std::string& target) {
  if (target.empty()) return std::make_unique<LogStream>(stderr, false);
  if (target == "-") return std::make_unique<LogStream>(stdout, false);
  std::FILE* file = std::fopen(target.c_str(), "ae");
  if (file == nullptr) {
    throw HostError("cannot open the access log '" + target +
                    "': " + std::error_code(errno, std::generic_category()).message());
  }
  return std::make_unique<LogStream>(file, true);
}

std::string presentedUserAgent(const std::string& mode) {
  if (mode == "compat") return kDefaultUserAgent;
  if (mode == "forward") return {};
  return mode;
}

// The first address as the one to open, the others after it.
std::string announcedUrls(const std::vector<std::shared_ptr<Listener>>& listeners) {
  std::string urls = openableUrl(listeners.front()->endpoint());
  for (std::size_t i = 1; i < listeners.size(); ++i) {
    urls += (i == 1 ? " (also " : ", ") + openableUrl(listeners[i]->endpoint());
  }
  return listeners.size() > 1 ? urls + ")" : urls;
}

// Polls until the last connection has gone or the drain time is up, then ends the pool.
void drainThenStop(IoPool& io, ServerContext& context, std::shared_ptr<net::steady_timer> timer,
                   Clock::time_point giveUpAt) {
  if (context.liveSessions() == 0 || Clock::now() >= giveUpAt) return io.stop();
  timer->expires_after(kDrainPoll);
  timer->async_wait(
      [&io, &context, timer, giveUpAt](boost::system::error_code) { drainThenStop(io, context, timer, giveUpAt); });
}

// The sessions' store, global.asa read, and Application_OnStart run before the first request.
std::shared_ptr<SiteState> openSiteState(const ServeOptions& options, const fs::path& root,
                                         Clock::duration scriptTimeout, LogStream& errors) {
  std::unique_ptr<StateStore> store;
  if (options.sessionStore == "memory") {
    store = std::make_unique<MemoryStateStore>(options.maxSessions, [&errors](const std::string& note) {
      errors.write("tavrin-popup serve: " + note + "\n");
    });
  } else {
    const RedisAddress address = parseRedisAddress(options.sessionStore);
    // A lease outlasts any page, so that only a server that died leaves one to run out.
    const auto lease = std::chrono::duration_cast<std::chrono::milliseconds>(scriptTimeout) + std::chrono::seconds(10);
    try {
      store = std::make_unique<RedisStateStore>(address, lease);
    } catch (const StateUnavailable& unavailable) {
      throw HostError(std::string("cannot use the session store ") + unavailable.what());
    }
  }
  auto state =
      std::make_shared<SiteState>(StateSettings{root, options.sessionTimeout, options.maxOutput, scriptTimeout},
                                  std::move(store), GlobalAsa::load(root), errors);
  state->start();
  return state;
}

}  // namespace

int runServer(const ServeOptions& options) {
  const fs::path root = siteRoot(options.siteFolder);
  const std::vector<net::ip::address> addresses = bindAddresses(options.bindAddresses);
  // Written to sockets only; a client gone away must not end the process.
  std::signal(SIGPIPE, SIG_IGN);

  const ComponentLoad component = loadComponentLibrary(options.componentLibrary);
  LogStream errors(stderr, false);
  if (!component) {
    errors.write("tavrin-popup serve: note: " + unavailableComponent(component) + "; pages cannot create " +
                 kComponentProgId + "\n");
  }
  const std::unique_ptr<LogStream> accessLog = openAccessLog(options.accessLog);

  SiteSettings site;
  site.root = root;
  site.clientFiles = options.clientFiles;
  site.clientFolder = installedClientFolder();
  site.userAgent = presentedUserAgent(options.userAgent);
  site.trustedProxy = options.trustedProxy;
  site.publish = {options.deny, options.allowDotfiles};
  site.errors = errorSettings(options);
  site.pages = {root, options.followSymlinks, options.maxOutput,
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.scriptTimeout)),
                nullptr};
  const std::shared_ptr<SiteState> state = openSiteState(options, root, site.pages.scriptTimeout, errors);
  site.pages.state = state;
  SiteRouter router(std::move(site), errors);
  Limits limits;
  limits.maxBody = options.maxBody;
  limits.maxConnections = options.maxConnections;
  ServerContext context(router, *accessLog, limits);

  const unsigned threads = options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
  IoPool io(threads);
  std::vector<std::shared_ptr<Listener>> listeners;
  for (const net::ip::address& address : addresses) {
    // Port 0 takes a free port once; every address listens on that one.
    const unsigned short port = listeners.empty() ? options.port : listeners.front()->endpoint().port();
    listeners.push_back(std::make_shared<Listener>(io, net::ip::tcp::endpoint(address, port), context));
  }
  std::printf("serving %s at %s\n", root.c_str(), announcedUrls(listeners).c_str());
  std::fflush(stdout);

  net::signal_set signals(io.first(), SIGINT, SIGTERM);
  signals.async_wait([&](boost::system::error_code error, int) {
    if (error) return;
    for (const auto& listener : listeners) listener->stop();
    context.stop();
    drainThenStop(io, context, std::make_shared<net::steady_timer>(io.first()), Clock::now() + kDrainTime);
  });
  for (const auto& listener : listeners) listener->start();

  io.run();
  state->stop();
  return 0;
}

}  // namespace tavrin::host::serve
