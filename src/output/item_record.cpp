/*
 * Turns the fields read from one menu node into a record that owns its texts, and picks the item's
 * kind from three of the record's flags.
 */
#include "output/item_record.h"

#include "output/escape_js_text.h"

namespace tavrin::output {
namespace {

void assignEscaped(std::string& out, std::string_view text) {
  // appendEscapedJsText only appends, so the previous item's text must go first.
  out.clear();
  appendEscapedJsText(out, text);
}

}  // namespace

void ItemRecord::assign(const ItemFields& fields) {
  title = fields.text(ItemField::Title);
  imageText = fields.text(ItemField::Img);
  assignEscaped(href, fields.text(ItemField::Href));
  assignEscaped(target, fields.text(ItemField::Target));
  assignEscaped(image, imageText);
  assignEscaped(comment, fields.text(ItemField::Comment));
  assignEscaped(userData, fields.text(ItemField::UserData));
  assignEscaped(personalStyle, fields.text(ItemField::Style));
  hasLink = fields.has(ItemField::Href);
  hasImage = fields.has(ItemField::Img);
  // An empty style element counts as none, so kindOf picks a kind without personal style.
  hasPersonalStyle = fields.has(ItemField::Style) && !personalStyle.empty();
  isFolder = fields.isFolder;
  folderNumber = 0;
}

ItemKind kindOf(const ItemRecord& record) {
  // The folder test comes first: a folder with a link is still a folder, and its link matters only
  // to the handlers.
  if (record.isFolder) return record.hasPersonalStyle ? ItemKind::FolderWithStyle : ItemKind::Folder;
  if (record.hasLink) return record.hasPersonalStyle ? ItemKind::LinkItemWithStyle : ItemKind::LinkItem;
  return record.hasPersonalStyle ? ItemKind::DisabledItemWithStyle : ItemKind::DisabledItem;
}

}  // namespace tavrin::output
