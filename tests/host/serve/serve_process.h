#pragma once
// A real `tavrin-popup serve` on a free port, and a client that talks to it over
// real sockets: whole requests as bytes, answers read by the HTTP library.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/host_program.h"

extern char** environ;

namespace tavrin::host::serve::testing {

namespace fs = std::filesystem;
namespace net = boost::asio;
namespace http = boost::beast::http;
using Answer = http::response<http::string_body>;

using host::testing::readFile;
using host::testing::writeFile;

// One connection to the server.
class Connection {
 public:
  explicit Connection(unsigned short port) : socket_(io_) {
    socket_.connect({net::ip::make_address("127.0.0.1"), port});
  }

  void send(std::string_view bytes) { net::write(socket_, net::buffer(bytes.data(), bytes.size())); }

  // The next answer; for a HEAD request, pass `head` so that no body is awaited.
  Answer receive(bool head = false) {
    http::response_parser<http::string_body> parser;
    parser.body_limit(256 * 1024 * 1024);
    parser.skip(head);
    http::read(socket_, buffer_, parser);
    return parser.release();
  }

  Answer exchange(std::string_view request, bool head = false) {
    send(request);
    return receive(head);
  }

  // True when an answer (or the end of the connection) has begun to arrive.
  bool answerWaiting() {
    char byte = 0;
    const ssize_t count = ::recv(socket_.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return count >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
  }

  // True when the server has closed the connection (reads end), within `wait`.
  bool closedWithin(std::chrono::milliseconds wait) {
    timeval timeout{static_cast<time_t>(wait.count() / 1000), static_cast<suseconds_t>((wait.count() % 1000) * 1000)};
    setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    char byte = 0;
    const ssize_t count = ::recv(socket_.native_handle(), &byte, 1, 0);
    return count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  }

 private:
  net::io_context io_;
  net::ip::tcp::socket socket_;
  boost::beast::flat_buffer buffer_;
};

// "GET /x HTTP/1.1" with Host, plus any further header lines (each ending in CR LF).
inline std::string request(std::string_view method, std::string_view target, std::string_view headers = "") {
  return std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: localhost\r\n" + std::string(headers) +
         "\r\n";
}

// The server program with its standard output and error in files of the test's folder.
class ServeProcess {
 public:
  // `launcher` (a shell command line and its words) runs the server when given, as "$0" "$@".
  ServeProcess(const fs::path& folder, std::vector<std::string> arguments, std::vector<std::string> launcher = {})
      : folder_(folder) {
    std::vector<std::string> argv = std::move(launcher);
    argv.insert(argv.end(), {TAVRIN_HOST_PATH, "serve"});
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, (folder / "serve.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, (folder / "serve.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int failure = posix_spawn(&pid_, argv[0].c_str(), &files, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (failure != 0) pid_ = -1;
    // The first line of standard output announces the URL.
    for (int attempt = 0; attempt < 500 && port_ == 0 && running(); ++attempt) {
      const std::string out = readFile(folder / "serve.out");
      const std::size_t colon = out.rfind(':');
      if (out.find('\n') != std::string::npos && colon != std::string::npos) {
        port_ = static_cast<unsigned short>(std::stoi(out.substr(colon + 1)));
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
  }

  ~ServeProcess() {
    if (pid_ > 0 && status_ < -1) stop();
  }

  unsigned short port() const { return port_; }
  pid_t pid() const { return pid_; }
  std::string out() const { return readFile(folder_ / "serve.out"); }
  std::string err() const { return readFile(folder_ / "serve.err"); }

  bool running() {
    if (pid_ <= 0 || status_ >= -1) return false;
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) == 0) return true;
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return false;
  }

  // SIGTERM, then the exit status (-1 for a death by signal).
  int stop(int signal = SIGTERM) {
    if (!running()) return status_;
    kill(pid_, signal);
    int raw = 0;
    waitpid(pid_, &raw, 0);
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return status_;
  }

  // The exit status once the process has ended by itself.
  int wait() {
    if (!running()) return status_;
    int raw = 0;
    waitpid(pid_, &raw, 0);
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return status_;
  }

  Answer get(std::string_view target, std::string_view headers = "") {
    return Connection(port_).exchange(request("GET", target, headers));
  }

 private:
  fs::path folder_;
  pid_t pid_ = -1;
  int status_ = -2;  // -2: still running
  unsigned short port_ = 0;
};

// A fresh folder per test, removed afterwards.
class ServeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps apart the same test run by another build at the same time.
    folder = fs::path(::testing::TempDir()) / ("serve_" + std::to_string(::getpid()) + "_" +
                                               std::string(test->test_suite_name()) + "_" + test->name());
    fs::remove_all(folder);
    fs::create_directories(folder / "site");
    folder = fs::canonical(folder);
    site = folder / "site";
  }
  void TearDown() override {
    server.reset();
    fs::remove_all(folder);
  }

  ServeProcess& start(std::vector<std::string> arguments = {}, std::vector<std::string> launcher = {}) {
    arguments.insert(arguments.begin(), {site.string(), "--port", "0"});
    server = std::make_unique<ServeProcess>(folder, arguments, std::move(launcher));
    EXPECT_NE(server->port(), 0) << server->err();
    return *server;
  }

  fs::path folder;
  fs::path site;
  std::unique_ptr<ServeProcess> server;
};

}  // namespace tavrin::host::serve::testing
