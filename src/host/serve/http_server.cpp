/*
 * Builds the server from its options, runs it until a signal and takes it down in order. Settings,
 * logs, session state, router, page workers and network loops are made first; the listeners come
 * last, so a site that cannot start never opens its port. A stop signal closes the listeners and
 * starts a poll of the live sessions, which stops the loops when none is left or time is up.
 * Control then returns to runServer, which ends the workers before the state. The order of its
 * local variables matters, since later ones hold references to earlier ones.
 */
#include "host/serve/http_server.h"

#include <sys/resource.h>
#include <unistd.h>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>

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
#include "host/serve/page_workers.h"
#include "host/serve/server_context.h"
#include "host/serve/site_router.h"

namespace tavrin::host::serve {
namespace {

namespace net = boost::asio;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kDrainPoll{20};
// After the drain, how long the pages that were ended have to answer.
constexpr std::chrono::seconds kEndingTime{1};
// Descriptors kept beyond two per connection (its socket and a file it sends): logs, pages, includes.
constexpr std::size_t kSpareDescriptors = 64;

// An empty name means the current folder. The result is absolute and has no slash at its end:
// "/srv/site/" becomes "/srv/site", while "/" stays as it is.
fs::path siteRoot(const std::string& given) {
  std::error_code failure;
  const fs::path root = fs::absolute(given.empty() ? "." : given, failure).lexically_normal();
  if (failure || !fs::is_directory(root, failure)) throw HostError("the site folder '" + given + "' is no folder");
  std::string text = root.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// A value of errors other than these two leaves the default detail in place.
ErrorSettings errorSettings(const ServeOptions& options) {
  ErrorSettings settings;
  if (options.errors == "detailed") settings.detail = ErrorDetail::Detailed;
  if (options.errors == "generic") settings.detail = ErrorDetail::Generic;
  for (const std::string& page : options.errorPages) {
    const std::size_t equals = page.find('=');
    unsigned code = 0;
    const char* end = page.data() + (equals == std::string::npos ? page.size() : equals);
    const auto [stop, failure] = std::from_chars(page.data(), end, code);
    // "404=/missing.asp" gives code 404 and the path after the equals sign; "40x=/a" fails because
    // the number stops before that sign. The test for a missing sign comes first, so that the
    // later ones never compute with npos.
    if (equals == std::string::npos || failure != std::errc() || stop != end || code < 400 || code > 599 ||
        page.size() == equals + 1 || page[equals + 1] != '/') {
      throw UsageError("--error-page needs CODE=VPATH, a status from 400 to 599 and a path from the site root, not '" +
                       page + "'");
    }
    // When a code is given twice, the last page wins.
    settings.pages[code] = page.substr(equals + 1);
  }
  return settings;
}

std::unique_ptr<LogStream> openAccessLog(const std::string& target) {
  if (target.empty()) return std::make_unique<LogStream>(STDERR_FILENO);
  if (target == "-") return std::make_unique<LogStream>(STDOUT_FILENO);
  return std::make_unique<LogStream>(target);
}

std::string presentedUserAgent(const std::string& mode) {
  if (mode == "compat") return kDefaultUserAgent;
  if (mode == "forward") return {};
  return mode;
}

// The first address as the one to open, the others after it.
std::string announcedUrls(const std::vector<std::shared_ptr<Listener>>& listeners) {
  // Needs at least one listener. Three of them read as "A (also B, C)".
  std::string urls = openableUrl(listeners.front()->endpoint());
  for (std::size_t i = 1; i < listeners.size(); ++i) {
    urls += (i == 1 ? " (also " : ", ") + openableUrl(listeners[i]->endpoint());
  }
  return listeners.size() > 1 ? urls + ")" : urls;
}

// hardware_concurrency may return 0 when the count is unknown, hence the floor of one.
unsigned orCores(unsigned given) { return given != 0 ? given : std::max(1u, std::thread::hardware_concurrency()); }

// Raises the descriptor limit to the hard one, and fits the connection cap under it.
std::size_t connectionCap(std::size_t given, LogStream& errors) {
  // Starts at zero, so that if the limit cannot be read the result is room for one connection.
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ::getrlimit(RLIMIT_NOFILE, &limit);
  }
  const auto descriptors = static_cast<std::size_t>(limit.rlim_cur);
  // With 1024 descriptors, (1024 - 64) / 2 = 480 connections fit. At 128 or fewer the answer is 1,
  // which also keeps the subtraction from wrapping below zero.
  const std::size_t fits = descriptors > 2 * kSpareDescriptors ? (descriptors - kSpareDescriptors) / 2 : 1;
  // The default is lowered without a note; only a number the user asked for is worth a message,
  // and that number is kept.
  if (given == 0) return std::min(kDefaultMaxConnections, fits);
  if (given > fits) {
    errors.write("tavrin-popup serve: note: " + std::to_string(descriptors) + " descriptors hold " +
                 std::to_string(fits) + " connections, not the " + std::to_string(given) +
                 " of --max-connections; beyond, connections wait\n");
  }
  return given;
}

// The stop: accepting ends at once, requests in flight have until the drain
// deadline, then the pages still running are ended (503) and the rest closed.
class Stopping : public std::enable_shared_from_this<Stopping> {
 public:
  // The drain time counts from construction, so begin should follow at once. The object must be
  // owned by a shared_ptr, because poll calls shared_from_this.
  Stopping(IoPool& io, ServerContext& context, std::atomic<bool>& endPages, Clock::duration drain, LogStream& errors)
      : io_(io), context_(context), endPages_(endPages), errors_(errors), timer_(io.context()),
        drainUntil_(Clock::now() + drain) {}

