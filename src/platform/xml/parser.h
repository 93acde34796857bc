#pragma once
// Reading XML text into the native tree.
//
// White-space-only text is dropped wherever it stands, adjacent character data
// becomes one text node, and comments, processing instructions and CDATA
// sections are kept as nodes; attributes and the document type are not kept.
// Nothing outside the input is ever read: no external entity, no external DTD.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/xml/tree.h"

namespace tavrin::platform::xml {

// How the bytes to parse are encoded.
enum class SourceEncoding {
  // Bytes of a file: UTF-8, or as its byte-order mark or declaration says
  // (UTF-16, ISO-8859-1, US-ASCII, windows-1252).
  Detect,
  // Text that is already Unicode (UTF-8): a declared encoding is ignored.
  Utf8,
};

// The outcome of a parse: true when the whole document was read.
struct ParseResult {
  std::string description;  // why it failed; empty on success
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  explicit operator bool() const { return description.empty(); }
};

// Builds one document into a tree, fed in pieces of any size. The tree is
// cleared first, and again when the document fails, so a failed parse leaves
// only the document node.
class Parser {
 public:
  Parser(Tree& tree, SourceEncoding encoding);
  ~Parser();
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // Parses the next piece; false once the document has failed (a failure sticks).
  bool feed(std::string_view piece);
  // Reads an open file to its end straight into the parser's own buffer as the
  // rest of the input; false once the document has failed or a read did,
  // `error` then saying why the read did.
  bool feedFile(int descriptor, std::error_code& error);
  // Ends the input and reports the outcome; nothing can be fed after it. A parse
  // that ran out of memory throws std::bad_alloc instead, the tree emptied.
  ParseResult finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

inline constexpr std::size_t kWholeInput = SIZE_MAX;

// Parses `input` whole, fed in pieces of `pieceSize` bytes.
ParseResult parse(Tree& tree, std::string_view input, SourceEncoding encoding, std::size_t pieceSize = kWholeInput);

// Parses the regular file at `path` (a native path), read piece by piece.
ParseResult parseFile(Tree& tree, const std::string& path);
// The same for a regular file already open; `size` sizes the arena, `path` names it in messages.
ParseResult parseFile(Tree& tree, int descriptor, std::uintmax_t size, const std::string& path);

}  // namespace tavrin::platform::xml
