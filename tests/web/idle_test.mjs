// Idle: over 30 s of a running page, with the marks and the drawing of their
// wallpapers in them, all of Chromium's processes together (the browser, the
// page's renderer, the GPU process and the rest, as Chromium itself counts
// their CPU time) use at most 2 % of a core.
import { check, openPage, status, waitForWallpapers } from './harness.mjs';

const kMeasured_ms = 30_000;
const kMostPercent = 2;

export async function testIdle({ browser, base }) {
  const { context, page, errors } = await openPage(browser, `${base}/index.html?time=12:00:01`);
  await waitForWallpapers(page, 1);  // the clock reads 12:00:03
  // Let the page settle: its bar and hint fade, its compiler is done.
  await page.waitForTimeout(6000);
  const wallpapersBefore = (await status(page)).wallpapers;
  const cdp = await browser.newBrowserCDPSession();
  const cpuTimes = async () => new Map(
    (await cdp.send('SystemInfo.getProcessInfo')).processInfo.map((p) => [p.id, p]));
  const before = await cpuTimes();
  const start_ms = performance.now();
  // Nothing may ask the page anything meanwhile.
  await new Promise((resolve) => setTimeout(resolve, kMeasured_ms));
  const after = await cpuTimes();
  const elapsed_s = (performance.now() - start_ms) / 1000;
  let total_s = 0;
  const byType = {};
  for (const [id, process] of after) {
    const used_s = process.cpuTime - (before.get(id)?.cpuTime ?? 0);
    total_s += used_s;
    byType[process.type] = (byType[process.type] ?? 0) + used_s;
  }
  const percent = (100 * total_s) / elapsed_s;
  const wallpapers = (await status(page)).wallpapers - wallpapersBefore;
  const detail = Object.entries(byType).map(([type, s]) => `${type} ${s.toFixed(2)} s`).join(', ');
  console.log(`IDLE_CPU ${percent.toFixed(2)} ${elapsed_s.toFixed(1)} ${detail}`);
  check(wallpapers >= 2, 'the measured time held marks and their wallpapers',
        `${wallpapers} wallpapers drawn`);
  check(percent <= kMostPercent,
        `a running page uses at most ${kMostPercent} % of a core, marks included`,
        `${percent.toFixed(2)} % (${detail})`);
  check(errors.length === 0, 'the page reported no errors', errors.join('; '));
  await cdp.detach();
  await context.close();
}
