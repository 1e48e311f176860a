// The page as people use it: a tap ends the program and Start again runs it
// again, the picture fills every screen as ?fit= says, Save and Share give the wallpaper on
// screen, the page works offline and as one file, it keeps the screen awake
// and rests while hidden, and the first visit shows a hint.
import { readFile, rename, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  calls, canvasPixels, check, compareWithPicture, fittedByTheRule, hashOf, nativePicture,
  openPage, revealControls, rgbaOf, status, textRows, waitForState, waitForWallpapers,
} from './harness.mjs';
import { readPng } from './png.mjs';

const kPhone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true,
                 hasTouch: true };
const kPhoneOnItsSide = { ...kPhone, viewport: { width: 844, height: 390 } };
const kHundredthsAtNoon = 4_320_000;

const centreOf = (box) => [box.x + box.width / 2, box.y + box.height / 2];
const creditsShown = (rows, credits) =>
  rows[0].trimEnd() === credits[0] && rows[1].trimEnd() === credits[1];

// On a touch screen: a tap beside the picture or on a control is no key, a tap
// on the picture ends the program with the credits, and Start again runs it
// again in the same page from the time of day now. (With ?fit=contain, which
// leaves black above and below an upright phone's picture.)
async function testTouch({ browser, base, time, credits }) {
  // The system's share sheet, which headless Chromium lacks, as a stand-in that keeps what it got.
  const shareSheet = () => {
    navigator.share = async (data) => { window.shared = data; };
  };
  const { context, page, errors } = await openPage(browser,
                                                   `${base}/index.html?time=${time}&fit=contain`,
                                                   { options: kPhone, init: shareSheet });
  await waitForWallpapers(page, 1);
  await page.evaluate(() => { window.samePage = true; });
  // Upright, the black above the picture.
  await page.touchscreen.tap(195, 40);
  await page.waitForFunction(() => getComputedStyle(document.getElementById('controls')).opacity === '1');
  for (const control of ['#full-screen', '#share', '#save']) {
    const [x, y] = centreOf(await page.locator(control).boundingBox());
    await page.touchscreen.tap(x, y);
  }
  await page.waitForTimeout(200);
  check((await status(page)).state === 'running',
        'a tap beside the picture or on a control is no key');
  const shared = await page.evaluate(() => window.shared);
  check(shared?.url ===
        `${base}/index.html?time=${(await status(page)).wallpaper.time}&fit=contain`,
        'where the browser has a share sheet, Share link hands the address to it, ' +
        'with the fit when it is not the default', JSON.stringify(shared));

  const [x, y] = centreOf(await page.locator('#fitted').boundingBox());
  await page.touchscreen.tap(x, y);
  await waitForState(page, 'ended', 2000);
  const ended = await status(page);
  check(ended.exitCode === 0 && creditsShown(await textRows(page), credits),
        'a tap on the picture ends the program with the credits and exit code 0');
  check(await page.locator('#start-again').isVisible(), 'after the end the bar offers Start again');

  const tapped_ms = Date.now();
  const [againX, againY] = centreOf(await page.locator('#start-again').boundingBox());
  await page.touchscreen.tap(againX, againY);
  await waitForWallpapers(page, 1);
  const again = await status(page);
  const localHundredths = await page.evaluate(() => {
    const now = new Date();
    return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 100 +
           Math.floor(now.getMilliseconds() / 10);
  });
  const sinceStart = (localHundredths - again.wallpaper.hundredths + 8_640_000) % 8_640_000;
  check(again.state === 'running' && again.runs === 2 && again.exitCode === null &&
        await page.evaluate(() => window.samePage === true),
        'Start again runs the program again without reloading the page', JSON.stringify(again));
  check(sinceStart <= (Date.now() - tapped_ms) / 10 + 100,
        'the second run starts from the time of day, not from ?time=',
        `${again.wallpaper.time}, ${sinceStart} hundredths before now`);
  await page.touchscreen.tap(x, y);
  await waitForState(page, 'ended', 2000);
  check((await status(page)).exitCode === 0 && creditsShown(await textRows(page), credits),
        'the second run ends with a tap as well');
  check(errors.length === 0, 'the page reported no errors', errors.join('; '));
  await context.close();
}

