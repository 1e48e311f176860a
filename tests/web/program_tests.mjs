// The program in the page: the first wallpaper matches the native one pixel
// for pixel, the draw time paces it, a key ends it with the credits, a
// failure is reported, bad parameters are refused, a missing program is told.
import {
  calls, canvasPixels, check, compareWithPicture, nativeWallpaperMs, openPage, status, textRows,
  waitForState, waitForWallpapers,
} from './harness.mjs';

// The first wallpaper matches the native one, and a key ends the program with the credits.
async function testWallpaperAndCredits({ browser, base, time, expected, credits }) {
  const { context, page, errors } = await openPage(browser, `${base}/index.html?time=${time}`);
  await waitForWallpapers(page, 1);
  const canvas = await canvasPixels(page);
  check((await status(page)).wallpapers === 1, 'the canvas was read while the first wallpaper stood');
  check(canvas.width === expected.width && canvas.height === expected.height,
        'canvas is 640 x 480', `${canvas.width} x ${canvas.height}`);
  const { differing, where } = compareWithPicture(canvas.rgba, expected);
  check(differing === 0, 'the first wallpaper matches the native one pixel for pixel', where);
  const distinct = new Set();
  for (let i = 0; i < expected.rgb.length; i += 3) distinct.add(expected.rgb.readUIntBE(i, 3));
  console.log(`   (the wallpaper has ${distinct.size} colours)`);

  const shown = await page.evaluate(() => {
    const box = document.getElementById('fitted').getBoundingClientRect();
    return { width: box.width, height: box.height, viewport: [innerWidth, innerHeight],
             screenShown: document.getElementById('screen').getClientRects().length > 0 };
  });
  check(shown.width === shown.viewport[0] && shown.height === shown.viewport[1] &&
        !shown.screenShown,
        'the fitted picture fills the page, the screen itself is kept unseen',
        JSON.stringify(shown));

  // The first wallpaper took the default draw time of 2 s, from its reseed on.
  const drawn = (await status(page)).wallpaperMs[0];
  check(Math.abs(drawn - 2000) <= 200, 'the first wallpaper is drawn over 2 s', `${drawn} ms`);

  // The wait sleeps until the next mark, and a key wakes it at once.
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
  check(rows[0].trimEnd() === credits[0] && rows[1].trimEnd() === credits[1] &&
        rows.slice(2).every((row) => row.trim() === ''),
        'the two credit lines stand in rows 1 and 2', JSON.stringify(rows.slice(0, 3)));
  check(await page.evaluate(() => document.getElementById('fitted').hidden), 'the picture is gone');
  // No sleep, no poll and no paint after the end.
  const before = await calls(page);
  await page.waitForTimeout(300);
  const later = await calls(page);
  check(later.timers === before.timers && later.paints === before.paints &&
        (await status(page)).wallpapers === after.wallpapers, 'nothing runs after the end',
        JSON.stringify({ before, later }));
  check(errors.length === 0, 'the page reported no errors', errors.join('; '));
  await context.close();
}

// Without a draw time the clock decides alone: the next mark brings the next
// wallpaper, and those that end within the mark's one-second window are
// followed by the next at once. Their times are the speed figure, on a page
// isolated from other origins (timingBase), whose clock counts in microseconds
// rather than tenths of a millisecond.
async function drawInstantly({ browser, timingBase, time }) {
  const { context, page, errors } = await openPage(
    browser, `${timingBase}/index.html?time=${time}&draw-time=0`);
  await waitForWallpapers(page, 2, 20_000);
  await page.waitForTimeout(1500);
  const timings = (await status(page)).wallpaperMs;
  const isolated = await page.evaluate(() => window.crossOriginIsolated);
  await context.close();
  // The first wallpaper runs partly on the browser's baseline compiler. The
  // median, so that a wallpaper that waited for the machine does not decide;
  // the mean of all, the yields to the browser every 50 ms among them; and
  // that of the quickest 95 %, which leaves those out.
  const warm = timings.slice(1).sort((a, b) => a - b);
  const mean = (values) => values.reduce((sum, ms) => sum + ms, 0) / values.length;
  return { first: timings[0], count: warm.length, median: warm[Math.floor(warm.length / 2)],
           mean: mean(warm), quickest: mean(warm.slice(0, Math.ceil(warm.length * 0.95))),
           isolated, errors };
}

// The page's wallpapers against the native ones, timed in turn on a machine
// whose speed swings: native, page, native, page, native, page, native; each
// page run against the mean of the native runs on either side. The run whose
// mean stands in the middle of the three is reported (WALLPAPER_MS), and
// tests/scripts/web.sh holds it to its bound.
async function testInstantDrawing(setup) {
  const kRuns = 3;
  const natives = [nativeWallpaperMs(setup.exe, setup.time)];
  const runs = [];
  for (let i = 0; i < kRuns; ++i) {
    const run = await drawInstantly(setup);
    natives.push(nativeWallpaperMs(setup.exe, setup.time));
    runs.push({ ...run, native: (natives[i] + natives[i + 1]) / 2 });
  }
  check(runs.every((run) => run.count > 2),
        'with ?draw-time=0 wallpapers follow each other within the clock mark',
        runs.map((run) => `${run.count} wallpapers`).join(', '));
  check(runs.every((run) => run.isolated), 'the timed page is isolated from other origins');
  check(runs.every((run) => run.errors.length === 0), 'the page reported no errors',
        runs.flatMap((run) => run.errors).join('; '));
  for (const run of runs) {
    console.log(`   (native ${run.native.toFixed(3)} ms, the page ${run.median.toFixed(3)} ms ` +
                `median, ${run.mean.toFixed(3)} ms mean: ${(run.median / run.native).toFixed(2)}x, ` +
                `${(run.mean / run.native).toFixed(2)}x)`);
  }
  const middle = [...runs].sort((a, b) => a.mean / a.native - b.mean / b.native)[kRuns >> 1];
  console.log(`WALLPAPER_MS ${middle.first.toFixed(1)} ${middle.median.toFixed(3)} ` +
              `${middle.count} ${middle.mean.toFixed(3)} ${middle.quickest.toFixed(3)} ` +
              `${middle.native.toFixed(3)}`);
}

