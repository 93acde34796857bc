#include "output/popup_arrays.h"

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "menudata/menu_errors.h"
#include "output/decimal_text.h"
#include "output/escape_js_text.h"
#include "output/item_fields.h"
#include "output/menu_tree.h"
#include "output/text_buffer.h"
#include "platform/automation/error.h"
#include "platform/automation/page_abort.h"
#include "platform/automation/page_diagnostics.h"

namespace tavrin::output {
namespace {

constexpr std::int16_t kCounterMax = INT16_MAX;
// What the host says after the page's error 3 when the arrays ran out of memory.
constexpr const char* kOutOfMemoryDetail = "out of memory while the popup arrays were written";
constexpr std::string_view kLeadIn = R"("","","","","","","","","",)";
// A record's bytes beyond its escaped texts: two quotes and a comma per
// literal, the folder flag, and the comma before the next record.
constexpr std::size_t kRecordFrame = 3 * 7 + 2;

// The seven literals of a record, before its folder flag.
constexpr ItemField kRecordOrder[] = {ItemField::Title,   ItemField::Href,     ItemField::Img,  ItemField::Target,
                                      ItemField::Comment, ItemField::UserData, ItemField::Style};

// Counters are signed 16-bit: one more past the top is an overflow.
std::int16_t increment(std::int16_t counter) {
  if (counter == kCounterMax) platform::raiseOverflow();
  return static_cast<std::int16_t>(counter + 1);
}

template <class Tree>
class ArrayWriter {
 public:
  using Node = typename Tree::Node;
  using Name = typename Tree::Name;

  // The tag names are looked up once: every node of the menu asks for all of them.
  ArrayWriter(const Tree& tree, const PageWriter& page, std::string_view menuName, const menudata::TagNames& tags)
      : tree_(tree), page_(page), menuName_(menuName), item_(tree.name(tags.item)), reader_(tree, tags) {}

  void writeAll() {
    Node node = tree_.firstChildNamed(tree_.root(), item_);
    std::int16_t folderCount = 0;
    for (; !Tree::isNull(node); node = tree_.next(node)) {
      Node firstItem = tree_.firstChildNamed(node, item_);
      if (Tree::isNull(firstItem)) continue;
      folderCount = increment(folderCount);
      suffix_.clear();
      appendDecimal(suffix_, folderCount);
      writeFolderArrays(std::move(firstItem));
    }
  }

 private:
  // A list being walked for its sub-folders. Its entries' first child items,
  // kept as its statement read them, lie in subLists_ from `start` to the
  // end; `next` is the one at `position`.
  struct Level {
    std::size_t start;
    std::size_t next;
    std::int16_t position;
    std::size_t suffixLength;
    bool descended;  // the sub-list at `next` has been written
  };

  // The statement of the list that starts at `firstItem`, then those of every
  // folder below it, in pre-order. An explicit stack instead of recursion
  // keeps the depth of a menu bounded by memory, not by the call stack, and
  // the tree is walked once: by the statements, which keep what the walk
  // down needs.
  void writeFolderArrays(const Node& firstItem) {
    subLists_.clear();
    levels_.clear();
    writeStatement(firstItem);
    levels_.push_back({0, 0, 1, suffix_.size(), false});
    while (!levels_.empty()) {
      Level& level = levels_.back();
      if (level.next == subLists_.size()) {
        subLists_.resize(level.start);
        levels_.pop_back();
        continue;
      }
      if (!level.descended && !Tree::isNull(subLists_[level.next])) {
        level.descended = true;
        suffix_.resize(level.suffixLength);
        suffix_.push_back('_');
        appendDecimal(suffix_, level.position);
        const std::size_t start = subLists_.size();
        const Node childFirst = subLists_[level.next];  // a copy: the statement adds to subLists_
        writeStatement(childFirst);
        levels_.push_back({start, start, 1, suffix_.size(), false});
        continue;
      }
      // Every node counts, the last one of a list included, so a list of
      // 32,767 nodes overflows once its last node is done.
      level.descended = false;
      level.position = increment(level.position);
      ++level.next;
    }
  }

  void writeStatement(const Node& firstItem) {
    statement_.clear();
    statement_.append(menuName_);
    statement_.append(".arMenu");
    statement_.append(suffix_);
    statement_.append(" = new Array (");
    if (suffix_.find('_') == std::string::npos) statement_.append(kLeadIn);
    bool first = true;
    for (Node node = firstItem; !Tree::isNull(node); node = tree_.next(node)) {
      appendRecord(node, first);
      first = false;
    }
    statement_.append(")\r\n");
    page_.write(statement_.view());
  }

  void appendRecord(const Node& node, bool first) {
    subLists_.push_back(reader_.read(node, fields_));
    std::size_t room = kRecordFrame;
    for (const std::string_view text : fields_.texts) room += text.size() * kMostEscapedBytesPerByte;
    char* out = statement_.room(room);
    if (!first) *out++ = ',';
    for (const ItemField field : kRecordOrder) {
      *out++ = '"';
      if (const std::string_view text = fields_.text(field); !text.empty()) out = writeEscapedJsText(out, text);
      *out++ = '"';
      *out++ = ',';
    }
    *out++ = fields_.isFolder ? '1' : '0';
    statement_.setEnd(out);
  }

  const Tree& tree_;
  const PageWriter& page_;
  std::string_view menuName_;
  const Name item_;
  const ItemFieldReader<Tree> reader_;
  ItemFields fields_;
  std::string suffix_;
  TextBuffer statement_;
  std::vector<Level> levels_;
  std::vector<Node> subLists_;  // by level: each entry's first child item, null when it is no folder
};

}  // namespace

void writeMenuArrays(const PageWriter& page, std::string_view menuName, const menudata::TagNames& tags,
                     const platform::ObjectRef& document) {
  try {
    visitMenuTree(document, [&](const auto& tree) {
      ArrayWriter<std::decay_t<decltype(tree)>>(tree, page, menuName, tags).writeAll();
    });
  } catch (const platform::PageAbort&) {
    throw;  // a failed or oversized output ends the page itself, not as an error it could trap
  } catch (const std::bad_alloc&) {
    platform::addPageDetail(kOutOfMemoryDetail);
    menudata::raiseInvalidXml();
  } catch (const platform::AutomationError& error) {
    // A member call below turns exhausted memory into error 7; the host still learns of it.
    if (error.number() == platform::errnum::kOutOfMemory) platform::addPageDetail(kOutOfMemoryDetail);
    menudata::raiseInvalidXml();
  } catch (...) {
    // Whatever failed underneath, the page learns only that the source is bad.
    menudata::raiseInvalidXml();
  }
}

}  // namespace tavrin::output
