/*
 * Implements the script object for one open text file as a single class whose mode is fixed by the
 * constructor used. Reading moves a byte position through text held whole in memory; writing sends
 * bytes straight to a descriptor. Scripts arrive through a dispatch table whose entries check the
 * argument count, convert the arguments and call the matching method. The reading methods and
 * write() first check that the stream is open and in the right mode, then keep the line and column
 * counters in step with the text. Closing is final: those methods raise a bad file mode error
 * afterwards, while the two counters stay readable.
 */
#include "platform/scripting/text_stream.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/automation/error.h"
#include "platform/automation/object.h"

namespace tavrin::platform {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// UTF-8 bytes of the form 10xxxxxx continue a character, so leaving them out of a count gives
// characters instead of bytes: "é" is C3 A9 and counts once.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

[[noreturn]] void raiseBadFileMode(std::string_view why) {
  throw AutomationError(errsource::kFileSystem, errnum::kBadFileMode, "Bad file mode: " + std::string(why));
}

class TextStream final : public Object {
 public:
  TextStream(std::string path, std::string text) : path_(std::move(path)), text_(std::move(text)), reading_(true) {}
  TextStream(std::string path, FileDescriptor file) : path_(std::move(path)), file_(std::move(file)), reading_(false) {}

  const DispatchTable& members() const override;

  // Counts characters, not bytes, and stops early at the end of the text. CR and LF are separate
  // characters here: reading 2 from "é\r\n" returns "é\r", three bytes, and leaves the LF for the
  // next call.
  std::string read(std::int32_t count) {
    expectReadable();
    if (count < 0) raiseInvalidProcedureCall();
    // Reading zero characters at the end returns an empty string; only a positive count needs text
    // to be left.
    if (count > 0) expectMore();
    const std::size_t start = position_;
    for (std::int32_t i = 0; i < count && position_ < text_.size(); ++i) advanceCharacter();
    return text_.substr(start, position_ - start);
  }

  std::string readLine() {
    expectReadable();
    expectMore();
    const std::size_t start = position_;
    // A last line without a line end gives npos, which min turns into the end of the text.
    const std::size_t end = std::min(text_.find_first_of("\r\n", position_), text_.size());
    std::string line = text_.substr(start, end - start);
    // The position jumps over the line below without advanceCharacter, so the column is brought up
    // to date here. It stays visible only when no line end follows, since skipLineEnd sets it back
    // to 1.
    for (std::size_t i = start; i < end; ++i) {
      if (!isContinuationByte(text_[i])) ++column_;
    }
    position_ = end;
    skipLineEnd();
    return line;
  }

  // At the end of the text this returns an empty string instead of raising, unlike readLine. The
  // rest is copied before the loop moves the position, and the loop is what keeps line and column
  // right.
  std::string readAll() {
    expectReadable();
    std::string rest = text_.substr(position_);
    while (position_ < text_.size()) advanceCharacter();
    return rest;
  }

  void skipLine() {
    expectReadable();
    expectMore();
    while (position_ < text_.size() && text_[position_] != '\r' && text_[position_] != '\n') advanceCharacter();
    skipLineEnd();
  }

  bool atEndOfStream() {
    expectReadable();
    return position_ >= text_.size();
  }

  bool atEndOfLine() {
    expectReadable();
    return position_ >= text_.size() || text_[position_] == '\r' || text_[position_] == '\n';
  }

  void write(std::string_view text) {
    expectOpen();
    if (reading_) raiseBadFileMode("the stream is open for reading");
    // The system may accept only part of the text, so the loop goes on with what is left. Empty
    // text makes no system call, but the mode checks above still apply to it.
    while (!text.empty()) {
      const ssize_t count = ::write(file_.get(), text.data(), text.size());
      if (count < 0 && errno == EINTR) continue;
      // A count of zero is treated as a failure too, or the loop could spin forever. It sets no
      // errno, so EIO stands in for the reason.
      if (count <= 0) {
        const std::error_code reason(count < 0 ? errno : EIO, std::system_category());
        throw AutomationError(errsource::kFileSystem, errnum::kPathFileAccess,
                              "Path/File access error: " + path_ + " (" + reason.message() + ")");
      }
      // Counts just the bytes the file accepted, so after an error in a later round the line and
      // column still match what was written.
      countWritten(text.substr(0, static_cast<std::size_t>(count)));
      text.remove_prefix(static_cast<std::size_t>(count));
    }
  }

  // Can be called again, since it only resets fields. The closed_ flag is needed besides the
  // clearing: an emptied text at position 0 would otherwise pass for a stream at its end.
  void close() {
    closed_ = true;
    file_ = FileDescriptor();
    text_.clear();
    text_.shrink_to_fit();
    position_ = 0;
  }

  std::int32_t line() const { return line_; }
  std::int32_t column() const { return column_; }

 private:
  void expectOpen() const {
    if (closed_) raiseBadFileMode("the stream of " + path_ + " is closed");
  }
  void expectReadable() const {
    expectOpen();
    if (!reading_) raiseBadFileMode("the stream is open for writing");
  }
  void expectMore() const {
    if (position_ >= text_.size()) {
      throw AutomationError(errsource::kFileSystem, errnum::kInputPastEndOfFile, "Input past end of file");
    }
  }

  // Steps over one whole character and updates the counters; the position must be before the end
  // of the text.
  void advanceCharacter() {
    const char c = text_[position_++];
    while (position_ < text_.size() && isContinuationByte(text_[position_])) ++position_;
    if (c == '\n' || (c == '\r' && (position_ >= text_.size() || text_[position_] != '\n'))) {
      ++line_;
      column_ = 1;
    } else if (c != '\r') {
      ++column_;
    }
  }

