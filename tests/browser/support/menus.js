'use strict';
// Menu documents built from plain objects, for fixtures whose size is the point:
// { title, href, target, items: [...] } per entry.
function escapeXml(text) {
  return String(text).replace(/[&<>"]/g, (c) => `&#${c.charCodeAt(0)};`);
}

function itemXml(entry) {
  const fields = ['title', 'href', 'target']
    .filter((field) => entry[field] !== undefined)
    .map((field) => `<${field.toUpperCase()}>${escapeXml(entry[field])}</${field.toUpperCase()}>`);
  const children = (entry.items || []).map(itemXml);
  return `<ITEM>${fields.join('')}${children.join('')}</ITEM>`;
}

function menuXml(entries) {
  return `<?xml version="1.0" encoding="utf-8"?>\n<TREE>${entries.map(itemXml).join('\n')}</TREE>\n`;
}

// count link entries titled "<prefix> 1" ... "<prefix> count".
function links(prefix, count) {
  return Array.from({ length: count }, (_, i) => ({ title: `${prefix} ${i + 1}`, href: `/${prefix.toLowerCase()}-${i + 1}.asp` }));
}

// A chain of folders levels deep, "Level 1" holding "Level 2" and so on, each with a link beside it.
function deepFolder(levels, level = 1) {
  const items = [{ title: `Page ${level}`, href: `/page-${level}.asp` }];
  if (level < levels) items.unshift(deepFolder(levels, level + 1));
  return { title: `Level ${level}`, items };
}

module.exports = { menuXml, links, deepFolder };
