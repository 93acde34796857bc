/*
 * Runs a real server as a child process for as long as the object lives. The constructor picks a
 * port and starts the server, and the destructor stops it. The port stays the same for the
 * object's life, so a stop followed by a start brings the server back at the same url().
 */
#pragma once
// A Redis server of the test's own, on a free port, with nothing kept on disk.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tavrin::host::serve::testing {

constexpr const char* kRedisServer = "/usr/bin/redis-server";

// Binds with port 0, which makes the system choose a free port, reads the choice back, and closes
// the socket so that the server can bind it.
inline unsigned short freePort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);
  return ntohs(address.sin_port);
}

class RedisProcess {
 public:
  RedisProcess() : port_(freePort()) { start(); }
  ~RedisProcess() { stop(); }

  static bool available() { return std::filesystem::exists(kRedisServer); }
  std::string url(int database = 0) const {
    return "redis://127.0.0.1:" + std::to_string(port_) + "/" + std::to_string(database);
  }

  void start() {
    std::vector<std::string> argv{kRedisServer,   "--port", std::to_string(port_), "--bind", "127.0.0.1", "--save", "",
                                  "--appendonly", "no",     "--loglevel",          "warning"};
    // These point into the strings of argv, which must stay unchanged until the spawn; the null
    // pointer ends the list.
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, kRedisServer, &files, nullptr, pointers.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&files);
    // The spawn returns before the server listens, so this waits until it accepts, for about 200 *
    // 10 ms = 2 s at most.
    for (int attempt = 0; attempt < 200 && !accepting(); ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  void stop() {
    // Makes a second stop harmless, and keeps -1 from kill, where it would signal every process
    // the test may signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // Reaps the child, so the process has ended when stop returns.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  // A completed TCP connection is enough; no Redis command is sent.
  bool accepting() const {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return connected;
  }

 private:
  unsigned short port_;
  pid_t pid_ = -1;
};

}  // namespace tavrin::host::serve::testing
