// The answer cache on its own: its byte bound, and answers whose files changed.
#include "host/serve/answer_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <thread>
#include <vector>

#include "support/scratch_folder.h"

namespace tavrin::host::serve {
namespace {

StringResponse answerOf(const std::string& body) {
  StringResponse answer{http::status::ok, 11};
  answer.set(http::field::content_type, "text/html; charset=utf-8");
  answer.body() = body;
  // Sets Content-Length from the body, so it must come after the body is set; a later test reads
  // the length back from the cache.
  answer.prepare_payload();
  return answer;
}

// Dates a file back, past the age the cache asks of the files it keeps answers of.
void age(const std::string& file) {
  // The first entry is the access time, left as it is; the second is the modification time, put 60
  // seconds back.
  const timespec past[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 60, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), past, 0), 0);
}

// The file's identity is taken at the moment of the call, so call this before the change a test
// wants noticed. A path with no file is allowed too.
AnswerSource sourceOf(const std::string& path) { return {path, platform::identityOf(path), false}; }

// Longer than the cache waits before it looks at an answer's files again.
void pastTheRecheck() { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); }

TEST(AnswerCache, PastItsBoundTheLeastRecentlyUsedGo) {
  const std::string body(1000, 'x');
  // Room for two answers of 1000 bytes with their headers but not three, since three bodies alone
  // fill the 3000 bytes.
  AnswerCache cache(2 * 1500, {});
  cache.store("a", answerOf(body), {});
  cache.store("b", answerOf(body), {});
  ASSERT_TRUE(cache.find("a"));  // now more recent than b
  cache.store("c", answerOf(body), {});
  EXPECT_TRUE(cache.find("a"));
  EXPECT_FALSE(cache.find("b"));
  EXPECT_TRUE(cache.find("c"));
  EXPECT_LE(cache.bytes(), 2u * 1500);
}

TEST(AnswerCache, AnAnswerLargerThanTheBoundIsNotKept) {
  AnswerCache cache(1000, {});
  cache.store("a", answerOf(std::string(2000, 'x')), {});
  EXPECT_FALSE(cache.find("a"));
  EXPECT_EQ(cache.bytes(), 0u);
}

TEST(AnswerCache, TheSameKeyKeepsTheNewestAnswerOnly) {
  AnswerCache cache(1 << 20, {});
  cache.store("a", answerOf("one"), {});
  // Both bodies are three characters long, so an equal total shows that the replaced answer's
  // bytes were taken off.
  const std::size_t once = cache.bytes();
  cache.store("a", answerOf("two"), {});
  EXPECT_EQ(*cache.find("a")->body(), "two");
  EXPECT_EQ(cache.bytes(), once);
}

TEST(AnswerCache, AGivenAnswerIsTheKeptOneWholly) {
  AnswerCache cache(1 << 20, {});
  StringResponse kept = answerOf("body");
  kept.set("X-Page", "1");
  cache.store("a", kept, {});
  const std::optional<SharedResponse> given = cache.find("a");
  ASSERT_TRUE(given);
  EXPECT_EQ(*given->body(), "body");
  EXPECT_EQ((*given)["X-Page"], "1");
  EXPECT_EQ((*given)[http::field::content_length], "4");
}

TEST(AnswerCache, AnAnswerOfAFileChangedJustNowIsNotKept) {
  // A cache beneath may still hold the version before; the next run, once the file is older, is kept.
  const test_support::ScratchFolder folder;
  const std::string menu = folder.write("menu.xml", "<menu/>");
  AnswerCache cache(1 << 20, {});
  cache.store("a", answerOf("x"), {sourceOf(menu)});
  EXPECT_FALSE(cache.find("a"));
  age(menu);
  // The source is made anew because age has changed the file's date since the first one.
  cache.store("a", answerOf("x"), {sourceOf(menu)});
  EXPECT_TRUE(cache.find("a"));
}

TEST(AnswerCache, AChangedFileEndsItsAnswersOnceLookedAtAgain) {
  const test_support::ScratchFolder folder;
  const std::string menu = folder.write("menu.xml", "<menu/>");
  const std::string other = folder.write("other.xml", "<menu/>");
  age(menu);
  age(other);
  AnswerCache cache(1 << 20, {});
  cache.store("a", answerOf("x"), {sourceOf(menu)});
  cache.store("b", answerOf("y"), {sourceOf(other)});
  folder.write("menu.xml", "<menu><item/></menu>");
  // Until the next look is due, find may still give the old answer, so the wait must stand between
  // the rewrite and the lookups. The answer "b" has an untouched file and must outlive the same
  // look.
  pastTheRecheck();
  EXPECT_FALSE(cache.find("a"));
  EXPECT_TRUE(cache.find("b"));
  EXPECT_FALSE(cache.find("a"));  // gone, not merely refused once
}

TEST(AnswerCache, AFileThatAppearsEndsTheAnswersMadeWithoutIt) {
  const test_support::ScratchFolder folder;
  const std::string missing = (folder.path() / "de.xml").string();
  AnswerCache cache(1 << 20, {});
  // The absence of the file is the state remembered here, and such an answer is kept at once, with
  // no file to age.
  cache.store("a", answerOf("fallback"), {sourceOf(missing)});
  ASSERT_TRUE(cache.find("a"));
  folder.write("de.xml", "<menu/>");
  pastTheRecheck();
  EXPECT_FALSE(cache.find("a"));
}

TEST(AnswerCache, ManyThreadsFindAndKeepAtOnceWithinTheBound) {
  // More keys than fit: lookups, replacements and evictions all race.
  constexpr std::size_t kBound = 6 * 1500;
  AnswerCache cache(kBound, {});
  std::vector<std::thread> threads;
  for (int thread = 0; thread < 4; ++thread) {
    threads.emplace_back([&cache, thread] {
      for (int round = 0; round < 2000; ++round) {
        // Each thread starts one key further on, so they meet on the same ten keys. The body
        // repeats the key's digit, which would show an answer given under the wrong key or only
        // half written.
        const std::string key = std::to_string((round + thread) % 10);
        if (round % 3 == 0) cache.store(key, answerOf(std::string(1000, key[0])), {});
        // A miss is no failure, since the key may not be stored yet or may have been pushed out.
        if (const std::optional<SharedResponse> given = cache.find(key)) {
          EXPECT_EQ(*given->body(), std::string(1000, key[0]));
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_LE(cache.bytes(), kBound);
}

TEST(AnswerCache, InputsOfARefusedPageAreNone) {
  AnswerCache cache(1 << 20, {});
  cache.learn("/a.asp", std::make_shared<const AnswerInputs>(AnswerInputs{std::nullopt, {"HTTP_ACCEPT"}, false}));
  ASSERT_TRUE(cache.inputsOf("/a.asp"));
  EXPECT_EQ(cache.inputsOf("/a.asp")->serverVariables.front(), "HTTP_ACCEPT");
  // A text in the first field is the reason the page was refused. It replaces what was learned
  // before, and inputsOf then gives nothing, just as for a path never learned.
  cache.learn("/a.asp", std::make_shared<const AnswerInputs>(AnswerInputs{"it calls Now", {}, false}));
  EXPECT_FALSE(cache.inputsOf("/a.asp"));
  EXPECT_FALSE(cache.inputsOf("/never.asp"));
}

}  // namespace
}  // namespace tavrin::host::serve
