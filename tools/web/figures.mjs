// The web build's figures: download size (raw and gzip), time from navigation to the first drawn
// frame over loopback, and frames per second and frame-time percentiles of an autoplay rally at
// 1280x720 in headless Chromium. Also writes the phone screenshots of the menu and a match.
//   node tools/web/figures.mjs [--seconds S] [--shots DIR]
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

import { desktop, launch, openGame, phone } from './browser.mjs';
import { serve } from './serve.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const site = join(root, 'build', 'web', 'site');
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const seconds = Number(option('--seconds', '10'));
const shots = option('--shots', null);

const mb = (n) => (n / 1e6).toFixed(2) + ' MB';
let raw = 0, gz = 0;
for (const f of readdirSync(site)) {
  const body = readFileSync(join(site, f));
  const z = gzipSync(body, { level: 9 }).length;
  raw += statSync(join(site, f)).size;
  gz += z;
  console.log(`${f.padEnd(18)} ${mb(body.length).padStart(10)} raw ${mb(z).padStart(10)} gzip`);
}
console.log(`${'all'.padEnd(18)} ${mb(raw).padStart(10)} raw ${mb(gz).padStart(10)} gzip`);

const server = await serve(site, 0);
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await launch();
try {
  const first = [];
  for (let i = 0; i < 3; ++i) {
    const context = await browser.newContext(desktop);
    const page = await openGame(context, base);
    first.push(await page.evaluate(() => window.ttPage.firstFrameMs));
    await context.close();
  }
  console.log(`first frame after navigation: ${first.map((v) => v.toFixed(0)).join(', ')} ms`);

  const context = await browser.newContext(desktop);
  const page = await openGame(context, base + '?autoplay&seed=3');
  await page.waitForTimeout(2000);  // the quality ladder settles first, as on the desktop
  const stats = await page.evaluate((s) => new Promise((ok) => {
    const from = window.ttPage.frameTimes.length;
    const work0 = window.ttPage.workMs.length;
    setTimeout(() => {
      const t = window.ttPage.frameTimes.slice(from);
      const gaps = t.slice(1).map((v, i) => v - t[i]).sort((a, b) => a - b);
      const work = window.ttPage.workMs.slice(work0).sort((a, b) => a - b);
      const pick = (a, q) => a[Math.min(a.length - 1, Math.floor(q * a.length))];
      ok({ fps: (t.length - 1) / ((t[t.length - 1] - t[0]) / 1000), p50: pick(gaps, 0.5),
           p99: pick(gaps, 0.99), workP50: pick(work, 0.5), workP99: pick(work, 0.99) });
    }, s * 1000);
  }), seconds);
  console.log(`autoplay rally 1280x720, ${seconds} s: ${stats.fps.toFixed(1)} fps, frame p50 ` +
              `${stats.p50.toFixed(1)} ms, p99 ${stats.p99.toFixed(1)} ms; work p50 ` +
              `${stats.workP50.toFixed(1)} ms, p99 ${stats.workP99.toFixed(1)} ms`);
  await context.close();

  if (shots) {
    const phoneContext = await browser.newContext(phone);
    const menu = await openGame(phoneContext, base);
    await menu.waitForTimeout(1500);
    await menu.screenshot({ path: join(shots, 'screenshot_web_menu.png'), scale: 'css' });
    // A match: the autoplay player on the near side.
    const match = await openGame(phoneContext, base + '?autoplay&seed=3');
    await match.waitForTimeout(4000);
    await match.screenshot({ path: join(shots, 'screenshot_web_match.png'), scale: 'css' });
    await phoneContext.close();
    console.log(`screenshots in ${shots}`);
  }
} finally {
  await browser.close();
  server.close();
}
