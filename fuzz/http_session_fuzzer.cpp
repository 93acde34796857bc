// Whole connections through the server: the input is what a client sends, in
// one piece, before it closes its side. Whatever the bytes, the server answers
// with well-formed HTTP responses (or none), ends the connection, and goes on
// serving the next one; a crash, a hang or a sanitizer report is a finding.

#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "host/serve/buffered_log.h"
#include "host/serve/io_pool.h"
#include "host/serve/listener.h"
#include "host/serve/log_stream.h"
#include "host/serve/page_workers.h"
#include "host/serve/server_context.h"
#include "host/serve/site_router.h"

namespace {

namespace fs = std::filesystem;
namespace net = boost::asio;
namespace http = boost::beast::http;
namespace serve = tavrin::host::serve;

// Stops the fuzzer, saying which property failed.
#define check(holds) checkAt((holds), #holds)
void checkAt(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "http_session: %s does not hold\n", property);
  std::abort();
}

// A server on a free loopback port over a small site: a file, a page that reads the request, a folder.
class Server {
 public:
  Server() {
    root_ = fs::temp_directory_path() / ("tavrin-fuzz-serve-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "sub");
    std::ofstream(root_ / "index.html") << "inside";
    std::ofstream(root_ / "sub" / "a.txt") << "0123456789";
    std::ofstream(root_ / "echo.asp") << "<%= Request.Form(\"a\") %>|<%= Request.QueryString(\"q\") %>|"
                                         "<%= Request.ServerVariables(\"SERVER_NAME\") %>";
    serve::SiteSettings site;
    site.root = root_;
    site.trustedProxy = "127.0.0.1";
    site.pages.root = root_;
    site.pages.maxOutput = 1 << 20;
    site.pages.maxMemory = 64 << 20;
    site.pages.scriptTimeout = std::chrono::seconds(1);
    router_ = std::make_unique<serve::SiteRouter>(std::move(site), errors_);
    serve::Limits limits;
    limits.maxBody = 64 * 1024;
    limits.maxConnections = 64;
    limits.requestTimeout = std::chrono::seconds(2);
    limits.idleTimeout = std::chrono::seconds(2);
    context_ = std::make_unique<serve::ServerContext>(*router_, workers_, accessLog_, errors_, limits);
    listener_ = std::make_shared<serve::Listener>(io_, net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), 0),
                                                  *context_);
    listener_->start();
    thread_ = std::thread([this] { io_.run(); });
  }

  unsigned short port() const { return listener_->endpoint().port(); }

 private:
  fs::path root_;
  serve::LogStream errors_{STDERR_FILENO};
  serve::LogStream log_{"/dev/null"};
  serve::BufferedLog accessLog_{log_, std::chrono::milliseconds(100)};
  serve::PageWorkers workers_{2, 8};
  std::unique_ptr<serve::SiteRouter> router_;
  std::unique_ptr<serve::ServerContext> context_;
  serve::IoPool io_{2, [](const char*) { std::abort(); }};
  std::shared_ptr<serve::Listener> listener_;
  std::thread thread_;  // runs until the process ends
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Server* const server = new Server;  // never destroyed: its loop runs until the fuzzer exits
  net::io_context io;
  net::ip::tcp::socket socket(io);
  boost::system::error_code failure;
  const net::ip::tcp::endpoint address(net::ip::make_address("127.0.0.1"), server->port());
  socket.connect(address, failure);
  // The fuzzer's timeout alarm may interrupt the connect, which then goes on by itself.
  while (failure == net::error::interrupted || failure == net::error::already_started) {
    socket.wait(net::socket_base::wait_write, failure);
    if (failure) continue;
    socket.connect(address, failure);
    if (failure == net::error::already_connected) failure = {};
  }
  if (failure) std::fprintf(stderr, "http_session: connecting: %s\n", failure.message().c_str());
  check(!failure);  // the server still takes connections
  // Closed with a reset: tens of thousands of connections in TIME_WAIT would use up the local ports.
  // (A connection the server has reset already refuses the option; nothing is lost then.)
  socket.set_option(net::socket_base::linger(true, 0), failure);
  net::write(socket, net::buffer(data, size), failure);
  socket.shutdown(net::ip::tcp::socket::shutdown_send, failure);

  // An answer to HEAD has a length but no body, so a client that does not know
  // which request it answers cannot read on past it: then only the start is checked.
  if (std::string_view(reinterpret_cast<const char*>(data), size).find("HEAD") != std::string_view::npos) {
    std::string answers;
    char piece[4096];
    for (std::size_t count;
         (count = socket.read_some(net::buffer(piece), failure)) > 0 || !failure || failure == net::error::interrupted;) {
      answers.append(piece, count);
    }
    check(answers.empty() || answers.starts_with("HTTP/1.1 ") || answers.starts_with("HTTP/1.0 "));
    return 0;
  }

  // Every answer parses as a response; after the last, the server closes.
  boost::beast::flat_buffer buffer;
  for (;;) {
    http::response_parser<http::string_body> parser;
    parser.body_limit(16 << 20);
    // The fuzzer's timeout alarm may interrupt a read; the parser keeps what it has.
    do {
      http::read(socket, buffer, parser, failure);
    } while (failure == net::error::interrupted);
    if (failure == http::error::end_of_stream || failure == net::error::connection_reset) break;
    if (failure) std::fprintf(stderr, "http_session: reading an answer: %s\n", failure.message().c_str());
    check(!failure);
    const unsigned status = parser.get().result_int();
    check(status >= 100 && status <= 599);
    if (status == 100) continue;
    if (!parser.get().keep_alive()) {
      // Nothing follows an answer that closes; the rest of the input is drained and dropped.
      char rest[4096];
      while (!failure || failure == net::error::interrupted) socket.read_some(net::buffer(rest), failure);
      check(buffer.size() == 0);
      break;
    }
  }
  return 0;
}
