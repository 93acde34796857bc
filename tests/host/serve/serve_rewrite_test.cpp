// Files rewritten in place while requests run: every answer is one whole
// version of the file or a 503, never the start of one version, nor a body cut
// short or left empty under a 200.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>

#include "serve_process.h"

namespace tavrin::host::serve::testing {
namespace {

// Truncates and writes again, as an editor saving in place does, with a yield
// between the two so that readers meet the emptied file.
void rewriteInPlace(const fs::path& path, const std::string& text) {
  const int file = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  ASSERT_GE(file, 0) << path;
  std::this_thread::yield();
  EXPECT_EQ(::write(file, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(file);
}

// What a client makes of one answer: "200", "503", or what went wrong.
std::string outcomeOf(unsigned short port, const std::string& target, const std::vector<std::string>& versions) {
  net::io_context io;
  net::ip::tcp::socket socket(io);
  boost::system::error_code error;
  socket.connect({net::ip::make_address("127.0.0.1"), port}, error);
  if (error) return "connect: " + error.message();
  const std::string bytes = request("GET", target);
  net::write(socket, net::buffer(bytes), error);
  if (error) return "send: " + error.message();
  boost::beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.body_limit(1024 * 1024);
  http::read(socket, buffer, parser, error);
  if (error) return "cut short (" + error.message() + ")";
  const Answer answer = parser.release();
  if (answer.result_int() == 503) return "503";
  if (answer.result_int() != 200) return std::to_string(answer.result_int());
  for (const std::string& version : versions) {
    if (answer.body() == version) return "200";
  }
  return "200 torn (" + std::to_string(answer.body().size()) + " bytes)";
}

TEST_F(ServeTest, FilesRewrittenInPlaceAreAnsweredWholeOrNotAtAll) {
  // Versions of one size each, so that only the file's time tells them apart.
  const std::vector<std::string> statics{std::string(20005, 'a'), std::string(20005, 'b')};
  const std::vector<std::string> pages{std::string(6000, 'p'), std::string(6000, 'q')};
  writeFile(site / "file.txt", statics[0]);
  writeFile(site / "page.asp", pages[0]);
  start();
  ASSERT_EQ(server->get("/page.asp").body(), pages[0]);

  std::atomic<bool> writing{true};
  std::thread writer([&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    for (std::size_t round = 1; std::chrono::steady_clock::now() < end; ++round) {
      rewriteInPlace(site / "file.txt", statics[round % 2]);
      rewriteInPlace(site / "page.asp", pages[round % 2]);
      // Bursts of rewrites, then a rest in which a reader can see a version hold still.
      std::this_thread::sleep_for(std::chrono::milliseconds(round % 8 == 0 ? 150 : 1));
    }
    writing = false;
  });
  std::mutex lock;
  std::map<std::string, int> outcomes;
  std::vector<std::thread> clients;
  for (int client = 0; client < 4; ++client) {
    clients.emplace_back([&, client] {
      for (int round = 0; writing; ++round) {
        const bool page = (round + client) % 2 == 0;
        const std::string outcome =
            outcomeOf(server->port(), page ? "/page.asp" : "/file.txt", page ? pages : statics);
        const std::lock_guard<std::mutex> guard(lock);
        ++outcomes[(page ? "page " : "file ") + outcome];
      }
    });
  }
  writer.join();
  for (std::thread& client : clients) client.join();

  int whole = 0;
  for (const auto& [outcome, count] : outcomes) {
    if (outcome.ends_with(" 200")) {
      whole += count;
    } else if (!outcome.ends_with(" 503")) {
      ADD_FAILURE() << count << " answers: " << outcome;
    }
  }
  EXPECT_GT(whole, 0);
  EXPECT_EQ(server->stop(), 0);
}

}  // namespace
}  // namespace tavrin::host::serve::testing
