// The web build at home on a phone: what goes over the wire, offline play and installing, one tab
// at a time, the page's edges (quit, back), turning the phone, and address options that never
// touch the saves. Run by tools/web/run_tests.sh after ./web.sh --build-only.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { request } from 'node:http';
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';

import { launchProfile, openGame, phone } from '../../tools/web/browser.mjs';
import { serve } from '../../tools/web/serve.mjs';
import { addressOf, saved, serveSite, site } from './served_site.mjs';

let server, browser, base;
serveSite((s) => ({ server, browser, base } = s));
const url = (params) => addressOf(base, params);
const active = (page, path) => page.evaluate((p) => Module.ccall('tt_web_active', 'number', ['string'], [p]), path);
const scene = (page) => page.evaluate(() => Module.ccall('tt_web_scene', 'string', [], []));
const visible = (page, selector) => page.locator(selector).isVisible();
// A run of a script on the player's real saves, as a test harness hands it in (never from the
// address), up to its first frame.
const openOnSaves = async (context, script) => {
  const page = await context.newPage();
  await page.addInitScript((s) => { window.ttLaunch = { script: s }; }, script);
  await page.goto(base);
  await page.waitForFunction(() => window.ttPage && (window.ttPage.frames > 0 || window.ttPage.error));
  assert.equal(await page.evaluate(() => window.ttPage.error), null);
  return page;
};
const get = (path, headers) => new Promise((ok, fail) => {
  const req = request(base + path.replace(/^\//, ''), { headers }, (res) => {
    const parts = [];
    res.on('data', (d) => parts.push(d));
    res.on('end', () => ok({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
  });
  req.on('error', fail);
  req.end();
});

// The menu's rewarded video, watched to the end: 1000 coins.
const video = 'frames 1\nclick Canvas/Menu/WatchVideo\nframes 1\n' +
              'click AdEmpty/CustomCanvas/Panel/RewardDialog/Button_Yes\nframes 3\n';
const videoDone = async (page) => {
  await page.waitForSelector('.tt-card[data-kind="video"]');
  await page.waitForSelector('.tt-card[data-kind="video"]', { state: 'detached', timeout: 10000 });
  await page.waitForFunction(() => Module.ccall('tt_web_saved', 'number', ['string'], ['coins']) >= 1000);
};

describe('the download', () => {
  test('each file goes out in the best accepted encoding, and only hashed names are kept for good', async () => {
    const game = readdirSync(site).filter((f) => /^tabletennis\.[0-9a-f]{12}\.(js|wasm|data)$/.test(f));
    assert.equal(game.length, 3, `the game's files under hashed names: ${game}`);
    for (const file of [...game, 'index.html']) {
      const plain = readFileSync(join(site, file));
      const br = await get(file, { 'Accept-Encoding': 'gzip, deflate, br' });
      assert.equal(br.headers['content-encoding'], 'br', file);
      assert.ok(brotliDecompressSync(br.body).equals(plain), `${file}: brotli holds the file`);
      const gz = await get(file, { 'Accept-Encoding': 'gzip' });
      assert.equal(gz.headers['content-encoding'], 'gzip', file);
      assert.ok(gunzipSync(gz.body).equals(plain), `${file}: gzip holds the file`);
      const none = await get(file, { 'Accept-Encoding': 'br;q=0, identity' });
      assert.equal(none.headers['content-encoding'], undefined, file);
      assert.ok(none.body.equals(plain));
      assert.equal(br.headers.vary, 'Accept-Encoding');
      assert.equal(br.headers['cache-control'], file === 'index.html' ? 'no-cache' : 'public, max-age=31536000, immutable');
    }
    // What must not go stale is asked again and answered with 304 while it holds.
    const index = await get('/', { 'Accept-Encoding': 'br' });
    const again = await get('/', { 'Accept-Encoding': 'br', 'If-None-Match': index.headers.etag });
    assert.equal(again.status, 304);
    assert.equal((await get('sw.js', {})).headers['cache-control'], 'no-cache');
    assert.equal((await get('../../CMakeLists.txt', {})).status, 404);
  });

  test('the first visit stays under 3 MB on the wire', async () => {
    const context = await browser.newContext(phone);
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    let bytes = 0;
    cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
    await page.goto(base);
    await page.waitForFunction(() => window.ttPage.frames > 5);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForTimeout(500);
    assert.ok(bytes < 3e6, `${bytes} bytes`);
    await context.close();
  });
});

describe('an app on the home screen', () => {
  test('installable, and after one visit it plays offline; a new build takes over whole', async () => {
    // A server of its own, to be followed by a new build on the same address.
    const dir = mkdtempSync(join(tmpdir(), 'tt-profile-'));
    let own = await serve(site, 0);
    const port = own.address().port;
    const ownBase = `http://127.0.0.1:${port}/`;
    const context = await launchProfile(join(dir, 'profile'), phone);
    try {
      const page = context.pages()[0] || await context.newPage();
      await page.goto(ownBase);
      await page.waitForFunction(() => window.ttPage && window.ttPage.frames > 5);
      await page.evaluate(() => navigator.serviceWorker.ready);
      const cdp = await context.newCDPSession(page);
      assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
      const manifest = JSON.parse((await cdp.send('Page.getAppManifest')).data);
      assert.match(manifest.name, /Spinlight/);
      assert.match(manifest.name, /旋光乒乓/);
      assert.deepEqual([manifest.display, manifest.orientation], ['fullscreen', 'landscape']);
      const caches = await page.evaluate(() => caches.keys());
      assert.equal(caches.length, 1, `one build's cache: ${caches}`);

      // Offline, a reload (with options: a trial run) comes from the cache and plays a match.
      await context.setOffline(true);
      const setUp = 'click Canvas/Menu/Play\nframes 1\nclick Canvas/Difficulty/Easy\nframes 1\n' +
                    'click Canvas/SelectTeam/Flags/Flag04\nframes 1\nclick Canvas/SelectOpponent/Flags/Flag07\n' +
                    'frames 1\nwait-until scene GamePlay timeout 6\nframes 2\n';
      await page.goto(ownBase + '?' + new URLSearchParams({ script: setUp }));
      await page.waitForFunction(() => window.ttPage && window.ttPage.frames > 5, null, { timeout: 30000 });
      await page.waitForFunction(() => Module.ccall('tt_web_scene', 'string', [], []) === 'GamePlay',
                                 null, { timeout: 20000 });
      await context.setOffline(false);

      // A new build on the same address is cached whole under its own version before it takes
      // over, and the old build's cache goes.
      const version = (text) => /const VERSION = '(\w+)'/.exec(text)[1];
      const oldVersion = version(readFileSync(join(site, 'sw.js'), 'utf8'));
      const next = join(dir, 'next-site');
      cpSync(site, next, { recursive: true });
      const sw = readFileSync(join(next, 'sw.js'), 'utf8').replace(`'${oldVersion}'`, "'0123456789ab'");
      writeFileSync(join(next, 'sw.js'), sw);
      rmSync(join(next, 'sw.js.br'));
      rmSync(join(next, 'sw.js.gz'));
      own.close();
      own = await serve(next, port);
      const wanted = JSON.parse(/const FILES = (\[.*\]);/.exec(sw)[1]);
      await page.goto(ownBase);
      // Only the new build's cache is left, and it is whole.
      await page.waitForFunction(async (n) => {
        const keys = await caches.keys();
        return keys.length === 1 && keys[0] === 'spinlight-0123456789ab' &&
               (await (await caches.open(keys[0])).keys()).length === n;
      }, wanted.length, { timeout: 20000 });
    } finally {
      await context.close();
      own.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });
});

describe('one game at a time', () => {
  test('a second tab is refused while the first keeps its saves, and may take over', async () => {
    const context = await browser.newContext(phone);
    const first = await openOnSaves(context, video);
    await videoDone(first);
    await first.waitForFunction(() => (Module.ttSavesWritten || 0) > 0);

    const second = await context.newPage();
    await second.goto(base);
    await second.waitForSelector('#elsewhere', { state: 'visible' });
    assert.match(await second.textContent('#elsewhere'), /another tab|另一个标签页/);
    assert.equal(await second.evaluate(() => typeof Module._main), 'undefined', 'the game is not started');
    const frames = await first.evaluate(() => window.ttPage.frames);
    await first.waitForFunction((f) => window.ttPage.frames > f + 10, frames);
    assert.equal(await saved(first, 'coins'), 1000, 'the first tab keeps playing on its saves');

    // Playing here instead: the first tab stops, and this one reads what it saved.
    await second.tap('#here');
    await second.waitForFunction(() => window.ttPage && window.ttPage.frames > 5, null, { timeout: 30000 });
    await first.waitForSelector('#elsewhere', { state: 'visible' });
    assert.equal(await first.evaluate(() => window.ttPage.stopped), true);
    const stoppedAt = await first.evaluate(() => window.ttPage.frames);
    await second.waitForTimeout(300);
    assert.equal(await first.evaluate(() => window.ttPage.frames), stoppedAt, 'the first tab draws no more');
    await second.waitForFunction(() => Module.ccall('tt_web_saved', 'number', ['string'], ['coins']) >= 0);
    assert.equal(await saved(second, 'coins'), 1000);
    await context.close();
  });

  test('address options run a trial on a store in memory: the saves stay as they were', async () => {
    const context = await browser.newContext(phone);
    const real = await openOnSaves(context, video);
    await videoDone(real);
    await real.waitForFunction(() => (Module.ttSavesWritten || 0) > 0);
    await real.close();

    // A link's script: it starts from nothing (the saves are not read) and its coins stay its own.
    const page = await context.newPage();
    await page.goto(url({ script: video, seed: '5' }));
    await page.waitForFunction(() => window.ttPage && window.ttPage.frames > 0);
    assert.equal(await page.evaluate(() => window.ttPage.trial), true);
    assert.equal(await visible(page, '#trial'), true, 'the page marks the trial');
    await videoDone(page);
    assert.equal(await saved(page, 'coins'), 1000, 'the trial did not start from the saved 1000');
    await page.waitForTimeout(300);
    await page.close();

    const after = await context.newPage();
    await after.goto(base);
    await after.waitForFunction(() => window.ttPage && window.ttPage.frames > 2);
    assert.equal(await visible(after, '#trial'), false);
    assert.equal(await saved(after, 'coins'), 1000, 'the saves kept their 1000, no more');
    await context.close();
  });
});

describe('the browser\'s edges', () => {
  test('quit ends on a page that says so, whose button plays again', async () => {
    const context = await browser.newContext(phone);
    const quit = 'frames 1\nclick Canvas/Menu/Exit\nframes 1\nclick ExitCanvas/ExitDialog/Yes\nframes 2\n';
    const page = await openGame(context, url({ script: quit }));
    await page.waitForSelector('#closed', { state: 'visible', timeout: 10000 });
    assert.match(await page.textContent('#closed'), /closed|已关闭/);
    await page.tap('#again');
    await page.waitForFunction(() => window.ttPage && window.ttPage.frames > 0 && !window.ttPage.ended);
    await context.close();
  });

  test('back closes the card over the game only; without one it is the game\'s back key', async () => {
    const context = await browser.newContext(phone);
    const page = await openGame(context, url({ script: video.replace('frames 3\n', '') }));
    await page.waitForSelector('.tt-card[data-kind="video"]');
    await page.goBack();
    await page.waitForSelector('.tt-card', { state: 'detached' });
    await page.waitForTimeout(300);
    assert.equal(await active(page, 'ExitCanvas/ExitDialog'), 0, 'the game under the video heard nothing');
    assert.equal(await saved(page, 'coins'), -1, 'closed early: no reward');
    assert.equal(new URL(page.url()).origin + '/', base, 'still on the page');
    await page.goBack();
    await page.waitForFunction(() => Module.ccall('tt_web_active', 'number', ['string'], ['ExitCanvas/ExitDialog']) === 1);
    await context.close();
  });

  test('the first tap on a phone asks for full screen, unless the player switched it off', async () => {
    for (const [choice, wanted] of [[null, true], ['0', false]]) {
      const context = await browser.newContext(phone);
      if (choice) await context.addInitScript((c) => localStorage.setItem('spinlight-fullscreen', c), choice);
      const page = await openGame(context, url({ seed: '2' }));
      assert.equal(await page.evaluate(() => !!document.fullscreenElement), false);
      await page.touchscreen.tap(600, 30);
      await page.waitForTimeout(500);
      assert.equal(await page.evaluate(() => !!document.fullscreenElement), wanted, `switched off: ${choice}`);
      await context.close();
    }
  });

  test('turning the phone upright pauses the match behind its pause panel, and lets the screen sleep', async () => {
    const context = await browser.newContext(phone);
    const script = 'frames 2\nclick MatchPanels/Instruction_Panel/Card/StartButton\nframes 1\n';
    const page = await openGame(context, url({ scene: 'GamePlay', level: '2', seed: '3', script }));
    await page.waitForFunction(() => window.ttPage.playing, null, { timeout: 10000 });
    assert.equal(await active(page, 'MatchPanels/PausePanel'), 0);
    await page.setViewportSize({ width: 390, height: 844 });
    await page.waitForFunction(() => !window.ttPage.playing, null, { timeout: 5000 });
    assert.equal(await active(page, 'MatchPanels/PausePanel'), 1);
    assert.equal(await visible(page, '#turn'), true);
    await context.close();
  });

  test('the portrait notice speaks the player\'s language over a visible loading bar', async () => {
    const context = await browser.newContext({ ...phone, viewport: { width: 390, height: 844 }, locale: 'zh-CN' });
    const page = await context.newPage();
    await page.route(/tabletennis\.\w+\.data$/, () => {});  // held: the page stays loading
    await page.goto(base);
    await page.waitForSelector('#turn', { state: 'visible' });
    assert.match(await page.textContent('#turn'), /横过来/);
    const [bar, turn] = await page.evaluate(() => ['#progress', '#turn'].map((s) =>
      Number(getComputedStyle(document.querySelector(s)).zIndex)));
    assert.ok(bar > turn && await visible(page, '#bar'), 'the bar shows over the notice');
    await context.close();
  });
});
