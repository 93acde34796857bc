#include "platform/xml/parser.h"

#include <expat.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <new>

#include "platform/files/regular_file.h"
#include "platform/text/ascii_case.h"
#include "platform/text/windows1252.h"

namespace tavrin::platform::xml {
namespace {

bool isBlank(const XML_Char* text, int length) { return std::all_of(text, text + length, isXmlWhiteSpace); }

// Expat knows UTF-8, UTF-16, ISO-8859-1 and US-ASCII itself; windows-1252 is
// a single-byte code page, so one table describes it whole.
int XMLCALL describeUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
  if (!equalsIgnoringCase(name, "windows-1252")) return XML_STATUS_ERROR;
  for (unsigned byte = 0; byte < 256; ++byte) {
    info->map[byte] = static_cast<int>(windows1252CodePoint(static_cast<unsigned char>(byte)));
  }
  info->data = nullptr;
  info->convert = nullptr;
  info->release = nullptr;
  return XML_STATUS_OK;
}

// Expat copies what it is given into a buffer of its own, grown to the size
// of the piece: text in memory is handed over in pieces the size of a file
// read, so that the buffer stays small and warm instead of becoming a second
// copy of the whole document in fresh pages.
constexpr std::size_t kPieceSize = 64 << 10;

// Menu documents hold a node for every 10 to 20 bytes and about a third of
// their bytes as character data; reserving a little above that spares the
// arena its regrowth copies, and pages reserved but never written cost nothing.
constexpr std::size_t kBytesPerNodeEstimate = 8;
constexpr std::size_t kBytesPerValueByteEstimate = 2;

void reserveFor(Tree& tree, std::uintmax_t inputSize) {
  tree.reserve(static_cast<std::size_t>(inputSize / kBytesPerNodeEstimate),
               static_cast<std::size_t>(inputSize / kBytesPerValueByteEstimate));
}

bool isOutOfMemory(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
    return false;
  }
}

std::string describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& caught) {
    return caught.what();
  } catch (...) {
    return "The document could not be built";
  }
}

}  // namespace

struct Parser::State {
  Tree& tree;
  XML_Parser expat = nullptr;
  NodeId current = kDocumentNode;
  bool textPending = false;  // a run of text is streaming into the pool
  bool textBlank = true;     // and so far it holds only white space
  bool inCdata = false;
  bool inDoctype = false;  // comments and instructions there belong to the DTD
  bool failed = false;
  bool outOfMemory = false;  // the parse failed for want of memory, not for the document
  bool finished = false;
  std::exception_ptr handlerError;  // what stopped the parse from inside a handler
  std::string failure;

  State(Tree& t, SourceEncoding encoding) : tree(t) {
    tree.clear();
    expat = XML_ParserCreate(encoding == SourceEncoding::Utf8 ? "UTF-8" : nullptr);
    if (expat == nullptr) {
      fail("Out of memory");
      outOfMemory = true;
      return;
    }
    XML_SetUserData(expat, this);
    XML_SetElementHandler(expat, &State::onStartElement, &State::onEndElement);
    XML_SetCharacterDataHandler(expat, &State::onCharacters);
    XML_SetCdataSectionHandler(expat, &State::onStartCdata, &State::onEndCdata);
    XML_SetCommentHandler(expat, &State::onComment);
    XML_SetProcessingInstructionHandler(expat, &State::onProcessingInstruction);
    XML_SetDoctypeDeclHandler(expat, &State::onStartDoctype, &State::onEndDoctype);
    // No external entity handler is set, so no external entity or DTD is read;
    // expat's default guard against entity amplification stays on.
    XML_SetParamEntityParsing(expat, XML_PARAM_ENTITY_PARSING_NEVER);
    if (encoding == SourceEncoding::Detect) XML_SetUnknownEncodingHandler(expat, &describeUnknownEncoding, nullptr);
  }

  ~State() {
    if (expat != nullptr) XML_ParserFree(expat);
  }

  State(const State&) = delete;
  State& operator=(const State&) = delete;

  void fail(std::string description) {
    failed = true;
    failure = std::move(description);
    tree.clear();
  }

  // The run of text ends at any markup; a blank run leaves no node.
  void endText() {
    if (!textPending) return;
    if (textBlank) {
      tree.dropPendingValue();
    } else {
      tree.commitPendingValue(current, NodeType::Text);
    }
    textPending = false;
    textBlank = true;
  }

  // Exceptions must not unwind through expat: a failing handler stops the parse instead.
  template <class Action>
  static void guarded(void* userData, Action action) {
    State& state = *static_cast<State*>(userData);
    try {
      action(state);
    } catch (...) {
      state.handlerError = std::current_exception();  // copying it cannot throw
      XML_StopParser(state.expat, XML_FALSE);
    }
  }

  static void XMLCALL onStartElement(void* userData, const XML_Char* name, const XML_Char**) {
    guarded(userData, [name](State& state) {
      state.endText();
      state.current = state.tree.appendParsedElement(state.current, name);
    });
  }

  static void XMLCALL onEndElement(void* userData, const XML_Char*) {
    guarded(userData, [](State& state) {
      state.endText();
      state.current = state.tree.parsedParent(state.current);
    });
  }

