//# allFunctionsCalledOnLoad
/*
 * TavrinPopUp client menu script.
 *
 * The server writes a configured menu object (TavrinPopup_toc), one array per
 * folder (name.arMenu1, name.arMenu1_2, ...) and a menu-bar table whose cells
 * call the functions below. This script builds the popups from those arrays on
 * first use, drives them by pointer, touch and keyboard, keeps them on screen
 * beside what opened them, turns the bar into a panel on narrow screens, and
 * lets the handler texts written into the bar run unchanged in a current browser.
 *
 * The first line asks the browser to compile the whole script as it loads: a first
 * open then runs compiled code instead of compiling each function it reaches.
 */
(function () {
  'use strict';

  // Top-level popup arrays start with nine empty slots before their first record.
  const LEAD_IN = 9;
  // title, href, img, target, comment, userdata, style, folder flag
  const RECORD_SIZE = 8;
  const CELL_PARTS = ['IconLeft', 'Text', 'IconRight'];
  const FOLDER_ID_PREFIX = '_elMenu';
  // The bar's accessible name when the page sets no MenuLabel on the menu object.
  const DEFAULT_LABEL = 'Main menu';
  // Keys typed closer together than this (ms) make one prefix to look for.
  const TYPE_AHEAD_PAUSE = 500;
  // How long (ms) a pointer heading for an open nested popup may cross other items first.
  const POINTER_INTENT_DELAY = 300;
  // How far (px) a nested popup with no room on either side is stepped in from its parent's edge.
  const CASCADE_STEP = 24;
  // Theme values read on the bar and handed to its popups, which live outside it.
  const THEME_PROPERTIES = [
    '--tavrin-font', '--tavrin-text', '--tavrin-bar-background', '--tavrin-popup-background',
    '--tavrin-hover-background', '--tavrin-open-background', '--tavrin-pressed-background',
    '--tavrin-disabled-text', '--tavrin-border-color', '--tavrin-accent', '--tavrin-item-padding',
    '--tavrin-radius', '--tavrin-shadow', '--tavrin-z-index', '--tavrin-popup-max-width',
  ];
  // Roles of the items when the bar is a panel of disclosures instead of a menu bar.
  const PANEL_ROLES = { folder: 'button', link: 'link', disabled: 'button' };

  const nativeOpen = window.open;
  const nativeGetElementsByTagName = Element.prototype.getElementsByTagName;

  const menus = new Map(); // menu name -> menu object
  const states = new WeakMap(); // menu object -> private state
  const barCells = new WeakMap(); // bar cell -> { menu, kind, suffix, ps }
  const popupItems = new WeakMap(); // popup item element -> item
  const panelToggles = new WeakMap(); // bar table -> the button that shows it as a panel
  const popupHomes = new WeakMap(); // bar table -> the element after it that holds its popups
  const enhancedBars = new WeakSet();

  // The click being dispatched on a menu bar, while its generated handler runs.
  let barClick = null;
  // The latest press on a menu item: a folder opens on a press that found it closed.
  let lastPress = null;
  // The keys typed so far towards a title, and when the last one came.
  const typed = { text: '', at: -Infinity };
  // Where the pointer was at its last reported move.
  let lastPointer = null;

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
      // chain: the open popups, outermost first; panel: whether the bar is shown as a panel.
      states.set(this, { chain: [], popups: new Map(), bars: [], closeTimer: 0, panel: false, openBar: null, pendingHover: null });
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

  function menuLabel(menu) {
    const label = menu.MenuLabel;
    return label === undefined || label === null || String(label) === '' ? DEFAULT_LABEL : String(label);
  }

  function isRightToLeft(element) {
    return getComputedStyle(element).direction === 'rtl';
  }

  // The arrow keys that lead into and back out of a nested popup, in reading order.
  function inlineArrows(element) {
    return isRightToLeft(element) ? { forward: 'ArrowLeft', back: 'ArrowRight' } : { forward: 'ArrowRight', back: 'ArrowLeft' };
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
  // write it: the stylesheet matches the ends of these names. A popup row has no
  // cell for an icon it does not show; a cell that draws a folder's chevron keeps
  // the chevron's name last.
  function applyClasses(element, innerCells, classes, chevronClass = '') {
    element.className = classes.outer;
    innerCells.forEach((cell, index) => {
      if (!cell) return;
      cell.className = index === CELL_PARTS.length - 1 && chevronClass ? classes.inner[index] + ' ' + chevronClass : classes.inner[index];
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
  // menu also decides whether a folder's link is followed at all, and a click
  // with ctrl, cmd, shift or the middle button opens it as such a click opens a link.
  window.open = function (url, target, ...rest) {
    const click = barClick;
    if (click === null) return nativeOpen.call(window, url, target, ...rest);
    if (click.suppressLinks) return null;
    click.linkFollowed = true;
    if (click.newContext === 'window') return nativeOpen.call(window, url, '_blank', 'noopener,popup');
    if (click.newContext === 'tab') return nativeOpen.call(window, url, '_blank', 'noopener');
    return followLink(url, target);
  };

  // A link opens here when it names no target; a page it opens elsewhere gets no hold on this one.
  function followLink(href, target) {
    const name = target === '' || target === undefined ? '_self' : String(target);
    return nativeOpen.call(window, href, name, isSameWindow(name) ? '' : 'noopener');
  }

  function isSameWindow(target) {
    return ['_self', '_parent', '_top'].includes(String(target).toLowerCase());
  }

  // What a click asks of a link beyond following it here: a new tab or a new window.
  function newBrowsingContext(event) {
    if (!event) return '';
    if (event.shiftKey) return 'window';
    return event.ctrlKey || event.metaKey || event.button === 1 ? 'tab' : '';
  }

  // A link to this page: the same address and query once resolved against it. A link
  // to a place in the page ("#", "#part") leads nowhere new, and another query is
  // another page (products.asp?cat=2 is not products.asp).
  function isCurrentPage(href) {
    if (href.startsWith('#')) return false;
    let url;
    try {
      url = new URL(href, document.URL);
    } catch {
      return false;
    }
    return url.origin === location.origin && url.pathname === location.pathname && url.search === location.search;
  }

  function markCurrentPage(element, href) {
    if (href !== '' && isCurrentPage(href)) element.setAttribute('aria-current', 'page');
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
    const state = stateOf(menu);
    state.bars.push(table);

    const cells = topCells(table);
    table.setAttribute('aria-label', menuLabel(menu));
    for (const part of table.querySelectorAll(':scope > tbody, :scope > thead, :scope > tfoot, :scope > * > tr')) {
      part.setAttribute('role', 'none');
    }
    for (const cell of cells) describeBarCell(menu, cell);
    addPanelToggle(menu, table);

    table.addEventListener('click', beginBarClick, true);
    table.addEventListener('click', endBarClick);
    table.addEventListener('auxclick', onBarAuxClick);
    table.addEventListener('keydown', (event) => onBarKey(menu, cells, event));
    table.addEventListener('focusin', (event) => {
      const focused = barCellOf(event.target);
      if (state.panel || !focused || barItemOf(focused) !== event.target) return;
      for (const cell of cells) barItemOf(cell).tabIndex = cell === focused ? 0 : -1;
    });
    watchLayout(menu, table);
    buildPopupsWhenIdle(menu);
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
    const link = barCellLink(cell);
    // The cell's inner layout table is not part of the menu's structure.
    for (const part of cell.querySelectorAll('table, tbody, tr, td')) part.setAttribute('role', 'none');
    for (const image of cell.querySelectorAll('img:not([alt])')) image.alt = '';
    const item = link.href === '' ? cell : wrapInLink(cell, link);
    barCells.set(cell, { menu, kind, suffix, ps, item });
    giveLegacyLookup(cell);

    if (kind === 'folder') {
      item.setAttribute('aria-expanded', 'false');
      item.setAttribute('aria-controls', popupId(menu, suffix));
      const iconCell = innerCellsOf(cell)[CELL_PARTS.length - 1];
      if (iconCell && !iconCell.firstElementChild) iconCell.appendChild(chevron(sp));
    }
    if (kind === 'disabled') cell.setAttribute('aria-disabled', 'true');
    markCurrentPage(item, link.href);
  }

  // The link a bar cell's click handler opens and its target, unquoted from the generated text.
  function barCellLink(cell) {
    const match = /window\.open\('((?:[^'\\]|\\.)*)','((?:[^'\\]|\\.)*)'\)/.exec(cell.getAttribute('onclick') || '');
    const unquote = (text) => text.replace(/\\(.)/g, '$1');
    return match ? { href: unquote(match[1]), target: unquote(match[2]) } : { href: '', target: '' };
  }

  // A bar cell with a link holds a real one, which is then its menu item: it can be
  // opened in a new tab from its context menu, copied, and followed by a crawler.
  // Clicks still go through the cell's generated handler, which decides where it leads.
  function wrapInLink(cell, link) {
    const anchor = document.createElement('a');
    anchor.href = link.href;
    if (link.target !== '' && !isSameWindow(link.target)) {
      anchor.target = link.target;
      anchor.rel = 'noopener';
    }
    anchor.setAttribute('data-tavrin-link', '');
    anchor.append(...cell.childNodes);
    cell.appendChild(anchor);
    cell.setAttribute('role', 'none');
    return anchor;
  }

  function barItemOf(cell) {
    return barCells.get(cell).item;
  }

  // The generated handlers can run before the document has finished loading.
  function barCellInfo(cell) {
    if (!barCells.has(cell)) {
      const table = cell.closest('table.Menu');
      if (table) enhanceBar(table);
    }
    return barCells.get(cell) || null;
  }

  function barCellOf(target) {
    for (let node = target; node instanceof Element; node = node.parentElement) {
      if (barCells.has(node)) return node;
    }
    return null;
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
        barItemOf(cell).setAttribute('aria-expanded', String(open));
        markBarFolder(cell, open);
      },
      focus() {
        if (cell) barItemOf(cell).focus();
      },
    };
  }

  function beginBarClick(event) {
    const cell = barCellOf(event.target);
    barClick = cell
      ? { suppressLinks: false, linkFollowed: false, afterwards: null, newContext: newBrowsingContext(event) }
      : null;
    // The generated handler follows the link, so the cell's own link must not as well.
    if (cell && barItemOf(cell) !== cell) event.preventDefault();
  }

  function endBarClick() {
    const click = barClick;
    barClick = null;
    if (click && click.afterwards) click.afterwards(click.linkFollowed);
  }

  // The middle button fires no click: its handler runs as a click that opens the link in a new tab.
  function onBarAuxClick(event) {
    const cell = barCellOf(event.target);
    if (event.button !== 1 || !cell || typeof cell.onclick !== 'function') return;
    event.preventDefault();
    beginBarClick(event);
    try {
      cell.onclick.call(cell, event);
    } finally {
      endBarClick();
    }
  }

  function onBarKey(menu, cells, event) {
    const cell = barCellOf(event.target);
    const index = cells.indexOf(cell);
    if (index < 0 || barItemOf(cell) !== event.target) return;
    const info = barCells.get(cell);
    if (stateOf(menu).panel) {
      // A panel is a list of disclosures: Tab moves through it and Enter or Space opens.
      if (event.key !== 'Enter' && event.key !== ' ') return;
      pressBarCell(menu, cell);
      event.preventDefault();
      return;
    }
    const vertical = isVerticalBar(menu);
    const arrows = inlineArrows(cell);
    const folder = info.kind === 'folder';
    switch (event.key) {
      case vertical ? 'ArrowDown' : arrows.forward:
        moveAlongBar(menu, cells, index + 1, false);
        break;
      case vertical ? 'ArrowUp' : arrows.back:
        moveAlongBar(menu, cells, index - 1, false);
        break;
      case 'Home':
        moveAlongBar(menu, cells, 0, false);
        break;
      case 'End':
        moveAlongBar(menu, cells, cells.length - 1, false);
        break;
      // On an item without a popup these keys do nothing, and do not scroll the page either.
      case vertical ? arrows.forward : 'ArrowDown':
        if (folder) openTopPopup(menu, info.suffix, cell, event, 'first');
        break;
      case 'ArrowUp':
        if (folder) openTopPopup(menu, info.suffix, cell, event, 'last');
        break;
      case 'Enter':
      case ' ':
        pressBarCell(menu, cell);
        break;
      case 'Escape':
        closePopups(menu, 0);
        break;
      default:
        if (!focusByTypedPrefix(cells.map(barItemOf), index, event)) return;
    }
    event.preventDefault();
  }

  function pressBarCell(menu, cell) {
    lastPress = { element: cell, wasOpen: isOpener(menu, cell), pointerType: 'keyboard' };
    barItemOf(cell).click();
  }

  function moveAlongBar(menu, cells, index, openFolder) {
    const cell = cells[(index + cells.length) % cells.length];
    closePopups(menu, 0);
    barItemOf(cell).focus();
    const info = barCells.get(cell);
    if (openFolder && info.kind === 'folder') openTopPopup(menu, info.suffix, cell, null, null);
  }

  // Moves focus to the next entry whose title starts with the keys typed in one run;
  // a key that extends no title starts a new run of its own.
  function focusByTypedPrefix(elements, index, event) {
    const key = event.key;
    if (key.length !== 1 || event.ctrlKey || event.metaKey || event.altKey) return false;
    const lowerKey = key.toLocaleLowerCase();
    const continues = event.timeStamp - typed.at <= TYPE_AHEAD_PAUSE;
    typed.at = event.timeStamp;
    typed.text = continues ? typed.text + lowerKey : lowerKey;
    // A longer prefix may still name the focused entry; a first key moves on from it.
    const found = findByPrefix(elements, typed.text, typed.text.length > 1 ? index : index + 1) ||
      (typed.text.length > 1 && findByPrefix(elements, lowerKey, index + 1));
    if (!found) return false;
    if (found.prefix !== typed.text) typed.text = found.prefix;
    found.element.focus();
    return true;
  }

  function findByPrefix(elements, prefix, from) {
    for (let step = 0; step < elements.length; step += 1) {
      const element = elements[(from + step) % elements.length];
      if (element.textContent.trim().toLocaleLowerCase().startsWith(prefix)) return { element, prefix };
    }
    return null;
  }

  // ---------------------------------------------------------------------------
  // Narrow screens: the bar becomes a panel behind one toggle button

  function addPanelToggle(menu, table) {
    const state = stateOf(menu);
    if (!table.id) table.id = menu.name + '_bar' + state.bars.length;
    const toggle = document.createElement('button');
    toggle.type = 'button';
    toggle.className = String(menu.StylePrefix) + 'MenuToggle';
    toggle.setAttribute('data-tavrin-toggle', menu.name);
    toggle.setAttribute('aria-controls', table.id);
    toggle.setAttribute('aria-expanded', 'false');
    toggle.textContent = menuLabel(menu);
    toggle.hidden = true;
    toggle.addEventListener('click', () => setPanelOpen(menu, table, table.hidden));
    table.before(toggle);
    panelToggles.set(table, toggle);
  }

  // The breakpoint is the bar's --tavrin-breakpoint; "none" keeps the bar at every width.
  function watchLayout(menu, table) {
    const breakpoint = getComputedStyle(table).getPropertyValue('--tavrin-breakpoint').trim();
    const query = breakpoint === '' || breakpoint === 'none'
      ? null
      : window.matchMedia('not all and (min-width: ' + breakpoint + ')');
    const apply = () => setLayout(menu, table, Boolean(query && query.matches));
    if (query) query.addEventListener('change', apply);
    apply();
  }

  function setLayout(menu, table, panel) {
    const state = stateOf(menu);
    closePopups(menu, 0);
    state.panel = panel;
    table.setAttribute('data-tavrin-layout', panel ? 'panel' : 'bar');
    table.setAttribute('role', panel ? 'group' : 'menubar');
    if (panel) table.removeAttribute('aria-orientation');
    else table.setAttribute('aria-orientation', isVerticalBar(menu) ? 'vertical' : 'horizontal');
    topCells(table).forEach((cell, index) => {
      const item = barItemOf(cell);
      setItemRole(item, barCells.get(cell).kind, panel);
      item.tabIndex = panel || index === 0 ? 0 : -1;
    });
    for (const popup of state.popups.values()) setPopupRoles(popup, panel);
    wearTheme(panelToggles.get(table), themeOf(table));
    panelToggles.get(table).hidden = !panel;
    setPanelOpen(menu, table, false);
  }

  function setPanelOpen(menu, table, open) {
    if (!open) closePopups(menu, 0);
    table.hidden = stateOf(menu).panel && !open;
    panelToggles.get(table).setAttribute('aria-expanded', String(open));
  }

  // Closes open panels; focus inside one goes back to its toggle.
  function collapsePanels(menu) {
    const state = stateOf(menu);
    if (!state.panel) return;
    for (const table of state.bars) {
      if (table.hidden) continue;
      const focusInside = table.contains(document.activeElement);
      setPanelOpen(menu, table, false);
      if (focusInside) panelToggles.get(table).focus();
    }
  }

  function setItemRole(element, kind, panel) {
    element.setAttribute('role', panel ? PANEL_ROLES[kind] : 'menuitem');
    if (kind !== 'folder') return;
    if (panel) element.removeAttribute('aria-haspopup');
    else element.setAttribute('aria-haspopup', 'menu');
  }

  function setPopupRoles(popup, panel) {
    popup.element.setAttribute('role', panel ? 'group' : 'menu');
    for (const item of popup.items) {
      setItemRole(item.element, item.kind, panel);
      item.element.tabIndex = panel ? 0 : -1;
    }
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

  function popupFor(menu, suffix, depth, title) {
    const popups = stateOf(menu).popups;
    if (!popups.has(suffix)) popups.set(suffix, buildPopup(menu, suffix, depth, title));
    return popups.get(suffix);
  }

  function popupId(menu, suffix) {
    return menu.name + FOLDER_ID_PREFIX + suffix + '_popup';
  }

  function buildPopup(menu, suffix, depth, title) {
    const array = menu['arMenu' + suffix];
    if (!Array.isArray(array)) {
      throw new Error('TavrinPopUp: the menu "' + menu.name + '" has no array arMenu' + suffix);
    }
    const sp = String(menu.StylePrefix);
    const element = document.createElement('div');
    element.id = popupId(menu, suffix);
    element.className = sp + 'MenuPopup';
    element.setAttribute('data-tavrin-popup', menu.name);
    if (title !== '') element.setAttribute('aria-label', title);
    element.hidden = true;
    const spacing = sizeSetting(menu.PopupSpacing) + 'px';
    // Through a property, so that forced colours can still draw an edge over PopupBorder=0.
    element.style.setProperty('--tavrin-popup-border-width', sizeSetting(menu.PopupBorder) + 'px');
    // The rows' padding is the popup's, not a style of each row's own: rows without one
    // share the style the browser computes for the first, where own styles would not.
    element.style.setProperty('--tavrin-row-padding', sizeSetting(menu.PopupPadding) + 'px');
    element.style.padding = spacing;
    element.style.rowGap = spacing;

    const popup = { menu, suffix, depth, element, items: [], icons: false };
    const records = readRecords(array, suffix.includes('_') ? 0 : LEAD_IN);
    const isSeparator = (record) => !record.isFolder && record.href === '' && record.title === '-';
    // Rows of a popup with icons keep all three cells, whose grid lines the titles up;
    // elsewhere a row has only the cells that show something, which halves what an open styles.
    popup.icons = records.some((record) => !isSeparator(record) && Object.values(iconsOf(menu, record)).some(Boolean));
    if (popup.icons) element.setAttribute('data-tavrin-icons', '');
    records.forEach((record, index) => {
      if (isSeparator(record)) {
        element.appendChild(separator(sp));
        return;
      }
      const item = buildItem(popup, record, suffix + '_' + (index + 1));
      popup.items.push(item);
      element.appendChild(item.element);
    });
    setPopupRoles(popup, stateOf(menu).panel);
    element.addEventListener('mouseover', (event) => onPopupPointerOver(popup, event));
    element.addEventListener('mouseout', (event) => onPopupPointerOut(popup, event));
    element.addEventListener('click', (event) => onPopupClick(popup, event));
    element.addEventListener('keydown', (event) => onPopupKey(popup, event));
    element.addEventListener('focusin', (event) => setItemFocus(event.target, true));
    element.addEventListener('focusout', (event) => onPopupFocusOut(popup, event));
    popupHome(menu).appendChild(element);
    return popup;
  }

  // Popups live right after the bar that opens them, inside the same landmark.
  function popupHome(menu) {
    const state = stateOf(menu);
    const table = state.openBar || state.bars[0];
    if (!table) return document.body;
    let home = popupHomes.get(table);
    if (!home) {
      home = document.createElement('div');
      home.setAttribute('data-tavrin-popups', menu.name);
      table.after(home);
      popupHomes.set(table, home);
    }
    return home;
  }

  const whenIdle = window.requestIdleCallback
    ? (callback) => window.requestIdleCallback(callback, { timeout: 2000 })
    : (callback) => setTimeout(() => callback({ didTimeout: true, timeRemaining: () => 0 }), 1);

  // Every popup is built once the page is idle, a few at a time: then the whole menu's
  // links are in the document for crawlers and for opening in a new tab, and a first
  // open only has to show its popup.
  function buildPopupsWhenIdle(menu) {
    const state = stateOf(menu);
    if (state.unbuilt) return;
    state.unbuilt = state.bars.flatMap(topCells).map((cell) => barCells.get(cell))
      .filter((info) => info.kind === 'folder')
      .map((info) => ({ suffix: info.suffix, depth: 0, title: info.item.textContent.trim() }));
    const buildSome = (deadline) => {
      const built = [];
      do {
        const next = state.unbuilt.shift();
        if (!next || !Array.isArray(menu['arMenu' + next.suffix])) continue;
        const popup = popupFor(menu, next.suffix, next.depth, next.title);
        built.push(popup);
        for (const item of popup.items) {
          if (item.kind === 'folder') state.unbuilt.push({ suffix: item.childSuffix, depth: next.depth + 1, title: item.record.title });
        }
      } while (state.unbuilt.length > 0 && deadline.timeRemaining() > 2);
      if (!state.panel) measureBoxes(menu, built);
      if (state.unbuilt.length > 0) whenIdle(buildSome);
    };
    whenIdle(buildSome);
  }

  // An entry "-" with no link is a dividing line, which the keyboard passes over.
  function separator(sp) {
    const line = document.createElement('div');
    line.className = sp + 'MenuSeparator';
    line.setAttribute('role', 'separator');
    return line;
  }

  function buildItem(popup, record, childSuffix) {
    const menu = popup.menu;
    const kind = record.isFolder ? 'folder' : record.href !== '' ? 'link' : 'disabled';
    const element = document.createElement(record.href !== '' ? 'a' : 'div');
    if (record.href !== '') {
      element.href = record.href;
      if (record.target !== '') {
        element.target = record.target;
        element.rel = 'noopener';
      }
      markCurrentPage(element, record.href);
    }
    if (kind === 'folder') {
      element.setAttribute('aria-expanded', 'false');
      element.setAttribute('aria-controls', popupId(menu, childSuffix));
    }
    if (kind === 'disabled') element.setAttribute('aria-disabled', 'true');

    const { left: leftIcon, right: rightIcon } = iconsOf(menu, record);
    const chevronClass = record.isFolder && !rightIcon ? String(menu.StylePrefix) + 'MenuPopupArrow' : '';
    const shown = [popup.icons, true, popup.icons || chevronClass];
    const cells = shown.map((show) => (show ? element.appendChild(document.createElement('span')) : null));
    if (leftIcon) cells[0].appendChild(iconImage(leftIcon));
    cells[1].textContent = record.title;
    if (rightIcon) cells[2].appendChild(iconImage(rightIcon));
    // The chevron is drawn by the right cell itself, one element less per folder.
    else if (chevronClass) cells[2].setAttribute('aria-hidden', 'true');

    const item = { popup, record, kind, element, cells, chevronClass, childSuffix, hover: false, focus: false, open: false, pressed: false };
    popupItems.set(element, item);
    paintItem(item);
    return item;
  }

  // The icons a popup row shows on either side of its title; '' for none.
  function iconsOf(menu, record) {
    return {
      left: record.img || String(menu.PopupIconLeft),
      right: (record.isFolder && String(menu.PopupExpandedIcon)) || String(menu.PopupIconRight),
    };
  }

  // Drawn for folders that have no right icon of their own, pointing where the folder opens.
  function chevron(sp) {
    const arrow = document.createElement('span');
    arrow.className = sp + 'MenuPopupArrow';
    arrow.setAttribute('aria-hidden', 'true');
    return arrow;
  }

  function iconImage(source) {
    const image = document.createElement('img');
    image.src = source;
    image.alt = '';
    return image;
  }

  function paintItem(item) {
    const state = item.pressed ? 'Click' : item.hover || item.focus || item.open ? 'Over' : '';
    // Closing a popup repaints all its items; only those that change cost a restyle.
    if (item.painted === state) return;
    item.painted = state;
    const classes = itemClasses(item.kind, String(item.popup.menu.StylePrefix), item.record.style, state);
    applyClasses(item.element, item.cells, classes, item.chevronClass);
  }

  function itemOpener(item) {
    return {
      element: item.element,
      focus: () => item.element.focus(),
      setOpen(open) {
        item.open = open;
        item.element.setAttribute('aria-expanded', String(open));
        if (!open) item.element.removeAttribute('data-tavrin-side');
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

  // The popup item under target, in any popup.
  function popupItemOf(target) {
    for (let node = target; node instanceof Element; node = node.parentElement) {
      const item = popupItems.get(node);
      if (item) return item;
    }
    return null;
  }

  // The item of this popup under target; a nested popup shown inside it has items of its own.
  function itemOf(popup, target) {
    for (let node = target; node instanceof Element && node !== popup.element; node = node.parentElement) {
      const item = popupItems.get(node);
      if (item) return item.popup === popup ? item : null;
    }
    return null;
  }

  // The theme set on the bar that opens the menu's popups, and its direction; null without a bar.
  function barTheme(menu) {
    const state = stateOf(menu);
    const bar = state.openBar || state.bars[0];
    return bar ? themeOf(bar) : null;
  }

  // The bar's theme values that an element beside it would not inherit anyway: only
  // those are copied, since custom properties of its own slow down every restyle inside it.
  function themeOf(bar) {
    const style = getComputedStyle(bar);
    const around = bar.parentElement ? getComputedStyle(bar.parentElement) : null;
    const values = THEME_PROPERTIES.map((name) => {
      const value = style.getPropertyValue(name);
      return around && value === around.getPropertyValue(name) ? '' : value;
    });
    return { values, rightToLeft: style.direction === 'rtl' };
  }

  // Popups stand outside the bar, so they take the bar's theme and direction with them;
  // returns whether the popup reads right to left.
  function dressPopup(popup, theme) {
    if (!theme) return isRightToLeft(popup.element);
    wearTheme(popup.element, theme);
    const dir = theme.rightToLeft ? 'rtl' : 'ltr';
    if (popup.element.dir !== dir) popup.element.dir = dir;
    return theme.rightToLeft;
  }

  // Only a changed value is written: each write restyles everything inside the element.
  function wearTheme(element, theme) {
    THEME_PROPERTIES.forEach((name, index) => {
      const value = theme.values[index];
      if (value === element.style.getPropertyValue(name)) return;
      if (value) element.style.setProperty(name, value);
      else element.style.removeProperty(name);
    });
  }

  // What placing a popup reads of the page, all before its first write, so that the
  // layout of the last frame still holds and opening costs no layout of its own.
  function readPlacing(menu, opener, point) {
    return {
      anchor: opener ? opener.getBoundingClientRect() : point,
      fixed: Boolean(opener) && insideFixedBox(opener),
      theme: barTheme(menu),
      view: viewportSize(),
      frame: popupHome(menu).parentElement.getBoundingClientRect(),
    };
  }

  // ---------------------------------------------------------------------------
  // Placing a popup beside what opened it, inside the window, never over it

  function viewportSize() {
    const root = document.compatMode === 'BackCompat' ? document.body : document.documentElement;
    return { width: root.clientWidth, height: root.clientHeight };
  }

  function clamp(value, low, high) {
    return Math.max(low, Math.min(value, high));
  }

  // Where a length goes along one axis next to the span [start, end] (less the overlap
  // pulled back over it): on the preferred side if it fits, else on the other, else
  // on the roomier side cut to the room there.
  function spanNextTo(start, end, overlap, length, limit, forward) {
    const after = end - overlap;
    const before = start + overlap - length;
    const fitsAfter = after + length <= limit;
    const fitsBefore = before >= 0;
    if (forward ? fitsAfter : fitsBefore) return { start: forward ? after : before, length, forward, fits: true };
    if (forward ? fitsBefore : fitsAfter) return { start: forward ? before : after, length, forward: !forward, fits: true };
    const roomAfter = Math.max(0, limit - after);
    const roomBefore = Math.max(0, start + overlap);
    return roomAfter >= roomBefore
      ? { start: after, length: roomAfter, forward: true, fits: false }
      : { start: 0, length: roomBefore, forward: false, fits: false };
  }

  // The popup's box at left 0, top 0 and its full height: where that puts it from the
  // element its popups' holder stands in, which scrolls and sticks with it as a rule,
  // and its size, for the width of window it was measured in.
  function measureBox(element, frame, fixed, viewWidth) {
    const rect = element.getBoundingClientRect();
    return { left: rect.left - frame.left, top: rect.top - frame.top, width: rect.width, height: rect.height, fixed, viewWidth };
  }

  // side 'below' or 'beside'; direction 1 opens rightwards, -1 leftwards; overlap pulls
  // the popup back over its anchor, shift moves it along it; a popup turned back
  // against its direction must stay clear of the popups in avoid, the ones further up
  // its chain, and one with no room beside its parent goes under or over that parent,
  // whose other items stay in reach. Returns the direction taken.
  // view and frame are the window's size and the box of the element the popups' holder
  // stands in, read with the anchor.
  function placePopup(popup, anchor, fixed, { home, side, direction, overlap, shift, avoid = [], parent = anchor, view, frame }) {
    const element = popup.element;
    // The box is measured once: a popup opens with the one layout of the frame that
    // draws it, as a plain CSS menu does.
    const scrollTop = element.hidden ? 0 : element.scrollTop;
    let box = popup.box && popup.box.fixed === fixed && popup.box.viewWidth === view.width ? popup.box : null;
    if (element.parentNode !== home) {
      home.appendChild(element);
      box = null;
    }
    element.removeAttribute('data-tavrin-inline');
    element.removeAttribute('data-tavrin-scrolls');
    element.style.position = fixed ? 'fixed' : '';
    element.style.maxHeight = '';
    if (!box) {
      element.style.left = '0px';
      element.style.top = '0px';
      element.hidden = false;
      box = measureBox(element, frame, fixed, view.width);
      popup.box = box;
    }
    element.hidden = false;
    const origin = { left: frame.left + box.left, top: frame.top + box.top, width: box.width, height: box.height };
    let x;
    let vertical;
    let taken = direction;
    if (side === 'below') {
      x = direction > 0 ? anchor.left + shift : anchor.right - shift - origin.width;
      vertical = spanNextTo(anchor.top, anchor.bottom, overlap, origin.height, view.height, true);
    } else {
      const across = spanNextTo(anchor.left, anchor.right, overlap, origin.width, view.width, direction > 0);
      const height = Math.min(origin.height, view.height);
      const top = clamp(anchor.top + shift, 0, view.height - height);
      const turnedBack = across.forward !== direction > 0;
      if (across.fits && !(turnedBack && overlapsAny(across.start, top, origin.width, height, avoid))) {
        x = across.start;
        taken = across.forward ? 1 : -1;
        vertical = { start: top, length: height };
      } else {
        // No room on either side: a cascade below (or above) the parent, stepped in from
        // the opener's edge, and stepped the other way where the window ends.
        const stepBack = anchor.right - CASCADE_STEP - origin.width;
        const stepOn = anchor.left + CASCADE_STEP;
        x = direction > 0 ? stepOn : stepBack;
        if (x < 0 || x + origin.width > view.width) x = direction > 0 ? stepBack : stepOn;
        vertical = spanNextTo(parent.top, parent.bottom, 0, origin.height, view.height, true);
      }
    }
    x = clamp(x, 0, Math.max(0, view.width - origin.width));
    // Only a popup cut to the window scrolls; one that fits lets the wheel and the finger scroll the page.
    if (vertical.length < origin.height) {
      element.setAttribute('data-tavrin-scrolls', '');
      element.style.maxHeight = vertical.length + 'px';
      if (scrollTop > 0) element.scrollTop = scrollTop;
    }
    element.style.left = x - origin.left + 'px';
    element.style.top = vertical.start - origin.top + 'px';
    popup.expected = { left: x, top: vertical.start, width: origin.width, height: Math.min(origin.height, vertical.length) };
    return taken;
  }

  function isWhereExpected(popup) {
    const rect = popup.element.getBoundingClientRect();
    const expected = popup.expected;
    return Math.abs(rect.left - expected.left) < 1 && Math.abs(rect.top - expected.top) < 1 &&
      Math.abs(rect.width - expected.width) < 1 && Math.abs(rect.height - expected.height) < 1;
  }

  // Boxes measured earlier are checked against the layout of the frame that draws the
  // popups, which that frame needs anyway: when a theme or a font has changed a box
  // since, the open popups are measured and placed again before they are drawn.
  function checkPlacesBeforeDrawing(menu) {
    const state = stateOf(menu);
    if (state.placesChecked) return;
    state.placesChecked = requestAnimationFrame(() => {
      state.placesChecked = 0;
      if (state.panel || state.chain.every((entry) => !entry.popup.expected || isWhereExpected(entry.popup))) return;
      for (const entry of state.chain) entry.popup.box = null;
      for (const entry of state.chain) entry.place();
    });
  }

  // Measures, in one layout, the boxes of popups built but never shown, so that their
  // first open needs no layout of its own.
  function measureBoxes(menu, popups) {
    const home = popupHome(menu);
    const unmeasured = popups.filter((popup) => !popup.box && popup.element.hidden && popup.element.parentNode === home);
    if (unmeasured.length === 0) return;
    const viewWidth = viewportSize().width;
    const frame = home.parentElement.getBoundingClientRect();
    const theme = barTheme(menu);
    for (const popup of unmeasured) {
      dressPopup(popup, theme);
      Object.assign(popup.element.style, { visibility: 'hidden', position: '', left: '0px', top: '0px' });
      popup.element.hidden = false;
    }
    for (const popup of unmeasured) popup.box = measureBox(popup.element, frame, false, viewWidth);
    for (const popup of unmeasured) {
      popup.element.hidden = true;
      popup.element.style.visibility = '';
    }
  }

  function overlapsAny(left, top, width, height, rects) {
    return rects.some((rect) => left < rect.right && rect.left < left + width && top < rect.bottom && rect.top < top + height);
  }

  // In a panel a popup opens in place, right after the entry that opened it.
  function showInline(popup, opener) {
    const element = popup.element;
    for (const property of ['position', 'left', 'top', 'maxHeight']) element.style[property] = '';
    element.removeAttribute('data-tavrin-scrolls');
    element.setAttribute('data-tavrin-inline', '');
    opener.after(element);
    element.hidden = false;
  }

  // Popups opened from a fixed header stay fixed with it instead of scrolling away.
  function insideFixedBox(element) {
    for (let node = element; node instanceof Element; node = node.parentElement) {
      if (getComputedStyle(node).position === 'fixed') return true;
    }
    return false;
  }

  function pointRect(event) {
    const x = event && typeof event.clientX === 'number' ? event.clientX : 0;
    const y = event && typeof event.clientY === 'number' ? event.clientY : 0;
    return { left: x, right: x, top: y, bottom: y };
  }

  function isOnScreen(element) {
    const rect = element.getBoundingClientRect();
    const view = viewportSize();
    return rect.bottom > 0 && rect.right > 0 && rect.top < view.height && rect.left < view.width;
  }

  // An open popup follows its opener when the page (or a box around the bar) scrolls,
  // and closes once the opener has gone from the window.
  function followOpeners(event) {
    for (const menu of menus.values()) {
      const state = stateOf(menu);
      const top = state.chain[0];
      if (!top || state.panel || !top.opener.element) continue;
      if (event && state.chain.some((entry) => entry.popup.element.contains(event.target))) continue;
      if (!isOnScreen(top.opener.element)) {
        closePopups(menu, 0);
        continue;
      }
      for (const entry of state.chain) entry.place();
      checkPlacesBeforeDrawing(menu);
    }
  }

  // ---------------------------------------------------------------------------
  // Opening and closing

  function isOpener(menu, element) {
    return stateOf(menu).chain.some((entry) => entry.opener.element === element);
  }

  // Closes the popups from the given depth on; focus inside them goes back to their opener.
  function closePopups(menu, depth) {
    const state = stateOf(menu);
    const chain = state.chain;
    dropPendingHover(menu);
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
    if (focusInside) closing[0].opener.focus();
    if (chain.length === 0) cancelClose(menu);
  }

  function openTopPopup(menu, suffix, cell, event, focusItem) {
    cancelClose(menu);
    const state = stateOf(menu);
    const popup = popupFor(menu, suffix, 0, cell ? cell.textContent.trim() : '');
    const chain = state.chain;
    if (chain[0] && chain[0].popup !== popup) closePopups(menu, 0);
    if (!chain[0]) {
      state.openBar = (cell && cell.closest('table.Menu')) || state.bars[0] || null;
      const point = pointRect(event);
      const opener = barOpener(cell);
      const entry = { popup, opener, direction: 1, place: null };
      entry.place = () => {
        if (state.panel && cell) {
          dressPopup(popup, barTheme(menu));
          showInline(popup, cell);
          return;
        }
        const { anchor, fixed, theme, view, frame } = readPlacing(menu, cell, point);
        const rightToLeft = dressPopup(popup, theme);
        entry.direction = placePopup(popup, anchor, fixed, {
          home: popupHome(menu),
          side: isVerticalBar(menu) ? 'beside' : 'below',
          direction: rightToLeft ? -1 : 1,
          overlap: integerSetting(menu.MenuChildOverLap),
          shift: integerSetting(menu.MenuChildOffset),
          view,
          frame,
        });
        markSide(popup.element, entry.direction);
      };
      entry.place();
      chain.push(entry);
      opener.setOpen(true);
      checkPlacesBeforeDrawing(menu);
    }
    focusPopupItem(popup, focusItem);
  }

  // What placing a folder's popup reads, with the popups further up its chain to keep clear of.
  function openerGeometry(item) {
    const chain = stateOf(item.popup.menu).chain;
    return {
      ...readPlacing(item.popup.menu, item.element, null),
      avoid: chain.slice(0, item.popup.depth).map((ancestor) => ancestor.popup.element.getBoundingClientRect()),
      parent: item.popup.element.getBoundingClientRect(),
    };
  }

  function openChildPopup(item, focusItem, geometryNow = null) {
    const menu = item.popup.menu;
    const depth = item.popup.depth + 1;
    cancelClose(menu);
    const state = stateOf(menu);
    const chain = state.chain;
    if (chain[depth] && chain[depth].opener.element !== item.element) closePopups(menu, depth);
    const popup = popupFor(menu, item.childSuffix, depth, item.record.title);
    if (!chain[depth]) {
      const parent = chain[depth - 1] || { direction: 1 };
      const opener = itemOpener(item);
      const entry = { popup, opener, direction: parent.direction, place: null };
      // A nested popup keeps the direction its parent took, so a deep menu runs one way.
      let geometry = geometryNow;
      entry.place = () => {
        if (state.panel) {
          dressPopup(popup, barTheme(menu));
          showInline(popup, item.element);
          return;
        }
        const { anchor, fixed, theme, view, frame, avoid, parent: parentRect } = geometry || openerGeometry(item);
        geometry = null;
        dressPopup(popup, theme);
        entry.direction = placePopup(popup, anchor, fixed, {
          home: popupHome(menu),
          side: 'beside',
          direction: parent.direction,
          overlap: integerSetting(menu.PopupChildOverLap),
          shift: integerSetting(menu.PopupChildOffset),
          avoid,
          parent: parentRect,
          view,
          frame,
        });
        // The popup's own folders point the way it went, and so does the folder that opened it.
        markSide(popup.element, entry.direction);
        markSide(item.element, entry.direction);
      };
      entry.place();
      chain.push(entry);
      opener.setOpen(true);
      checkPlacesBeforeDrawing(menu);
    }
    focusPopupItem(popup, focusItem);
  }

  function markSide(element, direction) {
    const side = direction > 0 ? 'right' : 'left';
    if (element.getAttribute('data-tavrin-side') !== side) element.setAttribute('data-tavrin-side', side);
  }

  function focusPopupItem(popup, which) {
    if (!which || popup.items.length === 0) return;
    popup.items[which === 'last' ? popup.items.length - 1 : 0].element.focus();
  }

  function scheduleClose(menu) {
    const state = stateOf(menu);
    clearTimeout(state.closeTimer);
    if (state.chain.length === 0 || state.panel) return;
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
    return state.bars.some((bar) => bar.contains(node) || panelToggles.get(bar).contains(node)) ||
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
      if (insideMenu(menu, event.target)) continue;
      closePopups(menu, 0);
      collapsePanels(menu);
    }
  }, true);

  // Escape closes an open menu from anywhere on the page, then an open panel.
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape' || event.defaultPrevented) return;
    for (const menu of menus.values()) {
      if (stateOf(menu).chain.length > 0) closePopups(menu, 0);
      else collapsePanels(menu);
    }
  });

  document.addEventListener('scroll', followOpeners, { capture: true, passive: true });

  // A new width can move the bar away from its popups; mobile browsers also
  // resize the height while their address bar slides in and out.
  let windowWidth = window.innerWidth;
  window.addEventListener('resize', () => {
    if (window.innerWidth === windowWidth) {
      followOpeners(null);
      return;
    }
    windowWidth = window.innerWidth;
    for (const menu of menus.values()) closePopups(menu, 0);
  });

  // ---------------------------------------------------------------------------
  // Pointer intent: crossing other items on the way into a nested popup keeps it open

  document.addEventListener('mousemove', (event) => {
    const from = lastPointer;
    lastPointer = { x: event.clientX, y: event.clientY };
    for (const menu of menus.values()) {
      const pending = stateOf(menu).pendingHover;
      if (pending && !headingInto(pending.towards.getBoundingClientRect(), from, lastPointer)) hoverPendingItem(menu);
    }
  }, { capture: true, passive: true });

  // Whether a move of the pointer points into rect: where it went lies in the
  // triangle between where it was and the near edge of rect.
  function headingInto(rect, from, to) {
    if (!from || (from.x === to.x && from.y === to.y)) return false;
    const edgeX = from.x <= rect.left ? rect.left : from.x >= rect.right ? rect.right : null;
    if (edgeX === null) return false;
    return insideTriangle(to, from, { x: edgeX, y: rect.top }, { x: edgeX, y: rect.bottom });
  }

  function insideTriangle(point, a, b, c) {
    const side = (u, v) => (v.x - u.x) * (point.y - u.y) - (v.y - u.y) * (point.x - u.x);
    const sides = [side(a, b), side(b, c), side(c, a)];
    return !(sides.some((value) => value < 0) && sides.some((value) => value > 0));
  }

  function deferHover(menu, item, towards) {
    const state = stateOf(menu);
    state.pendingHover = { item, towards, timer: setTimeout(() => hoverPendingItem(menu), POINTER_INTENT_DELAY) };
  }

  function dropPendingHover(menu) {
    const state = stateOf(menu);
    if (!state.pendingHover) return;
    clearTimeout(state.pendingHover.timer);
    state.pendingHover = null;
  }

  function hoverPendingItem(menu) {
    const item = stateOf(menu).pendingHover.item;
    dropPendingHover(menu);
    if (item.hover) hoverItem(item);
  }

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

  // What the pointer's next item needs of the layout, read before anything changes it:
  // the geometry of a folder's popup and the box of the nested popup open beside it.
  function layoutAhead(item, at) {
    const state = stateOf(item.popup.menu);
    const next = state.chain[item.popup.depth + 1];
    return {
      item,
      at,
      geometry: item.kind === 'folder' && !state.panel ? openerGeometry(item) : null,
      nextRect: next && next.opener.element !== item.element ? next.popup.element.getBoundingClientRect() : null,
    };
  }

  // Read as the pointer leaves an item, for the item it enters in the same move.
  let readAhead = null;

  function onPopupPointerOver(popup, event) {
    const menu = popup.menu;
    cancelClose(menu);
    const item = itemOf(popup, event.target);
    if (!item || item.element.contains(event.relatedTarget)) return;
    dropPendingHover(menu);
    const next = stateOf(menu).chain[popup.depth + 1];
    const ahead = readAhead && readAhead.item === item && readAhead.at === event.timeStamp
      ? readAhead
      : layoutAhead(item, event.timeStamp);
    readAhead = null;
    const { geometry, nextRect } = ahead;
    item.hover = true;
    paintItem(item);
    // The pointer enters an item before its move is reported, so the move ends at this event.
    const to = { x: event.clientX, y: event.clientY };
    if (nextRect && headingInto(nextRect, lastPointer, to)) {
      deferHover(menu, item, next.popup.element);
      return;
    }
    hoverItem(item, geometry);
  }

  // What pointing at an item does: a folder opens (unless clicks start the menu or its
  // hook says no), and any other item's nested popup closes.
  function hoverItem(item, geometry = null) {
    const popup = item.popup;
    const menu = popup.menu;
    const state = stateOf(menu);
    if (state.panel) {
      if (item.kind !== 'folder') callHook(menu, 'JsEventItemOnMouseover', item.record);
      return;
    }
    const next = state.chain[popup.depth + 1];
    if (!menu.clickStart && next && next.opener.element !== item.element) closePopups(menu, popup.depth + 1);
    if (item.kind === 'folder') {
      const hook = callHook(menu, 'JsEventFolderOnMouseover', item.record);
      // A page hook may have moved things since the geometry was read.
      if (hook.called ? hook.result : !menu.clickStart) openChildPopup(item, null, hook.called ? null : geometry);
    } else {
      callHook(menu, 'JsEventItemOnMouseover', item.record);
    }
  }

  function onPopupPointerOut(popup, event) {
    const item = itemOf(popup, event.target);
    const entering = popupItemOf(event.relatedTarget);
    readAhead = entering && entering !== item ? layoutAhead(entering, event.timeStamp) : null;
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
    const item = itemOf(popup, event.target);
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
    const panel = stateOf(menu).panel;
    // In a panel a folder is a disclosure: it opens in place and focus stays on it.
    const keyboard = press.pointerType === 'keyboard' && !panel;
    if (item.kind === 'folder') {
      if (!press.wasOpen) {
        openChildPopup(item, keyboard ? 'first' : null);
        callHook(menu, 'JsEventFolderOnClick', record);
        return;
      }
      callHook(menu, 'JsEventFolderOnClick', record);
      if (record.href !== '') {
        closePopups(menu, 0);
        followLink(record.href, record.target);
      } else if (keyboard) {
        focusPopupItem(popupFor(menu, item.childSuffix, item.popup.depth + 1, record.title), 'first');
      } else if (panel || menu.clickStart || press.pointerType !== 'mouse') {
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
    const item = itemOf(popup, event.target);
    if (!item) return;
    const menu = popup.menu;
    if (stateOf(menu).panel) {
      if (event.key !== 'Enter' && event.key !== ' ') return;
      activateItem(item, { element: item.element, wasOpen: item.open, pointerType: 'keyboard' });
      event.preventDefault();
      return;
    }
    const items = popup.items;
    const index = items.indexOf(item);
    const horizontalBar = !isVerticalBar(menu);
    const arrows = inlineArrows(popup.element);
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
      case arrows.forward:
        if (item.kind === 'folder') openChildPopup(item, 'first');
        else if (horizontalBar) moveToNeighbourOfBar(menu, 1);
        else return;
        break;
      case arrows.back:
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
        if (!focusByTypedPrefix(items.map((entry) => entry.element), index, event)) return;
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
  // or a page hook decides (the hook's handler then calls popUp itself). Once a
  // menu started by a click is open, the bar follows the pointer, as desktop menu bars do.
  function folderOver(cell, event, menuName, folderKey, ps, opensOnHover) {
    const menu = menuNamed(menuName);
    const info = barCellInfo(cell);
    if (info && ps !== undefined) info.ps = String(ps);
    cancelClose(menu);
    const state = stateOf(menu);
    if (isOpener(menu, cell)) return;
    if (state.panel) {
      markBarFolder(cell, true);
      return;
    }
    if (!opensOnHover && state.chain.length > 0) {
      menu.popUp(folderKey, event);
      return;
    }
    if (!opensOnHover || String(menu.JsEventFolderOnMouseover) !== '') {
      if (opensOnHover) closePopups(menu, 0);
      markBarFolder(cell, true);
      return;
    }
    menu.popUp(folderKey, event);
  }

  function folderOut(cell, event, menuName) {
    const menu = menuNamed(menuName);
    if (!isOpener(menu, cell)) markBarFolder(cell, false);
    if (!pointerStaysInMenu(menu, event && event.relatedTarget)) scheduleClose(menu);
  }

  // Touch, click-started menus, panels and keys open a folder first; a second
  // activation follows its link, or (with no link) closes it again. A click for a
  // new tab or window on a folder with a link only opens the link there.
  function folderClick(cell, event, menuName, folderKey, ps, opensOnHover) {
    const menu = menuNamed(menuName);
    const info = barCellInfo(cell);
    if (info && ps !== undefined) info.ps = String(ps);
    const press = takePress(cell, event);
    const click = barClick;
    if (click && click.newContext && barCellLink(cell).href !== '') return;
    const panel = stateOf(menu).panel;
    const keyboard = press.pointerType === 'keyboard' && !panel;
    if (!press.wasOpen) {
      if (click) click.suppressLinks = true;
      openTopPopup(menu, folderNumberOf(menu, folderKey), cell, event, keyboard ? 'first' : null);
      return;
    }
    const toggles = panel || !opensOnHover || press.pointerType !== 'mouse';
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
    if (menu && !menu.clickStart && !stateOf(menu).panel) closePopups(menu, 0);
    if (disable === 'disable') return;
    const classes = itemClasses('link', ps ? '' : String(sp === undefined ? '' : sp), ps ? String(ps) : '', 'Over');
    applyClasses(cell, innerCellsOf(cell), classes);
  }

  window.TavrinPopup_toc = TavrinPopup_toc;
  window.TavrinPopup_itemInfo = TavrinPopup_itemInfo;
  window.MenuItemOnMouseOverDefault = MenuItemOnMouseOverDefault;
  for (const [name, fn] of Object.entries(folderFunctions)) window[name] = fn;
})();
