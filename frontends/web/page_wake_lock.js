// Stay awake: while the program runs and the page is seen, a screen wake lock
// keeps the screen from dimming. The browser lets go of it when the page is
// hidden; it is taken again when the page is shown, and given back at the end.
// status.wakeLock says how it stands: 'held', 'released', 'refused' (the
// browser said no) or 'unavailable' (no Screen Wake Lock API).
'use strict';

(function () {
  const shared = window.kaleidoscopePage;
  const { status } = shared;
  let lock = null;
  let asking = false;

  const wanted = () => status.state === 'running' && document.visibilityState === 'visible';

  async function hold() {
    if (!('wakeLock' in navigator)) {
      status.wakeLock = 'unavailable';
      return;
    }
    if (lock || asking || !wanted()) return;
    asking = true;
    status.wakeLockRequests += 1;
    try {
      const taken = await navigator.wakeLock.request('screen');
      taken.addEventListener('release', () => {
        if (lock === taken) lock = null;
        status.wakeLock = 'released';
      });
      lock = taken;
      status.wakeLock = 'held';
      // The program may have ended, or the page been hidden, while the browser answered.
      if (!wanted()) letGo();
    } catch (error) {
      status.wakeLock = 'refused';
    } finally {
      asking = false;
    }
  }

  function letGo() {
    if (!lock) return;
    const held = lock;
    lock = null;
    held.release().catch(() => {});
  }

  shared.on('state', () => (wanted() ? hold() : letGo()));
  document.addEventListener('visibilitychange', () => (wanted() ? hold() : letGo()));
})();
