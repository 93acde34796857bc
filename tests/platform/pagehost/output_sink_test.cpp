// The page output's sinks: streaming to a descriptor, the output limit, files written whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/automation/page_abort.h"
#include "platform/files/atomic_file.h"
#include "platform/files/file_descriptor.h"
#include "platform/pagehost/descriptor_sink.h"
#include "platform/pagehost/output_sink.h"
#include "support/scratch_folder.h"

namespace tavrin::platform {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that bytes compare exactly. A file that can't be opened gives an empty
// string, the same as an empty file.
std::string contentOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The abort `action` throws; a default one (reason End, no message) when it throws none.
template <class Action>
PageAbort abortOf(Action&& action) {
  // The default result fails a check for WriteFailed, OutputLimit or a message, so callers need no
  // separate test that something was thrown. Exceptions of other types pass through to the test
  // framework.
  try {
    action();
  } catch (const PageAbort& abort) {
    return abort;
  }
  return PageAbort(PageAbort::Reason::End, "");
}

class OutputSinkTest : public ::testing::Test {
 protected:
  // Sorted because directory iteration has no fixed order. The tests use the list to show that no
  // temporary file is left next to the target.
  std::vector<std::string> folderEntries() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  test_support::ScratchFolder scratch_;
  const fs::path& folder_ = scratch_.path();
};

TEST_F(OutputSinkTest, StreamsEveryPieceInOrderThroughAFixedBuffer) {
  const fs::path path = folder_ / "out";
  const FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
  DescriptorSink sink(file.get(), "'out'");
  std::string expected;
  // Pieces smaller than, equal to and larger than the buffer, and ones that straddle its end.
  for (std::size_t size :
       {std::size_t{1}, std::size_t{7}, DescriptorSink::kBufferSize - 8, std::size_t{0}, DescriptorSink::kBufferSize,
        std::size_t{3}, 3 * DescriptorSink::kBufferSize + 5, DescriptorSink::kBufferSize - 1, std::size_t{2}}) {
    // The letter depends on the offset at which the piece starts, 'a' at 0, 'b' at 1 and 'i' at 8,
    // so swapped or lost pieces show in the comparison. The first three sizes add up to exactly
    // kBufferSize, and the empty piece follows at that edge.
    const std::string piece(size, static_cast<char>('a' + expected.size() % 26));
    sink.write(piece);
    expected += piece;
    // The sink keeps at most one buffer's worth; the rest has already gone out.
    EXPECT_GE(fs::file_size(path) + DescriptorSink::kBufferSize, expected.size()) << size;
  }
  // Bytes still in the buffer are not in the file until this call.
  sink.flush();
  EXPECT_EQ(contentOf(path), expected);
}

TEST_F(OutputSinkTest, AFailedWriteEndsThePageWithTheSystemsReason) {
  // By default SIGPIPE would kill the process at the first write to the broken pipe; ignored, the
  // write fails with EPIPE and the sink can report it. The setting holds for the whole process and
  // is not restored here.
  std::signal(SIGPIPE, SIG_IGN);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);  // the reader is gone before anything is written
  const FileDescriptor writer(ends[1]);
  // Linux answers a write to this device with "No space left on device", which gives a full disk
  // without filling one.
  const FileDescriptor full(::open("/dev/full", O_WRONLY));
  struct Case {
    const char* label;
    int descriptor;
    const char* message;
  };
  const Case cases[] = {
      {"reader gone", writer.get(), "cannot write to standard output: Broken pipe"},
      {"full disk", full.get(), "cannot write to standard output: No space left on device"},
      {"closed descriptor", 1000, "cannot write to standard output: Bad file descriptor"},
  };
  for (const Case& c : cases) {
    DescriptorSink sink(c.descriptor, "standard output");
    // This piece fits in the buffer, so the broken descriptor goes unnoticed until the flush.
    sink.write("small");
    const PageAbort onFlush = abortOf([&] { sink.flush(); });
    EXPECT_EQ(onFlush.reason(), PageAbort::Reason::WriteFailed) << c.label;
    EXPECT_STREQ(onFlush.what(), c.message) << c.label;
    // A piece too large for the buffer fails in the Write itself, at once.
    const PageAbort onWrite = abortOf([&] { sink.write(std::string(2 * DescriptorSink::kBufferSize, 'x')); });
    EXPECT_STREQ(onWrite.what(), c.message) << c.label;
  }
}

TEST_F(OutputSinkTest, TheLimitStopsThePieceThatWouldCrossIt) {
  StringSink target;
  LimitedSink sink(target, 10);
  sink.write("12345");
  sink.write("");
  sink.write("67890");  // exactly the limit is allowed
  // The count is at 5 + 0 + 5 = 10, so one more byte makes 11. The refused piece does not reach
  // the target.
  const PageAbort abort = abortOf([&] { sink.write("x"); });
  EXPECT_EQ(abort.reason(), PageAbort::Reason::OutputLimit);
  EXPECT_STREQ(abort.what(), "page output exceeds 10 bytes");
  EXPECT_EQ(target.text(), "1234567890");

  StringSink second;
  LimitedSink crossing(second, 10);
  crossing.write("1234");
  // 4 + 7 = 11 crosses the limit, and the piece is dropped whole: the target keeps "1234" and gets
  // no part of the 6 bytes that had room.
  EXPECT_STREQ(abortOf([&] { crossing.write("5678901"); }).what(), "page output exceeds 10 bytes");
  // Once past, the page stays past its limit, even for a piece that would fit.
  EXPECT_STREQ(abortOf([&] { crossing.write("5"); }).what(), "page output exceeds 10 bytes");
  EXPECT_EQ(second.text(), "1234");
}

