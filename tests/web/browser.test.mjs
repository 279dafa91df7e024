// The web build in a real browser: headless Chromium (software WebGL) against the loopback
// server, a landscape phone with touch. Run by tools/web/run_tests.sh after ./web.sh --build-only.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';

import { openGame, phone } from '../../tools/web/browser.mjs';
import { colourCount, decodePng } from '../../tools/web/png.mjs';
import { addressOf, saved, serveSite } from './served_site.mjs';

let server, browser, base;
serveSite((s) => ({ server, browser, base } = s));
const url = (params) => addressOf(base, params);
const position = async (page, path) => {
  const text = await page.evaluate((p) => Module.ccall('tt_web_position', 'string', ['string'], [p]), path);
  return text ? text.split(',').map(Number) : null;
};
// Waits for the game's script to end the run; its status and message.
const ended = async (page, timeoutMs) => {
  await page.waitForFunction(() => window.ttPage.ended, null, { timeout: timeoutMs });
  return page.evaluate(() => window.ttPage.ended);
};

// The menu's way into a match (difficulty, own flag, opponent); the match loads 3 s later.
const setUp = `click Canvas/Menu/Play
frames 1
click Canvas/Difficulty/Easy
frames 1
click Canvas/SelectTeam/Flags/Flag04
frames 1
click Canvas/SelectOpponent/Flags/Flag07
frames 1
wait-until scene GamePlay timeout 6
frames 2
`;

describe('the page', () => {
  test('loads and draws a first frame that is not blank, within 3 s over loopback', async () => {
    const context = await browser.newContext(phone);
    const page = await openGame(context, base);
    await page.waitForFunction(() => window.ttPage.frames >= 10);
    const png = decodePng(await page.screenshot());
    assert.equal(png.width, 844 * 3, 'the canvas is drawn at the device pixel ratio');
    assert.ok(colourCount(png) > 8, 'the menu shows more than a flat colour');
    const firstFrameMs = await page.evaluate(() => window.ttPage.firstFrameMs);
    assert.ok(firstFrameMs < 3000, `first frame after ${firstFrameMs} ms`);
    const canvas = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return { w: c.width, h: c.height, scrollable: document.scrollingElement.scrollHeight > innerHeight };
    });
    // At most two device pixels per CSS pixel: the picture controller steps down from there.
    assert.deepEqual(canvas, { w: 844 * 2, h: 390 * 2, scrollable: false });
    await context.close();
  });

  test('a browser without WebGL 2 gets a clear message instead of the game', async () => {
    const context = await browser.newContext(phone);
    await context.addInitScript(() => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : get.call(this, kind, ...rest);
      };
    });
    const page = await context.newPage();
    await page.goto(base);
    const text = await page.textContent('#problem-text');
    assert.match(text, /WebGL 2/);
    assert.equal(await page.evaluate(() => typeof window.Module), 'undefined', 'the game is not loaded');
    await context.close();
  });
});

