// Share link: the page's address with the wallpaper on screen as its start,
// so that whoever opens it sees the same wallpaper first: ?time= is the clock
// reading its seed picture was reseeded from, ?random-bits= the bits of the
// random source that reseed kept (when not 0: every first wallpaper of a run
// has 0), ?draw-time= the draw time and ?fit= the fit when they are not the
// defaults. Shared through the system's share sheet where the browser has
// one, else copied.
'use strict';

(function () {
  const shared = window.kaleidoscopePage;
  const { status } = shared;

  // Seconds with up to two decimals, as ?draw-time= takes them: 150 -> "1.5".
  const secondsText = (hundredths) => String(hundredths / 100);

  function shareAddress() {
    const { wallpaper, drawTime, fitted } = status;
    // The address without its own parameters; the characters of a time need no escapes.
    const parameters = ['time=' + wallpaper.time];
    if (drawTime && !drawTime.isDefault) {
      parameters.push('draw-time=' + secondsText(drawTime.hundredths));
    }
    if (wallpaper.randomBits !== 0) parameters.push('random-bits=' + wallpaper.randomBits);
    if (fitted && fitted.mode !== 'cover') parameters.push('fit=' + fitted.mode);
    return location.href.split(/[?#]/)[0] + '?' + parameters.join('&');
  }

  async function copy(address) {
    try {
      await navigator.clipboard.writeText(address);
      shared.say('Link copied: it shows this wallpaper first.');
    } catch (error) {
      shared.say('Copy this link to show this wallpaper first:', address);
    }
  }

  document.getElementById('share').addEventListener('click', async () => {
    if (!status.wallpaper) return;
    const address = shareAddress();
    status.sharedAddress = address;
    if (navigator.share) {
      try {
        await navigator.share({ title: document.title, url: address });
        return;
      } catch (error) {
        if (error.name === 'AbortError') return;  // the person changed their mind
      }
    }
    await copy(address);
  });
})();