  void begin() {
    errors_.write("tavrin-popup serve: stopping: no new connections; requests in flight have until the drain "
                  "deadline\n");
    context_.stop();
    poll();
  }

 private:
  // Runs on the first loop every 20 ms until it reaches end. With a drain of 30 seconds, sessions
  // still live at 30 seconds are cut, and at 31 the server stops even if some remain.
  void poll() {
    const Clock::time_point now = Clock::now();
    if (context_.liveSessions() == 0) return end();
    // The flag lets the cut happen once only; without it each later poll would cut again and push
    // the final deadline further away.
    if (!cut_ && now >= drainUntil_) {
      cut_ = true;
      // This is the flag whose address the page settings hold, so it reaches pages running on the
      // worker threads.
      endPages_ = true;
      cutCount_ = context_.cutAll();
      giveUpAt_ = now + kEndingTime;
    }
    if (cut_ && now >= giveUpAt_) return end();
    timer_.expires_after(kDrainPoll);
    // The handler's copy of the pointer is what keeps this object alive between polls. After end
    // no timer is set again, and the object goes with its last handler.
    timer_.async_wait([self = shared_from_this()](boost::system::error_code) { self->poll(); });
  }

  void end() {
    errors_.write("tavrin-popup serve: stopped; requests cut: " + std::to_string(cutCount_) + "\n");
    // Makes IoPool::run return, and so lets runServer go on to its shutdown steps.
    io_.stop();
  }

  IoPool& io_;
  ServerContext& context_;
  std::atomic<bool>& endPages_;
  LogStream& errors_;
  net::steady_timer timer_;
  Clock::time_point drainUntil_;
  Clock::time_point giveUpAt_;
  bool cut_ = false;
  std::size_t cutCount_ = 0;
};

// Takes fractions: 0.5 becomes 500 ms. The cast is explicit because the clock counts in whole
// ticks.
Clock::duration seconds(double value) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(value));
}