describe('touch', () => {
  // A player-driven match past its instruction panel, with emulated touch.
  const openMatch = async (context) => {
    const script = 'frames 2\nclick MatchPanels/Instruction_Panel/Card/StartButton\nframes 1\n';
    const page = await openGame(context, url({ scene: 'GamePlay', level: '2', seed: '3', script }));
    await page.waitForFunction(() => window.ttPage.frames > 30);
    const cdp = await context.newCDPSession(page);
    page.touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map(([x, y, id]) => ({ x, y, id })) });
    page.frames = (n) => page.evaluate((k) => new Promise((ok) => {
      const until = window.ttPage.frames + k;
      const wait = () => (window.ttPage.frames >= until ? ok() : requestAnimationFrame(wait));
      wait();
    }), n);
    return page;
  };
  const drag = async (page, fromX, toX, y) => {
    await page.touch('touchStart', [[fromX, y, 1]]);
    await page.frames(3);
    for (let x = fromX; x >= toX; x -= 20) {
      await page.touch('touchMove', [[x, y, 1]]);
      await page.frames(1);
    }
    await page.frames(5);
  };
  // Share of a box of the picture (fractions of its size) that is the table's blue.
  const tableBlue = (png, [x0, y0, x1, y1]) => {
    let blue = 0, all = 0;
    for (let y = Math.floor(y0 * png.height); y < y1 * png.height; y += 4)
      for (let x = Math.floor(x0 * png.width); x < x1 * png.width; x += 4) {
        const i = (y * png.width + x) * png.channels;
        const [r, g, b] = [png.pixels[i], png.pixels[i + 1], png.pixels[i + 2]];
        blue += b > 120 && b > r + 60 && b > g + 30 ? 1 : 0;
        ++all;
      }
    return blue / all;
  };

  test('a finger dragged across the screen moves the paddle; a second finger is ignored', async () => {
    const context = await browser.newContext(phone);
    const page = await openMatch(context);
    const start = await position(page, 'PlayerPaddle');
    assert.ok(start, 'the match has the player paddle');
    await drag(page, 420, 220, 300);
    const left = await position(page, 'PlayerPaddle');
    // A second finger far to the right changes nothing while the first one holds.
    await page.touch('touchStart', [[220, 300, 1], [780, 300, 2]]);
    await page.touch('touchMove', [[220, 300, 1], [800, 300, 2]]);
    await page.frames(8);
    const held = await position(page, 'PlayerPaddle');
    await page.touch('touchEnd', []);
    assert.ok(Math.abs(left[0] - start[0]) > 0.1, `the paddle moved: ${start} -> ${left}`);
    assert.ok(Math.abs(held[0] - left[0]) < 0.05, `the second finger moved it: ${left} -> ${held}`);
    await context.close();
  });

  test('the match draws its table, while waiting for the serve and once a drag has settled', async () => {
    const context = await browser.newContext(phone);
    const page = await openMatch(context);
    // Still scenes show the renderer's kept picture: frames that draw nothing new must show it too.
    const box = [0.3, 0.45, 0.75, 0.75];  // the middle, where the table is wherever the camera goes
    const waiting = decodePng(await page.screenshot());
    assert.ok(tableBlue(waiting, box) > 0.25, `table blue before the drag: ${tableBlue(waiting, box)}`);
    await drag(page, 420, 320, 300);
    await page.touch('touchEnd', []);
    await page.frames(20);
    const settled = decodePng(await page.screenshot());
    assert.ok(tableBlue(settled, box) > 0.25, `table blue after the drag: ${tableBlue(settled, box)}`);
    await context.close();
  });
});

describe('a career in the browser', () => {
  test('menu, a match played by autoplay, the outcome panel and 50 coins that a reload keeps', async () => {
    // A small window: this is about the game's way through, and software drawing is slow.
    const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
    const script = `expect scene MainMenu
expect text Canvas/CoinBar/Coins "0"
${setUp}click MatchPanels/Instruction_Panel/Card/StartButton
frames 1
click Levels/Level1/TutorialCanvas/MsgPanel/Msg1/OkButton
frames 1
seconds 3.1
click Levels/Level1/TutorialCanvas/MsgPanel/Msg2/OkButton
frames 1
seconds 3.1
click Levels/Level1/TutorialCanvas/MsgPanel/Msg3/OkButton
frames 1
autoplay on
wait-until active MatchPanels/LevelComplete timeout 400
autoplay off
expect text Canvas/ScoreBar/Wallet/Coins "50"
quit
`;
    // On the player's saves, as a harness hands a run in (the address's options would make it a
    // trial in memory); fixed 1/60 s frames, several per animation frame: the same match, sooner.
    const page = await context.newPage();
    page.logs = [];
    page.on('console', (m) => page.logs.push(m.text()));
    await page.addInitScript((s) => { window.ttLaunch = { args: ['--seed', '3'], script: s, framesPerDraw: 16 }; }, script);
    await page.goto(base);
    const end = await ended(page, 400000);
    assert.deepEqual(end, { status: 0, message: '' }, page.logs.join('\n'));
    assert.equal(await saved(page, 'coins'), 50);
    await page.waitForFunction(() => (Module.ttSavesWritten || 0) > 0);

    // A new page reads the saves back from IndexedDB.
    await page.close();
    const again = await context.newPage();
    await again.addInitScript(() => { window.ttLaunch = { script: 'frames 2\nexpect text Canvas/CoinBar/Coins "50"\nquit\n' }; });
    await again.goto(base);
    await again.waitForFunction(() => window.ttPage && (window.ttPage.ended || window.ttPage.error));
    assert.deepEqual(await again.evaluate(() => window.ttPage.ended), { status: 0, message: '' });
    await context.close();
  });
});