// ?draw-time= spreads the tiles over that many seconds: the build-up takes D
// within a tenth, and the canvas changes tile by tile.
async function testDrawTime({ browser, base, time }) {
  const { context, page, errors } = await openPage(browser,
                                                   `${base}/index.html?time=${time}&draw-time=1.5`);
  await waitForState(page, 'running');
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
  await context.close();
}

// Keys that have no character end the program as well; Shift alone does not.
async function testKeyWithoutCharacter({ browser, base, time, credits }, key) {
  const { context, page, errors } = await openPage(browser, `${base}/index.html?time=${time}`);
  await waitForWallpapers(page, 1);
  await page.keyboard.press('Shift');
  await page.waitForTimeout(100);
  check((await status(page)).state === 'running', 'Shift alone is no keystroke');
  await page.keyboard.press(key);
  await waitForState(page, 'ended');
  const rows = await textRows(page);
  check(rows[0].trimEnd() === credits[0] && (await status(page)).exitCode === 0,
        `${key} ends the program with the credits`);
  check(errors.length === 0, 'the page reported no errors', errors.join('; '));
  await context.close();
}

// Without a canvas there is no 640 x 480 display: the failure report, a key, exit code 255.
async function testFailureReport({ browser, base, time, failureMessage, pressAnyKey }) {
  const withoutCanvas = async (route) => {
    const response = await route.fetch();
    const html = (await response.text()).replace(/<canvas[^>]*><\/canvas>/, '');
    await route.fulfill({ response, body: html });
  };
  const { context, page, errors } = await openPage(browser, `${base}/index.html?time=${time}`,
                                                   { route: withoutCanvas });
  await waitForState(page, 'awaiting key');
  const rows = await textRows(page);
  check(rows[0].trim() === '' && rows[1].trimEnd() === failureMessage &&
        rows[2].trimEnd() === pressAnyKey,
        'a failure is reported on the text screen', JSON.stringify(rows.slice(0, 3)));
  await page.keyboard.press('Enter');
  await waitForState(page, 'ended');
  check((await status(page)).exitCode === 255, 'a failure ends with exit code 255 after a key');
  check(errors.length === 0, 'the page reported no errors', errors.join('; '));
  await context.close();
}

// A NUL is refused with the rest of the value, not cut off; of a parameter given twice
// the last counts.
async function testInvalidParameters({ browser, base }) {
  for (const [query, needle] of [['?time=25:00:00', "invalid time '25:00:00'"],
                                 ['?draw-time=11.01', "invalid draw time '11.01'"],
                                 ['?random-bits=256', "invalid random bits '256'"],
                                 ['?fit=fill', "invalid fit 'fill'"],
                                 ['?time=12:00:01%00junk', "invalid time '12:00:01\\x00junk'"],
                                 ['?draw-time=1%00', "invalid draw time '1\\x00'"],
                                 ['?random-bits=1%00', "invalid random bits '1\\x00'"]]) {
    const { context, page } = await openPage(browser, `${base}/index.html${query}`);
    await waitForState(page, 'ended');
    const rows = await textRows(page);
    check((await status(page)).exitCode === 2 && rows[0].includes(needle),
          `a malformed ${query} is refused`, rows[0]);
    await context.close();
  }
  // A parameter given twice counts as given last, as an option does.
  const drawnOrEnded = (page) => page.waitForFunction(
    () => window.kaleidoscope.wallpapers >= 1 || window.kaleidoscope.state === 'ended', null,
    { timeout: 60_000 });
  const repeated = await openPage(browser, `${base}/index.html?time=25:00:00&time=12:00:01`);
  await drawnOrEnded(repeated.page);
  const first = (await status(repeated.page)).wallpaper;
  check(first?.hundredths === 4_320_100, 'of ?time= given twice the last counts',
        JSON.stringify(first) + ' ' + (await textRows(repeated.page))[0]);
  await repeated.context.close();
  const { context, page } = await openPage(browser, `${base}/index.html?time=12:00:01&time=25:00:00`);
  await drawnOrEnded(page);
  check((await status(page)).exitCode === 2 &&
        (await textRows(page))[0].includes("invalid time '25:00:00'"),
        'a malformed ?time= given last is refused though a good one came first');
  await context.close();
}

// A page whose program cannot load says so instead of staying blank.
async function testMissingProgram({ browser, base }) {
  const missing = (route) => route.fulfill({ status: 404 });
  const { context, page } = await openPage(browser, `${base}/index.html`,
                                           { route: missing, pattern: '**/kaleidoscope.wasm' });
  await waitForState(page, 'ended');
  const rows = await textRows(page);
  check(rows[0].startsWith('kaleidoscope: the program could not run'), 'a missing .wasm is reported',
        rows[0]);
  check(await page.evaluate(() => document.getElementById('start-again').hidden),
        'a program that could not run is not offered to start again');
  await context.close();
}

export async function testProgram(setup) {
  await testWallpaperAndCredits(setup);
  await testInstantDrawing(setup);
  await testDrawTime(setup);
  await testKeyWithoutCharacter(setup, 'ArrowLeft');
  await testKeyWithoutCharacter(setup, 'Shift+F7');
  await testFailureReport(setup);
  await testInvalidParameters(setup);
  await testMissingProgram(setup);
}
