/*
 * Checks how source bytes become the UTF-8 text that the tree holds. Under SourceEncoding::Detect
 * a byte-order mark or the XML declaration decides how bytes are read, whereas under
 * SourceEncoding::Utf8 the declaration is ignored because the text has been decoded already. The
 * last test shows the same split one level up: load reads files by detection and loadXml takes
 * Unicode text.
 */
#include <gtest/gtest.h>

#include "platform/text/windows1252.h"
#include "platform/xml/document.h"
#include "support/scratch_folder.h"
#include "xml_test_support.h"

namespace tavrin::platform {
namespace {

using test_support::ScratchFolder;
using xml::SourceEncoding;

// UTF-16 bytes of an ASCII-and-BMP text, with the byte-order mark when asked.
std::string utf16(std::u16string_view text, bool bigEndian, bool withMark) {
  std::string bytes;
  // Splits a unit into its two bytes and appends them in the wanted order. The euro sign U+20AC
  // becomes AC 20 in little-endian order and 20 AC in big-endian order.
  const auto put = [&](char16_t unit) {
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  };
  // The mark goes through the same function as the text, so its own byte order tells a reader how
  // to take the rest: FF FE or FE FF.
  if (withMark) put(u'\uFEFF');
  for (const char16_t unit : text) put(unit);
  return bytes;
}

// The root's Text after parsing `bytes`, or a note that the parse failed.
std::string rootText(std::string_view bytes, SourceEncoding encoding) {
  xml::Tree tree;
  const xml::ParseResult result = xml::parse(tree, bytes, encoding);
  // Returning the failure as text lets a comparison against the expected text print the parser's
  // reason.
  if (!result) return "parse failed: " + result.description;
  return tree.text(tree.documentElement());
}

TEST(Windows1252, MapsEveryByteToItsCodePoint) {
  // The range 80 to 9F is where the table differs from Latin-1, as with 80 for the euro sign.
  // Bytes without an assigned character, such as 81 and 8D, map to the code point of the same
  // number and are not refused.
  const std::pair<unsigned char, char32_t> cases[] = {
      {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D},
      {0x93, 0x201C}, {0x94, 0x201D}, {0x99, 0x2122}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
  };
  for (const auto& [byte, codePoint] : cases) {
    EXPECT_EQ(windows1252CodePoint(byte), codePoint) << "byte " << static_cast<int>(byte);
  }
}

TEST(XmlEncodings, FileBytesAreReadAsTheirMarkOrDeclarationSays) {
  struct Case {
    const char* label;
    std::string bytes;
    std::string_view text;
  };
  // Byte 80 tells two encodings apart: declared as ISO-8859-1 it is the control character U+0080,
  // written C2 80, and declared as windows-1252 it is the euro sign, written E2 82 AC.
  const Case cases[] = {
      {"UTF-8 without declaration", "<a>\xC3\xA9\xE2\x82\xAC</a>", "\xC3\xA9\xE2\x82\xAC"},
      {"UTF-8 with mark", "\xEF\xBB\xBF<a>\xC3\xA9</a>", "\xC3\xA9"},
      {"UTF-16LE with mark", utf16(u"<a>\u00E9\u20AC</a>", false, true), "\xC3\xA9\xE2\x82\xAC"},
      {"UTF-16BE with mark", utf16(u"<a>\u00E9\u20AC</a>", true, true), "\xC3\xA9\xE2\x82\xAC"},
      {"UTF-16LE declared without mark",
       utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>\u20AC</a>", false, false), "\xE2\x82\xAC"},
      {"ISO-8859-1 declared", "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xE9\x80</a>", "\xC3\xA9\xC2\x80"},
      {"US-ASCII declared", "<?xml version='1.0' encoding='US-ASCII'?><a>plain</a>", "plain"},
      {"windows-1252 declared", "<?xml version='1.0' encoding='windows-1252'?><a>\x80 \x93q\x94 \xE9</a>",
       "\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D \xC3\xA9"},
      {"windows-1252 in other letter case", "<?xml version='1.0' encoding='Windows-1252'?><a>\x99</a>", "\xE2\x84\xA2"},
  };
  for (const Case& c : cases) EXPECT_EQ(rootText(c.bytes, SourceEncoding::Detect), c.text) << c.label;
}

TEST(XmlEncodings, FileBytesInAnUnknownOrWrongEncodingFail) {
  // With no declaration the bytes are read as UTF-8, where E9 opens a three-byte sequence. The "<"
  // that follows cannot continue it, so the parse fails instead of guessing another encoding.
  const std::pair<const char*, std::string_view> cases[] = {
      {"unknown encoding declared", "<?xml version='1.0' encoding='x-unknown'?><a/>"},
      {"windows-1252 bytes read as UTF-8", "<a>\xE9</a>"},
  };
  for (const auto& [label, bytes] : cases) {
    xml::Tree tree;
    EXPECT_FALSE(xml::parse(tree, bytes, SourceEncoding::Detect)) << label;
  }
}

TEST(XmlEncodings, TextThatIsAlreadyUnicodeIgnoresItsDeclaration) {
  const std::pair<const char*, std::string_view> cases[] = {
      {"windows-1252", "<?xml version='1.0' encoding='windows-1252'?><a>\xE2\x82\xAC</a>"},
      {"ISO-8859-1", "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xE2\x82\xAC</a>"},
      {"UTF-16", "<?xml version='1.0' encoding='UTF-16'?><a>\xE2\x82\xAC</a>"},
      {"unknown", "<?xml version='1.0' encoding='x-unknown'?><a>\xE2\x82\xAC</a>"},
  };
  // Even the unknown encoding name, which fails under Detect, does no harm here.
  for (const auto& [label, text] : cases) EXPECT_EQ(rootText(text, SourceEncoding::Utf8), "\xE2\x82\xAC") << label;
}

TEST(XmlEncodings, LoadReadsFilesInEachEncodingAndLoadXmlTakesUnicode) {
  ScratchFolder folder;
  XmlDocument document;
  ASSERT_TRUE(document.load(folder.write("utf16.xml", utf16(u"<a>\u20AC</a>", false, true))));
  EXPECT_EQ(document.tree().text(document.tree().documentElement()), "\xE2\x82\xAC");
  // The file holds the single byte 80. The loadXml call below has the same declaration but holds
  // the euro sign as three UTF-8 bytes, and both must give the same text.
  ASSERT_TRUE(document.load(folder.write("cp1252.xml", "<?xml version='1.0' encoding='windows-1252'?><a>\x80</a>")));
  EXPECT_EQ(document.tree().text(document.tree().documentElement()), "\xE2\x82\xAC");
  ASSERT_TRUE(document.loadXml("<?xml version='1.0' encoding='windows-1252'?><a>\xE2\x82\xAC</a>"));
  EXPECT_EQ(document.tree().text(document.tree().documentElement()), "\xE2\x82\xAC");
}

}  // namespace
}  // namespace tavrin::platform
