/*
 * Writes the menu bar as an HTML table with one cell per top-level item, each cell holding an
 * inner table of left icon, title and right icon. For each node the data goes from the tree
 * through fields_ into record_, then to a kind, to the handler texts and at last to the page.
 * These members and piece_ are reused from item to item, so each step must refill its own before
 * the next step reads it. The writer is a template over the tree type, and visitMenuTree supplies
 * the tree.
 */
#include "output/menu_bar.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "output/decimal_text.h"
#include "output/item_fields.h"
#include "output/item_kinds.h"
#include "output/item_record.h"
#include "output/menu_bar_handlers.h"
#include "output/menu_tree.h"
#include "output/reused_output.h"
#include "platform/automation/error.h"

namespace tavrin::output {
namespace {

constexpr std::int16_t kFolderNumberMax = INT16_MAX;

// Handler texts and the item's own image sit inside double-quoted attributes,
// where a double quote of their own would end the attribute early.
void appendAttributeText(std::string& out, std::string_view text) {
  std::size_t quote;
  // Each round copies the text up to the quote, adds the entity and drops both from the view: a"b
  // gives a&quot;b in one round, and the b is appended after the loop.
  while ((quote = text.find('"')) != std::string_view::npos) {
    out.append(text.substr(0, quote)).append("&quot;");
    text.remove_prefix(quote + 1);
  }
  out.append(text);
}

template <class Tree>
class MenuBarWriter {
 public:
  using Node = typename Tree::Node;

  // The tree, page, settings and class names are held by reference and must outlive the writer.
  // For a direction other than the two compared here both flags are false, and the cells get no
  // outer TR.
  MenuBarWriter(const Tree& tree, const PageWriter& page, const OutputContext& context)
      : tree_(tree),
        page_(page),
        settings_(context.settings),
        classNames_(context.classNames),
        item_(tree.name(context.tags.item)),
        reader_(tree, context.tags),
        horizontal_(settings_.menuDirection == "HORIZONTAL"),
        vertical_(settings_.menuDirection == "VERTICAL") {}

  void write() {
    Node item = tree_.firstChildNamed(tree_.root(), item_);
    if (Tree::isNull(item)) return;

    piece_.assign("<TABLE class='").append(classNames_.menu).append("' cellPadding='");
    appendDecimal(piece_, settings_.menuPadding);
    piece_.append("' cellSpacing='");
    appendDecimal(piece_, settings_.menuSpacing);
    piece_.append("' border='");
    appendDecimal(piece_, settings_.menuBorder);
    piece_.append("' >\r\n");
    page_.write(piece_);
    if (horizontal_) page_.write("<TR>");

    // Every node after the first item is an entry, whatever its name or kind.
    std::int16_t folderCount = 0;
    for (; !Tree::isNull(item); item = tree_.next(item)) {
      // The record takes its own copies of the texts, because the views in fields_ last only until
      // the next read.
      reader_.read(item, fields_);
      record_.assign(fields_);
      if (record_.isFolder) {
        // The test stands before the increment, so folder 32767 still gets its number and the next
        // one raises instead of overflowing the 16 bits.
        if (folderCount == kFolderNumberMax) platform::raiseOverflow();
        record_.folderNumber = ++folderCount;
      }
      const ItemKind kind = kindOf(record_);
      // The handlers name a folder's popup by its number, so this must follow the numbering above.
      buildMenuBarHandlers(record_, kind, settings_, classNames_, handlers_);
      writeCell(kind);
    }

    if (horizontal_) page_.write("</TR>");
    page_.write("</TABLE>\r\n");
  }

