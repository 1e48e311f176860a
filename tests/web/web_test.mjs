// Drives the browser build in the system's Chromium:
//   CHROMIUM=... KALEIDOSCOPE=... EXPORT_CHECK=... SITE=... SINGLE_FILE=... CREDIT_LINE_1=... \
//     CREDIT_LINE_2=... FAILURE_MESSAGE=... PRESS_ANY_KEY=... node web_test.mjs URL TIMING_URL TIME
// URL serves the site in the folder SITE (scripts/build-web.sh), TIMING_URL
// the same site isolated from other origins (for the page's finer clock),
// SINGLE_FILE is the same page as one file, KALEIDOSCOPE the native program
// whose headless pictures and speed the page must match, EXPORT_CHECK the
// native check of a fitted picture against the rule, and TIME a time of
// day whose first wallpaper stands for ten seconds. The texts the page should show come from
// the environment, as tests/scripts/web.sh passes them from the front-end
// checks. Prints one line per check, the wallpaper times and the idle CPU
// use; exits non-zero if any check fails.
import { chromium } from 'playwright-core';
import { check, checksFailed, checksPassed, nativePicture } from './harness.mjs';
import { testIdle } from './idle_test.mjs';
import { testPage } from './page_tests.mjs';
import { testProgram } from './program_tests.mjs';

const [base, timingBase, time] = process.argv.slice(2);
const {
  CHROMIUM: executablePath, KALEIDOSCOPE: exe, EXPORT_CHECK: exportCheck, SITE: site,
  SINGLE_FILE: singleFile,
  CREDIT_LINE_1, CREDIT_LINE_2, FAILURE_MESSAGE, PRESS_ANY_KEY,
} = process.env;
if (!base || !timingBase || !time || !executablePath || !exe || !exportCheck || !site ||
    !singleFile || !CREDIT_LINE_1 || !CREDIT_LINE_2 || !FAILURE_MESSAGE || !PRESS_ANY_KEY) {
  console.error('usage: CHROMIUM=... KALEIDOSCOPE=... EXPORT_CHECK=... SITE=... SINGLE_FILE=... ' +
                'CREDIT_LINE_1=... ' +
                'CREDIT_LINE_2=... FAILURE_MESSAGE=... PRESS_ANY_KEY=... ' +
                'node web_test.mjs URL TIMING_URL TIME');
  process.exit(2);
}

const browser = await chromium.launch({
  executablePath,
  // Playwright adds --no-sandbox unless the sandbox is asked for; root cannot have it.
  chromiumSandbox: process.getuid() !== 0,
  args: ['--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--no-first-run', '--disable-gpu'],
});
const setup = {
  browser, base, timingBase, time, exe, exportCheck, site, singleFile,
  expected: nativePicture(exe, ['--time', time]),
  credits: [CREDIT_LINE_1, CREDIT_LINE_2],
  failureMessage: FAILURE_MESSAGE,
  pressAnyKey: PRESS_ANY_KEY,
};
try {
  await testProgram(setup);
  await testPage(setup);
  // Last, with no other page open, so that only its own work is measured.
  await testIdle(setup);
} catch (error) {
  check(false, 'the run completed', error.stack || String(error));
} finally {
  await browser.close();
}
console.log(`web: ${checksPassed()} passed, ${checksFailed()} failed`);
process.exit(checksFailed() === 0 ? 0 : 1);
