// The book's pages in the browser: the live twins (twin.js's Twins.mount) and the marking of
// the source lines a link names (#original-L12-L20, #twin-L40, #L5-L9).
'use strict';
(function () {
  // A link to some lines of a source: those lines marked and brought into view.
  function markLines() {
    document.querySelectorAll('td.target').forEach(function (c) { c.classList.remove('target'); });
    var m = /^#(?:(original|twin)-)?L(\d+)(?:-L(\d+))?$/.exec(location.hash);
    if (!m) return;
    var prefix = m[1] ? m[1] + '-' : '';
    var first = Number(m[2]), last = Number(m[3] || m[2]);
    var top = null;
    for (var n = first; n <= last; n++) {
      var cell = document.getElementById(prefix + 'L' + n);
      if (!cell) continue;
      cell.classList.add('target');
      if (cell.nextElementSibling) cell.nextElementSibling.classList.add('target');
      if (!top) top = cell;
    }
    if (top) top.scrollIntoView({ block: 'center', inline: 'nearest' });
  }

  // Where twin.js did not load, the place of the picture says so.
  function cannotRun(element) {
    var p = document.createElement('p');
    p.className = 'twin-state failed';
    p.textContent = 'The live twin cannot start: twin.js, the script that runs it, did not load. ' +
      './demos web build writes it into this folder, and ./demos web serves it.';
    element.replaceChildren(p);
  }
  function mount(element, name, options) {
    if (!window.Twins) cannotRun(element);
    else return window.Twins.mount(element, name, options);
  }

  function start() {
    document.querySelectorAll('.twin-mount').forEach(function (element) {
      mount(element, element.dataset.twin);
    });
    // An experiment's variant and an unchanged twin beside it, started by its button.
    document.querySelectorAll('button.run-variant').forEach(function (button) {
      button.addEventListener('click', function () {
        var pair = button.nextElementSibling;
        var places = pair.querySelectorAll('.twin-mount-later');
        pair.hidden = false;
        button.hidden = true;
        // The keys are the chapter's twin's, listed with it above.
        mount(places[0], button.dataset.program, { keys: false });
        mount(places[1], button.dataset.variant, { keys: false });
      });
    });
    markLines();
  }
  window.addEventListener('hashchange', markLines);
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
})();
