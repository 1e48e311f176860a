// Save picture: the screen as it stands, as a 640 x 480 PNG named after the
// wallpaper's time (kaleidoscope-12-00-01.png). The canvas is copied as it is
// shown, so the program goes on drawing and waiting meanwhile.
'use strict';

(function () {
  const shared = window.kaleidoscopePage;
  const { status, canvas } = shared;
  // Long enough for the browser to have taken the file.
  const kKeepAddress_ms = 60_000;

  function fileName(wallpaper) {
    return 'kaleidoscope-' + wallpaper.time.replaceAll(':', '-') + '.png';
  }

  document.getElementById('save').addEventListener('click', () => {
    if (!status.wallpaper) return;
    const name = fileName(status.wallpaper);
    canvas.toBlob((png) => {
      if (!png) {
        shared.say('The picture could not be saved.');
        return;
      }
      const link = document.createElement('a');
      link.href = URL.createObjectURL(png);
      link.download = name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), kKeepAddress_ms);
    }, 'image/png');
  });
})();