// A picture that covers a touch screen leaves nothing beside it to touch: a touch
// while the bar is down brings it up and is no key; a tap while it is up ends.
async function testTouchOnACoveredScreen({ browser, base, time }) {
  const { context, page, errors } = await openPage(browser, `${base}/index.html?time=${time}`,
                                                   { options: kPhone });
  await waitForWallpapers(page, 1);
  const barShown = () =>
    page.evaluate(() => document.getElementById('controls').classList.contains('shown'));
  await page.waitForFunction(() => !document.getElementById('controls').classList.contains('shown'),
                             null, { timeout: 5000 });
  await page.touchscreen.tap(195, 422);
  await page.waitForTimeout(200);
  check((await status(page)).state === 'running' && await barShown(),
        'on a covered phone a touch brings up the bar and is no key');
  await page.touchscreen.tap(195, 422);
  await waitForState(page, 'ended', 2000);
  check((await status(page)).exitCode === 0, 'a tap while the bar is up ends the program');
  check(errors.length === 0, 'the page reported no errors', errors.join('; '));
  await context.close();
}

// The picture fills the page as ?fit= says, in device pixels: the fitted canvas
// covers the whole viewport (cover, the default) or the part of it that is safe
// from notches (contain, whole), is as many device pixels as it is shown in, and
// holds the screen fitted by the rule written out apart, on black; the browser
// shows those very pixels. A new size (full screen, a turned phone) is painted
// anew at once.
async function testFittedScreens({ browser, base, time, exe, exportCheck }) {
  const notch = { top: 47, left: 0, bottom: 34, right: 0 };
  const cases = [
    { name: '1920 x 1080', options: { viewport: { width: 1920, height: 1080 } },
      screenshot: true },
    { name: '390 x 844 at 3 device pixels a pixel, a phone', options: kPhone, screenshot: true },
    { name: '844 x 390, a phone on its side', options: kPhoneOnItsSide },
    { name: '1366 x 768, contain', options: { viewport: { width: 1366, height: 768 } },
      fit: 'contain', screenshot: true },
    { name: '1440 x 900, whole', options: { viewport: { width: 1440, height: 900 } },
      fit: 'whole' },
    { name: '1280 x 800 at 2 device pixels a pixel, contain',
      options: { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 2 }, fit: 'contain' },
    { name: '400 x 300, smaller than the screen', options: { viewport: { width: 400, height: 300 } } },
    { name: '390 x 844 with a notch and a home bar', options: kPhone, insets: notch },
    { name: '390 x 844 with a notch and a home bar, contain', options: kPhone, insets: notch,
      fit: 'contain' },
  ];
  const fittedChecks = async (page, name, mode, insets) => {
    const shown = await page.evaluate(() => {
      const element = document.getElementById('fitted');
      const box = element.getBoundingClientRect();
      return { left: box.left, top: box.top, width: box.width, height: box.height,
               canvasWidth: element.width, canvasHeight: element.height,
               viewportWidth: innerWidth, viewportHeight: innerHeight, ratio: devicePixelRatio,
               fitted: window.kaleidoscope.fitted };
    });
    const { top = 0, left = 0, bottom = 0, right = 0 } = mode === 'cover' ? {} : insets || {};
    const device = (css) => Math.round(css * shown.ratio);
    const area = [left, top, shown.viewportWidth - right, shown.viewportHeight - bottom].map(device);
    const box = [shown.left, shown.top, shown.left + shown.width, shown.top + shown.height]
      .map(device);
    check(box.every((edge, i) => edge === area[i]) &&
          shown.canvasWidth === area[2] - area[0] && shown.canvasHeight === area[3] - area[1] &&
          shown.fitted.mode === mode && shown.fitted.width === shown.canvasWidth,
          `${name}: the picture is as many device pixels as the ${mode === 'cover' ? 'viewport' : 'safe area'}`,
          JSON.stringify(shown));
    const pixels = await canvasPixels(page, 'fitted');
    const { ok, detail } = fittedByTheRule(exe, exportCheck, ['--time', time], pixels, mode);
    check(ok, `${name}: every device pixel is the screen fitted by the rule (${mode})`, detail);
    return { shown, pixels };
  };
  for (const { name, options, insets, fit, screenshot } of cases) {
    const prepare = insets && (async (page) => {
      const cdp = await page.context().newCDPSession(page);
      await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
    });
    const { context, page, errors } = await openPage(
      browser, `${base}/index.html?time=${time}&draw-time=0${fit ? `&fit=${fit}` : ''}`,
      { options, prepare });
    await waitForWallpapers(page, 1);
    const { shown, pixels } = await fittedChecks(page, name, fit || 'cover', insets);
    if (screenshot) {
      // The picture alone, without the bar and the hint over it.
      await page.addStyleTag({ content: '#controls, #hint { display: none !important; }' });
      const shot = readPng(await page.screenshot({
        clip: { x: shown.left, y: shown.top, width: shown.width, height: shown.height },
        scale: 'device' }));
      const { differing, where } = compareWithPicture(pixels.rgba, shot);
      check(shot.width === pixels.width && differing === 0,
            `${name}: on the screen the browser shows the canvas's pixels unscaled`,
            `${shot.width} x ${shot.height}: ${where}`);
    }
    check(errors.length === 0, `${name}: the page reported no errors`, errors.join('; '));
    await context.close();
  }
  // Full screen or a turned phone gives the page another size: painted anew at once.
  const { context, page } = await openPage(browser, `${base}/index.html?time=${time}`,
                                           { options: { viewport: { width: 1280, height: 1000 } } });
  await waitForWallpapers(page, 1);
  await page.setViewportSize({ width: 1920, height: 1080 });
  await page.waitForFunction(() => document.getElementById('fitted').width === 1920, null,
                             { timeout: 2000 });
  await fittedChecks(page, 'resized from 1280 x 1000 to 1920 x 1080, in the wait', 'cover');
  await context.close();
}

