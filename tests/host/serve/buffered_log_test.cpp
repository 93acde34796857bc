/*
 * Exercises a buffered log through the file it writes. Concurrent entries must arrive whole, a
 * held entry must reach the file on its own, and a reopen must first write out what is held. Each
 * test declares the stream before the log built on it, so the log is destroyed first.
 */
#include "host/serve/buffered_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "support/scratch_folder.h"

namespace tavrin::host::serve {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(BufferedLog, EveryEntryOfManyThreadsReachesTheFileWholeByTheTimeItCloses) {
  const test_support::ScratchFolder folder;
  const fs::path path = folder.path() / "access.log";
  constexpr int kThreads = 8;
  constexpr int kEntries = 2000;  // enough to fill several batches
  {
    LogStream file(path.string());
    BufferedLog log(file, std::chrono::milliseconds(50));
    // Declared last in the block, so its threads are joined before the log and then the stream are
    // destroyed.
    std::vector<std::jthread> writers;
    for (int thread = 0; thread < kThreads; ++thread) {
      writers.emplace_back([&log, thread] {
        for (int entry = 0; entry < kEntries; ++entry) {
          log.write("thread " + std::to_string(thread) + " entry " + std::to_string(entry) + " " +
                    std::string(40, 'x') + "\n");
        }
      });
    }
  }
  std::istringstream lines(readFile(path));
  std::set<std::string> seen;
  for (std::string line; std::getline(lines, line);) {
    ASSERT_TRUE(line.ends_with(std::string(40, 'x'))) << line;
    seen.insert(line);
  }
  // Each line names its thread and entry, so nothing lost means 8 * 2000 = 16000 distinct lines.
  EXPECT_EQ(seen.size(), std::size_t{kThreads} * kEntries);
}

TEST(BufferedLog, AHeldEntryIsWrittenWithoutFurtherEntriesOrAClose) {
  const test_support::ScratchFolder folder;
  const fs::path path = folder.path() / "access.log";
  LogStream file(path.string());
  BufferedLog log(file, std::chrono::milliseconds(20));
  log.write("one\n");
  // Polls for about 5 s at most, far beyond the 20 ms delay, so a slow machine does not fail the
  // test.
  for (int attempt = 0; attempt < 500 && readFile(path).empty(); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(readFile(path), "one\n");
}

TEST(BufferedLog, WhatWasHeldBeforeAReopenGoesToTheFileItWasMeantFor) {
  const test_support::ScratchFolder folder;
  const fs::path path = folder.path() / "access.log";
  LogStream file(path.string());
  // A delay far longer than the test, so that the reopen and not the timer writes "before".
  BufferedLog log(file, std::chrono::seconds(60));
  log.write("before\n");
  fs::rename(path, folder.path() / "rotated.log");
  EXPECT_EQ(log.reopen(), "");
  log.write("after\n");
  EXPECT_EQ(readFile(folder.path() / "rotated.log"), "before\n");
  // "after" is still held here, so the new file has nothing in it yet.
  EXPECT_EQ(readFile(path), "");
}

}  // namespace
}  // namespace tavrin::host::serve