  static void XMLCALL onCharacters(void* userData, const XML_Char* text, int length) {
    guarded(userData, [text, length](State& state) {
      if (!state.inCdata) {
        state.textPending = true;
        if (state.textBlank) state.textBlank = isBlank(text, length);
      }
      state.tree.appendPendingValue(std::string_view(text, static_cast<std::size_t>(length)));
    });
  }

  static void XMLCALL onStartCdata(void* userData) {
    guarded(userData, [](State& state) {
      state.endText();
      state.inCdata = true;
    });
  }

  static void XMLCALL onEndCdata(void* userData) {
    guarded(userData, [](State& state) {
      state.tree.commitPendingValue(state.current, NodeType::CData);
      state.inCdata = false;
    });
  }

  static void XMLCALL onComment(void* userData, const XML_Char* data) {
    guarded(userData, [data](State& state) {
      if (state.inDoctype) return;
      state.endText();
      state.tree.appendPendingValue(data);
      state.tree.commitPendingValue(state.current, NodeType::Comment);
    });
  }

  static void XMLCALL onProcessingInstruction(void* userData, const XML_Char* target, const XML_Char* data) {
    guarded(userData, [target, data](State& state) {
      if (state.inDoctype) return;
      state.endText();
      state.tree.appendPendingValue(data);
      state.tree.commitPendingValue(state.current, NodeType::ProcessingInstruction, target);
    });
  }

  static void XMLCALL onStartDoctype(void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<State*>(userData)->inDoctype = true;
  }

  static void XMLCALL onEndDoctype(void* userData) { static_cast<State*>(userData)->inDoctype = false; }

  bool parse(const char* data, std::size_t size, bool isFinal) {
    if (failed || finished) return false;
    finished = isFinal;
    do {
      const std::size_t piece = std::min(size, kPieceSize);
      const bool last = isFinal && piece == size;
      if (XML_Parse(expat, data, static_cast<int>(piece), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
        failWithExpatError();
        return false;
      }
      data += piece;
      size -= piece;
    } while (size > 0);
    return true;
  }

  bool parseFile(int descriptor, std::error_code& error) {
    if (failed || finished) return false;
    while (!finished) {
      void* buffer = XML_GetBuffer(expat, static_cast<int>(kPieceSize));
      if (buffer == nullptr) {
        failWithExpatError();
        return false;
      }
      const std::size_t count = readSome(descriptor, static_cast<char*>(buffer), kPieceSize, error);
      if (error) return false;
      finished = count == 0;
      if (XML_ParseBuffer(expat, static_cast<int>(count), finished ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
        failWithExpatError();
        return false;
      }
    }
    return true;
  }

  void failWithExpatError() {
    const XML_Error code = XML_GetErrorCode(expat);
    const bool byHandler = code == XML_ERROR_ABORTED && handlerError;
    outOfMemory = code == XML_ERROR_NO_MEMORY || (byHandler && isOutOfMemory(handlerError));
    fail(byHandler ? describe(handlerError) : XML_ErrorString(code));
  }
};

Parser::Parser(Tree& tree, SourceEncoding encoding) : state_(std::make_unique<State>(tree, encoding)) {}

Parser::~Parser() = default;

bool Parser::feed(std::string_view piece) { return state_->parse(piece.data(), piece.size(), false); }

bool Parser::feedFile(int descriptor, std::error_code& error) { return state_->parseFile(descriptor, error); }

ParseResult Parser::finish() {
  state_->parse(nullptr, 0, true);
  if (!state_->failed) return {};
  // Exhausted memory is no fault of the document: the caller learns of it as such.
  if (state_->outOfMemory) {
    state_->tree.clear();
    throw std::bad_alloc();
  }
  ParseResult result{.description = state_->failure};
  if (state_->expat != nullptr) {
    result.line = XML_GetCurrentLineNumber(state_->expat);
    result.column = XML_GetCurrentColumnNumber(state_->expat) + 1;
  }
  return result;
}

ParseResult parse(Tree& tree, std::string_view input, SourceEncoding encoding, std::size_t pieceSize) {
  Parser parser(tree, encoding);
  reserveFor(tree, input.size());
  pieceSize = std::max<std::size_t>(pieceSize, 1);
  do {
    const std::string_view piece = input.substr(0, pieceSize);
    if (!parser.feed(piece)) break;
    input.remove_prefix(piece.size());
  } while (!input.empty());
  return parser.finish();
}

ParseResult parseFile(Tree& tree, int descriptor, std::uintmax_t size, const std::string& path) {
  Parser parser(tree, SourceEncoding::Detect);
  reserveFor(tree, size);
  std::error_code error;
  if (!parser.feedFile(descriptor, error) && error) {
    tree.clear();
    return {.description = "The file \"" + path + "\" cannot be read: " + error.message()};
  }
  return parser.finish();
}

ParseResult parseFile(Tree& tree, const std::string& path) {
  // Only a regular file: a device or a pipe could feed the parser forever or block it.
  const RegularFile file = openRegularFile(path);
  if (file.error) {
    tree.clear();
    return {.description = "The file \"" + path + "\" cannot be opened: " + file.error.message()};
  }
  struct stat status {};
  const auto size = ::fstat(file.descriptor.get(), &status) == 0 ? static_cast<std::uintmax_t>(status.st_size) : 0;
  return parseFile(tree, file.descriptor.get(), size, path);
}

}  // namespace tavrin::platform::xml
