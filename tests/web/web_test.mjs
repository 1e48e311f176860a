// Drives the browser build in the system's Chromium:
//   CHROMIUM=... CREDIT_LINE_1=... CREDIT_LINE_2=... FAILURE_MESSAGE=... PRESS_ANY_KEY=... \
//     node web_test.mjs URL EXPECTED_PNG TIME
// URL serves the build, EXPECTED_PNG is the native headless screen after the
// first wallpaper from TIME. The texts the page should show come from the
// environment, as tests/scripts/web.sh passes them from the front-end checks.
// Prints one line per check and the wallpaper times; exits non-zero if any
// check fails.
import { chromium } from 'playwright-core';
import { readIndexedPng } from './indexed_png.mjs';

const [base, expectedPng, time] = process.argv.slice(2);
const {
  CHROMIUM: executablePath, CREDIT_LINE_1, CREDIT_LINE_2, FAILURE_MESSAGE, PRESS_ANY_KEY,
} = process.env;
if (!base || !expectedPng || !time || !executablePath || !CREDIT_LINE_1 || !CREDIT_LINE_2 ||
    !FAILURE_MESSAGE || !PRESS_ANY_KEY) {
  console.error('usage: CHROMIUM=/path/to/chromium CREDIT_LINE_1=... CREDIT_LINE_2=... ' +
                'FAILURE_MESSAGE=... PRESS_ANY_KEY=... node web_test.mjs URL EXPECTED_PNG TIME');
  process.exit(2);
}

const kCredits = [CREDIT_LINE_1, CREDIT_LINE_2];
const kLoadTimeout_ms = 60_000;

let failures = 0;
let passes = 0;
function check(ok, what, detail = '') {
  if (ok) {
    ++passes;
    console.log(`ok: ${what}`);
  } else {
    ++failures;
    console.log(`FAIL: ${what}${detail ? ': ' + detail : ''}`);
  }
}

const browser = await chromium.launch({
  executablePath,
  // Playwright adds --no-sandbox unless the sandbox is asked for; root cannot have it.
  chromiumSandbox: process.getuid() !== 0,
  args: ['--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--no-first-run', '--disable-gpu'],
});

// Opens the page, with `route` answering for the files that match `pattern`,
// and collects what it logs and throws.
async function open(query, route = null, pattern = '**/index.html*') {
  const page = await browser.newPage({ viewport: { width: 1280, height: 1000 } });
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  if (route) await page.route(pattern, route);
  await page.goto(`${base}/index.html${query}`);
  return { page, errors };
}

const textRows = (page) => page.evaluate(() => document.getElementById('text').textContent.split('\n'));
const status = (page) => page.evaluate(() => ({ ...window.kaleidoscope }));

async function waitForState(page, state) {
  await page.waitForFunction((wanted) => window.kaleidoscope.state === wanted, state,
                             { timeout: kLoadTimeout_ms });
}

