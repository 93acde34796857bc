// A document a million levels deep, handled on a thread with a small stack:
// anything that recursed per level would overflow it.

#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <memory>

#include "platform/xml/document.h"
#include "support/raised_error.h"
#include "xml_test_support.h"

namespace tavrin::platform {
namespace {

using xml::NodeId;

// A million levels against 262,144 bytes of stack: even one byte of stack for each level would be
// too much.
constexpr std::size_t kDepth = 1'000'000;
constexpr std::size_t kSmallStack = 256 * 1024;

// Runs `work` to its end on a new thread whose stack is `stackSize` bytes.
void runWithStack(std::size_t stackSize, std::function<void()> work) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackSize), 0);
  pthread_t thread;
  // A lambda without captures converts to the plain function pointer that pthread_create takes, so
  // the work travels through the void pointer.
  const auto run = [](void* argument) -> void* {
    (*static_cast<std::function<void()>*>(argument))();
    return nullptr;
  };
  // The thread gets the address of the parameter `work`, which stays alive because the join below
  // waits for the thread to finish.
  ASSERT_EQ(pthread_create(&thread, &attributes, run, &work), 0);
  pthread_attr_destroy(&attributes);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

// <a><a>...<a>core</a>...</a></a>, `depth` elements deep.
std::string nestedMarkup(std::size_t depth, std::string_view core) {
  std::string markup;
  // Each level adds seven characters, three for "<a>" and four for "</a>", so the string is
  // allocated once.
  markup.reserve(depth * 7 + core.size());
  for (std::size_t i = 0; i < depth; ++i) markup += "<a>";
  markup += core;
  for (std::size_t i = 0; i < depth; ++i) markup += "</a>";
  return markup;
}

TEST(XmlDeepDocument, AMillionLevelsParseWalkReadWriteAndFreeWithoutRecursion) {
  const std::string markup = nestedMarkup(kDepth, " deepest ");
  runWithStack(kSmallStack, [&] {
    auto tree = std::make_unique<xml::Tree>();
    ASSERT_TRUE(xml::parse(*tree, markup, xml::SourceEncoding::Utf8));
    EXPECT_EQ(tree->nodeCount(), kDepth + 1);  // the innermost element holds its text

    std::size_t levels = 0;
    NodeId node = tree->documentElement();
    // The loop stops at the first node that is not an element, which leaves `node` on the text
    // inside the innermost element.
    for (; tree->type(node) == xml::NodeType::Element; node = tree->firstChild(node)) ++levels;
    EXPECT_EQ(levels, kDepth);
    EXPECT_EQ(tree->value(node), " deepest ");
    NodeId up = node;
    // This takes kDepth + 1 steps: one from the text to its element, kDepth - 1 up to the root
    // element, and one more to the document node.
    for (std::size_t i = 0; i <= kDepth; ++i) up = tree->parent(up);
    EXPECT_EQ(up, xml::kDocumentNode);

    // The text is expected without its outer blanks, although the node's value and the written
    // markup keep them.
    EXPECT_EQ(tree->text(tree->documentElement()), "deepest");
    EXPECT_EQ(xml_testing::markupOf(*tree), markup);
    // Frees the tree while still on the small stack, so destruction is held to the same limit.
    tree.reset();
  });
}

TEST(XmlDeepDocument, AMillionLevelsThroughTheDocumentObject) {
  const std::string markup = nestedMarkup(kDepth, "x");
  runWithStack(kSmallStack, [&] {
    ObjectRef document = createXmlDocument();
    ASSERT_EQ(callMethod(document, "LoadXML", markup), Value(kTrue));
    const ObjectRef root = getProperty(document, "documentElement").object();
    EXPECT_EQ(getProperty(root, "Text"), Value("x"));
    EXPECT_EQ(getProperty(document, "xml").text().size(), markup.size());
    document.reset();  // the root still holds the tree; releasing it frees everything
  });
}

TEST(XmlDeepDocument, AMillionLevelsBuiltByAppendingDownwards) {
  runWithStack(kSmallStack, [] {
    xml::Tree tree;
    // Starting from the document node makes the first element the root, and each later one becomes
    // the only child of the one before.
    NodeId current = xml::kDocumentNode;
    for (std::size_t i = 0; i < kDepth; ++i) {
      const NodeId child = tree.createElement("ITEM");
      tree.appendChild(current, child);
      current = child;
    }
    tree.setText(current, "leaf");
    EXPECT_EQ(tree.text(xml::kDocumentNode), "leaf");
    // The root element is an ancestor of `current`, so appending it there would close a cycle and
    // must be refused.
    EXPECT_EQ(test_support::raisedBy([&] { tree.appendChild(current, tree.documentElement()); }).number,
              errnum::kXmlBadNode);
    // Each level writes 13 characters and "leaf" adds 4, which makes 13,000,004.
    EXPECT_EQ(xml_testing::markupOf(tree).size(), kDepth * std::string_view("<ITEM></ITEM>").size() + 4);
  });
}

}  // namespace
}  // namespace tavrin::platform