// The sessions' store, global.asa read, and Application_OnStart run before the first request.
std::shared_ptr<SiteState> openSiteState(const ServeOptions& options, const fs::path& root,
                                         Clock::duration scriptTimeout, LogStream& errors) {
  std::unique_ptr<StateStore> store;
  if (options.sessionStore == "memory") {
    // The callback keeps a reference to the error log, so that log must outlive the state.
    store = std::make_unique<MemoryStateStore>(options.maxSessions, [&errors](const std::string& note) {
      errors.write("tavrin-popup serve: " + note + "\n");
    });
  } else {
    // Anything but "memory" is read as a Redis address. A script timeout of 90 seconds gives a
    // lease of 100.
    const RedisAddress address = parseRedisAddress(options.sessionStore);
    // A lease outlasts any page, so that only a server that died leaves one to run out.
    const auto lease = std::chrono::duration_cast<std::chrono::milliseconds>(scriptTimeout) + std::chrono::seconds(10);
    try {
      store = std::make_unique<RedisStateStore>(address, lease);
    } catch (const StateUnavailable& unavailable) {
      // Turned into a HostError, like the other reasons why a site cannot start.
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
  // The folder and addresses are checked first, so that a mistake in them ends the start before a
  // log or store is opened.
  const fs::path root = siteRoot(options.siteFolder);
  const std::vector<net::ip::address> addresses = bindAddresses(options.bindAddresses);
  // Written to sockets only; a client gone away must not end the process.
  std::signal(SIGPIPE, SIG_IGN);

  const ComponentLoad component = loadComponentLibrary(options.componentLibrary);
  LogStream errors(STDERR_FILENO);
  // A component library that cannot be loaded is no reason to stop: the site is served, and only
  // the note tells of it.
  if (!component) {
    errors.write("tavrin-popup serve: note: " + unavailableComponent(component) + "; pages cannot create " +
                 kComponentProgId + "\n");
  }
  // Declared before the buffered log that writes to it, and so destroyed after it.
  const std::unique_ptr<LogStream> accessFile = openAccessLog(options.accessLog);
  // A line a request, written a batch at a time; held a tenth of a second at most.
  BufferedLog accessLog(*accessFile, std::chrono::milliseconds(100));

  // Shared by the page settings, which take its address, and by the stop, which sets it. It has to
  // outlive both.
  std::atomic<bool> endPages{false};
  SiteSettings site;
  site.root = root;
  site.clientFiles = options.clientFiles;
  site.clientFolder = installedClientFolder(options.readableClient ? ClientFlavour::readable : ClientFlavour::minified);
  site.userAgent = presentedUserAgent(options.userAgent);
  site.trustedProxy = options.trustedProxy;
  site.publish = {options.deny, options.allowDotfiles};
  site.errors = errorSettings(options);
  site.pages = {root,    options.followSymlinks, options.maxOutput, options.maxPageMemory, seconds(options.scriptTimeout),
                nullptr, &endPages};
  const std::shared_ptr<SiteState> state = openSiteState(options, root, site.pages.scriptTimeout, errors);
  site.pages.state = state;
  site.pages.componentVouched = options.componentLibrary.empty();
  site.answerCacheBytes = options.answerCache == "on" ? options.answerCacheMemory : 0;
  // The settings are moved away here; code below must use root and state, not site.
  SiteRouter router(std::move(site), errors);
  Limits limits;
  limits.maxBody = options.maxBody;
  limits.maxConnections = connectionCap(options.maxConnections, errors);

  PageWorkers workers(orCores(options.workers), options.pageQueue);
  // Before the loop, so that the sessions it still holds when it goes can count themselves out.
  ServerContext context(router, workers, accessLog, errors, limits);
  IoPool io(orCores(options.threads), [&errors](const char* fault) {
    errors.write(std::string("tavrin-popup serve: a fault outside any connection: ") + fault + "\n");
  });
  std::vector<std::shared_ptr<Listener>> listeners;
  for (const net::ip::address& address : addresses) {
    // Port 0 takes a free port once; every address listens on that one.
    const unsigned short port = listeners.empty() ? options.port : listeners.front()->endpoint().port();
    listeners.push_back(std::make_shared<Listener>(io, net::ip::tcp::endpoint(address, port), context));
  }
  // The listeners are already bound and listening, so the port shown is the real one even when 0
  // was asked for, and a client that connects now waits in the backlog.
  std::printf("serving %s at %s\n", root.c_str(), announcedUrls(listeners).c_str());
  // Output to a pipe is held in a buffer; without the flush, a program waiting for this line might
  // not see it while the server runs.
  std::fflush(stdout);

  net::signal_set stops(io.context(), SIGINT, SIGTERM);
  // Waited for once. The set still catches later signals, so a second SIGINT during the drain
  // neither kills the process nor starts another stop.
  stops.async_wait([&](boost::system::error_code error, int) {
    if (error) return;
    for (const auto& listener : listeners) listener->stop();
    std::make_shared<Stopping>(io, context, endPages, seconds(options.drain), errors)->begin();
  });
  net::signal_set reopens(io.context(), SIGHUP, SIGUSR1);
  // One wait takes one signal, so the handler has to ask again each time. A named std::function
  // allows that, and it must live until the loops end because the handlers refer to it. A failed
  // reopen is only noted.
  std::function<void()> awaitReopen = [&] {
    reopens.async_wait([&](boost::system::error_code error, int) {
      if (error) return;
      if (const std::string failure = accessLog.reopen(); !failure.empty()) {
        errors.write("tavrin-popup serve: " + failure + "\n");
      }
      awaitReopen();
    });
  };
  awaitReopen();
  // This only posts the first accept to the loop; connections are taken once the loops run.
  for (const auto& listener : listeners) listener->start();

  // Blocks here, with this thread running the first loop, until the stop ends the pool.
  io.run();
  // While the loop still exists: a page that ends now posts its answer to it.
  workers.shutdown();
  // Comes after the workers' shutdown, because pages use this state through their settings.
  state->stop();
  return 0;
}

}  // namespace tavrin::host::serve