// Pieces written together must stop where the same pieces written one by one stop.
TEST_F(OutputSinkTest, PiecesTogetherMeetTheLimitAsOneByOne) {
  struct Case {
    const char* label;
    std::uint64_t limit;
    // Offsets where the pieces end, not their lengths: {4, 4, 10, 12} cuts the text into "1234",
    // an empty piece, "567890" and "ab". With a limit of 9 the third piece would end at 10, so 4
    // bytes are kept.
    std::vector<std::size_t> ends;  // of "1234567890ab"
    const char* kept;
    bool aborts;
  };
  const std::vector<Case> cases = {
      {"all fit", 12, {4, 4, 10, 12}, "1234567890ab", false},
      {"the third crosses", 9, {4, 4, 10, 12}, "1234", true},
      {"no pieces", 0, {}, "", false},
  };
  const std::string text = "1234567890ab";
  for (const Case& c : cases) {
    StringSink target;
    LimitedSink sink(target, c.limit);
    bool aborted = false;
    try {
      sink.writePieces(text, c.ends);
    } catch (const PageAbort& abort) {
      aborted = true;
      EXPECT_EQ(abort.reason(), PageAbort::Reason::OutputLimit) << c.label;
    }
    EXPECT_EQ(aborted, c.aborts) << c.label;
    EXPECT_EQ(target.text(), c.kept) << c.label;
    // The sink's own count has to agree with what reached the target, also after an abort.
    EXPECT_EQ(sink.written(), std::string_view(c.kept).size()) << c.label;
  }
}
TEST_F(OutputSinkTest, AFileAppearsOnlyWhenCommitted) {
  const fs::path target = folder_ / "page.html";
  std::ofstream(target, std::ios::binary) << "old page";
  // The group-read bit lets the last check of this test tell permissions taken over from the old
  // file from an owner-only mode.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  {
    // Leaving this block without a commit is what abandons the file; the flushed bytes went to the
    // temporary file, so the target still reads "old page".
    AtomicFile file(target);
    DescriptorSink sink(file.descriptor(), file.quotedName());
    sink.write("new");
    sink.flush();
    EXPECT_EQ(contentOf(target), "old page");
    // Abandoned: the old file stays and the temporary one goes.
  }
  EXPECT_EQ(contentOf(target), "old page");
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"page.html"});

  AtomicFile file(target);
  DescriptorSink sink(file.descriptor(), file.quotedName());
  sink.write("new page");
  // The flush has to come before the commit, because the sink may still hold the text in its
  // buffer and the commit knows nothing of that buffer.
  sink.flush();
  file.commit();
  EXPECT_EQ(contentOf(target), "new page");
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"page.html"});
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(OutputSinkTest, ALinkIsFollowedToTheFileItNames) {
  fs::create_directories(folder_ / "real");
  std::ofstream(folder_ / "real" / "page.html") << "old";
  fs::create_symlink(folder_ / "real" / "page.html", folder_ / "link.html");
  // Replacing the file under the link's own name would turn the link into a plain file and leave
  // the real page old, so both are checked after the commit.
  AtomicFile file(folder_ / "link.html");
  DescriptorSink sink(file.descriptor(), file.quotedName());
  sink.write("new");
  sink.flush();
  file.commit();
  EXPECT_TRUE(fs::is_symlink(folder_ / "link.html"));
  EXPECT_EQ(contentOf(folder_ / "real" / "page.html"), "new");
}

TEST_F(OutputSinkTest, AFileThatCannotBeWrittenSaysWhy) {
  ::mkfifo((folder_ / "fifo").c_str(), 0600);
  struct Case {
    const char* label;
    fs::path target;
    std::string message;
  };
  const Case cases[] = {
      {"missing folder", folder_ / "absent" / "page.html",
       "cannot write to '" + (folder_ / "absent" / "page.html").string() + "': No such file or directory"},
      {"FIFO", folder_ / "fifo", "cannot write to '" + (folder_ / "fifo").string() + "': not a regular file"},
      {"folder", folder_, "cannot write to '" + folder_.string() + "': not a regular file"},
      {"device", "/dev/null", "cannot write to '/dev/null': not a regular file"},
  };
  for (const Case& c : cases) {
    // The constructor itself refuses the target, before any output is produced.
    const PageAbort abort = abortOf([&] { AtomicFile file(c.target); });
    EXPECT_EQ(abort.reason(), PageAbort::Reason::WriteFailed) << c.label;
    EXPECT_EQ(abort.what(), c.message) << c.label;
  }
  // A rename could have put a regular file in the place of the FIFO, so its survival shows that
  // the refusal came first.
  EXPECT_TRUE(fs::is_fifo(folder_ / "fifo"));
}

}  // namespace
}  // namespace tavrin::platform
