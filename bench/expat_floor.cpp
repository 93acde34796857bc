// The floor a whole render is measured against: one process that reads a
// file straight into expat's buffer and parses it with no handler set.
//   tavrin-bench-expat FILE

#include <expat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr int kPieceSize = 64 << 10;

int fail(const char* what, const char* file) {
  std::fprintf(stderr, "tavrin-bench-expat: %s: %s\n", file, what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tavrin-bench-expat FILE\n");
    return 2;
  }
  const int file = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (file < 0) return fail("cannot be opened", argv[1]);
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (parser == nullptr) return fail("out of memory", argv[1]);
  for (;;) {
    void* buffer = XML_GetBuffer(parser, kPieceSize);
    if (buffer == nullptr) return fail("out of memory", argv[1]);
    const ssize_t count = read(file, buffer, kPieceSize);
    if (count < 0) return fail("cannot be read", argv[1]);
    if (XML_ParseBuffer(parser, static_cast<int>(count), count == 0) != XML_STATUS_OK) {
      return fail(XML_ErrorString(XML_GetErrorCode(parser)), argv[1]);
    }
    if (count == 0) break;
  }
  XML_ParserFree(parser);
  close(file);
  return 0;
}
