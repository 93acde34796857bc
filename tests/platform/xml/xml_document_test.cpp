/*
 * Drives the XML document object the way a page does: createObject makes one from its program
 * identifier, callMethod and getProperty reach its members by string name, and invoke with kPut
 * assigns a property. Results are judged through what a page can see, namely node names, Text and
 * the serialised xml. Failure takes two forms that the tests keep apart: a load that fails returns
 * kFalse, while a bad building step raises an error, which raisedBy captures. Tests that need
 * files write them to a ScratchFolder of their own.
 */
#include "platform/xml/document.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "platform/classes/class_registry.h"
#include "support/raised_error.h"
#include "support/scratch_folder.h"
#include "support/windows_path.h"
#include "xml_test_support.h"

namespace tavrin::platform {
namespace {

using test_support::raisedBy;
using test_support::ScratchFolder;

// The line breaks and indents between the elements must leave no text nodes behind, as the sibling
// walk and the joined texts below depend on it. The blanks around Products lie inside an element
// together with other characters, so they stay in the tree and show whether Text trims.
constexpr std::string_view kMenu =
    "<TREE>\n"
    "  <TITLE>Site menu</TITLE>\n"
    "  <ITEM><TITLE>Home</TITLE><HREF>/default.asp</HREF></ITEM>\n"
    "  <!-- about -->\n"
    "  <ITEM><TITLE> Products </TITLE><ITEM><TITLE>Catalogue</TITLE></ITEM></ITEM>\n"
    "  <?page break?><![CDATA[raw]]>\n"
    "</TREE>";

// A document object as pages create it, loaded from `text`.
ObjectRef loadedDocument(std::string_view text) {
  ObjectRef document = createObject("Microsoft.XMLDOM");
  // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void.
  // After a failed load the caller still receives the document and its own checks fail in turn.
  EXPECT_EQ(callMethod(document, "LoadXML", text), Value(kTrue));
  return document;
}

std::string textOf(const ObjectRef& node) { return getProperty(node, "Text").text(); }
std::string nameOf(const ObjectRef& node) { return getProperty(node, "nodeName").text(); }

TEST(XmlDocument, IsCreatedEmptyByItsProgramIdentifier) {
  const ObjectRef document = createObject("Microsoft.XMLDOM");
  ASSERT_NE(asNativeDocument(document), nullptr);
  // An absent node is an empty object reference, not an error and not an empty string.
  EXPECT_EQ(getProperty(document, "documentElement"), Value(ObjectRef()));
  EXPECT_EQ(getProperty(document, "xml"), Value(""));
  EXPECT_EQ(nameOf(document), "#document");
  // A null reference is accepted and gives null. The next line passes an object of the right tree
  // but the wrong kind: an element is no document, so it gives null too.
  EXPECT_EQ(asNativeDocument(nullptr), nullptr);
  EXPECT_EQ(asNativeDocument(getProperty(loadedDocument("<a/>"), "documentElement").object()), nullptr);
}

TEST(XmlDocument, MembersAreReachedByNameInAnyLetterCase) {
  const ObjectRef document = createObject("Microsoft.XMLDOM");
  EXPECT_EQ(callMethod(document, "loadxml", kMenu), Value(kTrue));
  const ObjectRef root = getProperty(document, "DOCUMENTELEMENT").object();
  // Only member names ignore letter case. The element name passed as the argument is data and has
  // to match as written.
  const ObjectRef item = callMethod(root, "SelectSingleNode", "ITEM").object();
  EXPECT_EQ(getProperty(callMethod(item, "selectsinglenode", "TITLE").object(), "text"), Value("Home"));
  // The next sibling is the comment, because the line break and indent before it made no node.
  EXPECT_EQ(getProperty(getProperty(item, "NEXTSIBLING").object(), "NodeName"), Value("#comment"));
  EXPECT_EQ(getProperty(getProperty(item, "PARENTNODE").object(), "NODENAME"), Value("TREE"));
  EXPECT_EQ(getProperty(getProperty(root, "FirstChild").object(), "XML"), Value("<TITLE>Site menu</TITLE>"));
  const ObjectRef created = callMethod(document, "CREATEELEMENT", "USERDATA").object();
  // A property assignment travels as an argument list, here an array holding the one new value.
  Value newText[] = {Value("data")};
  created->invoke("tExT", kPut, newText);
  callMethod(item, "APPENDCHILD", created);
  EXPECT_EQ(getProperty(item, "Xml"),
            Value("<ITEM><TITLE>Home</TITLE><HREF>/default.asp</HREF><USERDATA>data</USERDATA></ITEM>"));
  // kFalse shows that the upper-case name was found and the empty path refused, since a name the
  // object does not know raises an error instead.
  EXPECT_EQ(callMethod(createObject("Microsoft.XMLDOM"), "LOAD", ""), Value(kFalse));
}

TEST(XmlDocument, NextSiblingWalksEveryKindOfNodeInOrder) {
  const ObjectRef root = getProperty(loadedDocument(kMenu), "documentElement").object();
  std::vector<std::string> names;
  // The walk ends when nextSibling of the last node yields an empty reference, which tests as
  // false.
  for (ObjectRef node = getProperty(root, "firstChild").object(); node;
       node = getProperty(node, "nextSibling").object()) {
    names.push_back(nameOf(node));
  }
  // A processing instruction is named by its target, so page stands among the fixed names of the
  // comment and the CDATA section. No #text appears, although the source has blanks between the
  // elements.
  EXPECT_EQ(names, (std::vector<std::string>{"TITLE", "ITEM", "#comment", "ITEM", "page", "#cdata-section"}));
}

TEST(XmlDocument, SelectSingleNodeAndTextReadTheMenuFields) {
  const ObjectRef document = loadedDocument(kMenu);
  const ObjectRef root = callMethod(document, "selectSingleNode", "TREE").object();
  EXPECT_EQ(nameOf(root), "TREE");
  // The search looks at direct children only. The document's element child is TREE, and the ITEM
  // elements are one level further down.
  EXPECT_EQ(callMethod(document, "selectSingleNode", "ITEM"), Value(ObjectRef()));
  const ObjectRef home = callMethod(root, "selectSingleNode", "ITEM").object();
  // Two steps are needed because the comment sits between the two items.
  const ObjectRef products = getProperty(getProperty(home, "nextSibling").object(), "nextSibling").object();
  EXPECT_EQ(textOf(callMethod(products, "selectSingleNode", "TITLE").object()), "Products");
  // Trimming applies to the joined result, not to each piece: " Products " and "Catalogue" join to
  // " Products Catalogue", and only the leading blank goes.
  EXPECT_EQ(textOf(products), "Products Catalogue");
  // The item does have a TITLE child, so finding nothing shows that element names are compared
  // with their letter case.
  EXPECT_EQ(callMethod(home, "selectSingleNode", "title"), Value(ObjectRef()));
  EXPECT_EQ(callMethod(home, "selectSingleNode", "ITEM/TITLE"), Value(ObjectRef()));
  // In document order the pieces are "Site menu", "Home", "/default.asp", " Products ",
  // "Catalogue" and "raw". The inner blanks survive because they are no longer at an end, CDATA
  // counts as text, and the comment and the processing instruction add nothing.
  EXPECT_EQ(textOf(root), "Site menuHome/default.asp Products Catalogueraw");
}

TEST(XmlDocument, ParentNodeClimbsToTheDocumentObjectAndThenNothing) {
  const ObjectRef document = loadedDocument(kMenu);
  const ObjectRef root = getProperty(document, "documentElement").object();
  // firstChild is called here as a method without arguments, while other tests read it as a
  // property. Both forms have to reach the same member.
  const ObjectRef title =
      callMethod(
          callMethod(callMethod(root, "selectSingleNode", "ITEM").object(), "selectSingleNode", "TITLE").object(),
          "firstChild")
          .object();
  EXPECT_EQ(nameOf(title), "#text");
  ObjectRef node = title;
  for (const char* expected : {"TITLE", "ITEM", "TREE"}) {
    node = getProperty(node, "parentNode").object();
    EXPECT_EQ(nameOf(node), expected);
  }
  // After the loop node is the root, whose parent must equal the document reference the page
  // already holds, not some other object for the same tree.
  EXPECT_EQ(getProperty(node, "parentNode").object(), document);
  const ObjectRef nothing = getProperty(document, "parentNode").object();
  EXPECT_EQ(nothing, nullptr);
  // The climb past the document gives Nothing, and reading a member of Nothing raises an error. A
  // page's loop therefore has to test the reference before it takes the next step.
  EXPECT_EQ(raisedBy([&] { getProperty(nothing, "parentNode"); }).number, errnum::kObjectRequired);
  // createElement makes a node that belongs to the document but has no place in it until it is
  // appended.
  EXPECT_EQ(getProperty(callMethod(document, "createElement", "LOOSE").object(), "parentNode"), Value(ObjectRef()));
}

TEST(XmlDocument, BuildsADocumentFromCreatedElements) {
  const ObjectRef document = createObject("Microsoft.XMLDOM");
  const ObjectRef root = callMethod(document, "createElement", "TREE").object();
  callMethod(document, "appendChild", root);
  const ObjectRef item = callMethod(document, "createElement", "ITEM").object();
  // The root is already in the document when it receives the item, and the item is in the root
  // before it receives its title. Later additions must show up through references taken earlier.
  callMethod(root, "appendChild", item);
  const ObjectRef title = callMethod(document, "createElement", "TITLE").object();
  Value newText[] = {Value("Fish & chips")};
  title->invoke("Text", kPut, newText);
  callMethod(item, "appendChild", title);
  // The ampersand is stored as plain text and escaped only when the tree is written out as markup.
  EXPECT_EQ(getProperty(document, "xml"), Value("<TREE><ITEM><TITLE>Fish &amp; chips</TITLE></ITEM></TREE>"));
  EXPECT_EQ(getProperty(getProperty(document, "documentElement").object(), "nodeName"), Value("TREE"));
  EXPECT_EQ(getProperty(root, "parentNode").object(), document);
}

TEST(XmlDocument, RefusesBadBuildingStepsWithTheServiceErrors) {
  const ObjectRef document = loadedDocument("<TREE><ITEM/></TREE>");
  const ObjectRef root = getProperty(document, "documentElement").object();
  const ObjectRef item = callMethod(root, "selectSingleNode", "ITEM").object();
  // No reference to the second document is kept, so the node by itself has to keep its tree usable
  // for the rest of the test.
  const ObjectRef stranger = getProperty(loadedDocument("<OTHER/>"), "documentElement").object();
  const std::string xml = errsource::kXml;
  struct Case {
    const char* label;
    std::function<void()> action;
    std::pair<std::string, std::uint32_t> error;
  };
  // The error's source tells how far a call got. Values that are no object, missing arguments and
  // unknown members fail with the runtime's errors. An object that cannot be appended, whether
  // foreign, an ancestor or no node at all, gets as far as the XML code and fails with its error.
  const Case cases[] = {
      {"invalid name", [&] { callMethod(document, "createElement", "TWO WORDS"); }, {xml, errnum::kXmlInvalidName}},
      {"second root",
       [&] { callMethod(document, "appendChild", callMethod(document, "createElement", "R").object()); },
       {xml, errnum::kXmlSecondRoot}},
      {"to itself", [&] { callMethod(item, "appendChild", item); }, {xml, errnum::kXmlBadNode}},
      {"to its descendant", [&] { callMethod(item, "appendChild", root); }, {xml, errnum::kXmlBadNode}},
      {"the document", [&] { callMethod(item, "appendChild", document); }, {xml, errnum::kXmlBadNode}},
      {"from another document", [&] { callMethod(item, "appendChild", stranger); }, {xml, errnum::kXmlBadNode}},
      {"not a node",
       [&] { callMethod(item, "appendChild", createObject("Scripting.FileSystemObject")); },
       {xml, errnum::kXmlBadNode}},
      {"text, not a node",
       [&] { callMethod(item, "appendChild", "ITEM"); },
       {errsource::kRuntime, errnum::kObjectRequired}},
      {"Nothing",
       [&] { callMethod(item, "appendChild", ObjectRef()); },
       {errsource::kRuntime, errnum::kObjectRequired}},
      {"document text",
       [&] {
         Value newText[] = {Value("x")};
         document->invoke("Text", kPut, newText);
       },
       {xml, errnum::kXmlBadNode}},
      {"missing argument",
       [&] { callMethod(root, "selectSingleNode"); },
       {errsource::kRuntime, errnum::kWrongArguments}},
      {"unknown member", [&] { getProperty(root, "attributes"); }, {errsource::kRuntime, errnum::kNotSupported}},
  };
  for (const Case& c : cases) {
    const test_support::RaisedError raised = raisedBy(c.action);
    EXPECT_EQ(std::make_pair(raised.source, raised.number), c.error) << c.label;
    // All rows work on the same document, so each refused step must leave it untouched or the
    // following rows would start from another state. The element R created for the second root
    // does not show, as it was never attached.
    EXPECT_EQ(getProperty(document, "xml"), Value("<TREE><ITEM/></TREE>")) << c.label;
  }
}

TEST(XmlDocument, FailedLoadsLeaveNoRootAndALaterLoadSucceeds) {
  ScratchFolder folder;
  const std::string good = folder.write("menu.xml", "<TREE><ITEM/></TREE>");
  const ObjectRef document = createObject("Microsoft.XMLDOM");
  // The actions run inside the loop below, so bad.xml is written only when its row is reached, and
  // each action meets a document that has just been filled.
  const std::pair<const char*, std::function<Value()>> failures[] = {
      {"empty text", [&] { return callMethod(document, "LoadXML", ""); }},
      {"malformed text", [&] { return callMethod(document, "LoadXML", "<TREE>"); }},
      {"empty path", [&] { return callMethod(document, "Load", ""); }},
      {"missing file", [&] { return callMethod(document, "Load", (folder.path() / "none.xml").string()); }},
      {"a folder", [&] { return callMethod(document, "Load", folder.path().string()); }},
      {"malformed file", [&] { return callMethod(document, "Load", folder.write("bad.xml", "<a></b>")); }},
  };
  for (const auto& [label, load] : failures) {
    // Loading a good document first makes the missing root below meaningful: the failed load must
    // have dropped OLD, not merely added nothing.
    ASSERT_EQ(callMethod(document, "LoadXML", "<OLD/>"), Value(kTrue));
    EXPECT_EQ(load(), Value(kFalse)) << label;
    EXPECT_EQ(getProperty(document, "documentElement"), Value(ObjectRef())) << label;
    // The same object is used again, so a failure must leave no state behind that spoils the next
    // load.
    EXPECT_EQ(callMethod(document, "Load", good), Value(kTrue)) << label;
    EXPECT_EQ(getProperty(document, "xml"), Value("<TREE><ITEM/></TREE>")) << label;
  }
}

TEST(XmlDocument, LoadReadsBackslashPathsWithBackslashAsFolderSeparator) {
  ScratchFolder folder;
  const std::string path = folder.write("menu.xml", "<TREE/>");
  const std::string windowsStyle = test_support::withBackslashes(path);
  const ObjectRef document = createObject("Microsoft.XMLDOM");
  // The path names an existing file only if its backslashes are taken as separators. Taken
  // literally they would be ordinary characters of one file name on a POSIX system.
  EXPECT_EQ(callMethod(document, "Load", windowsStyle), Value(kTrue));
  EXPECT_EQ(getProperty(document, "xml"), Value("<TREE/>"));
}

TEST(XmlDocument, NodesHandedOutKeepTheirTreeAcrossLaterLoads) {
  const ObjectRef document = loadedDocument("<OLD><A>old text</A></OLD>");
  const ObjectRef oldRoot = getProperty(document, "documentElement").object();
  const ObjectRef oldChild = getProperty(oldRoot, "firstChild").object();
  // The new load must give the document another tree and leave the old one to the nodes that still
  // refer to it. Clearing the old tree in place would break oldRoot and oldChild.
  EXPECT_EQ(callMethod(document, "LoadXML", "<NEW/>"), Value(kTrue));
  EXPECT_EQ(textOf(oldChild), "old text");
  // The old root still has a parent, but it is a different document object standing for the old
  // tree.
  const ObjectRef oldDocument = getProperty(oldRoot, "parentNode").object();
  EXPECT_NE(oldDocument, document);
  EXPECT_EQ(getProperty(oldDocument, "xml"), Value("<OLD><A>old text</A></OLD>"));
  // This node came from the same document object, yet it belongs to the earlier tree and is
  // refused like a node from a stranger.
  EXPECT_EQ(raisedBy([&] { callMethod(document, "appendChild", oldChild); }).number, errnum::kXmlBadNode);
  // A failing load empties the document but must not reach the old tree either.
  EXPECT_EQ(callMethod(document, "LoadXML", "broken"), Value(kFalse));
  EXPECT_EQ(textOf(oldRoot), "old text");
}

TEST(XmlDocument, DocumentsLoadedFromOneFileChangeOnlyThemselves) {
  ScratchFolder folder;
  const std::string path = folder.write("menu.xml", "<TREE><ITEM>a</ITEM></TREE>");
  // Settled, as a deployed menu is, so that every load shares the cached tree.
  const timespec past[2] = {{0, UTIME_OMIT}, {1'577'836'800, 0}};
  // UTIME_OMIT leaves the access time alone and only the modification time is set. Without this
  // step the file would count as just changed and would be parsed for each load, so nothing would
  // be shared.
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
  const ObjectRef first = createObject("Microsoft.XMLDOM");
  const ObjectRef second = createObject("Microsoft.XMLDOM");
  ASSERT_EQ(callMethod(first, "Load", path), Value(kTrue));
  ASSERT_EQ(callMethod(second, "Load", path), Value(kTrue));
  // Nodes handed out before the change see it, as nodes of the same document.
  const ObjectRef root = getProperty(first, "documentElement").object();
  const ObjectRef item = getProperty(root, "firstChild").object();
  Value text("changed");
  // This is the first change to a tree that other documents share. It has to go to a copy
  // belonging to the first document, and the nodes already handed out must refer to that copy from
  // then on.
  invoke(item, "Text", kPut, Args(&text, 1));
  callMethod(root, "appendChild", callMethod(first, "createElement", "MORE").object());
  EXPECT_EQ(getProperty(first, "xml"), Value("<TREE><ITEM>changed</ITEM><MORE/></TREE>"));
  // Reaching the document through an old node and through the page's own reference must show the
  // same tree, or the change would have split them.
  EXPECT_EQ(getProperty(getProperty(root, "parentNode").object(), "xml"), getProperty(first, "xml"));
  EXPECT_EQ(getProperty(second, "xml"), Value("<TREE><ITEM>a</ITEM></TREE>"));
  // A load made after the change shows that the cached tree itself was not written to.
  const ObjectRef third = createObject("Microsoft.XMLDOM");
  ASSERT_EQ(callMethod(third, "Load", path), Value(kTrue));
  EXPECT_EQ(getProperty(third, "xml"), Value("<TREE><ITEM>a</ITEM></TREE>"));
}

}  // namespace
}  // namespace tavrin::platform