  // CR LF, LF or CR: one line end.
  void skipLineEnd() {
    // The CR must be tested first: both checks then match in turn for CR LF, and one of them for a
    // lone CR or LF. After LF CR, the CR is left as a line end of its own.
    if (position_ < text_.size() && text_[position_] == '\r') advanceCharacter();
    if (position_ < text_.size() && text_[position_] == '\n') advanceCharacter();
  }

  // Works byte by byte without looking ahead, so a character or a CR LF split between two partial
  // writes is still counted once. Only LF starts a new line here.
  void countWritten(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line_;
        column_ = 1;
      } else if (text[i] != '\r' && !isContinuationByte(text[i])) {
        ++column_;
      }
    }
  }

  std::string path_;  // for messages
  std::string text_;  // reading: the whole file
  // A byte offset into text_, never past its size. Reading leaves it at the start of a character
  // or at the end.
  std::size_t position_ = 0;
  FileDescriptor file_;  // writing
  bool reading_;
  bool closed_ = false;
  std::int32_t line_ = 1;
  std::int32_t column_ = 1;
};

// The cast is unchecked, so a handler from the table below must be given a TextStream as self.
TextStream& stream(Object& self) { return static_cast<TextStream&>(self); }

Value truth(bool value) { return Value(value ? kTrue : kFalse); }

const DispatchTable& TextStream::members() const {
  // Built on the first call and shared by all streams; the handlers hold no state and get their
  // stream through self.
  static const DispatchTable table{
      {"Read", kCall | kGet,
       [](Object& self, MemberKind, Args args) -> Value {
         expectArgCount(args, 1, 1);
         return Value(stream(self).read(toInt32(args[0])));
       }},
      {"ReadLine", kCall | kGet,
       [](Object& self, MemberKind, Args args) -> Value {
         expectArgCount(args, 0, 0);
         return Value(stream(self).readLine());
       }},
      {"ReadAll", kCall | kGet,
       [](Object& self, MemberKind, Args args) -> Value {
         expectArgCount(args, 0, 0);
         return Value(stream(self).readAll());
       }},
      {"Skip", kCall,
       [](Object& self, MemberKind, Args args) -> Value {
         expectArgCount(args, 1, 1);
         // Skipping is a read whose text is dropped, so the same checks and limits apply.
         stream(self).read(toInt32(args[0]));
         return {};
       }},
      {"SkipLine", kCall,
       [](Object& self, MemberKind, Args args) -> Value {
         expectArgCount(args, 0, 0);
         stream(self).skipLine();
         return {};
       }},
      {"AtEndOfStream", kGet,
       [](Object& self, MemberKind, Args args) -> Value {
         expectArgCount(args, 0, 0);
         return truth(stream(self).atEndOfStream());
       }},
      {"AtEndOfLine", kGet,
       [](Object& self, MemberKind, Args args) -> Value {
         expectArgCount(args, 0, 0);
         return truth(stream(self).atEndOfLine());
       }},
      {"Write", kCall,
       [](Object& self, MemberKind, Args args) -> Value {
         expectArgCount(args, 1, 1);
         stream(self).write(toText(args[0]));
         return {};
       }},
      {"WriteLine", kCall,
       [](Object& self, MemberKind, Args args) -> Value {
         expectArgCount(args, 0, 1);
         const Value& text = optionalArg(args, 0);
         // Text and line end are joined first so that they go out in one write. A left-out
         // argument writes the line end alone.
         stream(self).write((text.isMissing() ? std::string() : toText(text)) + std::string(kLineEnd));
         return {};
       }},
      {"WriteBlankLines", kCall,
       [](Object& self, MemberKind, Args args) -> Value {
         expectArgCount(args, 1, 1);
         const std::int32_t count = toInt32(args[0]);
         if (count < 0) raiseInvalidProcedureCall();
         // In pieces: a large count costs time in the file, not memory here.
         constexpr std::int32_t kLinesPerPiece = 4096;
         std::string piece;
         // The piece never holds more line ends than asked for, so at most 4096 of them, or 8192
         // bytes.
         for (std::int32_t i = 0; i < std::min(count, kLinesPerPiece); ++i) piece += kLineEnd;
         // For 5000 lines the first round writes 4096 line ends and the second the remaining 904,
         // cut from the same piece as 1808 bytes; left then falls below zero and the loop ends.
         for (std::int32_t left = count; left > 0; left -= kLinesPerPiece) {
           stream(self).write(std::string_view(piece).substr(
               0, static_cast<std::size_t>(std::min(left, kLinesPerPiece)) * kLineEnd.size()));
         }
         return {};
       }},
      {"Line", kGet,
       [](Object& self, MemberKind, Args args) -> Value {
         expectArgCount(args, 0, 0);
         return Value(stream(self).line());
       }},
      {"Column", kGet,
       [](Object& self, MemberKind, Args args) -> Value {
         expectArgCount(args, 0, 0);
         return Value(stream(self).column());
       }},
      {"Close", kCall,
       [](Object& self, MemberKind, Args args) -> Value {
         expectArgCount(args, 0, 0);
         stream(self).close();
         return {};
       }},
  };
  return table;
}

}  // namespace

ObjectRef openReadingStream(std::string path, std::string text) {
  return std::make_shared<TextStream>(std::move(path), std::move(text));
}

ObjectRef openWritingStream(std::string path, FileDescriptor file) {
  return std::make_shared<TextStream>(std::move(path), std::move(file));
}

}  // namespace tavrin::platform
