'use strict';
// examples/site/default.asp and products.asp (with its shared header), the same bytes from the same menu files.
const { TavrinMenu } = require('./tavrin_menu');

const SETTINGS = { name: 'siteMenu', jsPath: '.', menuPadding: 4, popupPadding: 4, popupLostFocusTimeout: 600 };
const HTML_ESCAPE = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };
const htmlEncode = (text) => text.replace(/[&<>"]/g, (c) => HTML_ESCAPE[c]);
const HEAD = '<meta charset="utf-8">\n<meta name="viewport" content="width=device-width, initial-scale=1">\n';
const LINKS = '<link rel="icon" href="favicon.svg" type="image/svg+xml">\n<link rel="stylesheet" href="TavrinPopUp.css">\n';

function defaultPage(site) {
  const menu = new TavrinMenu(SETTINGS);
  menu.loadXmlFile(`${site}/menu.xml`);
  return '\n<!DOCTYPE html>\n<html lang="en">\n<head>\n' + HEAD +
    '<meta name="description" content="The Tavrin example site: its products, its service and a drop-down menu of both.">\n' +
    '<title>Tavrin example site</title>\n' + LINKS + '</head>\n<body>\n<nav>\n' +
    `${menu.insertJS()}\n${menu.insertMenu()}\n</nav>\n<main>\n<h1>Tavrin example site</h1>\n` +
    '<p>Point at a menu folder to open its popup, or use the arrow keys once the bar has the focus.</p>\n' +
    '</main>\n</body>\n</html>\n';
}

function menuFileFor(language) {
  return ['fr', 'fr-fr', 'fr-be'].includes(language.toLowerCase()) ? '/menus/fr.xml' : '/menus/en.xml';
}

function sections(current) {
  let out = '<ul class="sections">\r\n';
  for (const [section, page] of [['Home', 'default.asp'], ['Products', 'products.asp'], ['Service', 'service.asp']]) {
    out += `<li><a href="${page}"${section === current ? ' aria-current="page"' : ''}>${section}</a></li>\r\n`;
  }
  return out + '</ul>\r\n';
}

function productsPage(site, query) {
  const file = menuFileFor(query.get('lang') ?? '');
  const menu = new TavrinMenu(SETTINGS);
  menu.loadXmlFile(site + file);
  const description = htmlEncode('The products of the Tavrin example site, with a menu in English or French.');
  return `\n\n<!DOCTYPE html>\n<html lang="${file === '/menus/fr.xml' ? 'fr' : 'en'}">\n<head>\n` + HEAD +
    `<meta name="description" content="${description}">\n` +
    `<title>${htmlEncode('Products')} - Tavrin example site</title>\n` + LINKS +
    '<style>\n  /* The section links are targets of 24 px at least, apart from each other */\n' +
    '  ul.sections { display: flex; gap: 8px; padding: 0; list-style: none; }\n' +
    '  ul.sections a { display: inline-block; min-height: 24px; padding: 4px 8px; }\n</style>\n' +
    `</head>\n<body>\n<nav>\n${menu.insertJS()}${menu.insertMenu()}\n</nav>\n<main>\n${sections('Products')}\n\n` +
    '<h1>Products</h1>\n<p>Add <code>?lang=fr</code> to read the menu in French.</p>\n</main>\n</body>\n</html>\n';
}

module.exports = { '/default.asp': defaultPage, '/products.asp': productsPage };
