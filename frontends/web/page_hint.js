// The first visit's hint, "Press any key or tap the picture to end", over the
// picture for a few seconds, with a line on how the picture fits the screen
// and the other ways it can; the browser remembers that it was shown.
'use strict';

(function () {
  const shared = window.kaleidoscopePage;
  const hint = document.getElementById('hint');
  const fitLine = document.getElementById('hint-fit');
  const kFitLines = {
    cover: 'It fills the screen, cropped at the edges: ?fit=contain shows all of it, ' +
           '?fit=whole in whole pixels.',
    contain: 'It shows all of it, as large as it fits: ?fit=cover fills the screen, ' +
             '?fit=whole keeps whole pixels.',
    whole: 'It shows in whole pixels only: ?fit=cover fills the screen, ' +
           '?fit=contain shows all of it as large as it fits.',
  };
  const kShown_ms = 5000;
  const kRemembered = 'kaleidoscope.hint-shown';

  // Storage may be refused (private windows, some file:// pages): then the hint shows each time.
  function seen() {
    try {
      return localStorage.getItem(kRemembered) !== null;
    } catch (error) {
      return false;
    }
  }
  function remember() {
    try {
      localStorage.setItem(kRemembered, '1');
    } catch (error) {
      // Nothing to keep it in.
    }
  }

  // Once the program runs where it is seen: a page opened in a background tab waits.
  let shown = false;
  function show() {
    if (shown || shared.status.state !== 'running' || document.hidden || seen()) return;
    shown = true;
    remember();
    fitLine.textContent = kFitLines[shared.status.fitted?.mode] || kFitLines.cover;
    hint.hidden = false;
    setTimeout(() => hint.classList.add('gone'), kShown_ms);
  }
  shared.on('state', (status) => {
    show();
    if (status.state === 'ended') hint.hidden = true;
  });
  document.addEventListener('visibilitychange', show);
})();