// Save picture gives the screen as a PNG named after the wallpaper, equal to
// the native picture, while the program goes on; Share link gives an address
// that shows the same wallpaper first, for the first wallpaper of a run and
// for a later one.
async function testSaveAndShare({ browser, base, exe }) {
  const start = '12:00:05';
  const { context, page, errors } = await openPage(
    browser, `${base}/index.html?time=${start}&draw-time=1.5`,
    { options: { permissions: ['clipboard-read', 'clipboard-write'] } });
  await waitForWallpapers(page, 1);
  await revealControls(page);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
  const saved = readPng(await download.path());
  const { differing, where } = compareWithPicture(rgbaOf(saved), nativePicture(exe, ['--time', start]));
  check(download.suggestedFilename() === 'kaleidoscope-12-00-05.png',
        'Save picture names the file after the wallpaper', download.suggestedFilename());
  check(saved.width === 640 && saved.height === 480 && saved.opaque && differing === 0,
        'the saved PNG is the native headless picture of that wallpaper', where);
  check((await status(page)).state === 'running', 'saving neither ends nor stops the program');

  const shareAndOpen = async () => {
    await revealControls(page);
    await page.click('#share');
    await page.waitForFunction(() => window.kaleidoscope.sharedAddress !== null);
    const address = await page.evaluate(() => navigator.clipboard.readText());
    const receiver = await context.newPage();
    await receiver.goto(address);
    await waitForWallpapers(receiver, 1);
    return { address, receiver };
  };
  const first = await shareAndOpen();
  check(first.address === `${base}/index.html?time=${start}&draw-time=1.5`,
        'Share link copies the address of the first wallpaper', first.address);
  check(hashOf((await canvasPixels(first.receiver)).rgba) === hashOf((await canvasPixels(page)).rgba),
        'the copied address shows the same wallpaper first');
  await first.receiver.close();

  // The next wallpaper begins at 12:00:11.50, when the mark's window opens.
  await waitForWallpapers(page, 2, 15_000);
  const { wallpaper } = await status(page);
  const later = await shareAndOpen();
  check(wallpaper.time === '12:00:11.50' && wallpaper.randomBits !== 0 &&
        later.address === `${base}/index.html?time=12:00:11.50&draw-time=1.5` +
                          `&random-bits=${wallpaper.randomBits}`,
        'for a later wallpaper the address carries the random bits its reseed kept',
        later.address);
  const native = nativePicture(exe, ['--time', '12:00:11.50', '--random-bits',
                                     String(wallpaper.randomBits)]);
  const received = (await canvasPixels(later.receiver)).rgba;
  check(compareWithPicture(received, native).differing === 0,
        'the receiver draws that wallpaper as the native program does from the address');
  // The tiles leave specks undrawn; there the sender shows the wallpapers before.
  const sender = (await canvasPixels(page)).rgba;
  const background = native.palette.subarray(0, 3);
  let same = 0;
  let otherwise = 0;
  for (let i = 0; i < 640 * 480; ++i) {
    const pixel = received.subarray(i * 4, i * 4 + 3);
    if (pixel.equals(sender.subarray(i * 4, i * 4 + 3))) {
      ++same;
    } else if (!pixel.equals(background)) {
      ++otherwise;
    }
  }
  check(otherwise === 0 && same >= 640 * 480 * 0.8,
        'the receiver shows the sender\'s wallpaper wherever it has drawn',
        `${same} pixels the same, ${otherwise} drawn otherwise`);
  await later.receiver.close();
  // The buttons took no focus: Enter is the program's, not the last button's.
  await page.keyboard.press('Enter');
  await waitForState(page, 'ended', 2000);
  check((await status(page)).sharedAddress === later.address,
        'after clicks on the controls a key still goes to the program');
  check(errors.length === 0, 'the page reported no errors', errors.join('; '));
  await context.close();
}

