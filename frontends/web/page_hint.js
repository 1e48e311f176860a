// The first visit's hint, "Press any key or tap the picture to end", over the
// picture for a few seconds; the browser remembers that it was shown.
'use strict';

(function () {
  const shared = window.kaleidoscopePage;
  const hint = document.getElementById('hint');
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

  let shown = false;
  shared.on('state', (status) => {
    if (status.state === 'running' && !shown && !seen()) {
      shown = true;
      remember();
      hint.hidden = false;
      setTimeout(() => hint.classList.add('gone'), kShown_ms);
    }
    if (status.state === 'ended') hint.hidden = true;
  });
})();
