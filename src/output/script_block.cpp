/*
 * Writes the client script that sets up the popup menu. insertJS checks the browser first, then
 * goes through writeReusably, which either replays kept pieces or calls writeScriptBlock. That
 * function sends the include, the menu object, its configuration rows and the popup arrays through
 * one PageWriter, in the order the browser has to run them.
 */
#include "output/script_block.h"

#include <cstdint>
#include <string>

#include "output/decimal_text.h"
#include "output/popup_arrays.h"
#include "output/reused_output.h"

namespace tavrin::output {
namespace {

// The configuration rows: each is built in one buffer and written as one piece.
class ConfigurationRows {
 public:
  ConfigurationRows(const PageWriter& page, const std::string& name) : page_(page), name_(name) {}

  // `name` + text + CR LF.
  void named(std::string_view text) {
    // Assigning starts the row afresh but keeps the buffer's capacity from earlier rows.
    row_.assign(name_).append(text);
    finish();
  }
  void named(std::string_view before, std::string_view value, std::string_view after) {
    row_.assign(name_).append(before).append(value).append(after);
    finish();
  }
  void number(std::string_view field, std::int16_t value) {
    row_.assign(name_).append(field);
    appendDecimal(row_, value);
    row_.append(";");
    finish();
  }
  // A popup icon gets its row only when it is set.
  void icon(std::string_view field, const std::string& imagesPath, const std::string& file) {
    if (file.empty()) return;
    // The field text brings the opening quote and this line the closing one: with images path
    // "/img" and file "a.gif", the row ends in = '/img/a.gif';
    row_.assign(name_).append(field).append(imagesPath).append("/").append(file).append("';");
    finish();
  }
  // Text + CR LF, without the name in front.
  void bare(std::string_view text) {
    row_.assign(text);
    finish();
  }

 private:
  void finish() {
    row_.append("\r\n");
    // Each row leaves the buffer here, so nothing is pending when other code writes to the same
    // page.
    page_.write(row_);
  }

  // Both are references, so the page writer and the name have to outlive this object.
  const PageWriter& page_;
  const std::string& name_;
  std::string row_;
};

void writeConfiguration(ConfigurationRows& rows, const OutputSettings& s) {
  rows.named(".MenuDirection = '", s.menuDirection, "';");
  rows.number(".MenuChildOverLap = ", s.menuChildOverLap);
  rows.number(".MenuChildOffset = ", s.menuChildOffset);
  // Always a whole 16-bit number kept as a double, so its decimal is the integer's.
  rows.number(".PopupLostFocusTimeout = ", static_cast<std::int16_t>(s.popupLostFocusTimeout));
  rows.number(".PopupChildOverLap = ", s.popupChildOverLap);
  rows.number(".PopupChildOffset = ", s.popupChildOffset);
  rows.number(".PopupPadding = ", s.popupPadding);
  rows.number(".PopupSpacing = ", s.popupSpacing);
  rows.number(".PopupBorder = ", s.popupBorder);
  rows.icon(".PopupIconLeft = '", s.imagesPath, s.popupIconLeft);
  rows.icon(".PopupIconRight = '", s.imagesPath, s.popupIconRight);
  rows.icon(".PopupExpandedIcon = '", s.imagesPath, s.popupExpandedIcon);
  rows.named(s.menuShowPopupOnClick ? ".clickStart = true;" : ".clickStart = false;");
  rows.named(".JsEventItemOnMouseover='", s.jsEventItemOnMouseover, "';");
  rows.named(".JsEventItemOnClick='", s.jsEventItemOnClick, "';");
  rows.named(".JsEventFolderOnMouseover='", s.jsEventFolderOnMouseover, "';");
  rows.named(".JsEventFolderOnClick='", s.jsEventFolderOnClick, "';");
  rows.named(".StylePrefix='", s.stylePrefix, "';");
}

}  // namespace

void writeScriptBlock(const PageWriter& page, const OutputContext& context) {
  const OutputSettings& s = context.settings;
  ConfigurationRows rows(page, s.name);

  rows.bare("<SCRIPT language='javascript1.2' src='" + s.jsPath + "/TavrinPopUp.js'>");
  // A script element with a src ignores its inline content, so the include is closed before a
  // second element opens for the statements.
  rows.bare("</SCRIPT>");
  rows.bare("<SCRIPT LANGUAGE='JavaScript1.2'>");
  // The object has to exist before the rows below assign its members; the default name gives var
  // popupMenu1 = new TavrinPopup_toc('popupMenu1');
  rows.bare("var " + s.name + " = new TavrinPopup_toc('" + s.name + "');");
  writeConfiguration(rows, s);
  rows.bare("");

  // When this raises, the pieces written so far are not kept for reuse, because writeReusably
  // stores them only after the writer returns.
  writeMenuArrays(page, s.name, context.tags, context.document);
  page.write("</SCRIPT>\r\n");
}

void insertJS(const OutputContext& context) {
  // Tested on every call, ahead of the reuse, because the browser's verdict is not part of the
  // reuse key.
  if (!passesBrowserGate(context.request)) return;
  writeReusably(&writeScriptBlock, context);
}

}  // namespace tavrin::output