// After a first visit the page reloads and runs with no network; a new build
// replaces the cache of the last one.
async function testOffline({ browser, base, time, expected, site }) {
  const { context, page, errors } = await openPage(browser,
                                                   `${base}/index.html?time=${time}&draw-time=0`);
  await waitForWallpapers(page, 1);
  const cached = () => page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    const names = await caches.keys();
    const files = names.length === 1 ? await (await caches.open(names[0])).keys() : [];
    return { names, files: files.map((request) => new URL(request.url).pathname) };
  });
  const first = await cached();
  const needed = ['/', '/index.html', '/page.js', '/kaleidoscope.js', '/kaleidoscope.wasm',
                  '/manifest.webmanifest', '/icons/192x192.png'];
  check(first.names.length === 1 && needed.every((file) => first.files.includes(file)),
        'the first visit keeps the page, its scripts and the program', JSON.stringify(first));
  await context.setOffline(true);
  const errorsBefore = errors.length;
  check(await page.evaluate(() => fetch('kaleidoscope.wasm?not-kept').then(() => false, () => true)),
        'with the network gone nothing new can be fetched');
  errors.splice(errorsBefore);  // the browser's report of that failed fetch
  await page.reload();
  await waitForWallpapers(page, 1);
  check(compareWithPicture((await canvasPixels(page)).rgba, expected).differing === 0,
        'offline, the page reloads and draws the wallpaper');
  await context.setOffline(false);

  // A new build: other files, another name. The worker finds it at its next check.
  const worker = join(site, 'service_worker.js');
  const script = join(site, 'page.js');
  const [workerText, scriptText] = await Promise.all([readFile(worker, 'utf8'),
                                                      readFile(script, 'utf8')]);
  try {
    await writeFile(worker, workerText.replace(/^const kBuild = .*;$/m,
                                               "const kBuild = 'a-newer-build';"));
    await writeFile(script, scriptText + '// a newer build\n');
    await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    const onlyNewer = () => page.evaluate(async () => {
      const names = await caches.keys();
      return names.length === 1 && names[0] === 'kaleidoscope-a-newer-build';
    });
    for (const deadline = Date.now() + 10_000; !(await onlyNewer()) && Date.now() < deadline;) {
      await page.waitForTimeout(100);
    }
    const kept = await page.evaluate(async () => {
      const names = await caches.keys();
      const file = names.length === 1 && await (await caches.open(names[0])).match('page.js');
      return { names, text: file ? await file.text() : '' };
    });
    check(kept.names.join() === 'kaleidoscope-a-newer-build' &&
          kept.text.endsWith('// a newer build\n'),
          'a new build replaces the cache of the last one with its own files',
          kept.names.join());
  } finally {
    await Promise.all([writeFile(worker, workerText), writeFile(script, scriptText)]);
  }
  check(errors.length === 0, 'the page reported no errors', errors.join('; '));
  await context.close();
}

