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

// The results view as a page of its own: the tables and the chart, styled,
// with no script, for a league to post as its results; there a name picks
// nothing.
export function resultsPage(container, summary) {
  const copy = container.cloneNode(true);
  for (const button of copy.querySelectorAll('td.name button')) button.replaceWith(button.textContent);
  for (const row of copy.querySelectorAll('tr.picked')) row.classList.remove('picked');
  for (const line of copy.querySelectorAll('.line.picked')) line.classList.remove('picked');
  return '<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n' +
    '<meta http-equiv="Content-Security-Policy" content="default-src \'none\'; style-src \'unsafe-inline\'">\n' +
    '<meta name="viewport" content="width=device-width, initial-scale=1">\n' +
    '<meta name="color-scheme" content="light dark">\n' +
    '<title>Season results</title>\n' +
    `<style>\n${pageStyle()}\ntd.name { cursor: auto; }\n</style>\n</head>\n<body>\n<main>\n<h1>Season results</h1>\n` +
    `<p>${escapeHtml(summary)}</p>\n${copy.innerHTML}\n</main>\n</body>\n</html>\n`;
}
