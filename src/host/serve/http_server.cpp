#include "host/serve/http_server.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "host/pagerun/component_loader.h"
#include "host/pagerun/host_errors.h"
#include "host/pagerun/installed_files.h"
#include "host/pagerun/site_page.h"
#include "host/serve/io_pool.h"
#include "host/serve/listener.h"
#include "host/serve/log_stream.h"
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

net::ip::address bindAddress(const std::string& text) {
  boost::system::error_code failure;
  const net::ip::address address = net::ip::make_address(text, failure);
  if (failure) throw UsageError("--bind needs an IP address, not '" + text + "'");
  return address;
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

std::string announcedUrl(const net::ip::tcp::endpoint& endpoint) {
  const std::string address = endpoint.address().to_string();
  return "http://" + (endpoint.address().is_v6() ? "[" + address + "]" : address) + ":" +
         std::to_string(endpoint.port()) + "/";
}

// Polls until the last connection has gone or the drain time is up, then ends the pool.
void drainThenStop(IoPool& io, ServerContext& context, std::shared_ptr<net::steady_timer> timer,
                   Clock::time_point giveUpAt) {
  if (context.liveSessions() == 0 || Clock::now() >= giveUpAt) return io.stop();
  timer->expires_after(kDrainPoll);
  timer->async_wait(
      [&io, &context, timer, giveUpAt](boost::system::error_code) { drainThenStop(io, context, timer, giveUpAt); });
}

}  // namespace

int runServer(const ServeOptions& options) {
  const fs::path root = siteRoot(options.siteFolder);
  const net::ip::tcp::endpoint endpoint(bindAddress(options.bindAddress), options.port);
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
  site.clientFolder = installedClientFolder(options.readableClient ? ClientFlavour::readable : ClientFlavour::minified);
  site.userAgent = presentedUserAgent(options.userAgent);
  site.trustedProxy = options.trustedProxy;
  site.pages = {root, options.maxOutput,
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.scriptTimeout))};
  SiteRouter router(std::move(site), errors);
  Limits limits;
  limits.maxBody = options.maxBody;
  limits.maxConnections = options.maxConnections;
  ServerContext context(router, *accessLog, limits);

  const unsigned threads = options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
  IoPool io(threads);
  const auto listener = std::make_shared<Listener>(io, endpoint, context);
  std::printf("serving %s at %s\n", root.c_str(), announcedUrl(listener->endpoint()).c_str());
  std::fflush(stdout);

  net::signal_set signals(io.first(), SIGINT, SIGTERM);
  signals.async_wait([&](boost::system::error_code error, int) {
    if (error) return;
    listener->stop();
    context.stop();
    drainThenStop(io, context, std::make_shared<net::steady_timer>(io.first()), Clock::now() + kDrainTime);
  });
  listener->start();

  io.run();
  return 0;
}

}  // namespace tavrin::host::serve