// A worker whose install fails, here for a file of its list that has gone from the
// server, leaves no cache behind, neither empty nor with part of the files.
async function testFailedInstall({ browser, base, time, site }) {
  const icon = join(site, 'icons', '512x512.png');
  await rename(icon, icon + '.away');
  try {
    let started = null;
    const watchWorker = (page) => { started = page.context().waitForEvent('serviceworker'); };
    const { context, page } = await openPage(browser, `${base}/index.html?time=${time}`,
                                             { prepare: watchWorker });
    await started;  // the worker ran its install
    const left = await page.evaluate(async () => {
      for (let tries = 0; tries < 100; ++tries) {
        const registration = await navigator.serviceWorker.getRegistration();
        if (!registration?.installing) break;
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      const registration = await navigator.serviceWorker.getRegistration();
      return { active: Boolean(registration?.active || registration?.waiting),
               caches: await caches.keys() };
    });
    check(!left.active && left.caches.length === 0,
          'a worker whose install fails leaves no cache behind', JSON.stringify(left));
    await context.close();
  } finally {
    await rename(icon + '.away', icon);
  }
}

// The single file, opened from disk, fetches nothing and draws the wallpaper.
async function testSingleFile({ browser, singleFile, time, expected }) {
  const fetched = [];
  const { context, page, errors } = await openPage(
    browser, pathToFileURL(singleFile).href + `?time=${time}`,
    { prepare: (page) => page.on('request', (request) => fetched.push(request.url())) });
  await waitForWallpapers(page, 1);
  check(compareWithPicture((await canvasPixels(page)).rgba, expected).differing === 0,
        'the single file opened from file:// draws the exact wallpaper');
  const outside = fetched.filter((url) => !url.startsWith('data:') &&
                                          url.split('?')[0] !== pathToFileURL(singleFile).href);
  check(outside.length === 0, 'the single file needs no other file', outside.join(', '));
  check(errors.length === 0, 'the page reported no errors', errors.join('; '));
  await context.close();
}

// The first visit shows the hint, the next does not; Full screen fills the
// screen and Escape leaves it without ending the program.
async function testHintAndFullScreen({ browser, base, time }) {
  const { context, page, errors } = await openPage(browser, `${base}/index.html?time=${time}`);
  await waitForState(page, 'running');
  const hint = page.locator('#hint');
  const fitLine = await page.locator('#hint-fit').textContent();
  check(await hint.isVisible() &&
        (await page.locator('#hint-end').textContent()) === 'Press any key or tap the picture to end' &&
        fitLine.includes('fills the screen') && fitLine.includes('?fit=contain') &&
        fitLine.includes('?fit=whole'),
        'the first visit shows the hint over the picture, and what the fit does', fitLine);
  await page.waitForFunction(() => getComputedStyle(document.getElementById('hint')).opacity === '0',
                             null, { timeout: 8000 });
  check(true, 'the hint goes after a few seconds');
  // The bar came up as the program started, and nothing has moved since.
  const barShown = () => page.evaluate(() => document.getElementById('controls').classList.contains('shown'));
  check(!(await barShown()), 'the control bar fades after three seconds of stillness');
  await page.mouse.move(200, 200);
  const moved_ms = Date.now();
  check(await barShown(), 'a move of the pointer brings the bar back');
  await page.waitForFunction(() => !document.getElementById('controls').classList.contains('shown'),
                             null, { timeout: 5000 });
  const shown_ms = Date.now() - moved_ms;
  check(shown_ms >= 2900 && shown_ms <= 4000, 'it stays three seconds', `${shown_ms} ms`);

  await revealControls(page);
  await page.click('#full-screen');
  await page.waitForFunction(() => document.fullscreenElement !== null &&
                             document.getElementById('full-screen').textContent === 'Leave full screen',
                             null, { timeout: 2000 });
  const full = await page.evaluate(() => ({
    width: document.getElementById('fitted').getBoundingClientRect().width, viewport: innerWidth }));
  check(full.width === full.viewport,
        'Full screen fills the screen with the picture, and the button says how to leave',
        JSON.stringify(full));
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 2000 });
  await page.waitForTimeout(200);
  check((await status(page)).state === 'running', 'Escape leaves full screen and is no key');
  await page.keyboard.press('Escape');
  await waitForState(page, 'ended', 2000);
  check(true, 'outside full screen Escape is a key');

  await page.reload();
  await waitForState(page, 'running');
  await page.waitForTimeout(300);
  check(!(await hint.isVisible()), 'the next visit shows no hint');
  check(errors.length === 0, 'the page reported no errors', errors.join('; '));
  await context.close();
}

