// The page around the program: the canvas, the text screen, the key queue and
// the state that tests and curious people can read from window.kaleidoscope.
// It must load before kaleidoscope.js, which reads the Module object set up here.
'use strict';

(function () {
  const kExtendedKey = 0x10000;
  // Scan codes of the keys that give no character.
  const kScanCodes = {
    F1: 0x3b, F2: 0x3c, F3: 0x3d, F4: 0x3e, F5: 0x3f, F6: 0x40, F7: 0x41, F8: 0x42,
    F9: 0x43, F10: 0x44, F11: 0x85, F12: 0x86, Home: 0x47, ArrowUp: 0x48, PageUp: 0x49,
    ArrowLeft: 0x4b, ArrowRight: 0x4d, End: 0x4f, ArrowDown: 0x50, PageDown: 0x51,
    Insert: 0x52, Delete: 0x53,
  };
  const kAltLetterScanCodes = {
    KeyQ: 0x10, KeyW: 0x11, KeyE: 0x12, KeyR: 0x13, KeyT: 0x14, KeyY: 0x15, KeyU: 0x16,
    KeyI: 0x17, KeyO: 0x18, KeyP: 0x19, KeyA: 0x1e, KeyS: 0x1f, KeyD: 0x20, KeyF: 0x21,
    KeyG: 0x22, KeyH: 0x23, KeyJ: 0x24, KeyK: 0x25, KeyL: 0x26, KeyZ: 0x2c, KeyX: 0x2d,
    KeyC: 0x2e, KeyV: 0x2f, KeyB: 0x30, KeyN: 0x31, KeyM: 0x32,
  };
  const kControlCharacters = { Enter: 13, Escape: 27, Backspace: 8, Tab: 9 };

  const status = {
    state: 'loading',  // 'running', 'awaiting key' (a failure report), 'ended'
    exitCode: null,
    wallpapers: 0,
    wallpaperMs: [],  // how long each wallpaper took to draw, in milliseconds
  };
  window.kaleidoscope = status;

  const canvas = document.getElementById('screen');
  const text = document.getElementById('text');
  const keys = [];
  let endAfterKey = null;

  // The key as the program sees it (see WebFrontend::PollKey), or null for a
  // key that gives nothing by itself, such as Shift.
  function keyCode(event) {
    if ((event.key === 'Pause' || event.key === 'Cancel') && event.ctrlKey) return kExtendedKey;
    if (event.key in kScanCodes) return kExtendedKey + kScanCodes[event.key];
    if (event.altKey && event.code in kAltLetterScanCodes) {
      return kExtendedKey + kAltLetterScanCodes[event.code];
    }
    if (event.key in kControlCharacters) return kControlCharacters[event.key];
    if ([...event.key].length !== 1) return null;
    const codePoint = event.key.codePointAt(0);
    if (event.ctrlKey && /^[a-z]$/i.test(event.key)) return codePoint & 0x1f;
    return codePoint;
  }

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
    const code = keyCode(event);
    if (code === null) return;
    event.preventDefault();
    keys.push(code);
  });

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
    takeKey() {
      return keys.length === 0 ? -1 : keys.shift();
    },
    wallpaperFinished(count, ms) {
      status.wallpapers = count;
      status.wallpaperMs.push(ms);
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
  window.Module = {
    page,
    arguments: parameters.has('time') ? [parameters.get('time')] : [],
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
