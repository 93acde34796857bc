#pragma once
// Running the built tavrin-popup program in a folder of its own, as a user would.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin::host::testing {

namespace fs = std::filesystem;

struct HostRun {
  std::string out;
  std::string err;
  int status;
};

inline std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

inline void writeFile(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string shellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A fresh folder per test, removed afterwards; the host runs inside it.
class HostProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps two runs of the suite at once (two build trees) out of each other's folders.
    site = fs::path(::testing::TempDir()) /
           (std::string(test->test_suite_name()) + "_" + test->name() + "_" + std::to_string(::getpid()));
    fs::remove_all(site);
    fs::create_directories(site);
    site = fs::canonical(site);
  }
  void TearDown() override { fs::remove_all(site); }

  HostRun run(const std::vector<std::string>& arguments, std::string_view input = "") const {
    writeFile(site / "stdin.txt", input);
    std::string command = "cd " + shellQuoted(site.string()) + " && " + runAs + shellQuoted(TAVRIN_HOST_PATH);
    for (const std::string& argument : arguments) command += " " + shellQuoted(argument);
    command += " <stdin.txt >stdout.txt 2>stderr.txt";
    const int raw = std::system(command.c_str());
    return {readFile(site / "stdout.txt"), readFile(site / "stderr.txt"), WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
  }

  // Runs a bash script in the site folder, in which the command HOST runs the host program;
  // a host that blocks is stopped after 60 seconds.
  HostRun shell(const std::string& script) const {
    writeFile(site / "script.sh", "HOST() { timeout 60 " + shellQuoted(TAVRIN_HOST_PATH) + " \"$@\"; }\n" + script);
    const std::string command =
        "cd " + shellQuoted(site.string()) + " && bash script.sh </dev/null >stdout.txt 2>stderr.txt";
    const int raw = std::system(command.c_str());
    return {readFile(site / "stdout.txt"), readFile(site / "stderr.txt"), WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
  }

  fs::path site;
  std::string runAs;  // a command that runs the host as another user, and a space; empty: as this one
};

}  // namespace tavrin::host::testing