// Playwright keeps every page visible, so the page's visibility is played here
// through document.hidden, document.visibilityState and visibilitychange; a
// page opened with #hidden starts hidden, as a link opened in a background tab.
function playVisibility() {
  let hidden = location.hash === '#hidden';
  Object.defineProperty(Document.prototype, 'hidden', { get: () => hidden });
  Object.defineProperty(Document.prototype, 'visibilityState',
                        { get: () => (hidden ? 'hidden' : 'visible') });
  window.setHidden = (value) => {
    hidden = value;
    document.dispatchEvent(new Event('visibilitychange'));
  };
}

// A wake lock while the program runs and is seen, again after the page was
// hidden, none after the end; while hidden nothing runs, and shown again the
// program picks up from the clock.
async function testAwakeAndHidden({ browser, base }) {
  const { context, page, errors } = await openPage(
    browser, `${base}/index.html?time=12:00:09&draw-time=1`,
    { options: { permissions: ['screen-wake-lock'] }, init: playVisibility });
  await waitForWallpapers(page, 1);  // drawn by 12:00:10.00
  const running = await status(page);
  check(running.wakeLock === 'held' && running.wakeLockRequests === 1,
        'a wake lock is held while the program runs', JSON.stringify(running.wakeLock));
  await page.waitForTimeout(300);
  await page.evaluate(() => window.setHidden(true));
  const before = await calls(page);
  // Hidden across 12:00:11.50, where the next wallpaper would begin.
  await page.waitForTimeout(1700);
  const during = await calls(page);
  const hidden = await status(page);
  check(during.timers === before.timers && during.paints === before.paints &&
        hidden.wallpaper.number === 1,
        'while the page is hidden nothing runs', JSON.stringify({ before, during }));
  check(hidden.wakeLock === 'released', 'the wake lock is let go while hidden');
  // About 12:00:12.00: still inside the mark's window.
  await page.evaluate(() => window.setHidden(false));
  await page.waitForFunction(() => window.kaleidoscope.wallpaper.number === 2, null,
                             { timeout: 2000 });
  const shown = await status(page);
  const intoMinute = shown.wallpaper.hundredths - kHundredthsAtNoon;
  check(intoMinute >= 1150 && intoMinute <= 1250,
        'shown again, the program picks up from the clock with the mark\'s wallpaper',
        shown.wallpaper.time);
  await page.waitForFunction(() => window.kaleidoscope.wakeLock === 'held', null,
                             { timeout: 2000 });
  check((await status(page)).wakeLockRequests === 2, 'shown again, the wake lock is taken again');
  await page.click('#fitted');
  await waitForState(page, 'ended', 2000);
  check((await status(page)).exitCode === 0, 'a click on the picture ends the program');
  await page.waitForFunction(() => window.kaleidoscope.wakeLock === 'released', null,
                             { timeout: 2000 });
  check(true, 'the wake lock is given back at the end');
  check(errors.length === 0, 'the page reported no errors', errors.join('; '));
  await context.close();
}

