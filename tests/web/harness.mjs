// What the browser tests share: the tally of checks, opening pages, the
// program's state in window.kaleidoscope, the canvas, and native pictures
// to compare it with.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { readPng, writePng } from './png.mjs';

export const kLoadTimeout_ms = 60_000;

const tally = { passes: 0, failures: 0 };
export function check(ok, what, detail = '') {
  if (ok) {
    ++tally.passes;
    console.log(`ok: ${what}`);
  } else {
    ++tally.failures;
    console.log(`FAIL: ${what}${detail ? ': ' + detail : ''}`);
  }
  return ok;
}
export const checksPassed = () => tally.passes;
export const checksFailed = () => tally.failures;

// Runs in every page before its own scripts: counts the timers the page sets and
// the pictures it paints on a canvas, to see when nothing runs.
function countCalls() {
  window.calls = { timers: 0, paints: 0 };
  const setTimer = window.setTimeout;
  window.setTimeout = function (...rest) {
    ++window.calls.timers;
    return setTimer.apply(this, rest);
  };
  const putImageData = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...rest) {
    ++window.calls.paints;
    return putImageData.apply(this, rest);
  };
}

// A new browser context (a fresh profile: no storage, no service worker) with
// `options`, and a page in it at `url` that collects what it logs and throws.
// `route` answers for the requests that match `pattern`, `init` runs in the
// page before its scripts, and `prepare(page)` before the page is opened.
export async function openPage(browser, url, { options = {}, route = null,
                                               pattern = '**/index.html*', init = null,
                                               prepare = null } = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 1000 }, ...options });
  const page = await context.newPage();
  await page.addInitScript(countCalls);
  if (init) await page.addInitScript(init);
  const errors = watchErrors(page);
  if (route) await page.route(pattern, route);
  if (prepare) await prepare(page);
  await page.goto(url);
  return { context, page, errors };
}

export function watchErrors(page) {
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  return errors;
}

// window.kaleidoscope without the list of wallpaper times, which can be long.
export const status = (page) => page.evaluate(() => ({ ...window.kaleidoscope }));
export const calls = (page) => page.evaluate(() => ({ ...window.calls }));
export const textRows = (page) =>
  page.evaluate(() => document.getElementById('text').textContent.split('\n'));

export async function waitForState(page, state, timeout = kLoadTimeout_ms) {
  await page.waitForFunction((wanted) => window.kaleidoscope.state === wanted, state, { timeout });
}

export async function waitForWallpapers(page, count, timeout = kLoadTimeout_ms) {
  await page.waitForFunction((wanted) => window.kaleidoscope.wallpapers >= wanted, count,
                             { timeout });
}

// A canvas's pixels: { width, height, rgba } with rgba a Buffer; the program's own
// screen unless another canvas is named.
export async function canvasPixels(page, id = 'screen') {
  const { width, height, base64 } = await page.evaluate((name) => {
    const element = document.getElementById(name);
    const pixels = element.getContext('2d').getImageData(0, 0, element.width, element.height);
    let binary = '';
    for (let i = 0; i < pixels.data.length; i += 0x8000) {
      binary += String.fromCharCode(...pixels.data.subarray(i, i + 0x8000));
    }
    return { width: pixels.width, height: pixels.height, base64: btoa(binary) };
  }, id);
  return { width, height, rgba: Buffer.from(base64, 'base64') };
}

export const hashOf = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, 16);

// How many pixels of an RGBA canvas differ from an RGB picture, and where the first one is.
export function compareWithPicture(rgba, picture) {
  let differing = 0;
  let first = null;
  for (let i = 0; i < picture.width * picture.height; ++i) {
    const same = rgba[i * 4] === picture.rgb[i * 3] && rgba[i * 4 + 1] === picture.rgb[i * 3 + 1] &&
                 rgba[i * 4 + 2] === picture.rgb[i * 3 + 2] && rgba[i * 4 + 3] === 255;
    if (!same && differing++ === 0) first = i;
  }
  const where = first === null ? '' :
    `${differing} pixels differ, the first at (${first % picture.width}, ` +
    `${Math.floor(first / picture.width)})`;
  return { differing, where };
}

// An opaque RGBA copy of an RGB picture, to compare as a canvas.
export function rgbaOf(picture) {
  const rgba = Buffer.alloc(picture.width * picture.height * 4, 255);
  for (let i = 0; i < picture.width * picture.height; ++i) picture.rgb.copy(rgba, i * 4, i * 3, i * 3 + 3);
  return rgba;
}

// Whether the fitted canvas holds the native headless screen of these options
// ("--time", T, ...) fitted by `mode`, on black, as the rule written out apart
// has it (tests/support/export_check.cpp): { ok, detail }.
export function fittedByTheRule(exe, exportCheck, options, fitted, mode) {
  const folder = mkdtempSync(join(tmpdir(), 'kaleidoscope-web-'));
  try {
    const screen = join(folder, 'screen.png');
    const shown = join(folder, 'fitted.png');
    execFileSync(exe, ['--headless', ...options, '--png', screen]);
    const rgb = Buffer.alloc(fitted.width * fitted.height * 3);
    for (let i = 0; i < fitted.width * fitted.height; ++i) {
      fitted.rgba.copy(rgb, i * 3, i * 4, i * 4 + 3);
    }
    writePng(shown, fitted.width, fitted.height, rgb);
    try {
      execFileSync(exportCheck, ['--live', screen, shown, mode], { stdio: 'pipe' });
      return { ok: true, detail: '' };
    } catch (error) {
      return { ok: false, detail: String(error.stderr || error) };
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The native headless screen after the first wallpaper with these options ("--time", T, ...).
export function nativePicture(exe, options) {
  const folder = mkdtempSync(join(tmpdir(), 'kaleidoscope-web-'));
  try {
    const png = join(folder, 'screen.png');
    execFileSync(exe, ['--headless', ...options, '--png', png]);
    return readPng(png);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// A warm native headless wallpaper from time of day `time`, as the page's are,
// in ms: the difference between a run of 1 and one of 201 wallpapers, the
// quicker of three each.
export function nativeWallpaperMs(exe, time) {
  const kCycles = 200;
  const quickest_ns = (cycles) => {
    let best = Infinity;
    for (let i = 0; i < 3; ++i) {
      const start = process.hrtime.bigint();
      execFileSync(exe, ['--headless', '--time', time, '--draw-time', '0', '--cycles',
                         String(cycles)]);
      best = Math.min(best, Number(process.hrtime.bigint() - start));
    }
    return best;
  };
  return (quickest_ns(kCycles + 1) - quickest_ns(1)) / kCycles / 1e6;
}

// Shows the control bar the way a mouse does, and waits until its buttons take clicks.
export async function revealControls(page) {
  await page.mouse.move(5, 5);
  await page.mouse.move(10, 10);
  await page.waitForFunction(() => getComputedStyle(document.getElementById('controls')).opacity === '1');
}
