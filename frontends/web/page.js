// The page around the program: the canvas, the text screen, the key queue and
// the state that tests and curious people can read from window.kaleidoscope.
// It must load before kaleidoscope.js, which reads the Module object set up here.
'use strict';

(function () {
  const status = {
    state: 'loading',  // 'running', 'awaiting key' (a failure report), 'ended'
    exitCode: null,
    wallpapers: 0,
    wallpaperMs: [],  // how long each of the first kTimedWallpapers took to draw, in ms
  };
  // Enough to see the speed; a fast machine draws some 60 wallpapers in each mark's second.
  const kTimedWallpapers = 1000;
  window.kaleidoscope = status;

  const canvas = document.getElementById('screen');
  const text = document.getElementById('text');
  const keys = [];
  let endAfterKey = null;

  function finish(exitCode) {
    status.state = 'ended';
    status.exitCode = exitCode;
    console.log('kaleidoscope: ended with exit code ' + exitCode);
  }

  function fitToWindow() {
    // Whole device pixels per screen pixel, so that every pixel stays square and sharp.
    const ratio = window.devicePixelRatio || 1;
    const fit = Math.min(window.innerWidth * ratio / 640, window.innerHeight * ratio / 480);
    const scale = Math.max(1, Math.floor(fit)) / ratio;
    document.documentElement.style.setProperty('--scale', String(scale));
  }
  window.addEventListener('resize', fitToWindow);
  fitToWindow();

  window.addEventListener('keydown', (event) => {
    if (status.state === 'awaiting key') {
      event.preventDefault();
      finish(endAfterKey);
      return;
    }
    // Keys typed while the program loads wait for its first poll, as in a keyboard buffer.
    if (status.state !== 'running' && status.state !== 'loading') return;
    // The program makes keystrokes of these (frontends/web/browser_keys.h).
    event.preventDefault();
    keys.push(event);
    wakeSleeper();
  });

  // The program's sleep: a timer, or a key, whichever comes first.
  let wakeSleeper = () => {};

  const page = {
    openGraphics() {
      const context = canvas && canvas.getContext('2d', { alpha: false });
      if (!context) return false;
      page.context = context;
      text.hidden = true;
      canvas.hidden = false;
      return true;
    },
    paint(rgba, width, height) {
      // The picture is painted straight from the program's memory; a new view is
      // needed only when that memory has grown and moved.
      if (!page.picture || page.picture.data.buffer !== rgba.buffer ||
          page.picture.data.byteOffset !== rgba.byteOffset) {
        page.picture = new ImageData(
          new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, width * height * 4), width, height);
      }
      page.context.putImageData(page.picture, 0, 0);
    },
    showText(rows) {
      if (canvas) canvas.hidden = true;
      text.hidden = false;
      text.textContent = rows;
    },
    usageError(message) {
      page.showText(message);
    },
    sleep(ms) {
      return new Promise((resolve) => {
        const timer = setTimeout(done, ms);
        function done() {
          clearTimeout(timer);
          wakeSleeper = () => {};
          resolve();
        }
        wakeSleeper = done;
      });
    },
    // The oldest key event not yet taken, or null.
    takeKey() {
      return keys.length === 0 ? null : keys.shift();
    },
    wallpaperFinished(count, ms) {
      status.wallpapers = count;
      if (status.wallpaperMs.length < kTimedWallpapers) status.wallpaperMs.push(ms);
      console.log('kaleidoscope: wallpaper ' + count + ' drawn in ' + ms.toFixed(1) + ' ms');
    },
    programEnded(exitCode, afterKey) {
      if (!afterKey) {
        finish(exitCode);
        return;
      }
      status.state = 'awaiting key';
      endAfterKey = exitCode;
    },
  };

  const parameters = new URLSearchParams(window.location.search);
  // The page's parameters in the program's own command-line form. The program reads
  // them from here with their lengths (app/web_main.cpp): argv would cut a value at a NUL.
  page.arguments = ['time', 'draw-time']
    .filter((name) => parameters.has(name))
    .map((name) => '--' + name + '=' + parameters.get(name));
  window.Module = {
    page,
    print: (line) => console.log(line),
    printErr: (line) => console.error(line),
    onRuntimeInitialized() {
      status.state = 'running';
    },
    onExit(exitCode) {
      if (status.state === 'running') finish(exitCode);
    },
    // The runtime itself gave up, for instance when the .wasm could not be fetched.
    onAbort(reason) {
      page.showText('kaleidoscope: the program could not run: ' + reason);
      status.state = 'ended';
    },
  };
})();
