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
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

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

void check(bool holds) {
  if (!holds) std::abort();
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
    site.pages = {root_, 1 << 20, 64 << 20, std::chrono::seconds(1), nullptr};
    router_ = std::make_unique<serve::SiteRouter>(std::move(site), errors_);
    serve::Limits limits;
    limits.maxBody = 64 * 1024;
    limits.maxConnections = 64;
    limits.requestTimeout = std::chrono::seconds(2);
    limits.idleTimeout = std::chrono::seconds(2);
    context_ = std::make_unique<serve::ServerContext>(*router_, workers_, log_, errors_, limits);
    listener_ = std::make_shared<serve::Listener>(io_.context(), net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), 0),
                                                  *context_);
    listener_->start();
    thread_ = std::thread([this] { io_.run(); });
  }

  unsigned short port() const { return listener_->endpoint().port(); }

 private:
  fs::path root_;
  serve::LogStream errors_{STDERR_FILENO};
  serve::LogStream log_{"/dev/null"};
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
  socket.connect({net::ip::make_address("127.0.0.1"), server->port()});
  boost::system::error_code failure;
  net::write(socket, net::buffer(data, size), failure);
  socket.shutdown(net::ip::tcp::socket::shutdown_send, failure);

  // Every answer parses as a response; after the last, the server closes.
  boost::beast::flat_buffer buffer;
  for (;;) {
    http::response_parser<http::string_body> parser;
    parser.body_limit(16 << 20);
    http::read(socket, buffer, parser, failure);
    // A partial message: the answer to a HEAD, read here as if it had its body.
    if (failure == http::error::end_of_stream || failure == http::error::partial_message ||
        failure == net::error::connection_reset) {
      break;
    }
    check(!failure);
    const unsigned status = parser.get().result_int();
    check(status >= 100 && status <= 599);
    if (status == 100) continue;
    if (!parser.get().keep_alive()) {
      // Nothing follows an answer that closes; the rest of the input is drained and dropped.
      char rest[4096];
      while (!failure) socket.read_some(net::buffer(rest), failure);
      check(buffer.size() == 0);
      break;
    }
  }
  return 0;
}
