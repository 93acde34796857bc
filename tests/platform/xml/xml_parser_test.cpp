/*
 * Checks the parser that turns markup into an xml::Tree, both through the one-call parse and
 * parseFile and through a Parser that is fed piece by piece and then finished. Many inputs are run
 * at several piece sizes, since a tag, a reference or a multi-byte character may be cut anywhere
 * and the tree must come out the same. A parse that fails leaves a tree with its document node
 * alone, whatever it held before. The later tests cover input that tries to exhaust memory or
 * reach other files, and paths that are no regular file.
 */
#include "platform/xml/parser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/scratch_folder.h"
#include "xml_test_support.h"

namespace tavrin::platform {
namespace {

using test_support::ScratchFolder;
using xml::kDocumentNode;
using xml::kNoNode;
using xml::NodeType;
using xml::SourceEncoding;
using xml_testing::markupOf;

// Piece sizes to feed each input in, so that no handler depends on where a piece ends.
constexpr std::size_t kPieceSizes[] = {1, 2, 3, 5, xml::kWholeInput};

TEST(XmlParser, KeepsTheNodesThatMatterWhateverThePieceSize) {
  struct Case {
    const char* label;
    std::string_view input;
    std::string_view markup;
  };
  // Text is dropped only when the whole run between two pieces of markup is blank, even if the
  // blanks came from character references. A blank CDATA section is kept. Attributes, the
  // declaration and the document type leave no nodes, but entities declared in the document type
  // are expanded, and markup inside them becomes elements.
  const Case cases[] = {
      {"blank text between elements", "<a>\n  <b/>\t<c/>\r\n</a>", "<a><b/><c/></a>"},
      {"blank element content", "<a>  \n </a>", "<a/>"},
      {"blank from a character reference", "<a>&#32;&#x9;</a>", "<a/>"},
      {"text keeps its inner and outer blanks", "<a> x  y </a>", "<a> x  y </a>"},
      {"references merge into the text", "<a>x &amp; y&lt;z&#233;&#x20AC;</a>",
       "<a>x &amp; y&lt;z\xC3\xA9\xE2\x82\xAC</a>"},
      {"line ends are normalised", "<a>x\r\ny\rz</a>", "<a>x\ny\nz</a>"},
      {"comment kept, blanks around it dropped", "<a> <!-- c --> </a>", "<a><!-- c --></a>"},
      {"processing instructions kept", "<a><?pi some data?><?bare?></a>", "<a><?pi some data?><?bare?></a>"},
      {"blank CDATA kept", "<a> <![CDATA[ ]]> </a>", "<a><![CDATA[ ]]></a>"},
      {"CDATA stays apart from text", "<a>x<![CDATA[<y>]]>z</a>", "<a>x<![CDATA[<y>]]>z</a>"},
      {"nodes around the root", "<!--c--><?p d?>\n<a/>\n<!--e-->", "<!--c--><?p d?><a/><!--e-->"},
      {"attributes are not kept", "<a x='1'><b y=\"2\"/></a>", "<a><b/></a>"},
      {"declaration is not kept", "<?xml version='1.0' encoding='UTF-8'?>\n<a/>", "<a/>"},
      {"document type is not kept", "<!DOCTYPE a [<!-- in dtd --><?dtd pi?><!ENTITY e 'v'>]><a>&e;</a>", "<a>v</a>"},
      {"entity holding markup", "<!DOCTYPE a [<!ENTITY e '<b>t</b>'>]><a>x&e;y</a>", "<a>x<b>t</b>y</a>"},
      {"multi-byte text", "<a>\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80</a>", "<a>\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80</a>"},
      {"names that share their first bytes",
       "<ab><abc/><ab/><a/><abcdefghijklmn/><abcdefghijklmo/><abcdefghijklmn/><ba/><abc/></ab>",
       "<ab><abc/><ab/><a/><abcdefghijklmn/><abcdefghijklmo/><abcdefghijklmn/><ba/><abc/></ab>"},
      {"multi-byte names", "<\xC3\xA9><\xC3\xA9" "a/><\xC3\xA9/></\xC3\xA9>", "<\xC3\xA9><\xC3\xA9" "a/><\xC3\xA9/></\xC3\xA9>"},
  };
  for (const Case& c : cases) {
    for (const std::size_t pieceSize : kPieceSizes) {
      // A new tree for each size keeps one run from hiding what another left out.
      xml::Tree tree;
      const xml::ParseResult result = xml::parse(tree, c.input, SourceEncoding::Utf8, pieceSize);
      ASSERT_TRUE(result) << c.label << " in pieces of " << pieceSize << ": " << result.description;
      EXPECT_EQ(markupOf(tree), c.markup) << c.label << " in pieces of " << pieceSize;
    }
  }
}

TEST(XmlParser, AdjacentCharacterDataIsOneTextNodeAndEveryKindIsASibling) {
  for (const std::size_t pieceSize : kPieceSizes) {
    xml::Tree tree;
    ASSERT_TRUE(xml::parse(tree, "<a>x &amp; y<!--c--><?t d?><![CDATA[]]><b/>z</a>", SourceEncoding::Utf8, pieceSize));
    struct Expected {
      NodeType type;
      std::string_view name;
      std::string_view value;
    };
    // The reference splits "x &amp; y" into several reports of character data, which must end up
    // in one text node. The empty CDATA section still makes a node, although it has no characters
    // to report.
    const Expected expected[] = {
        {NodeType::Text, "", "x & y"}, {NodeType::Comment, "", "c"}, {NodeType::ProcessingInstruction, "t", "d"},
        {NodeType::CData, "", ""},     {NodeType::Element, "b", ""}, {NodeType::Text, "", "z"},
    };
    xml::NodeId node = tree.firstChild(tree.documentElement());
    for (const Expected& e : expected) {
      ASSERT_NE(node, kNoNode) << "pieces of " << pieceSize;
      EXPECT_EQ(tree.type(node), e.type);
      EXPECT_EQ(tree.name(node), e.name);
      EXPECT_EQ(tree.value(node), e.value);
      node = tree.nextSibling(node);
    }
    // The walk must end exactly here, so a surplus node such as a second half of a split text
    // would be noticed.
    EXPECT_EQ(node, kNoNode);
  }
}

TEST(XmlParser, RefusesMalformedInputAndLeavesAnEmptyTree) {
  struct Case {
    const char* label;
    std::string_view input;
  };
  // The NUL row gives its length of 8 because a view built from the literal alone would end at the
  // NUL, and the row would then test the unclosed "<a>" instead.
  const Case cases[] = {
      {"empty", ""},
      {"blanks only", " \r\n\t"},
      {"declaration only", "<?xml version='1.0'?>"},
      {"comment only", "<!--c-->"},
      {"text only", "menu"},
      {"unclosed", "<a><b></b>"},
      {"mismatched end", "<a></b>"},
      {"second root", "<a/><b/>"},
      {"text after the root", "<a/>x"},
      {"undeclared entity", "<a>&nowhere;</a>"},
      {"bare ampersand", "<a>x & y</a>"},
      {"duplicate attribute", "<a x='1' x='2'/>"},
      {"invalid UTF-8", "<a>\x80</a>"},
      {"NUL byte", std::string_view("<a>\0</a>", 8)},
      {"bad name", "<1a/>"},
      {"unclosed CDATA", "<a><![CDATA[x</a>"},
  };
  for (const Case& c : cases) {
    // These are the two extremes. With single bytes an error can surface in the middle of feeding,
    // and with the whole input in one go it meets all the bytes at once.
    for (const std::size_t pieceSize : {std::size_t{1}, xml::kWholeInput}) {
      xml::Tree tree;
      // The tree starts with an element in it, so the checks below show that a failed parse
      // removes earlier content as well as its own.
      tree.appendChild(kDocumentNode, tree.createElement("stale"));
      const xml::ParseResult result = xml::parse(tree, c.input, SourceEncoding::Utf8, pieceSize);
      EXPECT_FALSE(result) << c.label;
      EXPECT_FALSE(result.description.empty()) << c.label;
      // The count of one is the document node, which an empty tree still has.
      EXPECT_EQ(tree.nodeCount(), 1u) << c.label;
      EXPECT_EQ(tree.documentElement(), kNoNode) << c.label;
    }
  }
}

TEST(XmlParser, AFailureSticksAndNamesWhereItHappened) {
  xml::Tree tree;
  xml::Parser parser(tree, SourceEncoding::Utf8);
  EXPECT_TRUE(parser.feed("<a>\n<b>"));
  EXPECT_FALSE(parser.feed("</c>"));
  // These end tags would fit the open elements, but once a piece has failed nothing more is
  // accepted.
  EXPECT_FALSE(parser.feed("</b></a>"));
  const xml::ParseResult result = parser.finish();
  EXPECT_EQ(result.description, "mismatched tag");
  EXPECT_EQ(result.line, 2u);
  EXPECT_EQ(tree.documentElement(), kNoNode);
}

TEST(XmlParser, NothingIsFedAfterTheEnd) {
  xml::Tree tree;
  xml::Parser parser(tree, SourceEncoding::Utf8);
  EXPECT_TRUE(parser.feed("<a/>"));
  EXPECT_TRUE(parser.finish());
  // The late piece is refused without turning the finished parse into a failed one: finish may be
  // called again and still succeeds, and the tree keeps its content.
  EXPECT_FALSE(parser.feed("<b/>"));
  EXPECT_TRUE(parser.finish());
  EXPECT_EQ(markupOf(tree), "<a/>");
}

TEST(XmlParser, StopsAnEntityExpansionBomb) {
  // Each level repeats the one before ten times, so lol1 stands for 10 copies of "lol" and lol9
  // for 10 to the 9th, about 3 GB of text from an input of less than 2 KB. The parse has to fail
  // long before that is built up.
  const std::string_view bomb =
      "<?xml version='1.0'?>\n"
      "<!DOCTYPE lolz [\n"
      " <!ENTITY lol 'lol'>\n"
      " <!ENTITY lol1 '&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;'>\n"
      " <!ENTITY lol2 '&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;'>\n"
      " <!ENTITY lol3 '&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;'>\n"
      " <!ENTITY lol4 '&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;'>\n"
      " <!ENTITY lol5 '&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;'>\n"
      " <!ENTITY lol6 '&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;'>\n"
      " <!ENTITY lol7 '&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;'>\n"
      " <!ENTITY lol8 '&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;'>\n"
      " <!ENTITY lol9 '&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;'>\n"
      "]>\n"
      "<lolz>&lol9;</lolz>";
  xml::Tree tree;
  EXPECT_FALSE(xml::parse(tree, bomb, SourceEncoding::Utf8));
  EXPECT_EQ(tree.nodeCount(), 1u);
}

TEST(XmlParser, NeverReadsAnExternalEntityOrDtd) {
  ScratchFolder folder;
  // Both files exist and can be read, so an empty result below means they were not opened for the
  // entity, not that they were missing.
  const std::string secret = folder.write("secret.txt", "SECRET");
  const std::string dtd = folder.write("secret.dtd", "<!ENTITY leak 'SECRET'>");
  struct Case {
    const char* label;
    std::string input;
  };
  const Case cases[] = {
      {"general entity by path", "<!DOCTYPE r [<!ENTITY x SYSTEM '" + secret + "'>]><r>[&x;]</r>"},
      {"general entity by URL", "<!DOCTYPE r [<!ENTITY x SYSTEM 'file://" + secret + "'>]><r>[&x;]</r>"},
      {"parameter entity", "<!DOCTYPE r [<!ENTITY % p SYSTEM '" + dtd + "'> %p;]><r>[&leak;]</r>"},
      {"external DTD", "<!DOCTYPE r SYSTEM '" + dtd + "'><r>[&leak;]</r>"},
  };
  for (const Case& c : cases) {
    xml::Tree tree;
    // The parse succeeds and the reference simply yields nothing. That holds for &leak; too: with
    // an external DTD or parameter entity left unread, an undeclared entity is no error, unlike in
    // a document without them.
    ASSERT_TRUE(xml::parse(tree, c.input, SourceEncoding::Detect)) << c.label;
    // The brackets show that the text on either side of the reference was kept and that nothing
    // came between.
    EXPECT_EQ(tree.text(tree.documentElement()), "[]") << c.label;
  }
}

TEST(XmlParser, ParsesAFileAndRefusesWhatIsNoReadableFile) {
  ScratchFolder folder;
  xml::Tree tree;
  EXPECT_TRUE(xml::parseFile(tree, folder.write("menu.xml", "<TREE><ITEM/></TREE>")));
  EXPECT_EQ(markupOf(tree), "<TREE><ITEM/></TREE>");

  std::string large = "<a>";
  // Each round adds 12 bytes, so the file comes to about 240 KB, which makes reading a file of
  // some size part of the test.
  for (int i = 0; i < 20000; ++i) large += "<b>text</b>\n";
  large += "</a>";
  // The tree still holds the menu from above, so the exact count below also shows that a new parse
  // replaces the old content.
  ASSERT_TRUE(xml::parseFile(tree, folder.write("large.xml", large)));
  EXPECT_EQ(tree.nodeCount(), 1u + 1u + 20000u);  // each <b> holds its text
  // The 20000 line breaks between the elements are blank text and are dropped. Everything else is
  // written back byte for byte.
  EXPECT_EQ(markupOf(tree).size(), large.size() - 20000u);

  // The folder and /dev/zero can both be opened, yet neither is a regular file, and /dev/zero
  // would never come to an end. The last path would load menu.xml, which exists by now, if it were
  // cut at its NUL.
  const std::string refused[] = {
      (folder.path() / "missing.xml").string(),
      folder.path().string(),
      folder.write("empty.xml", ""),
      folder.write("broken.xml", "<TREE>"),
      "/dev/zero",
      (folder.path() / "menu.xml").string() + std::string("\0.bak", 5),  // names no file, not menu.xml
  };
  for (const std::string& path : refused) {
    EXPECT_FALSE(xml::parseFile(tree, path)) << path;
    // When the first path is tried the tree still holds the large document, so it must be emptied
    // even if no file could be opened.
    EXPECT_EQ(tree.nodeCount(), 1u) << path;
  }
  const std::string fifo = (folder.path() / "menu.fifo").string();
  // Mode 0600 lets the owner read the pipe, so the refusal comes from its kind and not from its
  // permissions. An ordinary open for reading would block here, as nobody writes to it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(xml::parseFile(tree, fifo));  // at once, without waiting for a writer
}

}  // namespace
}  // namespace tavrin::platform
