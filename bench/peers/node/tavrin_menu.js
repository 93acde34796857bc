'use strict';
// The menu component's script block and menu bar, written by Node from a menu
// XML file read with fast-xml-parser at every call, as a Node site would: the
// benchmark's same-work peer of the page host. It writes the bytes the
// component writes for the settings and item fields the example pages use
// (folders, links and disabled items; TITLE, HREF, TARGET, IMG, COMMENT,
// USERDATA; no personal STYLE, icons or page hooks).
const fs = require('node:fs');
const { XMLParser } = require('fast-xml-parser');

const parser = new XMLParser({ preserveOrder: true, ignoreAttributes: true, parseTagValue: false, trimValues: false });
const FIELDS = ['TITLE', 'HREF', 'IMG', 'TARGET', 'COMMENT', 'USERDATA', 'STYLE'];
const DEFAULTS = {
  name: 'popupMenu1', jsPath: '', menuDirection: 'HORIZONTAL', menuPadding: 0, menuSpacing: 0, menuBorder: 0,
  menuChildOverLap: 0, menuChildOffset: 0, popupLostFocusTimeout: 500, popupChildOverLap: 0, popupChildOffset: 0,
  popupPadding: 0, popupSpacing: 0, popupBorder: 0, stylePrefix: '',
};
const JS_ESCAPES = /[\\'"\r\n\0\u2028\u2029]|<\/|<!--/g;
const JS_ESCAPE = {
  '\\': '\\\\', "'": "\\'", '"': '\\"', '\r': '\\r', '\n': '\\n', '\0': '\\u0000', '</': '<\\/', '<!--': '<\\!--',
  '\u2028': '\\u2028', '\u2029': '\\u2029',
};

// In the parser's ordered form a node is { NAME: [children] } or { '#text': text }.
const nameOf = (node) => Object.keys(node).find((key) => key !== ':@');
const isElement = (node) => nameOf(node) !== '#text';
const childrenOf = (node) => node[nameOf(node)];
const textOf = (node) => (isElement(node) ? childrenOf(node).map(textOf).join('') : String(node['#text']));
const js = (text) => text.replace(JS_ESCAPES, (match) => JS_ESCAPE[match]);
const attribute = (text) => text.replaceAll('"', '&quot;');

function firstItemIndex(children) {
  return children.findIndex((child) => nameOf(child) === 'ITEM');
}

// The element siblings from the first ITEM child on, whatever their names.
function entries(children) {
  const first = firstItemIndex(children);
  return first < 0 ? [] : children.slice(first).filter(isElement);
}

const isFolder = (entry) => firstItemIndex(childrenOf(entry)) >= 0;

// The text of each field's first child element, by name; a missing field has no key.
function fields(entry) {
  const found = {};
  for (const child of childrenOf(entry)) {
    const name = nameOf(child);
    if (name !== '#text' && name !== 'ITEM' && !(name in found)) found[name] = textOf(child);
  }
  return found;
}

function classSwitch(cell, prefix, names, state, spaced) {
  let out = `this.className='${cell}';oTD = this.getElementsByTagName('TD');`;
  names.forEach((name, i) => {
    out += `oTD(${i}).className${i < spaced ? " = '" : " ='"}${prefix}${name}${state}';`;
  });
  return out + ' ';
}

class TavrinMenu {
  constructor(settings) {
    this.s = { ...DEFAULTS, ...settings };
  }

  loadXmlFile(path) {
    const document = parser.parse(fs.readFileSync(path));
    const root = document.find((node) => isElement(node) && !nameOf(node).startsWith('?'));
    if (root === undefined) throw new Error(`${path}: not a menu XML file`);
    this.root = childrenOf(root);
  }

  insertJS() {
    const s = this.s;
    const n = s.name;
    let out = `<SCRIPT language='javascript1.2' src='${s.jsPath}/TavrinPopUp.js'>\r\n</SCRIPT>\r\n` +
      `<SCRIPT LANGUAGE='JavaScript1.2'>\r\nvar ${n} = new TavrinPopup_toc('${n}');\r\n` +
      `${n}.MenuDirection = '${s.menuDirection}';\r\n` +
      `${n}.MenuChildOverLap = ${s.menuChildOverLap};\r\n${n}.MenuChildOffset = ${s.menuChildOffset};\r\n` +
      `${n}.PopupLostFocusTimeout = ${s.popupLostFocusTimeout};\r\n` +
      `${n}.PopupChildOverLap = ${s.popupChildOverLap};\r\n${n}.PopupChildOffset = ${s.popupChildOffset};\r\n` +
      `${n}.PopupPadding = ${s.popupPadding};\r\n${n}.PopupSpacing = ${s.popupSpacing};\r\n` +
      `${n}.PopupBorder = ${s.popupBorder};\r\n${n}.clickStart = false;\r\n` +
      `${n}.JsEventItemOnMouseover='';\r\n${n}.JsEventItemOnClick='';\r\n` +
      `${n}.JsEventFolderOnMouseover='';\r\n${n}.JsEventFolderOnClick='';\r\n` +
      `${n}.StylePrefix='${s.stylePrefix}';\r\n\r\n`;
    let folder = 0;
    for (const entry of entries(this.root)) {
      if (isFolder(entry)) out += this.arrays(childrenOf(entry), String(++folder));
    }
    return out + '</SCRIPT>\r\n';
  }

  insertMenu() {
    const s = this.s;
    const horizontal = s.menuDirection === 'HORIZONTAL';
    let out = `<TABLE class='Menu' cellPadding='${s.menuPadding}' cellSpacing='${s.menuSpacing}'` +
      ` border='${s.menuBorder}' >\r\n${horizontal ? '<TR>' : ''}`;
    let folder = 0;
    for (const entry of entries(this.root)) out += this.cell(entry, isFolder(entry) ? ++folder : 0);
    return out + `${horizontal ? '</TR>' : ''}</TABLE>\r\n`;
  }

  // One statement for the list of `children`, then one for each folder below it, in pre-order.
  arrays(children, suffix) {
    const records = [];
    let below = '';
    entries(children).forEach((entry, index) => {
      const f = fields(entry);
      const folder = isFolder(entry);
      records.push(FIELDS.map((name) => `"${js(f[name] ?? '')}",`).join('') + (folder ? '1' : '0'));
      if (folder) below += this.arrays(childrenOf(entry), `${suffix}_${index + 1}`);
    });
    const leadIn = suffix.includes('_') ? '' : '"","","","","","","","","",';
    return `${this.s.name}.arMenu${suffix} = new Array (${leadIn}${records.join(',')})\r\n${below}`;
  }

  cell(entry, folder) {
    const n = this.s.name;
    const p = this.s.stylePrefix;
    const f = fields(entry);
    const hasLink = 'HREF' in f;
    const href = js(f.HREF ?? '');
    const status = `self.status='${hasLink ? href : ''}'; `;
    const openLink = hasLink ? `window.open('${href}','${js(f.TARGET ?? '')}'); ` : '';
    let kind, names, click, over, out;
    if (folder > 0) {
      const call = `(this, event, '${n}', '${n}_elMenu${folder}'); `;
      kind = 'MenuFolder';
      names = ['MenuFolderIconLeft', 'MenuFolderText', 'MenuFolderIconRight'];
      click = `MenuFolderOnClickDefault${call}${openLink}`;
      over = `MenuFolderOnMouseOverDefault${call}${status}`;
      out = `MenuFolderOnMouseOutDefault${call}${hasLink ? '' : "self.status=''; "}`;
    } else if (hasLink) {
      kind = 'MenuItem';
      names = ['MenuItemIconLeft', 'MenuItemText', 'MenuItemIconRight'];
      click = classSwitch(`${p}MenuItemClick`, p, names, 'Click', 3) + openLink;
      over = `MenuItemOnMouseOverDefault(this,'','','${p}','${n}');${status}`;
      out = classSwitch(`${p}MenuItem`, p, names, '', 0);
    } else {
      kind = 'MenuItemDisable';
      names = ['MenuItemIconLeftDisable', 'MenuItemTextDisable', 'MenuItemIconRightDisable'];
      click = classSwitch('MenuItemDisable', '', names, '', 1);
      over = `MenuItemOnMouseOverDefault(this, 'disable');${status}`;
      out = classSwitch('MenuItemDisable', '', names, '', 0);
    }
    const icon = 'IMG' in f ? `<IMG id='area' src = "${attribute(f.IMG)}"></IMG>` : '';
    return `<TD id = "${folder > 0 ? `_elMenu${folder}${n}` : ''}" class = "${p}${kind}"` +
      ` onClick = "${attribute(click)}" onMouseOver = "${attribute(over)}"` +
      ` onMouseOut = "${attribute(out)}"><TABLE cellSpacing=0 cellPadding=0 width=100%>\r\n` +
      `<TR><TD id='area' width = "1%" class = "${p}${names[0]}">${icon}</TD>` +
      `<TD id='area' width = "98%" class =  "${p}${names[1]}">${f.TITLE ?? ''}</TD>` +
      `<TD id='area' width = "1%" class = "${p}${names[2]}" halign = "right"valign = "middle"></TD>` +
      '</TR></TABLE></TD>';
  }
}

module.exports = { TavrinMenu };