describe('the host', () => {
  const video = 'frames 1\nclick Canvas/Menu/WatchVideo\nframes 1\n' +
                'click AdEmpty/CustomCanvas/Panel/RewardDialog/Button_Yes\nframes 3\n';
  for (const [name, close, coins] of [
    ['watched to the end, the rewarded video credits 1000 coins', false, 1000],
    ['closed early, it credits nothing', true, 0],
  ]) {
    test(name, async () => {
      const context = await browser.newContext(phone);
      const page = await openGame(context, url({ script: video }));
      await page.waitForSelector('.tt-card[data-kind="video"]');
      if (close) await page.tap('.tt-card[data-kind="video"] button.close');
      await page.waitForSelector('.tt-card[data-kind="video"]', { state: 'detached', timeout: 10000 });
      await page.waitForTimeout(500);  // the answer reaches the game at its next frame
      assert.equal(Math.max(0, await saved(page, 'coins')), coins);
      const calls = await page.evaluate(() => window.ttHost.calls);
      assert.ok(calls.some((l) => l.startsWith('ADShowReward')), calls.join('\n'));
      await context.close();
    });
  }

  // Every request the game's router makes of the host, sent to it as its scene bindings would.
  const requests = ['ADShowKaiPing', 'ADShowBanner', 'Btn_DisableShowBanner', 'Btn_EnableShowBanner',
    'ADShowNative', 'Btn_CloseNativeAd', 'ADShowNative_IntervalTime', 'ADShowNative_IntervalNumber',
    'ADShowChaPing', 'ADShowMoreExciting', 'ADShowMobileType', 'YinSiZhengCe', 'ADShowQuit'];
  const everyRequest = 'frames 2\n' + requests.map((r) => `send AdEmpty ${r}\nframes 2\n`).join('');

  test('every advertisement call reaches the page host, which shows its card', async () => {
    const context = await browser.newContext(phone);
    const page = await openGame(context, url({ channel: 'TUKA', script: everyRequest }));
    await page.waitForFunction(() => window.ttHost.calls.some((l) => l.startsWith('ADShowQuit')));
    const calls = await page.evaluate(() => window.ttHost.calls);
    for (const method of ['get platformName', 'ADShowKaiPing', 'ADShowBanner', 'DisableShowBanner',
      'EnableShowBanner', 'DestroyNativeAd', 'ADShowNative_IntervalTime',
      'ADShowNative_IntervalNumber', 'ADShowChaPing', 'MoreExciting', 'ADShowMobileType',
      'YinSiZhengCe', 'ADShowQuit'])
      assert.ok(calls.some((l) => l === method || l.startsWith(method + ' ')), `${method}:\n${calls.join('\n')}`);
    const shown = await page.evaluate(() => ({ cards: window.ttHost.cards(), banner: window.ttHost.bannerShown() }));
    assert.deepEqual(shown.cards.filter((k) => k !== 'native'),
                     ['opening', 'interstitial', 'more', 'privacy', 'quit']);
    assert.equal(shown.banner, true);
    // A full-screen card closes only after its countdown.
    const close = page.locator('.tt-card[data-kind="quit"] button.close');
    assert.equal(await close.isVisible(), false);
    await close.waitFor({ state: 'visible', timeout: 5000 });
    await close.tap();
    assert.equal((await page.evaluate(() => window.ttHost.cards())).includes('quit'), false);
    await context.close();
  });

  // The desktop game of the same sources, when the caller names it (./test.sh does).
  const nativeGame = process.env.TT_NATIVE_GAME;
  test('the page host gets the same calls, in the same order, as the desktop host',
       { skip: !nativeGame && 'TT_NATIVE_GAME names no desktop binary' }, async () => {
    const script = video + 'frames 300\n' + everyRequest;
    const dir = mkdtempSync(join(tmpdir(), 'tt-web-'));
    try {
      writeFileSync(join(dir, 'script.txt'), script + 'quit\n');
      execFileSync(nativeGame, ['--headless', '--channel', 'TUKA', '--seed', '3',
        '--script', join(dir, 'script.txt'), '--host-log', join(dir, 'host.log'),
        '--data-dir', join(dir, 'data')], { stdio: 'pipe' });
      const desktop = readFileSync(join(dir, 'host.log'), 'utf8').trim().split('\n');

      const context = await browser.newContext(phone);
      const page = await openGame(context, url({ channel: 'TUKA', seed: '3', script: script + 'quit\n' }));
      await ended(page, 60000);
      const web = await page.evaluate(() => window.ttHost.calls);
      assert.deepEqual(web, desktop);
      await context.close();
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
