/*
 * TavrinPopUp client menu script.
 *
 * The server writes a configured menu object (TavrinPopup_toc), one array per
 * folder (name.arMenu1, name.arMenu1_2, ...) and a menu-bar table whose cells
 * call the functions below. This script builds the popups from those arrays on
 * first use, drives them by pointer, touch and keyboard, and lets the handler
 * texts written into the bar run unchanged in a current browser.
 */
(function () {
  'use strict';

  // Top-level popup arrays start with nine empty slots before their first record.
  const LEAD_IN = 9;
  // title, href, img, target, comment, userdata, style, folder flag
  const RECORD_SIZE = 8;
  const CELL_PARTS = ['IconLeft', 'Text', 'IconRight'];
  const FOLDER_ID_PREFIX = '_elMenu';

  const nativeOpen = window.open;
  const nativeGetElementsByTagName = Element.prototype.getElementsByTagName;

  const menus = new Map(); // menu name -> menu object
  const states = new WeakMap(); // menu object -> private state
  const barCells = new WeakMap(); // bar cell -> { menu, kind, suffix, ps }
  const popupItems = new WeakMap(); // popup item element -> item
  const enhancedBars = new WeakSet();

  // The click being dispatched on a menu bar, while its generated handler runs.
  let barClick = null;
  // The latest press on a menu item: a folder opens on a press that found it closed.
  let lastPress = null;

  // ---------------------------------------------------------------------------
  // Objects the generated script creates

  // The generated script block creates one with new and then sets each setting on it.
  class TavrinPopup_toc {
    constructor(name) {
      this.name = String(name);
      this.MenuDirection = 'HORIZONTAL';
      this.MenuChildOverLap = 0;
      this.MenuChildOffset = 0;
      this.PopupLostFocusTimeout = 500;
      this.PopupChildOverLap = 0;
      this.PopupChildOffset = 0;
      this.PopupPadding = 0;
      this.PopupSpacing = 0;
      this.PopupBorder = 0;
      this.PopupIconLeft = '';
      this.PopupIconRight = '';
      this.PopupExpandedIcon = '';
      this.clickStart = false;
      this.JsEventItemOnMouseover = '';
      this.JsEventItemOnClick = '';
      this.JsEventFolderOnMouseover = '';
      this.JsEventFolderOnClick = '';
      this.StylePrefix = '';
      states.set(this, { chain: [], popups: new Map(), bars: [], closeTimer: 0 });
      menus.set(this.name, this);
      whenDocumentReady(enhanceBars);
    }

    // Opens the popup of a top-level folder; folderKey is name + "_elMenu" + k.
    popUp(folderKey, event) {
      const suffix = folderNumberOf(this, folderKey);
      openTopPopup(this, suffix, document.getElementById(FOLDER_ID_PREFIX + suffix + this.name), event, null);
    }
  }

  // The k of a folder key name + "_elMenu" + k, as text.
  function folderNumberOf(menu, folderKey) {
    const prefix = menu.name + FOLDER_ID_PREFIX;
    const key = String(folderKey);
    const number = key.slice(prefix.length);
    if (!key.startsWith(prefix) || !/^\d+$/.test(number)) {
      throw new Error('TavrinPopUp: "' + key + '" names no folder of the menu "' + menu.name + '"');
    }
    return number;
  }

  // What a page hook receives about the item it was called for.
  class TavrinPopup_itemInfo {
    jsEvent = '';
    title = '';
    href = '';
    target = '';
    img = '';
    comment = '';
    misc = '';
    PersoStyle = '';
  }

  function stateOf(menu) {
    return states.get(menu);
  }

  function menuNamed(name) {
    const menu = menus.get(String(name));
    if (!menu) throw new Error('TavrinPopUp: no menu object named "' + name + '"');
    return menu;
  }

  function whenDocumentReady(callback) {
    if (document.readyState === 'loading') {
      document.addEventListener('DOMContentLoaded', callback, { once: true });
    } else {
      queueMicrotask(callback);
    }
  }

  function isVerticalBar(menu) {
    return String(menu.MenuDirection) === 'VERTICAL';
  }

  // An integer setting as a number, 0 when it is none.
  function integerSetting(value) {
    const number = Math.trunc(Number(value));
    return Number.isFinite(number) ? number : 0;
  }

  // Sizes and delays cannot be negative; a negative setting counts as 0.
  function sizeSetting(value) {
    return Math.max(0, integerSetting(value));
  }

  // ---------------------------------------------------------------------------
  // Class names: the scheme of the menu bar, used for the popups as well

  // state is '' (at rest), 'Over' (pointed at, focused or open) or 'Click';
  // disabled items have one look only.
  function itemClasses(kind, sp, ps, state) {
    if (kind === 'folder') {
      return {
        outer: sp + (ps ? ps + 'Folder' : 'MenuFolder') + state,
        inner: CELL_PARTS.map((part) => sp + 'MenuFolder' + part + state),
      };
    }
    if (kind === 'link') {
      return {
        outer: sp + (ps ? ps + 'Item' : 'MenuItem') + state,
        inner: CELL_PARTS.map((part) => (ps ? ps + 'Item' : sp + 'MenuItem') + part + state),
      };
    }
    return {
      outer: sp + (ps ? ps + 'ItemDisable' : 'MenuItemDisable'),
      inner: CELL_PARTS.map((part) => (ps ? ps + 'Item' : sp + 'MenuItem') + part + 'Disable'),
    };
  }

  // The whole class attribute is the scheme's name, as the generated handlers
  // write it: the stylesheet matches the ends of these names.
  function applyClasses(element, innerCells, classes) {
    element.className = classes.outer;
    innerCells.forEach((cell, index) => {
      cell.className = classes.inner[index];
    });
  }

  // ---------------------------------------------------------------------------
  // Older browser behaviour the generated handler texts rely on

  // The handlers call the result of getElementsByTagName, as in oTD(0).
  function callableCollection(elements) {
    const collection = function (index) {
      return elements[Number(index)] || null;
    };
    elements.forEach((element, index) => {
      collection[index] = element;
    });
    Object.defineProperty(collection, 'length', { value: elements.length });
    collection.item = collection;
    return collection;
  }

  // Only the bar cells get the callable form, so the rest of the page keeps live collections.
  function giveLegacyLookup(cell) {
    Object.defineProperty(cell, 'getElementsByTagName', {
      configurable: true,
      value(tagName) {
        return callableCollection(Array.from(nativeGetElementsByTagName.call(this, tagName)));
      },
    });
  }

  // The handlers open links with window.open(href, target), where an empty
  // target means the page's own window. While a bar click is dispatched the
  // menu also decides whether a folder's link is followed at all.
  window.open = function (url, target, ...rest) {
    const click = barClick;
    if (click === null) return nativeOpen.call(window, url, target, ...rest);
    if (click.suppressLinks) return null;
    click.linkFollowed = true;
    const windowName = target === '' || target === undefined ? '_self' : target;
    return nativeOpen.call(window, url, windowName, ...rest);
  };

  function followLink(href, target) {
    nativeOpen.call(window, href, target === '' ? '_self' : target);
  }

  // ---------------------------------------------------------------------------
  // The menu bar: roles, focus and keys added to the generated table

  function enhanceBars() {
    for (const table of document.querySelectorAll('table.Menu')) enhanceBar(table);
  }

  function topCells(table) {
    return Array.from(table.rows).flatMap((row) => Array.from(row.cells));
  }

  function folderSuffixOf(cell, name) {
    const id = cell.id;
    if (!id.startsWith(FOLDER_ID_PREFIX) || !id.endsWith(name)) return '';
    const number = id.slice(FOLDER_ID_PREFIX.length, id.length - name.length);
    return /^\d+$/.test(number) ? number : '';
  }

  // Folder cells carry the menu's name in their id, link cells in their mouse-over call.
  function menuOfBar(table) {
    for (const cell of topCells(table)) {
      const over = cell.getAttribute('onmouseover') || '';
      for (const [name, menu] of menus) {
        if (folderSuffixOf(cell, name) || over.includes(",'" + name + "');")) return menu;
      }
    }
    return menus.size === 1 ? menus.values().next().value : null;
  }

  function enhanceBar(table) {
    if (enhancedBars.has(table)) return;
    const menu = menuOfBar(table);
    if (!menu) return;
    enhancedBars.add(table);
    stateOf(menu).bars.push(table);

    const cells = topCells(table);
    table.setAttribute('role', 'menubar');
    table.setAttribute('aria-orientation', isVerticalBar(menu) ? 'vertical' : 'horizontal');
    for (const part of table.querySelectorAll(':scope > tbody, :scope > thead, :scope > tfoot, :scope > * > tr')) {
      part.setAttribute('role', 'none');
    }
    cells.forEach((cell, index) => {
      describeBarCell(menu, cell);
      cell.tabIndex = index === 0 ? 0 : -1;
    });

    table.addEventListener('click', beginBarClick, true);
    table.addEventListener('click', endBarClick);
    table.addEventListener('keydown', (event) => onBarKey(menu, cells, event));
    table.addEventListener('focusin', (event) => {
      if (!cells.includes(event.target)) return;
      for (const cell of cells) cell.tabIndex = cell === event.target ? 0 : -1;
    });
  }

  function describeBarCell(menu, cell) {
    const suffix = folderSuffixOf(cell, menu.name);
    const kind = suffix ? 'folder' : /ItemDisable$/.test(cell.className) ? 'disabled' : 'link';
    const sp = String(menu.StylePrefix);
    // A folder's class is StylePrefix + "MenuFolder", or StylePrefix + personal style + "Folder".
    const folderClass = cell.className;
    let ps = '';
    if (kind === 'folder' && folderClass !== sp + 'MenuFolder' && folderClass.startsWith(sp) && folderClass.endsWith('Folder')) {
      ps = folderClass.slice(sp.length, -'Folder'.length);
    }
    barCells.set(cell, { menu, kind, suffix, ps });
    giveLegacyLookup(cell);

    cell.setAttribute('role', 'menuitem');
    if (kind === 'folder') {
      cell.setAttribute('aria-haspopup', 'menu');
      cell.setAttribute('aria-expanded', 'false');
    }
    if (kind === 'disabled') cell.setAttribute('aria-disabled', 'true');
    // The cell's inner layout table is not part of the menu's structure.
    for (const part of cell.querySelectorAll('table, tbody, tr, td')) part.setAttribute('role', 'none');
    for (const image of cell.querySelectorAll('img:not([alt])')) image.alt = '';
  }

  // The generated handlers can run before the document has finished loading.
  function barCellInfo(cell) {
    if (!barCells.has(cell)) {
      const table = cell.closest('table.Menu');
      if (table) enhanceBar(table);
    }
    return barCells.get(cell) || null;
  }

  function innerCellsOf(cell) {
    return Array.from(nativeGetElementsByTagName.call(cell, 'TD')).slice(0, CELL_PARTS.length);
  }

  function markBarFolder(cell, open) {
    const info = barCellInfo(cell);
    if (!info) return;
    applyClasses(cell, innerCellsOf(cell), itemClasses('folder', String(info.menu.StylePrefix), info.ps, open ? 'Over' : ''));
  }

  function barOpener(cell) {
    return {
      element: cell,
      setOpen(open) {
        if (!cell) return;
        cell.setAttribute('aria-expanded', String(open));
        markBarFolder(cell, open);
      },
    };
  }

  function beginBarClick() {
    barClick = { suppressLinks: false, linkFollowed: false, afterwards: null };
  }

  function endBarClick() {
    const click = barClick;
    barClick = null;
    if (click && click.afterwards) click.afterwards(click.linkFollowed);
  }

  function onBarKey(menu, cells, event) {
    const cell = event.target;
    const index = cells.indexOf(cell);
    if (index < 0) return;
    const info = barCells.get(cell);
    const vertical = isVerticalBar(menu);
    const folder = info.kind === 'folder';
    switch (event.key) {
      case vertical ? 'ArrowDown' : 'ArrowRight':
        moveAlongBar(menu, cells, index + 1, false);
        break;
      case vertical ? 'ArrowUp' : 'ArrowLeft':
        moveAlongBar(menu, cells, index - 1, false);
        break;
      case 'Home':
        moveAlongBar(menu, cells, 0, false);
        break;
      case 'End':
        moveAlongBar(menu, cells, cells.length - 1, false);
        break;
      case vertical ? 'ArrowRight' : 'ArrowDown':
        if (!folder) return;
        openTopPopup(menu, info.suffix, cell, event, 'first');
        break;
      case 'ArrowUp':
        if (vertical || !folder) return;
        openTopPopup(menu, info.suffix, cell, event, 'last');
        break;
      case 'Enter':
      case ' ':
        lastPress = { element: cell, wasOpen: isOpener(menu, cell), pointerType: 'keyboard' };
        cell.click();
        break;
      case 'Escape':
        closePopups(menu, 0);
        break;
      default:
        if (!focusByFirstLetter(cells, index, event.key)) return;
    }
    event.preventDefault();
  }

  function moveAlongBar(menu, cells, index, openFolder) {
    const cell = cells[(index + cells.length) % cells.length];
    closePopups(menu, 0);
    cell.focus();
    const info = barCells.get(cell);
    if (openFolder && info.kind === 'folder') openTopPopup(menu, info.suffix, cell, null, null);
  }

  // Moves focus to the next entry whose title starts with the typed character.
  function focusByFirstLetter(elements, index, key) {
    if (key.length !== 1 || key === ' ') return false;
    const letter = key.toLocaleLowerCase();
    for (let step = 1; step <= elements.length; step += 1) {
      const element = elements[(index + step) % elements.length];
      if (element.textContent.trim().toLocaleLowerCase().startsWith(letter)) {
        element.focus();
        return true;
      }
    }
    return false;
  }

  // ---------------------------------------------------------------------------
  // Popups, built from the arrays on first use

  function readRecords(array, leadIn) {
    const records = [];
    for (let at = leadIn; at + RECORD_SIZE <= array.length; at += RECORD_SIZE) {
      const field = (i) => (array[at + i] === undefined || array[at + i] === null ? '' : String(array[at + i]));
      records.push({
        title: field(0),
        href: field(1),
        img: field(2),
        target: field(3),
        comment: field(4),
        userdata: field(5),
        style: field(6),
        isFolder: Number(array[at + 7]) === 1,
      });
    }
    return records;
  }

  function popupFor(menu, suffix, depth) {
    const popups = stateOf(menu).popups;
    if (!popups.has(suffix)) popups.set(suffix, buildPopup(menu, suffix, depth));
    return popups.get(suffix);
  }

  function buildPopup(menu, suffix, depth) {
    const array = menu['arMenu' + suffix];
    if (!Array.isArray(array)) {
      throw new Error('TavrinPopUp: the menu "' + menu.name + '" has no array arMenu' + suffix);
    }
    const sp = String(menu.StylePrefix);
    const element = document.createElement('div');
    element.id = menu.name + FOLDER_ID_PREFIX + suffix + '_popup';
    element.className = sp + 'MenuPopup';
    element.setAttribute('role', 'menu');
    element.setAttribute('data-tavrin-popup', menu.name);
    element.hidden = true;
    const spacing = sizeSetting(menu.PopupSpacing) + 'px';
    element.style.borderWidth = sizeSetting(menu.PopupBorder) + 'px';
    element.style.padding = spacing;
    element.style.rowGap = spacing;

    const popup = { menu, suffix, depth, element, items: [] };
    readRecords(array, suffix.includes('_') ? 0 : LEAD_IN).forEach((record, index) => {
      const item = buildItem(popup, record, suffix + '_' + (index + 1));
      popup.items.push(item);
      element.appendChild(item.element);
    });
    element.addEventListener('mouseover', (event) => onPopupPointerOver(popup, event));
    element.addEventListener('mouseout', (event) => onPopupPointerOut(popup, event));
    element.addEventListener('click', (event) => onPopupClick(popup, event));
    element.addEventListener('keydown', (event) => onPopupKey(popup, event));
    element.addEventListener('focusin', (event) => setItemFocus(event.target, true));
    element.addEventListener('focusout', (event) => onPopupFocusOut(popup, event));
    document.body.appendChild(element);
    return popup;
  }

  function buildItem(popup, record, childSuffix) {
    const menu = popup.menu;
    const kind = record.isFolder ? 'folder' : record.href !== '' ? 'link' : 'disabled';
    const element = document.createElement(record.href !== '' ? 'a' : 'div');
    if (record.href !== '') {
      element.href = record.href;
      if (record.target !== '') element.target = record.target;
    }
    element.setAttribute('role', 'menuitem');
    element.tabIndex = -1;
    if (kind === 'folder') {
      element.setAttribute('aria-haspopup', 'menu');
      element.setAttribute('aria-expanded', 'false');
    }
    if (kind === 'disabled') element.setAttribute('aria-disabled', 'true');

    element.style.padding = sizeSetting(menu.PopupPadding) + 'px';
    const cells = CELL_PARTS.map(() => element.appendChild(document.createElement('span')));
    const leftIcon = record.img || String(menu.PopupIconLeft);
    const rightIcon = (record.isFolder && String(menu.PopupExpandedIcon)) || String(menu.PopupIconRight);
    if (leftIcon) cells[0].appendChild(iconImage(leftIcon));
    cells[1].textContent = record.title;
    if (rightIcon) {
      cells[2].appendChild(iconImage(rightIcon));
    } else if (record.isFolder) {
      const arrow = cells[2].appendChild(document.createElement('span'));
      arrow.className = String(menu.StylePrefix) + 'MenuPopupArrow';
      arrow.setAttribute('aria-hidden', 'true');
    }

    const item = { popup, record, kind, element, cells, childSuffix, hover: false, focus: false, open: false, pressed: false };
    popupItems.set(element, item);
    paintItem(item);
    return item;
  }

  function iconImage(source) {
    const image = document.createElement('img');
    image.src = source;
    image.alt = '';
    return image;
  }

  function paintItem(item) {
    const state = item.pressed ? 'Click' : item.hover || item.focus || item.open ? 'Over' : '';
    const classes = itemClasses(item.kind, String(item.popup.menu.StylePrefix), item.record.style, state);
    applyClasses(item.element, item.cells, classes);
  }

  function itemOpener(item) {
    return {
      element: item.element,
      setOpen(open) {
        item.open = open;
        item.element.setAttribute('aria-expanded', String(open));
        paintItem(item);
      },
    };
  }

  function setItemFocus(element, focused) {
    const item = popupItems.get(element);
    if (!item) return;
    item.focus = focused;
    if (!focused) item.pressed = false;
    paintItem(item);
  }

  function itemOf(target) {
    const element = target instanceof Element ? target.closest('[role="menuitem"]') : null;
    return element ? popupItems.get(element) || null : null;
  }

  // ---------------------------------------------------------------------------
  // Placing a popup beside what opened it, inside the window

  function viewportSize() {
    const root = document.compatMode === 'BackCompat' ? document.body : document.documentElement;
    return { width: root.clientWidth, height: root.clientHeight };
  }

  function clamp(value, low, high) {
    return Math.max(low, Math.min(value, high));
  }

  // side 'below' or 'beside'; overlap pulls the popup back over its anchor, shift moves it along it.
  function placePopup(element, anchor, side, overlap, shift) {
    element.style.left = '0px';
    element.style.top = '0px';
    element.hidden = false;
    const origin = element.getBoundingClientRect();
    const view = viewportSize();
    let x;
    let y;
    if (side === 'below') {
      x = anchor.left + shift;
      y = anchor.bottom - overlap;
      const above = anchor.top + overlap - origin.height;
      if (y + origin.height > view.height && above >= 0) y = above;
    } else {
      x = anchor.right - overlap;
      y = anchor.top + shift;
      const left = anchor.left + overlap - origin.width;
      if (x + origin.width > view.width && left >= 0) x = left;
    }
    x = clamp(x, 0, Math.max(0, view.width - origin.width));
    y = clamp(y, 0, Math.max(0, view.height - origin.height));
    element.style.left = x - origin.left + 'px';
    element.style.top = y - origin.top + 'px';
  }

  function anchorRect(element, event) {
    if (element) return element.getBoundingClientRect();
    const x = event && typeof event.clientX === 'number' ? event.clientX : 0;
    const y = event && typeof event.clientY === 'number' ? event.clientY : 0;
    return { left: x, right: x, top: y, bottom: y };
  }

  // ---------------------------------------------------------------------------
  // Opening and closing

  function isOpener(menu, element) {
    return stateOf(menu).chain.some((entry) => entry.opener.element === element);
  }

  // Closes the popups from the given depth on; focus inside them goes back to their opener.
  function closePopups(menu, depth) {
    const chain = stateOf(menu).chain;
    if (chain.length <= depth) return;
    const closing = chain.splice(depth);
    const focusInside = closing.some((entry) => entry.popup.element.contains(document.activeElement));
    for (let at = closing.length - 1; at >= 0; at -= 1) {
      const entry = closing[at];
      entry.popup.element.hidden = true;
      for (const item of entry.popup.items) {
        item.hover = false;
        item.pressed = false;
        paintItem(item);
      }
      entry.opener.setOpen(false);
    }
    if (focusInside && closing[0].opener.element) closing[0].opener.element.focus();
    if (chain.length === 0) cancelClose(menu);
  }

  function openTopPopup(menu, suffix, cell, event, focusItem) {
    cancelClose(menu);
    const popup = popupFor(menu, suffix, 0);
    const chain = stateOf(menu).chain;
    if (chain[0] && chain[0].popup !== popup) closePopups(menu, 0);
    if (!chain[0]) {
      const side = isVerticalBar(menu) ? 'beside' : 'below';
      placePopup(popup.element, anchorRect(cell, event), side, integerSetting(menu.MenuChildOverLap), integerSetting(menu.MenuChildOffset));
      const opener = barOpener(cell);
      chain.push({ popup, opener });
      opener.setOpen(true);
      if (cell) cell.setAttribute('aria-controls', popup.element.id);
    }
    focusPopupItem(popup, focusItem);
  }

  function openChildPopup(item, focusItem) {
    const menu = item.popup.menu;
    const depth = item.popup.depth + 1;
    cancelClose(menu);
    const chain = stateOf(menu).chain;
    if (chain[depth] && chain[depth].opener.element !== item.element) closePopups(menu, depth);
    const popup = popupFor(menu, item.childSuffix, depth);
    if (!chain[depth]) {
      placePopup(popup.element, item.element.getBoundingClientRect(), 'beside',
        integerSetting(menu.PopupChildOverLap), integerSetting(menu.PopupChildOffset));
      const opener = itemOpener(item);
      chain.push({ popup, opener });
      opener.setOpen(true);
      item.element.setAttribute('aria-controls', popup.element.id);
    }
    focusPopupItem(popup, focusItem);
  }

  function focusPopupItem(popup, which) {
    if (!which || popup.items.length === 0) return;
    popup.items[which === 'last' ? popup.items.length - 1 : 0].element.focus();
  }

  function scheduleClose(menu) {
    const state = stateOf(menu);
    clearTimeout(state.closeTimer);
    if (state.chain.length === 0) return;
    state.closeTimer = setTimeout(() => closePopups(menu, 0), sizeSetting(menu.PopupLostFocusTimeout));
  }

  function cancelClose(menu) {
    const state = stateOf(menu);
    clearTimeout(state.closeTimer);
    state.closeTimer = 0;
  }

  // Whether a pointer moving onto node is still over the open menu: its popups or the bar cell that opened them.
  function pointerStaysInMenu(menu, node) {
    if (!(node instanceof Node)) return false;
    const chain = stateOf(menu).chain;
    return chain.some((entry) => entry.popup.element.contains(node)) ||
      Boolean(chain[0] && chain[0].opener.element && chain[0].opener.element.contains(node));
  }

  function insideMenu(menu, node) {
    if (!(node instanceof Node)) return false;
    const state = stateOf(menu);
    return state.bars.some((bar) => bar.contains(node)) ||
      state.chain.some((entry) => entry.popup.element.contains(node));
  }

  // A press that found the folder closed opens it; one that found it open follows its link.
  function takePress(element, event) {
    const press = lastPress;
    lastPress = null;
    if (press && press.element === element) return press;
    const pointerType = event && event.pointerType ? event.pointerType : 'mouse';
    for (const menu of menus.values()) {
      if (isOpener(menu, element)) return { element, wasOpen: true, pointerType };
    }
    return { element, wasOpen: false, pointerType };
  }

  function pressedMenuItem(target) {
    for (let node = target; node instanceof Element; node = node.parentElement) {
      if (barCells.has(node) || popupItems.has(node)) return node;
    }
    return null;
  }

  document.addEventListener('pointerdown', (event) => {
    const element = pressedMenuItem(event.target);
    if (element) {
      const menu = barCells.has(element) ? barCells.get(element).menu : popupItems.get(element).popup.menu;
      lastPress = { element, wasOpen: isOpener(menu, element), pointerType: event.pointerType || 'mouse' };
    }
    for (const menu of menus.values()) {
      if (!insideMenu(menu, event.target)) closePopups(menu, 0);
    }
  }, true);

  // A new width can move the bar away from its popups; mobile browsers also
  // resize the height while their address bar slides in and out.
  let windowWidth = window.innerWidth;
  window.addEventListener('resize', () => {
    if (window.innerWidth === windowWidth) return;
    windowWidth = window.innerWidth;
    for (const menu of menus.values()) closePopups(menu, 0);
  });

  // ---------------------------------------------------------------------------
  // Page hooks

  function resolveHook(path) {
    let owner = window;
    let value = window;
    for (const part of path.split('.')) {
      owner = value;
      value = value === null || value === undefined ? undefined : value[part];
    }
    return { owner, value };
  }

  // Calls the page function a JsEvent* setting names, if any, with the record's item info.
  function callHook(menu, setting, record) {
    const name = menu[setting] === undefined || menu[setting] === null ? '' : String(menu[setting]);
    if (name === '') return { called: false, result: undefined };
    const hook = resolveHook(name);
    if (typeof hook.value !== 'function') {
      throw new TypeError('TavrinPopUp: ' + setting + ' names "' + name + '", which is no function');
    }
    const info = new TavrinPopup_itemInfo();
    info.jsEvent = name;
    info.title = record.title;
    info.href = record.href;
    info.target = record.target;
    info.img = record.img;
    info.comment = record.comment;
    info.misc = record.userdata;
    info.PersoStyle = record.style;
    return { called: true, result: hook.value.call(hook.owner, info) };
  }

  // ---------------------------------------------------------------------------
  // Popup events

  function onPopupPointerOver(popup, event) {
    const menu = popup.menu;
    cancelClose(menu);
    const item = itemOf(event.target);
    if (!item || item.element.contains(event.relatedTarget)) return;
    item.hover = true;
    paintItem(item);
    const next = stateOf(menu).chain[popup.depth + 1];
    if (!menu.clickStart && next && next.opener.element !== item.element) closePopups(menu, popup.depth + 1);
    if (item.kind === 'folder') {
      const hook = callHook(menu, 'JsEventFolderOnMouseover', item.record);
      if (hook.called ? hook.result : !menu.clickStart) openChildPopup(item, null);
    } else {
      callHook(menu, 'JsEventItemOnMouseover', item.record);
    }
  }

  function onPopupPointerOut(popup, event) {
    const item = itemOf(event.target);
    if (item && !item.element.contains(event.relatedTarget)) {
      item.hover = false;
      item.pressed = false;
      paintItem(item);
    }
    if (!pointerStaysInMenu(popup.menu, event.relatedTarget)) scheduleClose(popup.menu);
  }

  // Clicks with a modifier key, or with another button, keep the browser's own link handling.
  function wantsBrowserLinkHandling(event) {
    return event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey || event.altKey;
  }

  function onPopupClick(popup, event) {
    const item = itemOf(event.target);
    if (!item) return;
    if (item.record.href !== '' && wantsBrowserLinkHandling(event)) {
      closePopups(popup.menu, 0);
      return;
    }
    event.preventDefault();
    activateItem(item, takePress(item.element, event));
  }

  function activateItem(item, press) {
    const menu = item.popup.menu;
    const record = item.record;
    if (item.kind === 'folder') {
      if (!press.wasOpen) {
        openChildPopup(item, press.pointerType === 'keyboard' ? 'first' : null);
        callHook(menu, 'JsEventFolderOnClick', record);
        return;
      }
      callHook(menu, 'JsEventFolderOnClick', record);
      if (record.href !== '') {
        closePopups(menu, 0);
        followLink(record.href, record.target);
      } else if (press.pointerType === 'keyboard') {
        focusPopupItem(popupFor(menu, item.childSuffix, item.popup.depth + 1), 'first');
      } else if (menu.clickStart || press.pointerType !== 'mouse') {
        closePopups(menu, item.popup.depth + 1);
      }
      return;
    }
    if (item.kind === 'link') {
      item.pressed = true;
      paintItem(item);
    }
    callHook(menu, 'JsEventItemOnClick', record);
    if (item.kind === 'link') {
      closePopups(menu, 0);
      followLink(record.href, record.target);
    }
  }

  function onPopupKey(popup, event) {
    const item = itemOf(event.target);
    if (!item) return;
    const menu = popup.menu;
    const items = popup.items;
    const index = items.indexOf(item);
    const horizontalBar = !isVerticalBar(menu);
    switch (event.key) {
      case 'ArrowDown':
        items[(index + 1) % items.length].element.focus();
        break;
      case 'ArrowUp':
        items[(index - 1 + items.length) % items.length].element.focus();
        break;
      case 'Home':
        items[0].element.focus();
        break;
      case 'End':
        items[items.length - 1].element.focus();
        break;
      case 'ArrowRight':
        if (item.kind === 'folder') openChildPopup(item, 'first');
        else if (horizontalBar) moveToNeighbourOfBar(menu, 1);
        else return;
        break;
      case 'ArrowLeft':
        if (popup.depth === 0 && horizontalBar) moveToNeighbourOfBar(menu, -1);
        else closePopups(menu, popup.depth);
        break;
      case 'Escape':
        closePopups(menu, popup.depth);
        break;
      case 'Enter':
      case ' ':
        activateItem(item, { element: item.element, wasOpen: item.open, pointerType: 'keyboard' });
        break;
      case 'Tab':
        // Focus goes back to the bar first, so that Tab moves on from the menu as a whole.
        closePopups(menu, 0);
        return;
      default:
        if (!focusByFirstLetter(items.map((entry) => entry.element), index, event.key)) return;
    }
    event.preventDefault();
  }

  function moveToNeighbourOfBar(menu, step) {
    const top = stateOf(menu).chain[0];
    const cell = top && top.opener.element;
    const table = cell && cell.closest('table.Menu');
    if (!table) return;
    const cells = topCells(table);
    moveAlongBar(menu, cells, cells.indexOf(cell) + step, true);
  }

  function onPopupFocusOut(popup, event) {
    setItemFocus(event.target, false);
    if (event.relatedTarget && !insideMenu(popup.menu, event.relatedTarget)) closePopups(popup.menu, 0);
  }

  // ---------------------------------------------------------------------------
  // Functions the menu-bar handlers call

  // Hovering the bar: a folder cell opens its popup unless clicks start the menu
  // or a page hook decides (the hook's handler then calls popUp itself).
  function folderOver(cell, event, menuName, folderKey, ps, opensOnHover) {
    const menu = menuNamed(menuName);
    const info = barCellInfo(cell);
    if (info && ps !== undefined) info.ps = String(ps);
    cancelClose(menu);
    const open = isOpener(menu, cell);
    if (!open && (!opensOnHover || String(menu.JsEventFolderOnMouseover) !== '')) {
      if (opensOnHover) closePopups(menu, 0);
      markBarFolder(cell, true);
      return;
    }
    if (!open) menu.popUp(folderKey, event);
  }

  function folderOut(cell, event, menuName) {
    const menu = menuNamed(menuName);
    if (!isOpener(menu, cell)) markBarFolder(cell, false);
    if (!pointerStaysInMenu(menu, event && event.relatedTarget)) scheduleClose(menu);
  }

  // Touch, click-started menus and keys open a folder first; a second activation
  // follows its link, or (with no link) closes it again.
  function folderClick(cell, event, menuName, folderKey, ps, opensOnHover) {
    const menu = menuNamed(menuName);
    const info = barCellInfo(cell);
    if (info && ps !== undefined) info.ps = String(ps);
    const press = takePress(cell, event);
    const click = barClick;
    const keyboard = press.pointerType === 'keyboard';
    if (!press.wasOpen) {
      if (click) click.suppressLinks = true;
      openTopPopup(menu, folderNumberOf(menu, folderKey), cell, event, keyboard ? 'first' : null);
      return;
    }
    const toggles = !opensOnHover || press.pointerType !== 'mouse';
    if (!click || !toggles) return;
    click.afterwards = (linkFollowed) => {
      if (linkFollowed) return;
      if (keyboard) focusPopupItem(stateOf(menu).chain[0].popup, 'first');
      else closePopups(menu, 0);
    };
  }

  const folderFunctions = {
    MenuFolderOnClickDefault: (el, ev, name, key) => folderClick(el, ev, name, key, undefined, true),
    MenuFolderOnMouseOverDefault: (el, ev, name, key) => folderOver(el, ev, name, key, undefined, true),
    MenuFolderOnMouseOutDefault: (el, ev, name) => folderOut(el, ev, name),
    MenuFolderUserDataOnClickDefault: (el, ev, name, key, ps) => folderClick(el, ev, name, key, ps, true),
    MenuFolderUserDataOnMouseOverDefault: (el, ev, name, key, ps) => folderOver(el, ev, name, key, ps, true),
    MenuFolderUserDataOnMouseOutDefault: (el, ev, name) => folderOut(el, ev, name),
    MenuFolderOnClick: (el, ev, name, key) => folderClick(el, ev, name, key, undefined, false),
    MenuFolderOnMouseOver: (el, ev, name, key) => folderOver(el, ev, name, key, undefined, false),
    MenuFolderOnMouseOut: (el, ev, name) => folderOut(el, ev, name),
    MenuFolderUserDataOnClick: (el, ev, name, key, ps) => folderClick(el, ev, name, key, ps, false),
    MenuFolderUserDataOnMouseOver: (el, ev, name, key, ps) => folderOver(el, ev, name, key, ps, false),
    MenuFolderUserDataOnMouseOut: (el, ev, name) => folderOut(el, ev, name),
  };

  // Called as (this,'','',SP,name), (this,'',PS), (this,'disable') or (this,'disable',PS).
  function MenuItemOnMouseOverDefault(cell, disable, ps, sp, menuName) {
    const info = barCellInfo(cell);
    const menu = menuName !== undefined ? menus.get(String(menuName)) : info && info.menu;
    if (menu && !menu.clickStart) closePopups(menu, 0);
    if (disable === 'disable') return;
    const classes = itemClasses('link', ps ? '' : String(sp === undefined ? '' : sp), ps ? String(ps) : '', 'Over');
    applyClasses(cell, innerCellsOf(cell), classes);
  }

  window.TavrinPopup_toc = TavrinPopup_toc;
  window.TavrinPopup_itemInfo = TavrinPopup_itemInfo;
  window.MenuItemOnMouseOverDefault = MenuItemOnMouseOverDefault;
  for (const [name, fn] of Object.entries(folderFunctions)) window[name] = fn;
})();
