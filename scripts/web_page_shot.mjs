// Opens the browser build in headless Chromium as a phone would, taps, and
// saves screenshots. usage: node web_page_shot.mjs URL OUT_PREFIX
// Needs playwright-core (NODE_PATH) and Chromium on PATH or in $CHROMIUM.
import { createRequire } from 'node:module';
import { execSync } from 'node:child_process';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');
const [url, out] = process.argv.slice(2);
const browserPath = process.env.CHROMIUM || execSync('command -v chromium', { shell: '/bin/sh' }).toString().trim();

const browser = await chromium.launch({
  executablePath: browserPath,
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--autoplay-policy=user-gesture-required'],
});
const page = await browser.newPage({ viewport: { width: 1280, height: 720 }, hasTouch: true, isMobile: false });
const problems = [];
page.on('console', (m) => console.log(`page: ${m.text()}`));
page.on('pageerror', (e) => problems.push(e.message));
await page.goto(url);
// Running once the loading text is gone and a few frames are drawn.
await page.waitForFunction(() => document.getElementById('status').textContent === '', null, { timeout: 60000 });
await page.waitForTimeout(3000);
await page.screenshot({ path: `${out}_battle.png` });
const soundBefore = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none');
await page.touchscreen.tap(665, 275);  // the build spot right of the pond
await page.waitForTimeout(1500);
await page.screenshot({ path: `${out}_build_menu.png` });
const soundAfter = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none');
console.log(`sound before the tap: ${soundBefore}, after: ${soundAfter}`);

// A phone turned upright: the canvas follows the new shape.
await page.setViewportSize({ width: 480, height: 800 });
await page.waitForTimeout(1500);
await page.screenshot({ path: `${out}_portrait.png` });

// Saved progress reaches IndexedDB and comes back after a reload.
const savedFiles = () => page.evaluate(() => new Promise((resolve, reject) => {
  const open = indexedDB.open('/libsdl');  // the page's file system names its database by the folder
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    try {
      const keys = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
      keys.onsuccess = () => resolve(keys.result.filter((k) => k.endsWith('progress.db')));
      keys.onerror = () => reject(keys.error);
    } catch (e) {
      resolve([]);  // no files stored yet
    }
  };
}));
const before = await savedFiles();
await page.reload();
await page.waitForFunction(() => document.getElementById('status').textContent === '', null, { timeout: 60000 });
const restored = await page.evaluate(() => FS.analyzePath('/libsdl/studio/towerdefence/progress.db').exists);
console.log(`saved progress in IndexedDB: ${before.join(', ') || 'none'}; back after a reload: ${restored}`);
if (!before.length || !restored) problems.push('saved progress did not persist across a reload');
await browser.close();
if (problems.length) {
  console.error(problems.join('\n'));
  process.exit(1);
}