// The first wallpaper matches the native one, a second one follows at the
// clock mark, and a key ends the program with the credits.
async function testWallpaperAndCredits() {
  const { page, errors } = await open(`?time=${time}`);
  await page.waitForFunction(() => window.kaleidoscope.wallpapers >= 1, null,
                             { timeout: kLoadTimeout_ms });
  const canvas = await page.evaluate(() => {
    const element = document.getElementById('screen');
    const pixels = element.getContext('2d').getImageData(0, 0, element.width, element.height);
    return { width: pixels.width, height: pixels.height, wallpapers: window.kaleidoscope.wallpapers,
             rgba: Array.from(pixels.data) };
  });
  const expected = readIndexedPng(expectedPng);
  check(canvas.wallpapers === 1, 'the canvas was read while the first wallpaper stood');
  check(canvas.width === expected.width && canvas.height === expected.height,
        'canvas is 640 x 480', `${canvas.width} x ${canvas.height}`);
  let differing = 0;
  let first = null;
  for (let i = 0; i < expected.width * expected.height; ++i) {
    const same = canvas.rgba[i * 4] === expected.rgb[i * 3] &&
                 canvas.rgba[i * 4 + 1] === expected.rgb[i * 3 + 1] &&
                 canvas.rgba[i * 4 + 2] === expected.rgb[i * 3 + 2] && canvas.rgba[i * 4 + 3] === 255;
    if (!same && differing++ === 0) first = i;
  }
  check(differing === 0, 'the first wallpaper matches the native one pixel for pixel',
        first === null ? '' : `${differing} pixels differ, the first at (${first % 640}, ${Math.floor(first / 640)})`);
  const distinct = new Set();
  for (let i = 0; i < expected.rgb.length; i += 3) {
    distinct.add(expected.rgb.readUIntBE(i, 3));
  }
  console.log(`   (the wallpaper has ${distinct.size} colours)`);

  const scaled = await page.evaluate(() => {
    const element = document.getElementById('screen');
    return { width: element.getBoundingClientRect().width, rendering: getComputedStyle(element).imageRendering };
  });
  check(scaled.width === 1280 && scaled.rendering === 'pixelated',
        'the canvas is scaled by a whole factor with crisp pixels', JSON.stringify(scaled));

  // The first wallpaper took the default draw time of 2 s, from its reseed on.
  const drawn = (await status(page)).wallpaperMs[0];
  check(Math.abs(drawn - 2000) <= 200, 'the first wallpaper is drawn over 2 s', `${drawn} ms`);

  // Count the program's key polls, to see it stop after the end. The wait sleeps until
  // the next mark, and a key wakes it at once.
  await page.evaluate(() => {
    window.polls = 0;
    const takeKey = Module.page.takeKey;
    Module.page.takeKey = () => {
      ++window.polls;
      return takeKey();
    };
  });
  await page.waitForTimeout(200);
  const pressed_ms = Date.now();
  await page.keyboard.press('x');
  await waitForState(page, 'ended');
  const reaction_ms = Date.now() - pressed_ms;
  check(reaction_ms < 300, 'a key during the wait ends the program at once', `${reaction_ms} ms`);
  const rows = await textRows(page);
  const after = await status(page);
  check(after.exitCode === 0, 'a key ends the program with exit code 0', String(after.exitCode));
  check(rows.length === 25 && rows.every((row) => [...row].length === 80),
        'the text screen is 80 x 25', `${rows.length} rows`);
  check(rows[0].trimEnd() === kCredits[0] && rows[1].trimEnd() === kCredits[1] &&
        rows.slice(2).every((row) => row.trim() === ''),
        'the two credit lines stand in rows 1 and 2', JSON.stringify(rows.slice(0, 3)));
  check(await page.evaluate(() => document.getElementById('screen').hidden), 'the canvas is gone');
  await page.evaluate(() => { window.polls = 0; });
  await page.waitForTimeout(300);
  check(await page.evaluate(() => window.polls) === 0 &&
        (await status(page)).wallpapers === after.wallpapers, 'nothing runs after the end');
  check(errors.length === 0, 'the page reported no errors', errors.join('; '));
  await page.close();
}

// Without a draw time the clock decides alone: the next mark brings the next
// wallpaper, and those that end within the mark's one-second window are
// followed by the next at once. Their times are the speed figure.
async function testInstantDrawing() {
  const { page, errors } = await open(`?time=${time}&draw-time=0`);
  await page.waitForFunction(() => window.kaleidoscope.wallpapers >= 2, null, { timeout: 20_000 });
  await page.waitForTimeout(1500);
  const timings = (await status(page)).wallpaperMs;
  check(timings.length > 2, 'with ?draw-time=0 wallpapers follow each other within the clock mark',
        `${timings.length} wallpapers`);
  // The first wallpaper runs partly on the browser's baseline compiler.
  // The median, so that a wallpaper that waited for the machine does not decide.
  const warm = timings.slice(1).sort((a, b) => a - b);
  const median = warm[Math.floor(warm.length / 2)];
  console.log(`WALLPAPER_MS ${timings[0].toFixed(1)} ${median.toFixed(1)} ${warm.length}`);
  check(errors.length === 0, 'the page reported no errors', errors.join('; '));
  await page.close();
}

