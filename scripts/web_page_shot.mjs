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
         '--disable-component-update', '--disable-sync',
         // A desktop browser's own rule: sound waits for the first gesture on the page.
         '--autoplay-policy=document-user-activation-required'],
});
const page = await browser.newPage({ viewport: { width: 1280, height: 720 }, hasTouch: true, isMobile: false });
const problems = [];
page.on('console', (m) => console.log(`page: ${m.text()}`));
page.on('pageerror', (e) => problems.push(e.message));
// A script the test runs in the page counts as a gesture, so until the tap
// the page is only watched from a script of its own: when its sound context
// is made and in which state, when it starts running, when the first touch
// came, and when the game is up.
await page.addInitScript(() => {
  window.soundLog = { created: '', runningAt: 0, tapAt: 0 };
  const Real = window.AudioContext;
  window.AudioContext = class extends Real {
    constructor(...args) {
      super(...args);
      window.soundLog.created = this.state;
      this.addEventListener('statechange', () => {
        if (this.state === 'running' && !window.soundLog.runningAt) window.soundLog.runningAt = performance.now();
      });
    }
  };
  addEventListener('touchstart', () => { window.soundLog.tapAt ||= performance.now(); }, { capture: true });
  const up = setInterval(() => {
    const status = document.getElementById('status');
    if (status && status.textContent === '' && window.soundLog.created) {
      clearInterval(up);
      console.log('game up');
    }
  }, 100);
});
const up = page.waitForEvent('console', { predicate: (m) => m.text() === 'game up', timeout: 60000 });
await page.goto(url);
await up;
await page.waitForTimeout(3000);  // a few frames drawn
await page.screenshot({ path: `${out}_battle.png` });
await page.touchscreen.tap(665, 275);  // the build spot right of the pond
await page.waitForTimeout(1500);
await page.screenshot({ path: `${out}_build_menu.png` });
// What SDL's mixer hands the browser after the tap, so "running" is shown
// to carry sound too.
const heard = await page.evaluate(() => new Promise((resolve) => {
  const node = Module.SDL2.audio.scriptProcessorNode;
  const mix = node.onaudioprocess;
  const got = { blocks: 0, peak: 0 };
  node.onaudioprocess = (e) => {
    mix(e);
    got.blocks++;
    for (let c = 0; c < e.outputBuffer.numberOfChannels; c++)
      for (const v of e.outputBuffer.getChannelData(c)) got.peak = Math.max(got.peak, Math.abs(v));
  };
  setTimeout(() => resolve(got), 1000);
}));
const log = await page.evaluate(() => window.soundLog);
const startedBy = !log.runningAt ? 'nothing' : log.tapAt && log.runningAt >= log.tapAt
  ? `the tap (${(log.runningAt - log.tapAt).toFixed(0)} ms after it)` : 'no gesture';
console.log(`sound: made ${log.created}, started by ${startedBy}; then ${heard.blocks} blocks in 1 s,` +
            ` peak ${heard.peak.toFixed(3)}`);
if (log.created !== 'suspended' || !startedBy.startsWith('the tap') || !heard.blocks || !heard.peak)
  problems.push('sound did not wait for the first tap and start with it');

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
