// The web build's figures on a phone (844x390 CSS px, touch), in headless Chromium against the
// site of build/web/site:
//  - the bytes of a first visit on the wire (everything up to the first frame and the service
//    worker's cache, as Chromium's network log counts them), and the site's files in brotli;
//  - the first drawn frame over a 4G-like line (9 Mbit/s down, 170 ms round trip; CDP's network
//    throttling), a cold visit each time;
//  - frames per second of an autoplay rally at device pixel ratios 3 and 1, one after the other
//    in pairs (3, 1, 3, 1, ...), so that the machine's load falls on both alike;
//  - Lighthouse's mobile run (its default settings: a simulated mid-range phone on slow 4G),
//    with --lighthouse, from the lighthouse package installed beside Playwright.
//   node tools/web/figures.mjs [--runs N] [--seconds S] [--lighthouse] [--shots DIR]
import { execFile, execFileSync } from 'node:child_process';
import { promisify } from 'node:util';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launch, openGame, phone } from './browser.mjs';
import { serve } from './serve.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const site = process.env.TT_WEB_SITE || join(root, 'build', 'web', 'site');
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const runs = Number(option('--runs', '3'));
const seconds = Number(option('--seconds', '6'));
const shots = option('--shots', null);
const mb = (n) => (n / 1e6).toFixed(2) + ' MB';
const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];

// The site's files as served to a browser that takes brotli.
let brotli = 0;
const walk = (dir) => readdirSync(dir).flatMap((f) => {
  const p = join(dir, f);
  return statSync(p).isDirectory() ? walk(p) : [p];
});
for (const f of walk(site).filter((f) => !/\.(br|gz)$/.test(f))) {
  let sent = f;
  try { statSync(f + '.br'); sent = f + '.br'; } catch { /* sent as it is */ }
  brotli += statSync(sent).size;
}
console.log(`site: ${mb(brotli)} in brotli (pictures as they are)`);

const server = await serve(site, 0);
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await launch();
try {
  // A first visit: what goes over the wire until the game draws and the worker has its cache.
  {
    const context = await browser.newContext(phone);
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    let bytes = 0;
    cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
    await page.goto(base);
    await page.waitForFunction(() => window.ttPage && window.ttPage.frames > 5, null, { timeout: 60000 });
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForTimeout(1000);
    console.log(`first visit on the wire: ${mb(bytes)}`);
    await context.close();
  }

  // The first frame on a 4G-like line, a cold visit each time.
  const first = [];
  for (let i = 0; i < runs; ++i) {
    const context = await browser.newContext(phone);
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: 170, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8 });
    await page.goto(base);
    await page.waitForFunction(() => window.ttPage && window.ttPage.firstFrameMs, null, { timeout: 120000 });
    first.push(await page.evaluate(() => window.ttPage.firstFrameMs));
    await context.close();
  }
  console.log(`first frame at 9 Mbit/s, 170 ms: ${first.map((v) => (v / 1000).toFixed(2)).join(', ')} s ` +
              `(median ${(median(first) / 1000).toFixed(2)} s)`);

  // An autoplay rally (a trial run: nothing saved) at ratio 3 and at ratio 1, in turn.
  const rally = async (ratio) => {
    const context = await browser.newContext({ ...phone, deviceScaleFactor: ratio });
    const page = await openGame(context, base + '?scene=GamePlay&autoplay&seed=3');
    await page.waitForTimeout(3000);  // the picture's steps settle first
    const fps = await page.evaluate((s) => new Promise((ok) => {
      const from = window.ttPage.frameTimes.length;
      setTimeout(() => {
        const t = window.ttPage.frameTimes.slice(from);
        ok((t.length - 1) / ((t[t.length - 1] - t[0]) / 1000));
      }, s * 1000);
    }), seconds);
    const canvas = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    await context.close();
    return { fps, canvas };
  };
  const at3 = [], at1 = [];
  let canvas3 = null;
  for (let i = 0; i < runs; ++i) {
    const a = await rally(3);
    canvas3 = a.canvas;
    at3.push(a.fps);
    at1.push((await rally(1)).fps);
  }
  console.log(`rally fps at ratio 3 (canvas ${canvas3.join('x')}): ${at3.map((v) => v.toFixed(1)).join(', ')}; ` +
              `at ratio 1: ${at1.map((v) => v.toFixed(1)).join(', ')}; ` +
              `median ratio ${(median(at3) / median(at1)).toFixed(2)}`);

  if (shots) {
    const context = await browser.newContext({ ...phone, viewport: { width: 390, height: 844 } });
    const page = await context.newPage();
    await page.route(/tabletennis\.\w+\.data$/, () => {});  // held: the notice over the loading bar
    await page.goto(base);
    await page.waitForTimeout(500);
    await page.screenshot({ path: join(shots, 'screenshot_web_portrait.png'), scale: 'css' });
    await context.close();
    const land = await browser.newContext(phone);
    const quit = await openGame(land, base + '?' + new URLSearchParams({
      script: 'frames 1\nclick Canvas/Menu/Exit\nframes 1\nclick ExitCanvas/ExitDialog/Yes\nframes 2\n' }));
    await quit.waitForSelector('#closed', { state: 'visible' });
    await quit.screenshot({ path: join(shots, 'screenshot_web_closed.png'), scale: 'css' });
    const one = await openGame(land, base);
    const two = await land.newPage();
    await two.goto(base);
    await two.waitForSelector('#elsewhere', { state: 'visible' });
    await two.screenshot({ path: join(shots, 'screenshot_web_other_tab.png'), scale: 'css' });
    await one.close();
    await land.close();
    console.log(`screenshots in ${shots}`);
  }
} finally {
  await browser.close();
}

if (args.includes('--lighthouse')) {
  const modules = process.env.TT_WEB_NODE_MODULES || join(root, 'build', 'web-deps', 'npm', 'node_modules');
  const cli = join(modules, 'lighthouse', 'cli', 'index.js');
  const chrome = execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
  const out = mkdtempSync(join(tmpdir(), 'tt-lighthouse-'));
  const scores = [];
  try {
    for (let i = 0; i < runs; ++i) {
      // Not execFileSync: this process's server answers Lighthouse's browser meanwhile.
      await promisify(execFile)(process.execPath, [cli, base, '--quiet', '--output=json', `--output-path=${join(out, 'r.json')}`,
        '--only-categories=performance,accessibility,best-practices',
        '--chrome-flags=--headless=new --no-sandbox --use-angle=swiftshader --enable-unsafe-swiftshader --ignore-gpu-blocklist'],
      { env: { ...process.env, CHROME_PATH: chrome }, maxBuffer: 1 << 26 });
      const r = JSON.parse(readFileSync(join(out, 'r.json'), 'utf8'));
      scores.push({ performance: Math.round(r.categories.performance.score * 100),
                    accessibility: Math.round(r.categories.accessibility.score * 100),
                    best: Math.round(r.categories['best-practices'].score * 100),
                    tbt: r.audits['total-blocking-time'].numericValue });
    }
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
  console.log('lighthouse mobile: ' + scores.map((s) =>
    `performance ${s.performance}, accessibility ${s.accessibility}, best practices ${s.best} ` +
    `(total blocking time ${Math.round(s.tbt)} ms)`).join('; '));
}
server.close();