// ?draw-time= spreads the tiles over that many seconds: the build-up takes D
// within a tenth, and the canvas changes tile by tile.
async function testDrawTime() {
  const { page, errors } = await open(`?time=${time}&draw-time=1.5`);
  await page.waitForFunction(() => window.kaleidoscope.state === 'running', null,
                             { timeout: kLoadTimeout_ms });
  // Count the distinct pictures the canvas shows while the first wallpaper is drawn.
  const pictures = await page.evaluate(async () => {
    const element = document.getElementById('screen');
    const context = element.getContext('2d');
    const seen = new Set();
    while (window.kaleidoscope.wallpapers < 1) {
      const data = context.getImageData(0, 0, element.width, element.height).data;
      let hash = 0;
      for (let i = 0; i < data.length; i += 97) hash = (hash * 31 + data[i]) | 0;
      seen.add(hash);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    return seen.size;
  });
  const drawn = (await status(page)).wallpaperMs[0];
  check(Math.abs(drawn - 1500) <= 150, '?draw-time=1.5 draws the wallpaper over 1.5 s',
        `${drawn} ms`);
  check(pictures >= 8, 'the wallpaper is built up tile by tile', `${pictures} pictures seen`);
  check(errors.length === 0, 'the page reported no errors', errors.join('; '));
  await page.close();
}

// Keys that have no character end the program as well; Shift alone does not.
async function testKeyWithoutCharacter(key) {
  const { page, errors } = await open(`?time=${time}`);
  await page.waitForFunction(() => window.kaleidoscope.wallpapers >= 1, null,
                             { timeout: kLoadTimeout_ms });
  await page.keyboard.press('Shift');
  await page.waitForTimeout(100);
  check((await status(page)).state === 'running', 'Shift alone is no keystroke');
  await page.keyboard.press(key);
  await waitForState(page, 'ended');
  const rows = await textRows(page);
  check(rows[0].trimEnd() === kCredits[0] && (await status(page)).exitCode === 0,
        `${key} ends the program with the credits`);
  check(errors.length === 0, 'the page reported no errors', errors.join('; '));
  await page.close();
}

// Without a canvas there is no 640 x 480 display: the failure report, a key, exit code 255.
async function testFailureReport() {
  const withoutCanvas = async (route) => {
    const response = await route.fetch();
    const html = (await response.text()).replace(/<canvas[^>]*><\/canvas>/, '');
    await route.fulfill({ response, body: html });
  };
  const { page, errors } = await open(`?time=${time}`, withoutCanvas);
  await waitForState(page, 'awaiting key');
  const rows = await textRows(page);
  check(rows[0].trim() === '' && rows[1].trimEnd() === FAILURE_MESSAGE &&
        rows[2].trimEnd() === PRESS_ANY_KEY,
        'a failure is reported on the text screen', JSON.stringify(rows.slice(0, 3)));
  await page.keyboard.press('Enter');
  await waitForState(page, 'ended');
  check((await status(page)).exitCode === 255, 'a failure ends with exit code 255 after a key');
  check(errors.length === 0, 'the page reported no errors', errors.join('; '));
  await page.close();
}

async function testInvalidParameters() {
  // A NUL is refused with the rest of the value, not cut off.
  for (const [query, needle] of [['?time=25:00:00', "invalid time '25:00:00'"],
                                 ['?draw-time=11.01', "invalid draw time '11.01'"],
                                 ['?time=12:00:01%00junk', "invalid time '12:00:01\\x00junk'"],
                                 ['?draw-time=1%00', "invalid draw time '1\\x00'"]]) {
    const { page } = await open(query);
    await waitForState(page, 'ended');
    const rows = await textRows(page);
    check((await status(page)).exitCode === 2 && rows[0].includes(needle),
          `a malformed ${query} is refused`, rows[0]);
    await page.close();
  }
}

// A page whose program cannot load says so instead of staying blank.
async function testMissingProgram() {
  const missing = (route) => route.fulfill({ status: 404 });
  const { page } = await open('', missing, '**/kaleidoscope.wasm');
  await waitForState(page, 'ended');
  const rows = await textRows(page);
  check(rows[0].startsWith('kaleidoscope: the program could not run'), 'a missing .wasm is reported',
        rows[0]);
  await page.close();
}

try {
  await testWallpaperAndCredits();
  await testInstantDrawing();
  await testDrawTime();
  await testKeyWithoutCharacter('ArrowLeft');
  await testKeyWithoutCharacter('Shift+F7');
  await testFailureReport();
  await testInvalidParameters();
  await testMissingProgram();
} catch (error) {
  check(false, 'the run completed', String(error));
} finally {
  await browser.close();
}
console.log(`web: ${passes} checks passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
