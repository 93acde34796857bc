#include "output/item_record.h"

namespace tavrin::output {

void ItemRecord::clear() {
  for (std::string* text : {&title, &href, &target, &image, &imageText, &comment, &userData, &personalStyle}) {
    text->clear();
  }
  hasLink = hasImage = hasPersonalStyle = isFolder = false;
  folderNumber = 0;
}

ItemKind kindOf(const ItemRecord& record) {
  if (record.isFolder) return record.hasPersonalStyle ? ItemKind::FolderWithStyle : ItemKind::Folder;
  if (record.hasLink) return record.hasPersonalStyle ? ItemKind::LinkItemWithStyle : ItemKind::LinkItem;
  return record.hasPersonalStyle ? ItemKind::DisabledItemWithStyle : ItemKind::DisabledItem;
}

void appendBaseClass(std::string& out, ItemKind kind, const ItemRecord& record, const FixedClassNames& classNames) {
  switch (kind) {
    case ItemKind::FolderWithStyle: out.append(record.personalStyle).append("Folder"); return;
    case ItemKind::Folder: out.append(classNames.menuFolder); return;
    case ItemKind::LinkItemWithStyle: out.append(record.personalStyle).append("Item"); return;
    case ItemKind::LinkItem: out.append(classNames.menuItem); return;
    case ItemKind::DisabledItemWithStyle: out.append(record.personalStyle).append("ItemDisable"); return;
    case ItemKind::DisabledItem: out.append(classNames.menuItemDisable); return;
  }
}

InnerCellClasses innerCellClasses(ItemKind kind, const ItemRecord& record, std::string_view stylePrefix) {
  switch (kind) {
    case ItemKind::FolderWithStyle:
    case ItemKind::Folder:
      // A folder keeps the folder names whatever its personal style.
      return {stylePrefix, "MenuFolderIconLeft", "MenuFolderText", "MenuFolderIconRight"};
    case ItemKind::LinkItemWithStyle: return {record.personalStyle, "ItemIconLeft", "ItemText", "ItemIconRight"};
    case ItemKind::LinkItem: return {stylePrefix, "MenuItemIconLeft", "MenuItemText", "MenuItemIconRight"};
    case ItemKind::DisabledItemWithStyle:
      return {record.personalStyle, "ItemIconLeftDisable", "ItemTextDisable", "ItemIconRightDisable"};
    case ItemKind::DisabledItem: break;
  }
  return {stylePrefix, "MenuItemIconLeftDisable", "MenuItemTextDisable", "MenuItemIconRightDisable"};
}

}  // namespace tavrin::output