// What a browser needs to show and install the page: the viewport, a title and
// a description, the icons the program drew, a manifest for full screen on black.
async function testInstallable({ browser, base }) {
  const { context, page } = await openPage(browser, `${base}/index.html`);
  const found = await page.evaluate(async () => {
    const content = (selector) => document.querySelector(selector)?.getAttribute('content') ?? '';
    const size = (href) => new Promise((resolve) => {
      const image = new Image();
      image.onload = () => resolve(`${image.naturalWidth}x${image.naturalHeight}`);
      image.onerror = () => resolve('missing');
      image.src = href;
    });
    const manifestLink = document.querySelector('link[rel=manifest]');
    const manifest = await (await fetch(manifestLink.href)).json();
    const icons = {};
    for (const link of document.querySelectorAll('link[rel=icon], link[rel=apple-touch-icon]')) {
      icons[`${link.rel} ${link.getAttribute('sizes')}`] = await size(link.href);
    }
    for (const icon of manifest.icons) {
      icons[`manifest ${icon.sizes}`] = await size(new URL(icon.src, manifestLink.href).href);
    }
    return { title: document.title, viewport: content('meta[name=viewport]'),
             description: content('meta[name=description]'), manifest, icons };
  });
  check(found.title === 'kaleidoscope' && found.description.length > 20 &&
        found.viewport.includes('width=device-width') && found.viewport.includes('viewport-fit=cover'),
        'the page has a title, a description and a viewport for phones', JSON.stringify(found));
  check(Object.entries(found.icons).every(([name, size]) => name.endsWith(size)) &&
        ['icon 16x16', 'icon 32x32', 'apple-touch-icon 180x180', 'manifest 192x192',
         'manifest 512x512'].every((name) => name in found.icons),
        'the favicons, the touch icon and the manifest\'s icons are there, in their sizes',
        JSON.stringify(found.icons));
  const { manifest } = found;
  check(manifest.name === 'kaleidoscope' && manifest.display === 'fullscreen' &&
        manifest.background_color === '#000000' && manifest.start_url,
        'the manifest asks for full screen on black', JSON.stringify(manifest));
  await context.close();
}

// A page opened where nobody sees it starts the program, which draws nothing
// and sets no timer until the page is shown; then it draws the wallpaper it began.
async function testOpenedHidden({ browser, base, time, expected }) {
  const { context, page, errors } = await openPage(
    browser, `${base}/index.html?time=${time}#hidden`,
    { options: { permissions: ['screen-wake-lock'] }, init: playVisibility });
  await waitForState(page, 'running');
  await page.waitForTimeout(1000);
  const before = await calls(page);
  await page.waitForTimeout(1000);
  const during = await calls(page);
  const hidden = await status(page);
  check(during.timers === before.timers && during.paints === 0 && hidden.wallpapers === 0 &&
        hidden.wakeLockRequests === 0,
        'a page opened hidden paints nothing, sets no timer and takes no wake lock',
        JSON.stringify({ before, during, wakeLockRequests: hidden.wakeLockRequests }));
  await page.evaluate(() => window.setHidden(false));
  await waitForWallpapers(page, 1, 5000);
  check(compareWithPicture((await canvasPixels(page)).rgba, expected).differing === 0,
        'shown, it draws the wallpaper it began');
  await page.waitForFunction(() => window.kaleidoscope.wakeLock === 'held', null,
                             { timeout: 2000 });
  check(true, 'shown, it keeps the screen awake');
  check(errors.length === 0, 'the page reported no errors', errors.join('; '));
  await context.close();
}

export async function testPage(setup) {
  await testInstallable(setup);
  await testTouch(setup);
  await testTouchOnACoveredScreen(setup);
  await testFittedScreens(setup);
  await testSaveAndShare(setup);
  await testOffline(setup);
  await testFailedInstall(setup);
  await testSingleFile(setup);
  await testHintAndFullScreen(setup);
  await testAwakeAndHidden(setup);
  await testOpenedHidden(setup);
}
