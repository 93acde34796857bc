/*
 * Drives xml::Tree with small documents parsed from literals or built node by node, then checks it
 * by reading nodes back, by comparing written markup and by capturing raised errors. Nodes are
 * named by NodeId values, and many cases hold an id across a move, a replacement or a copy of the
 * tree to check that it still reaches the same node. Refused operations are checked for the error
 * they raise and for leaving the tree as it was. Comparing markup shows structure and escaping at
 * once, which text() hides because it joins and trims.
 */
#include "platform/xml/tree.h"

#include <gtest/gtest.h>

#include "support/raised_error.h"
#include "xml_test_support.h"

namespace tavrin::platform {
namespace {

using test_support::raisedBy;
using xml::kDocumentNode;
using xml::kNoNode;
using xml::NodeId;
using xml_testing::markupOf;
using xml_testing::parsedTree;

// Trimming applies to the joined text, not to each node: the CDATA case keeps the blank before y
// although it ends its own section.
TEST(XmlTreeText, ConcatenatesTextAndCdataOfAllDescendantsTrimmed) {
  struct Case {
    const char* label;
    std::string_view document;
    std::string_view text;
  };
  // In the nested case the blank-only run between elements b and c adds nothing, while the blank
  // after the comma stays because its text holds another character: "Hello", ", ", "world" and "!
  // " join and trim to "Hello, world!".
  const Case cases[] = {
      {"plain", "<a>Home</a>", "Home"},
      {"trimmed at both ends", "<a> \t\r\n Home \n</a>", "Home"},
      {"inner blanks kept", "<a>  Site   menu  </a>", "Site   menu"},
      {"across nested markup", "<a> <b>Hello</b> <c>, <d>world</d></c>! </a>", "Hello, world!"},
      {"CDATA counts", "<a><![CDATA[ <x> ]]>y</a>", "<x> y"},
      {"comments and instructions do not", "<a>x<!--c-->y<?p d?>z</a>", "xyz"},
      {"references resolved", "<a> &lt;b&gt; &amp; </a>", "<b> &"},
      {"no-break space is no white space", "<a>\xC2\xA0x\xC2\xA0</a>", "\xC2\xA0x\xC2\xA0"},
      {"empty element", "<a/>", ""},
      {"only blank CDATA", "<a><![CDATA[  ]]></a>", ""},
  };
  for (const Case& c : cases) {
    const xml::Tree tree = parsedTree(c.document);
    EXPECT_EQ(tree.text(tree.documentElement()), c.text) << c.label;
    EXPECT_EQ(tree.text(kDocumentNode), c.text) << c.label << " (document node)";
  }
}

// Only the appended part is trimmed: the caller's " kept " keeps both its blanks and gains just
// "x". A comment adds nothing to its ancestors' text, yet gives its own trimmed value when asked
// directly.
TEST(XmlTreeText, AppendsAfterWhatTheCallerHasAndReadsCharacterDataNodes) {
  const xml::Tree tree = parsedTree("<a><!-- note --><b>  x </b></a>");
  std::string out = " kept ";
  tree.appendText(tree.firstChildElement(tree.documentElement(), "b"), out);
  EXPECT_EQ(out, " kept x");
  EXPECT_EQ(tree.text(tree.firstChild(tree.documentElement())), "note");
}

TEST(XmlTreeSelect, FindsTheFirstChildElementOfExactlyThatName) {
  // The lower-case item stands before both ITEM elements, so a lookup that ignored case would
  // return the empty one instead of "1".
  const xml::Tree tree =
      parsedTree("<TREE><!--c-->x<item/><ITEM>1</ITEM><ITEM>2</ITEM><z><ITEM>deep</ITEM></z></TREE>");
  const NodeId root = tree.documentElement();
  EXPECT_EQ(tree.text(tree.firstChildElement(root, "ITEM")), "1");
  struct Case {
    const char* label;
    NodeId node;
    std::string_view name;
  };
  // The argument is matched as a whole literal name, so query syntax finds nothing. A miss yields
  // kNoNode and no error, also on nodes without children; the text node used here is the x that
  // follows the comment.
  const Case missing[] = {
      {"other letter case", root, "Item"},
      {"empty name", root, ""},
      {"path", root, "z/ITEM"},
      {"descendant query", root, "//ITEM"},
      {"wildcard", root, "*"},
      {"predicate", root, "ITEM[1]"},
      {"grandchild", root, "deep"},
      {"the root from itself", root, "TREE"},
      {"on a text node", tree.nextSibling(tree.firstChild(root)), "ITEM"},
      {"on a leaf element", tree.firstChildElement(root, "item"), "ITEM"},
  };
  for (const Case& c : missing) EXPECT_EQ(tree.firstChildElement(c.node, c.name), kNoNode) << c.label;
  // The document node is searched like any parent, and the root element is its child; the root
  // does not find itself.
  EXPECT_EQ(tree.firstChildElement(kDocumentNode, "TREE"), root);
}

TEST(XmlTreeBuild, CreateElementRefusesNamesThatAreNoXmlNames) {
  for (const std::string_view name : {"ITEM", "a-b.c", "_x", "ns:x", "x1", "\xC3\xA9t\xC3\xA9", "a\xCC\x81"}) {
    xml::Tree tree;
    EXPECT_EQ(tree.name(tree.createElement(name)), name);
  }
  struct Case {
    std::string_view name;
    std::string_view description;
  };
  // The description quotes the offending character when it is visible ASCII and gives its code
  // point otherwise: bytes C3 97 carry the bits 00011 and 010111, which is U+00D7. Malformed
  // bytes, including the overlong form C0 80, are reported as bad UTF-8 rather than as a bad
  // character.
  const Case refused[] = {
      {"", "Invalid element name \"\": a name cannot be empty"},
      {"1a", "Invalid element name \"1a\": a name cannot start with \"1\""},
      {"-a", "Invalid element name \"-a\": a name cannot start with \"-\""},
      {"a b", "Invalid element name \"a b\": a name cannot contain U+0020"},
      {"a\tb", "Invalid element name \"a\tb\": a name cannot contain U+0009"},
      {"a<b", "Invalid element name \"a<b\": a name cannot contain \"<\""},
      {"x\xC3\x97y", "Invalid element name \"x\xC3\x97y\": a name cannot contain U+00D7"},
      {"a\xFF", "Invalid element name \"a\xFF\": it is not valid UTF-8"},
      {"\xC0\x80", "Invalid element name \"\xC0\x80\": it is not valid UTF-8"},
  };
  for (const Case& c : refused) {
    xml::Tree tree;
    const auto create = [&] { tree.createElement(c.name); };
    EXPECT_EQ(raisedBy(create).number, errnum::kXmlInvalidName) << c.name;
    EXPECT_EQ(raisedBy(create).description, c.description);
    // The one node left is the document node, so neither of the two refused attempts left a node
    // behind.
    EXPECT_EQ(tree.nodeCount(), 1u);
  }
}

TEST(XmlTreeBuild, AppendChildLinksAndMovesNodes) {
  xml::Tree tree;
  const NodeId root = tree.createElement("TREE");
  const NodeId first = tree.createElement("ITEM");
  const NodeId second = tree.createElement("ITEM");
  // A created element belongs to the tree but has no parent until it is appended.
  EXPECT_EQ(tree.parent(root), kNoNode);
  tree.appendChild(kDocumentNode, root);
  tree.appendChild(root, first);
  tree.appendChild(root, second);
  tree.appendChild(first, tree.createCharacterData(xml::NodeType::Comment, "c"));
  EXPECT_EQ(markupOf(tree), "<TREE><ITEM><!--c--></ITEM><ITEM/></TREE>");
  EXPECT_EQ(tree.parent(root), kDocumentNode);
  EXPECT_EQ(tree.parent(kDocumentNode), kNoNode);

  // Appending a node that already has a parent moves it with its subtree: first leaves the root
  // and takes its comment along into second.
  tree.appendChild(second, first);
  EXPECT_EQ(markupOf(tree), "<TREE><ITEM><ITEM><!--c--></ITEM></ITEM></TREE>");
  tree.appendChild(kDocumentNode, root);  // the root itself may be appended again
  EXPECT_EQ(tree.documentElement(), root);
  EXPECT_EQ(tree.lastChild(root), second);
}

TEST(XmlTreeBuild, AppendChildRefusesWhatWouldBreakTheTree) {
  xml::Tree tree = parsedTree("<TREE><ITEM><TITLE>t</TITLE></ITEM></TREE>");
  const NodeId root = tree.documentElement();
  const NodeId item = tree.firstChildElement(root, "ITEM");
  const NodeId title = tree.firstChildElement(item, "TITLE");
  const NodeId text = tree.firstChild(title);
  // Created but never attached, so the refusals below come from the target and not from where this
  // node already sits.
  const NodeId loose = tree.createElement("LOOSE");
  struct Case {
    const char* label;
    NodeId parent;
    NodeId child;
    std::uint32_t error;
  };
  // A missing node on either side raises kObjectRequired, whereas an id that is present but
  // unusable raises kXmlBadNode. Putting the root under title would close a cycle.
  const Case cases[] = {
      {"second root", kDocumentNode, loose, errnum::kXmlSecondRoot},
      {"to itself", item, item, errnum::kXmlBadNode},
      {"to its descendant", title, root, errnum::kXmlBadNode},
      {"the document node", item, kDocumentNode, errnum::kXmlBadNode},
      {"under a text node", text, loose, errnum::kXmlBadNode},
      {"to no node", kNoNode, loose, errnum::kObjectRequired},
      {"no node", item, kNoNode, errnum::kObjectRequired},
      {"an id never handed out", item, 4711, errnum::kXmlBadNode},
  };
  // All cases share this tree, so each refusal must leave it untouched, or the later cases would
  // start from a different document.
  const std::string before = markupOf(tree);
  for (const Case& c : cases) {
    EXPECT_EQ(raisedBy([&] { tree.appendChild(c.parent, c.child); }).number, c.error) << c.label;
    EXPECT_EQ(markupOf(tree), before) << c.label;
  }
  EXPECT_EQ(raisedBy([&] { tree.appendChild(kDocumentNode, loose); }).description,
            "The document already has a root element");
}

TEST(XmlTreeBuild, SetTextReplacesTheContentWithOneTextNode) {
  xml::Tree tree = parsedTree("<a>x<b>y</b><!--c--></a>");
  const NodeId root = tree.documentElement();
  const NodeId oldChild = tree.firstChildElement(root, "b");
  // The string is stored as plain characters, not parsed as markup: escaping appears only when
  // written, and the outer blanks stay in the node although text() trims them.
  tree.setText(root, " a & <b> ");
  EXPECT_EQ(markupOf(tree), "<a> a &amp; &lt;b&gt; </a>");
  EXPECT_EQ(tree.firstChild(root), tree.lastChild(root));
  EXPECT_EQ(tree.text(root), "a & <b>");
  // Replaced children are detached, not destroyed: the old id still reads its own content.
  EXPECT_EQ(tree.parent(oldChild), kNoNode);
  EXPECT_EQ(tree.text(oldChild), "y");

  // An empty string leaves no text node at all, so the element is written in its short form.
  tree.setText(root, "");
  EXPECT_EQ(markupOf(tree), "<a/>");

  const NodeId loose = tree.createElement("TITLE");
  tree.setText(loose, "Home");
  EXPECT_EQ(markupOf(tree, loose), "<TITLE>Home</TITLE>");
  // On a text node, setText replaces the value in place instead of adding a child.
  tree.setText(tree.firstChild(loose), "Away");
  EXPECT_EQ(markupOf(tree, loose), "<TITLE>Away</TITLE>");

  EXPECT_EQ(raisedBy([&] { tree.setText(kDocumentNode, "x"); }).number, errnum::kXmlBadNode);
}

// An element's lone text is kept inside the element, yet it must act as a
// node of its own through every read and every change.
TEST(XmlTreeBuild, ALoneTextIsANodeOfItsOwnThroughEveryChange) {
  {
    xml::Tree tree = parsedTree("<a><b>one</b><d/></a>");
    const NodeId b = tree.firstChildElement(tree.documentElement(), "b");
    // This id is taken while the text is still the only child of b, and must go on naming it after
    // the changes below.
    const NodeId text = tree.firstChild(b);
    EXPECT_EQ(tree.type(text), xml::NodeType::Text);
    EXPECT_EQ(tree.value(text), "one");
    EXPECT_EQ(tree.name(text), "");
    EXPECT_EQ(tree.parent(text), b);
    EXPECT_EQ(tree.lastChild(b), text);
    EXPECT_EQ(tree.firstChild(text), kNoNode);
    EXPECT_EQ(tree.nextSibling(text), kNoNode);
    EXPECT_EQ(tree.firstChildElement(b, "b"), kNoNode);

    const NodeId c = tree.createElement("c");
    // With a second child the text is no longer alone, so it must take its place as the sibling
    // before c, under the same id.
    tree.appendChild(b, c);
    EXPECT_EQ(markupOf(tree), "<a><b>one<c/></b><d/></a>");
    EXPECT_EQ(tree.value(text), "one");
    EXPECT_EQ(tree.nextSibling(text), c);
    tree.setText(text, "two");
    EXPECT_EQ(markupOf(tree), "<a><b>two<c/></b><d/></a>");
  }
  {
    xml::Tree tree = parsedTree("<a><b>one</b><d/></a>");
    const NodeId b = tree.firstChildElement(tree.documentElement(), "b");
    const NodeId d = tree.firstChildElement(tree.documentElement(), "d");
    const NodeId text = tree.firstChild(b);
    // Moving the lone text must empty b as well as fill d; a text left behind would show up twice
    // in the markup.
    tree.appendChild(d, text);
    EXPECT_EQ(markupOf(tree), "<a><b/><d>one</d></a>");
    EXPECT_EQ(tree.parent(text), d);
    EXPECT_EQ(tree.text(b), "");
  }
  {
    xml::Tree tree = parsedTree("<a><b>one</b></a>");
    const NodeId b = tree.firstChildElement(tree.documentElement(), "b");
    const NodeId text = tree.firstChild(b);
    tree.setText(b, "new");
    EXPECT_EQ(markupOf(tree), "<a><b>new</b></a>");
    EXPECT_EQ(tree.parent(text), kNoNode);  // detached, as any replaced child
    EXPECT_EQ(tree.value(text), "one");
    EXPECT_EQ(tree.text(tree.firstChild(b)), "new");
    const NodeId a = tree.documentElement();
    // The root's id with its top bit set names no node here, as the root holds an element and no
    // lone text, so it must be refused.
    EXPECT_EQ(raisedBy([&] { tree.type(a | 0x80000000u); }).number, errnum::kXmlBadNode);
  }
  for (const std::size_t length : {254u, 255u, 70000u}) {  // around the longest length kept in one byte
    const std::string data(length, 'x');
    // The same data appears as the lone text of b, as text beside an element and as a comment, so
    // each way of holding a value meets each length.
    const std::string markup = "<a><b>" + data + "</b>" + data + "<!--" + data + "--></a>";
    xml::Tree tree;
    ASSERT_TRUE(xml::parse(tree, markup, xml::SourceEncoding::Utf8, 7));
    const NodeId b = tree.firstChildElement(tree.documentElement(), "b");
    EXPECT_EQ(tree.value(tree.firstChild(b)), data) << length;
    EXPECT_EQ(tree.value(tree.nextSibling(b)), data) << length;
    EXPECT_EQ(markupOf(tree), markup) << length;
  }
}

// Character data keeps its value where an element keeps its first child:
// no read or change may take the one for the other.
TEST(XmlTreeBuild, CharacterDataHoldsNoChildren) {
  struct Case {
    const char* label;
    std::string_view markup;
  };
  // In each document the first child of the root is the character data under test. The first case
  // adds a sibling b, so the text is not a lone one and a lookup inside it must not stray to that
  // sibling.
  const Case cases[] = {
      {"text beside an element", "<a>x<b/></a>"}, {"comment", "<a><!--c--></a>"},
      {"processing instruction", "<a><?p d?></a>"}, {"CDATA", "<a><![CDATA[x]]></a>"},
      {"empty CDATA", "<a><![CDATA[]]></a>"},
  };
  for (const Case& c : cases) {
    const xml::Tree parsed = parsedTree(c.markup);
    xml::Tree tree = parsed;  // a copy reads the same
    const NodeId data = tree.firstChild(tree.documentElement());
    EXPECT_EQ(tree.firstChild(data), kNoNode) << c.label;
    EXPECT_EQ(tree.lastChild(data), kNoNode) << c.label;
    EXPECT_EQ(tree.firstChildElement(data, "b"), kNoNode) << c.label;
    EXPECT_EQ(raisedBy([&] { tree.appendChild(data, tree.createElement("b")); }).number, errnum::kXmlBadNode)
        << c.label;
    tree.setText(data, "changed");
    EXPECT_EQ(tree.value(data), "changed") << c.label;
    EXPECT_EQ(tree.firstChild(data), kNoNode) << c.label;
    // The changes above went to the copy, so the tree it was made from must still write its
    // original markup.
    EXPECT_EQ(markupOf(parsed), c.markup) << c.label;
  }
  {
    // A held text that became a node is found through its id in a copy too.
    xml::Tree tree = parsedTree("<a><b>one</b><d/></a>");
    const NodeId b = tree.firstChildElement(tree.documentElement(), "b");
    const NodeId d = tree.firstChildElement(tree.documentElement(), "d");
    const NodeId text = tree.firstChild(b);
    // The move forces the held text to become a node before the copy is made, so the copy has to
    // carry over the link from the old id.
    tree.appendChild(d, text);
    const xml::Tree copy = tree;
    EXPECT_EQ(copy.parent(text), d);
    EXPECT_EQ(copy.value(text), "one");
    EXPECT_EQ(copy.firstChild(b), kNoNode);
    EXPECT_EQ(markupOf(copy), "<a><b/><d>one</d></a>");
  }
}

TEST(XmlTreeMarkup, WritesWhatParsesBackToTheSameTree) {
  // These are spelled exactly as the writer spells them, with short empty elements, escaped angle
  // brackets and CDATA kept as CDATA, so the output can be compared byte for byte.
  const std::string_view documents[] = {
      "<a/>",
      "<!--top--><?pi data?><TREE><ITEM><TITLE>A &amp; B</TITLE><![CDATA[<raw>]]></ITEM><ITEM/></TREE>",
      "<a>x &lt; y &gt; z<b>t</b>u</a>",
  };
  for (const std::string_view document : documents) {
    const std::string markup = markupOf(parsedTree(document));
    EXPECT_EQ(markup, document);
    EXPECT_EQ(markupOf(parsedTree(markup)), markup);
  }
  const xml::Tree tree = parsedTree("<a><b>t</b><c/></a>");
  EXPECT_EQ(markupOf(tree, tree.firstChildElement(tree.documentElement(), "b")), "<b>t</b>");
}

TEST(XmlTree, ClearLeavesAnEmptyDocument) {
  xml::Tree tree = parsedTree("<a><b/></a>");
  tree.clear();
  // The document node survives clearing, which is why kDocumentNode can take a new root straight
  // away.
  EXPECT_EQ(tree.nodeCount(), 1u);
  EXPECT_EQ(tree.documentElement(), kNoNode);
  EXPECT_EQ(markupOf(tree), "");
  tree.appendChild(kDocumentNode, tree.createElement("a"));
  EXPECT_EQ(markupOf(tree), "<a/>");
}

}  // namespace
}  // namespace tavrin::platform
