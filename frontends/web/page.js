// The page around the program: the canvases, the text screen, the key queue,
// the program's runs, and the state that tests and curious people can read
// from window.kaleidoscope. The page's other scripts (controls, layout, saving,
// sharing, staying awake, offline) reach it through window.kaleidoscopePage.
// It must load before them and before kaleidoscope.js; the program starts once
// the document is read.
'use strict';

(function () {
  const status = {
    state: 'loading',  // 'running', 'awaiting key' (a failure report), 'ended'
    exitCode: null,
    runs: 0,  // how often the program was started in this page (Start again adds one)
    wallpapers: 0,
    wallpaperMs: [],  // how long each of the first kTimedWallpapers took to draw, in ms
    // The wallpaper on screen, from the moment its seed picture is drawn:
    // { number, hundredths, time: 'HH:MM:SS[.cc]', randomBits }.
    wallpaper: null,
    // The draw time in effect: { hundredths, isDefault }, once the program has read it.
    drawTime: null,
    // The picture people see: the fit's mode and the fitted canvas's size in device
    // pixels, { mode, width, height } (page_layout.js), and once painted the part of it
    // the screen shows in, picture: { left, top, right, bottom } (the rest is bars).
    fitted: null,
    sharedAddress: null,  // what Share link last gave (page_share.js)
    wakeLock: null,  // 'held', 'released', 'refused' or 'unavailable' (page_wake_lock.js)
    wakeLockRequests: 0,
  };
  // Enough to see the speed; a fast machine draws some 60 wallpapers in each mark's second.
  const kTimedWallpapers = 1000;
  window.kaleidoscope = status;

  // The program's own 640 x 480 screen, which Save picture saves, and the picture shown.
  const canvas = document.getElementById('screen');
  const fitted = document.getElementById('fitted');
  const text = document.getElementById('text');
  const keys = [];
  let endAfterKey = null;

  const listeners = { state: [], wallpaper: [] };
  function tell(event) {
    for (const listener of listeners[event]) listener(status);
  }
  function setState(state) {
    status.state = state;
    tell('state');
  }

  function finish(exitCode) {
    status.exitCode = exitCode;
    setState('ended');
    console.log('kaleidoscope: ended with exit code ' + exitCode);
  }

  // A keystroke for the program, or the key a failure report waits for.
  function takeKeystroke(event) {
    if (status.state === 'awaiting key') {
      finish(endAfterKey);
      return true;
    }
    // Keys typed while the program loads wait for its first poll, as in a keyboard buffer.
    if (status.state !== 'running' && status.state !== 'loading') return false;
    keys.push(event);
    wakeSleeper();
    return true;
  }

  window.addEventListener('keydown', (event) => {
    // The program makes keystrokes of these (frontends/web/browser_keys.h).
    if (takeKeystroke(event)) event.preventDefault();
  });

  // The program's sleep: a timer, or a key, whichever comes first. While the
  // page is hidden there is no timer: the sleep lasts until the page is shown
  // again, and the program then looks at the clock and picks up from there.
  let wakeSleeper = () => {};
  let sleepTimer = null;
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      clearTimeout(sleepTimer);
      return;
    }
    wakeSleeper();
    if (page.pendingPaint) page.paintNow();
    if (page.pendingFittedPaint) page.paintFittedNow();
  });

  // The turns page.giveTurn waits for, each a message through this channel.
  const turns = new MessageChannel();
  const turnTakers = [];
  turns.port1.onmessage = () => turnTakers.shift()();

  const page = {
    openGraphics() {
      const context = canvas && canvas.getContext('2d', { alpha: false });
      const fittedContext = fitted && fitted.getContext('2d', { alpha: false });
      if (!context || !fittedContext) return false;
      page.context = context;
      page.fittedContext = fittedContext;
      text.hidden = true;
      fitted.hidden = false;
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
      // Nobody sees a hidden page: it is painted when it is shown again.
      page.pendingPaint = document.hidden;
      if (!page.pendingPaint) page.paintNow();
    },
    paintNow() {
      page.pendingPaint = false;
      if (page.picture.data.length !== 0) page.context.putImageData(page.picture, 0, 0);
    },
    // The fitted picture, as large as page_layout.js made its canvas, in device pixels.
    paintFitted(rgba, width, height, shownPart, changed) {
      if (status.fitted) status.fitted.picture = shownPart;
      const picture = page.fittedPicture;
      if (!picture || picture.data.buffer !== rgba.buffer ||
          picture.data.byteOffset !== rgba.byteOffset || picture.width !== width ||
          picture.height !== height) {
        page.fittedPicture = new ImageData(
          new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, width * height * 4), width, height);
      }
      // What changed since the canvas was last painted; all of it after a wait while hidden.
      page.fittedChange = page.pendingFittedPaint ? null : changed;
      page.pendingFittedPaint = document.hidden;
      if (!page.pendingFittedPaint) page.paintFittedNow();
    },
    paintFittedNow() {
      page.pendingFittedPaint = false;
      const picture = page.fittedPicture;
      let change = page.fittedChange;
      if (fitted.width !== picture.width || fitted.height !== picture.height) {
        fitted.width = picture.width;
        fitted.height = picture.height;
        change = null;
      }
      if (!change) change = { left: 0, top: 0, right: picture.width, bottom: picture.height };
      page.fittedContext.putImageData(picture, 0, 0, change.left, change.top,
                                      change.right - change.left, change.bottom - change.top);
    },
    fittedSize() {
      return status.fitted || { width: 0, height: 0 };
    },
    showText(rows) {
      if (fitted) fitted.hidden = true;
      text.hidden = false;
      text.textContent = rows;
    },
    usageError(message) {
      page.showText(message);
    },
    sleep(ms) {
      return new Promise((resolve) => {
        function done() {
          clearTimeout(sleepTimer);
          wakeSleeper = () => {};
          resolve();
        }
        wakeSleeper = done;
        if (!document.hidden) sleepTimer = setTimeout(done, ms);
      });
    },
    // Resolves once the browser has had a turn. A message the page posts to
    // itself comes back as a task after what the browser has waiting (input, a
    // frame), without the 4 ms by which browsers delay a timer set from a timer.
    // A hidden page takes a timer, which browsers there slow down, so that a
    // page nobody sees does not draw at full speed.
    giveTurn() {
      return new Promise((resolve) => {
        if (document.hidden) {
          setTimeout(resolve, 0);
          return;
        }
        turnTakers.push(resolve);
        turns.port2.postMessage(null);
      });
    },
    // The oldest key event not yet taken, or null.
    takeKey() {
      return keys.length === 0 ? null : keys.shift();
    },
    drawTime(hundredths, defaultHundredths) {
      status.drawTime = { hundredths, isDefault: hundredths === defaultHundredths };
    },
    wallpaperSeeded(number, hundredths, randomBits) {
      status.wallpaper = { number, hundredths, time: timeOfDayText(hundredths), randomBits };
      tell('wallpaper');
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
      endAfterKey = exitCode;
      setState('awaiting key');
    },
  };

  // HH:MM:SS, with .cc when the hundredths are not 0: the form ?time= takes.
  function timeOfDayText(hundredths) {
    const two = (n) => String(n).padStart(2, '0');
    const seconds = Math.floor(hundredths / 100);
    const clock = two(Math.floor(seconds / 3600)) + ':' + two(Math.floor(seconds / 60) % 60) +
                  ':' + two(seconds % 60);
    return hundredths % 100 === 0 ? clock : clock + '.' + two(hundredths % 100);
  }

  // The program is compiled once and instantiated for every run. The single-file
  // page carries it inside (build-web.sh --single-file); otherwise it is fetched.
  let compiled = null;
  function compiledProgram() {
    if (!compiled) {
      const inside = document.getElementById('kaleidoscope-wasm');
      const bytes = inside ?
        Promise.resolve(Uint8Array.from(atob(inside.textContent.trim()), (c) => c.charCodeAt(0))) :
        fetch('kaleidoscope.wasm').then((response) => {
          if (!response.ok) throw new Error('kaleidoscope.wasm: ' + response.status);
          return response.arrayBuffer();
        });
      compiled = bytes.then((program) => WebAssembly.compile(program));
    }
    return compiled;
  }

  // The runtime itself gave up, for instance when the .wasm could not be fetched.
  function cannotRun(reason) {
    if (status.state === 'ended') return;
    page.showText('kaleidoscope: the program could not run: ' + reason);
    setState('ended');
  }

  // The page's parameters in the program's own command-line form; a parameter given
  // twice counts as given last, as an option does. The program reads them from
  // page.arguments with their lengths (app/web_main.cpp): argv would cut a value at a NUL.
  function programArguments(names) {
    const parameters = new URLSearchParams(window.location.search);
    return names
      .filter((name) => parameters.has(name))
      .map((name) => '--' + name + '=' + parameters.getAll(name).at(-1));
  }

  function start(names) {
    page.arguments = programArguments(names);
    keys.length = 0;
    endAfterKey = null;
    page.picture = null;
    page.pendingPaint = false;
    page.fittedPicture = null;
    page.pendingFittedPaint = false;
    Object.assign(status, { exitCode: null, wallpapers: 0, wallpaperMs: [], wallpaper: null,
                            drawTime: null });
    status.runs += 1;
    setState('loading');
    createKaleidoscope({
      page,
      print: (line) => console.log(line),
      printErr: (line) => console.error(line),
      instantiateWasm(imports, receiveInstance) {
        compiledProgram()
          .then((program) => WebAssembly.instantiate(program, imports))
          .then((instance) => receiveInstance(instance), (error) => cannotRun(String(error)));
        return {};
      },
      onRuntimeInitialized() {
        setState('running');
      },
      onExit(exitCode) {
        if (status.state === 'running') finish(exitCode);
      },
      onAbort: (reason) => cannotRun(reason),
    }).catch(() => {});  // reported by onAbort
  }

  window.kaleidoscopePage = {
    status,
    canvas,
    fitted,
    text,
    // Calls listener(status) after each change of status.state ('state'), or as each
    // wallpaper's seed picture is drawn ('wallpaper').
    on(event, listener) {
      listeners[event].push(listener);
    },
    // A new size for the fitted canvas: a sleeping program wakes to paint it.
    relayout() {
      wakeSleeper();
    },
    // A keystroke that comes from no key: a tap or a click on the picture is Enter.
    pressKey() {
      takeKeystroke({ key: 'Enter', code: 'Enter', shiftKey: false, ctrlKey: false,
                      altKey: false });
    },
    // After the end: the program again, in this page, from the time of day now.
    startAgain() {
      if (status.state === 'ended' && status.exitCode !== null) start(['draw-time', 'fit']);
    },
  };

  document.addEventListener('DOMContentLoaded',
                            () => start(['time', 'draw-time', 'random-bits', 'fit']));
})();
