/*
 * Builds the script texts that a menu-bar cell runs on click, mouse-over and mouse-out.
 * buildMenuBarHandlers empties the three texts and then takes one of two paths: folders call
 * client functions chosen from a table, other items switch class names by their row in the table
 * of kinds. Both paths then append the page's hooks, where set, and the link and status
 * statements. The helpers only append, so the order of the calls is the order in which the script
 * runs. Record texts stand in single-quoted literals and, apart from the title, arrive already
 * escaped.
 */
#include "output/menu_bar_handlers.h"

#include <string_view>

#include "output/decimal_text.h"
#include "output/escape_js_text.h"

namespace tavrin::output {
namespace {

// The client script knows these texts by heart: every blank and its absence
// below is part of what it receives.
constexpr std::string_view kItemInfoOpening = "elm=new TavrinPopup_itemInfo(); elm.jsEvent='";
// Differs from kItemInfoOpening only in having no blank before elm.jsEvent; only a folder's click
// uses it.
constexpr std::string_view kFolderClickItemInfoOpening = "elm=new TavrinPopup_itemInfo();elm.jsEvent='";

// Each name includes its opening parenthesis; appendFolderCall adds the arguments and closes the
// call.
struct FolderFunctions {
  std::string_view click;
  std::string_view mouseOver;
  std::string_view mouseOut;
};

// [MenuShowPopupOnClick][has personal style]
constexpr FolderFunctions kFolderFunctions[2][2] = {
    {{"MenuFolderOnClickDefault(", "MenuFolderOnMouseOverDefault(", "MenuFolderOnMouseOutDefault("},
     {"MenuFolderUserDataOnClickDefault(", "MenuFolderUserDataOnMouseOverDefault(",
      "MenuFolderUserDataOnMouseOutDefault("}},
    {{"MenuFolderOnClick(", "MenuFolderOnMouseOver(", "MenuFolderOnMouseOut("},
     {"MenuFolderUserDataOnClick(", "MenuFolderUserDataOnMouseOver(", "MenuFolderUserDataOnMouseOut("}},
};

// The name under which the client script knows a folder's popup.
void appendFolderKey(std::string& out, std::string_view menuName, std::int16_t folderNumber) {
  // Menu M and folder 2 give M_elMenu2. The folder call and the popUp call both take the key from
  // here, so they agree on it.
  out.append(menuName).append("_elMenu");
  appendDecimal(out, folderNumber);
}

// For menu M, folder 2 and style Red the arguments are (this, event, 'M', 'M_elMenu2', 'Red'). The
// last one is added under the same flag that picks the UserData functions in kFolderFunctions, so
// function and argument list match.
void appendFolderCall(std::string& out, std::string_view function, const ItemRecord& record,
                      std::string_view menuName) {
  out.append(function).append("this, event, '").append(menuName).append("', '");
  appendFolderKey(out, menuName, record.folderNumber);
  out.push_back('\'');
  if (record.hasPersonalStyle) out.append(", '").append(record.personalStyle).push_back('\'');
  out.append("); ");
}

// Creates the item-info object and fills its fields, up to the hook's call.
void appendItemInfo(std::string& out, std::string_view opening, std::string_view hook, const ItemRecord& record) {
  // The title is escaped here because the record keeps it as read. The other texts were escaped by
  // ItemRecord::assign, and a second pass would double their backslashes.
  out.append(opening).append(hook).append("'; elm.title='");
  appendEscapedJsText(out, record.title);
  out.append("';elm.href='").append(record.href);
  out.append("';elm.target='").append(record.target);
  out.append("';elm.img='").append(record.image);
  out.append("';elm.comment= '").append(record.comment);
  out.append("';elm.misc = '").append(record.userData);
  out.append("';elm.PersoStyle = '").append(record.personalStyle);
  out.append("';");
}

// The object must be filled first, since the hook receives it as elm.
void appendHookCall(std::string& out, std::string_view opening, std::string_view hook, const ItemRecord& record) {
  appendItemInfo(out, opening, hook, record);
  out.append(hook).append("(elm); ");
}

void appendOpenLink(std::string& out, const ItemRecord& record) {
  out.append("window.open('").append(record.href).append("','").append(record.target).append("'); ");
}

// An empty text clears the status line.
void appendStatus(std::string& out, std::string_view text) { out.append("self.status='").append(text).append("'; "); }

void buildFolderHandlers(const ItemRecord& record, const OutputSettings& settings, MenuBarHandlers& handlers) {
  // The cast to bool turns every nonzero setting into 1, which keeps the index inside the table's
  // two rows.
  const FolderFunctions& functions =
      kFolderFunctions[static_cast<bool>(settings.menuShowPopupOnClick)][record.hasPersonalStyle];
  appendFolderCall(handlers.click, functions.click, record, settings.name);
  appendFolderCall(handlers.mouseOver, functions.mouseOver, record, settings.name);
  appendFolderCall(handlers.mouseOut, functions.mouseOut, record, settings.name);

  // Runs after the folder function and before the window.open that a link adds below.
  if (const std::string& hook = settings.jsEventFolderOnClick; !hook.empty()) {
    appendHookCall(handlers.click, kFolderClickItemInfoOpening, hook, record);
  }
  if (const std::string& hook = settings.jsEventFolderOnMouseover; !hook.empty()) {
    // The popup opens only when the page's hook agrees.
    appendItemInfo(handlers.mouseOver, kItemInfoOpening, hook, record);
    // With hook h, menu M and folder 2 this gives: if (h(elm)) M.popUp('M_elMenu2',event); so the
    // menu's name must also be the name of a script object.
    handlers.mouseOver.append("if (").append(hook).append("(elm)) ").append(settings.name).append(".popUp('");
    appendFolderKey(handlers.mouseOver, settings.name, record.folderNumber);
    handlers.mouseOver.append("',event); ");
  }
  // A folder may have a link of its own: the click then opens it and mouse-over shows its address.
  // Without one, both mouse-over and mouse-out clear the status.
  if (record.hasLink) {
    appendOpenLink(handlers.click, record);
    appendStatus(handlers.mouseOver, record.href);
  } else {
    appendStatus(handlers.mouseOver, {});
    appendStatus(handlers.mouseOut, {});
  }
}

// "this.className='<cell>';oTD = this.getElementsByTagName('TD');" and the
// three inner cells' class names, each followed by `state`. The first
// `spacedAssignments` of them have a blank after their equals sign.
void appendClassSwitch(std::string& out, const Parts& cellClass, const ItemKindRow& row, const PartValues& values,
                       std::string_view state, int spacedAssignments) {
  out.append("this.className='");
  appendParts(out, cellClass, values);
  out.append("';oTD = this.getElementsByTagName('TD');");
  const std::string_view names[] = {row.left, row.text, row.right};
  for (int cell = 0; cell < 3; ++cell) {
    // The index is written as one character, which holds for cells 0 to 2.
    out.append("oTD(").push_back(static_cast<char>('0' + cell));
    // With a count of 1, as for DisabledItem, cell 0 gets "className = '" and cells 1 and 2 get
    // "className ='"; with 3, as for LinkItem, all cells get the blank.
    out.append(cell < spacedAssignments ? ").className = '" : ").className ='");
    // A handlerInnerPrefix of None looks up an empty text, so the names of DisabledItem go in
    // without a prefix.
    out.append(values[row.handlerInnerPrefix]).append(names[cell]).append(state).append("';");
  }
  out.push_back(' ');
}

// The texts of an item that is not a folder, before the hooks and the link.
void appendItemBaseTexts(const ItemRecord& record, ItemKind kind, const OutputSettings& settings,
                         const FixedClassNames& classNames, MenuBarHandlers& handlers) {
  const ItemKindRow& row = itemKindRow(kind);
  const PartValues values(settings.stylePrefix, record.personalStyle, settings.name, classNames);
  // Among the item kinds only DisabledItemWithStyle takes the other branch, where the click sets
  // the class of the outer cell and leaves the inner ones alone.
  if (row.clickSwitchesCells) {
    appendClassSwitch(handlers.click, row.clickClass, row, values, row.clickState, row.clickSpacedAssignments);
  } else {
    handlers.click.append("this.className='");
    appendParts(handlers.click, row.clickClass, values);
    handlers.click.append("'; ");
  }
  appendParts(handlers.mouseOver, row.mouseOver, values);
  // Mouse-out passes no state and no spaced assignments, so the inner cells go back to their plain
  // names: ItemTextClick becomes ItemText again.
  appendClassSwitch(handlers.mouseOut, row.mouseOutClass, row, values, {}, 0);
}

void buildItemHandlers(const ItemRecord& record, ItemKind kind, const OutputSettings& settings,
                       const FixedClassNames& classNames, MenuBarHandlers& handlers) {
  appendItemBaseTexts(record, kind, settings, classNames, handlers);
  // The hooks fire for disabled items too.
  if (const std::string& hook = settings.jsEventItemOnClick; !hook.empty()) {
    appendHookCall(handlers.click, kItemInfoOpening, hook, record);
  }
  if (const std::string& hook = settings.jsEventItemOnMouseover; !hook.empty()) {
    appendHookCall(handlers.mouseOver, kItemInfoOpening, hook, record);
  }
  // The link comes after the hooks, so the click hook is called before the window opens. Unlike
  // for folders, the status is set on mouse-over only.
  if (record.hasLink) {
    appendStatus(handlers.mouseOver, record.href);
    appendOpenLink(handlers.click, record);
  } else {
    appendStatus(handlers.mouseOver, {});
  }
}

}  // namespace

void buildMenuBarHandlers(const ItemRecord& record, ItemKind kind, const OutputSettings& settings,
                          const FixedClassNames& classNames, MenuBarHandlers& handlers) {
  // The caller reuses one set of handlers for all items; without clearing, a cell would also carry
  // the scripts of the cells before it.
  handlers.click.clear();
  handlers.mouseOver.clear();
  handlers.mouseOut.clear();
  // For a folder `kind` is not used. For other items it must be the result of kindOf for this
  // record, since the rows of the folder kinds leave the item handlers' columns empty.
  if (record.isFolder) {
    buildFolderHandlers(record, settings, handlers);
  } else {
    buildItemHandlers(record, kind, settings, classNames, handlers);
  }
}

}  // namespace tavrin::output
