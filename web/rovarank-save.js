// Saving: the report, the CSV and the results as a page of their own.

export function download(name, type, bytes) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href));
}

// The rules of the page's own style sheets, for the saved results page.
function pageStyle() {
  return [...document.styleSheets].map((sheet) => {
    try {
      return [...sheet.cssRules].map((rule) => rule.cssText).join('\n');
    } catch {
      return ''; // a sheet the browser keeps closed to scripts
    }
  }).join('\n');
}

const escapeHtml = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
  .replace(/"/g, '&quot;');

/// The results view of page (the document) as a page of its own: the
/// season's title, the rules and the date it was ranked on, the tables and
/// the chart, styled, with no script and no hint that needs one, for a
/// league to post as its results; it prints as the page prints.
export function resultsPage(page, summary) {
  const copy = page.getElementById('results').cloneNode(true);
  for (const button of copy.querySelectorAll('td.name button, th button')) button.replaceWith(...button.childNodes);
  for (const marked of copy.querySelectorAll('.picked, .later')) marked.classList.remove('picked', 'later');
  for (const hint of copy.querySelectorAll('.hint, .chart-controls, .category-pick')) hint.remove();
  // The total and every category, each under its heading, linked from the top.
  for (const part of copy.querySelectorAll('.unpicked')) part.classList.remove('unpicked');
  copy.removeAttribute('data-pick');
  const standings = [...copy.querySelectorAll('section#total, section.category-part')];
  const links = standings.length < 2 ? ''
    : `<nav id="standings-links" aria-label="Standings"><ul>${standings.map((part) =>
      `<li><a href="#${part.id}">${escapeHtml(part.querySelector('h2').textContent)}</a></li>`).join('')}` +
      '</ul></nav>\n';
  const title = page.getElementById('season-title');
  const heading = title.hidden ? 'Season results' : title.textContent;
  const line = (id) => {
    const text = page.getElementById(id).textContent;
    return text === '' ? '' : `<p id="${id}">${escapeHtml(text)}</p>\n`;
  };
  return '<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n' +
    '<meta http-equiv="Content-Security-Policy" content="default-src \'none\'; style-src \'unsafe-inline\'">\n' +
    '<meta name="viewport" content="width=device-width, initial-scale=1">\n' +
    '<meta name="color-scheme" content="light dark">\n' +
    `<title>${escapeHtml(heading)}</title>\n` +
    `<style>\n${pageStyle()}\ntd.name { cursor: auto; }\n</style>\n</head>\n<body>\n<main>\n` +
    `<h1 id="season-title">${escapeHtml(heading)}</h1>\n<p id="saved-summary">${escapeHtml(summary)}</p>\n` +
    `${line('print-head')}${line('rules-used')}${links}<div id="results">${copy.innerHTML}</div>\n` +
    '</main>\n</body>\n</html>\n';
}
