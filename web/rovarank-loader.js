// Runs without the page's module: when the module never started (a browser
// without module scripts or WebAssembly, or one that refused to load the
// module, as browsers do for the separate files of the site opened from
// disk), the page says so instead of waiting for a pick it cannot take.
window.addEventListener('load', function () {
  if (document.documentElement.hasAttribute('data-module')) return;
  document.getElementById('folder').disabled = true;
  document.getElementById('status').textContent = 'The page could not start.';
  document.getElementById('diagnostic').textContent =
    'This browser did not run the page\u2019s program, so it cannot read a folder. ' +
    'Open the single file rovarank.html in a current Firefox, Chrome, Edge or Safari.';
});
