/*
 * Loads menu documents into a MenuData from a file, from a string or from an object handed over,
 * and checks both the raised error and what data_.document holds afterwards. The fixture writes a
 * real site folder and makes a page whose server object maps virtual paths onto it. File loads
 * receive that server, or null for the unbound cases.
 */
#include "menudata/xml_loaders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "menudata/menu_errors.h"
#include "platform/automation/error.h"
#include "platform/classes/class_registry.h"
#include "platform/pagehost/page.h"
#include "support/non_regular_files.h"
#include "support/raised_error.h"
#include "support/scratch_folder.h"
#include "support/windows_path.h"

namespace tavrin::menudata {
namespace {

namespace fs = std::filesystem;
using platform::AutomationError;
using platform::ObjectRef;

// Home is the only character data, so the Text of the root is exactly Home.
constexpr const char* kMenu = "<TREE><ITEM><TITLE>Home</TITLE></ITEM></TREE>";

// A site folder with menus/main.xml, served as the page /default.asp.
class XmlLoaders : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.write("menus/main.xml", kMenu);
    platform::Page page = platform::makePage(sink_, {root_.string(), "/default.asp"}, {});
    server_ = page.server;
  }

  std::string rootTitle() const {
    const ObjectRef root = platform::toObjectRef(platform::getProperty(data_.document, "documentElement"));
    return platform::toText(platform::getProperty(root, "Text"));
  }

  test_support::ScratchFolder folder_;
  // Refers to what folder_ returns, so folder_ has to be declared first: members are built in this
  // order.
  const fs::path& root_ = folder_.path();
  platform::StringSink sink_;
  ObjectRef server_;
  MenuData data_;
};

using test_support::raisedBy;

TEST_F(XmlLoaders, LoadsFromVirtualAndPhysicalPaths) {
  for (const std::string& path :
       {std::string("/menus/main.xml"), std::string("menus/main.xml"), std::string("./menus/../menus/main.xml"),
        test_support::withBackslashes((root_ / "menus" / "main.xml").string())}) {
    // Cleared so that a load which does nothing cannot pass on the document of the previous round.
    data_.document = nullptr;
    loadXmlFile(data_, server_, path);
    EXPECT_EQ(rootTitle(), "Home") << path;
  }
}

TEST_F(XmlLoaders, ReportsErrorsAndKeepsOrReplacesTheHeldDocument) {
  struct Case {
    const char* label;
    std::string path;
    bool bound;
    std::uint32_t error;
    bool documentReplaced;
  };
  // Whether the document is replaced depends on the step that fails. An empty path, a missing
  // server or a path above the root fails before a new document is put in place; a file that
  // cannot be loaded fails after it. The mixed path shows the order: without a server it already
  // fails at the mapping, with one it gets as far as the load.
  const Case cases[] = {
      {"empty path", "", true, kErrorSourceMissing, false},
      {"bare name reaches no file", "main.xml", true, kErrorInvalidXml, true},
      {"physical path that does not exist", "C:\\menus\\main.xml", true, kErrorInvalidXml, true},
      {"mixed separators are mapped, then loaded as given", "C:\\menus/main.xml", true, kErrorInvalidXml, true},
      {"mixed separators while unbound", "C:\\menus/main.xml", false, platform::errnum::kObjectRequired, false},
      {"virtual path while unbound", "/menus/main.xml", false, platform::errnum::kObjectRequired, false},
      {"virtual path above the root", "/../main.xml", true, platform::errnum::kPathFileAccess, false},
      {"missing file", "/menus/none.xml", true, kErrorInvalidXml, true},
  };
  for (const Case& c : cases) {
    // A new object for each case, so comparing references shows whether the load replaced it.
    const ObjectRef previous = platform::createObject("Microsoft.XMLDOM");
    data_.document = previous;
    EXPECT_EQ(raisedBy([&] { loadXmlFile(data_, c.bound ? server_ : nullptr, c.path); }).number, c.error) << c.label;
    EXPECT_EQ(data_.document != previous, c.documentReplaced) << c.label;
    if (c.documentReplaced) {
      EXPECT_EQ(platform::getProperty(data_.document, "documentElement"), platform::Value(ObjectRef()))
          << c.label << ": the new document has no root";
    }
  }
}

// A device or a FIFO would feed the parser without end or block it; a NUL would cut the name short.
TEST_F(XmlLoaders, WhatIsNoRegularFileIsAnInvalidSourceAtOnce) {
  const test_support::NonRegularFiles special(root_ / "special", (root_ / "menus" / "main.xml").string());
  for (const test_support::NonRegularPath& path : special.paths()) {
    const std::string physical = test_support::withBackslashes(path.path);
    EXPECT_EQ(raisedBy([&] { loadXmlFile(data_, server_, physical); }).number, kErrorInvalidXml) << path.label;
  }
}

TEST_F(XmlLoaders, ErrorsCarryTheComponentsSourceAndDescription) {
  const test_support::RaisedError missing = test_support::raisedBy([&] { loadXmlFile(data_, server_, ""); });
  EXPECT_EQ(missing.source, "Tavrin.TavrinPopup");
  EXPECT_EQ(missing.number, 0x80040001u);
  // The number in brackets matches the low word of the error number, 1 here and 3 below. The two
  // closing blanks are part of the text.
  EXPECT_EQ(missing.description, "The source File must be specified (Error 1)  ");

  const test_support::RaisedError invalid = test_support::raisedBy([&] { loadXmlString(data_, ""); });
  EXPECT_EQ(invalid.source, "Tavrin.TavrinPopup");
  EXPECT_EQ(invalid.number, 0x80040003u);
  EXPECT_EQ(invalid.description, "Invalid XML source (Error 3)  ");
}

TEST_F(XmlLoaders, AFailedStringLoadIsReplacedByTheNextGoodOne) {
  EXPECT_EQ(raisedBy([&] { loadXmlString(data_, "<TREE><ITEM>"); }).number, kErrorInvalidXml);
  // Holding this reference keeps the failed document alive, so the next one cannot get the same
  // address and the comparison below is meaningful.
  const ObjectRef failed = data_.document;
  ASSERT_NE(failed, nullptr);
  loadXmlString(data_, kMenu);
  EXPECT_NE(data_.document, failed);
  EXPECT_EQ(rootTitle(), "Home");
}

TEST_F(XmlLoaders, AdoptsAnyObjectOrNothingUnchecked) {
  // The server object is no XML document, yet it is held as given.
  adoptXmlObject(data_, server_);
  EXPECT_EQ(data_.document, server_);
  adoptXmlObject(data_, nullptr);
  EXPECT_EQ(data_.document, nullptr);
}

}  // namespace
}  // namespace tavrin::menudata