 private:
  void writeCell(ItemKind kind) {
    if (vertical_) page_.write("<TR>");

    piece_.assign("<TD id = \"");
    // Items that are no folders get an empty id. Folder 2 of a menu named M gets the id _elMenu2M,
    // while its handlers use the key M_elMenu2.
    if (record_.isFolder) {
      piece_.append("_elMenu");
      appendDecimal(piece_, record_.folderNumber);
      piece_.append(settings_.name);
    }
    writePiece("\"");
    const ItemKindRow& row = itemKindRow(kind);
    // Holds views into record_ and settings_, which stay unchanged until the cell is finished.
    const PartValues values(settings_.stylePrefix, record_.personalStyle, settings_.name, classNames_);
    piece_.assign(" class = \"").append(settings_.stylePrefix);
    appendParts(piece_, row.baseClass, values);
    writePiece("\"");
    writeHandler(" onClick = \"", handlers_.click, "\"");
    writeHandler(" onMouseOver = \"", handlers_.mouseOver, "\"");
    writeHandler(" onMouseOut = \"", handlers_.mouseOut, "\">");
    page_.write("<TABLE cellSpacing=0 cellPadding=0 width=100%>\r\n");
    page_.write("<TR>");

    // For folders this is StylePrefix even when they have a personal style; for the other kinds
    // with a personal style it is that style.
    const std::string_view innerPrefix = values[row.innerPrefix];
    page_.write("<TD id='area' width = \"1%\"");
    writeInnerClass(" class = \"", innerPrefix, row.left, "\">");
    writeLeftIcon();
    page_.write("</TD>");
    page_.write("<TD id='area' width = \"98%\"");
    writeInnerClass(" class =  \"", innerPrefix, row.text, "\">");
    page_.write(record_.title);
    page_.write("</TD>");
    page_.write("<TD id='area' width = \"1%\"");
    writeInnerClass(" class = \"", innerPrefix, row.right, "\" halign = \"right\"valign = \"middle\">");
    writeRightIcon();
    page_.write("</TD>");
    page_.write("</TR>");
    page_.write("</TABLE>");
    page_.write("</TD>");

    if (vertical_) page_.write("</TR>");
  }

  void writePiece(std::string_view ending) {
    // piece_ is not cleared after the write, so whoever builds the next piece must begin with
    // assign.
    piece_.append(ending);
    page_.write(piece_);
  }

  void writeHandler(std::string_view opening, const std::string& handler, std::string_view ending) {
    piece_.assign(opening);
    appendAttributeText(piece_, handler);
    writePiece(ending);
  }

  void writeInnerClass(std::string_view opening, std::string_view prefix, std::string_view name,
                       std::string_view ending) {
    piece_.assign(opening).append(prefix).append(name);
    writePiece(ending);
  }

  void writeLeftIcon() {
    // The flag tells that the img element exists: an empty one still writes an IMG, with an empty
    // src, and keeps the bar's own left icon out.
    if (record_.hasImage) {
      // The item's own image is used as the page gave it, without ImagesPath.
      piece_.assign(kIconOpening);
      appendAttributeText(piece_, record_.imageText);
      writePiece(kIconEnding);
    } else if (!settings_.menuIconLeft.empty()) {
      writeBarIcon(settings_.menuIconLeft);
    }
  }

  void writeRightIcon() {
    // A folder without an expanded icon falls through to the ordinary right icon.
    if (record_.isFolder && !settings_.menuExpandedIcon.empty()) {
      writeBarIcon(settings_.menuExpandedIcon);
    } else if (!settings_.menuIconRight.empty()) {
      writeBarIcon(settings_.menuIconRight);
    }
  }

  // The "/" goes in even when ImagesPath already ends in one.
  void writeBarIcon(const std::string& file) {
    piece_.assign(kIconOpening).append(settings_.imagesPath).append("/").append(file);
    writePiece(kIconEnding);
  }

  static constexpr std::string_view kIconOpening = "<IMG id='area' src = \"";
  static constexpr std::string_view kIconEnding = "\"></IMG>";

  const Tree& tree_;
  const PageWriter& page_;
  const OutputSettings& settings_;
  const FixedClassNames& classNames_;
  const typename Tree::Name item_;
  const ItemFieldReader<Tree> reader_;
  const bool horizontal_;
  const bool vertical_;
  ItemFields fields_;
  ItemRecord record_;
  MenuBarHandlers handlers_;
  std::string piece_;
};

}  // namespace

void writeMenuBar(const PageWriter& page, const OutputContext& context) {
  // The lambda is generic, so a writer is instantiated for each tree type; decay_t strips the
  // const and the reference, as the writer needs the plain type for its Node and Name.
  visitMenuTree(context.document,
                [&](const auto& tree) { MenuBarWriter<std::decay_t<decltype(tree)>>(tree, page, context).write(); });
}

void insertMenu(const OutputContext& context) {
  // The gate is asked before any output is begun.
  if (!passesBrowserGate(context.request)) return;
  writeReusably(&writeMenuBar, context);
}

}  // namespace tavrin::output
