// Sizes for fingers on two landscape phones (844x390 and 667x375 CSS pixels, a device pixel ratio
// of 3, touch): the screens are walked by tapping their controls as a player would, and on each
// every shown control's hit box is at least 44x44 CSS pixels and every shown text at least 12 CSS
// pixels high (the game's laid-out UI, from its test hook tt_web_ui). With TT_PHONE_SHOTS naming
// a folder, the menu, store, match, pause panel and settings are also saved there (docs/ uses
// them).
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';

import { openGame } from '../../tools/web/browser.mjs';
import { addressOf, serveSite } from './served_site.mjs';

const shots = process.env.TT_PHONE_SHOTS;

let server, browser, base;
serveSite((s) => ({ server, browser, base } = s));
const url = (params) => addressOf(base, params);
const FINGER = 44, LEAST_TEXT = 12;

const frames = (page, n) => page.evaluate((k) => new Promise((ok) => {
  const until = window.ttPage.frames + k;
  const wait = () => (window.ttPage.frames >= until ? ok() : requestAnimationFrame(wait));
  wait();
}), n);
const ui = async (page) => JSON.parse(await page.evaluate(() => Module.ccall('tt_web_ui', 'string', [], [])));
const scene = (page) => page.evaluate(() => Module.ccall('tt_web_scene', 'string', [], []));
const position = async (page, path) => {
  const text = await page.evaluate((p) => Module.ccall('tt_web_position', 'string', ['string'], [p]), path);
  return text ? text.split(',').map(Number) : null;
};

// Taps the shown control at `path` in the middle of its hit box, as a finger would.
async function tap(page, path) {
  const entry = (await ui(page)).find((e) => e.control && e.path === path && !e.covered);
  assert.ok(entry, `${path} is a shown control that takes the tap`);
  await page.touchscreen.tap(entry.x + entry.w / 2, entry.y + entry.h / 2);
  await frames(page, 4);
}

// Every shown control and text of what is on screen now; failures are gathered per screen.
async function measure(page, screenName, failures, seen) {
  await frames(page, 3);  // drawn once at least: texts have their fitted size
  const entries = (await ui(page)).filter((e) => !e.covered);
  assert.ok(entries.some((e) => e.control), `${screenName}: some control is shown`);
  for (const e of entries) {
    if (e.control) {
      seen.controls++;
      if (e.w < FINGER - 0.01 || e.h < FINGER - 0.01)
        failures.push(`${screenName}: ${e.path} ${e.w.toFixed(1)}x${e.h.toFixed(1)}`);
    } else {
      seen.texts++;
      if (e.text < LEAST_TEXT - 0.01) failures.push(`${screenName}: text ${e.path} ${e.text.toFixed(1)} px`);
    }
  }
  return entries;
}

async function shot(page, name, viewport) {
  if (!shots) return;
  mkdirSync(shots, { recursive: true });
  await frames(page, 3);
  await page.screenshot({ path: join(shots, `screenshot_phone_${viewport.width}_${name}.png`), scale: 'css' });
}

// The host's native card, asked for now as the game's router would.
const showNative = async (page) => {
  await page.evaluate(() => window.ttHost.call('ADShowNative', [], 'ADShowNative'));
  await page.waitForTimeout(300);
};

const overlaps = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;

// The page's native card, where it is shown, covers no shown control of the game.
async function nativeCardClear(page, where) {
  const card = await page.evaluate(() => {
    const n = document.querySelector('.tt-card[data-kind="native"]');
    if (!n || n.style.display === 'none') return null;
    const r = n.getBoundingClientRect();
    return { x: r.x, y: r.y, w: r.width, h: r.height };
  });
  if (!card) return false;
  for (const e of (await ui(page)).filter((c) => c.control && !c.covered))
    assert.ok(!overlaps(card, e), `${where}: the native card ${JSON.stringify(card)} covers ${e.path}`);
  return true;
}

for (const viewport of [{ width: 844, height: 390 }, { width: 667, height: 375 }]) {
  const phone = { viewport, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
  const tag = `${viewport.width}x${viewport.height}`;

  describe(`sizes for fingers on a ${tag} phone`, () => {
    test('the menus, store lists, settings and dialogs', async () => {
      const context = await browser.newContext(phone);
      const page = await openGame(context, base);
      await frames(page, 5);
      const failures = [], seen = { controls: 0, texts: 0 };
      const m = (name) => measure(page, name, failures, seen);
      await m('menu');
      await shot(page, 'menu', viewport);
      // A native card asked for over the menu sits in it, clear of its buttons, and goes with it.
      await showNative(page);
      assert.ok(await nativeCardClear(page, 'menu'), 'the native card is shown over the menu');
      await shot(page, 'menu_native', viewport);
      await tap(page, 'Canvas/Menu/Play');
      await page.waitForFunction(() => !document.querySelector('.tt-card[data-kind="native"]'), null,
                                 { timeout: 3000 });  // the page re-places its card every 100 ms
      await m('difficulty');
      await tap(page, 'Canvas/Difficulty/Easy');
      await m('own flag');
      await tap(page, 'Canvas/SelectTeam/Flags/Flag04');
      await m('opponent flag');
      await tap(page, 'Canvas/SelectOpponent/Back');
      await tap(page, 'Canvas/SelectTeam/Back');
      await tap(page, 'Canvas/Difficulty/Back');
      await tap(page, 'Canvas/Menu/Store');
      await m('store');
      await tap(page, 'Canvas/Store/Tables');
      await m('table list');
      await shot(page, 'store', viewport);
      await tap(page, 'Canvas/SelectTable/Table1/Buy');
      await m('not enough coins');
      await tap(page, 'Canvas/EnoughCoins/OK');
      await tap(page, 'Canvas/TableFrame/Back');
      await tap(page, 'Canvas/Store/Rackets');
      await m('racket list');
      await tap(page, 'Canvas/RacketFrame/Back');
      await tap(page, 'Canvas/Store/Back');
      await tap(page, 'Canvas/Menu/Settings');
      await m('settings');
      await shot(page, 'settings', viewport);
      await tap(page, 'SettingsCanvas/Panel/Card/Back');
      await tap(page, 'Canvas/Menu/Exit');
      await m('quit dialog');
      await tap(page, 'ExitCanvas/ExitDialog/No');
      await tap(page, 'Canvas/Menu/RateUs');
      await m('rating dialog');
      await tap(page, 'Canvas/RateUs/Later');
      await tap(page, 'Canvas/Menu/WatchVideo');
      await m('reward dialog');
      await tap(page, 'AdEmpty/CustomCanvas/Panel/RewardDialog/Button_No');

      await page.goto(url({ scene: 'LevelSelect' }));
      await page.waitForFunction(() => window.ttPage && window.ttPage.frames > 5);
      await m('level select');
      assert.deepEqual(failures, [], page.logs.join('\n'));
      assert.ok(seen.controls > 80 && seen.texts > 80, JSON.stringify(seen));
      await context.close();
    });

    test('the match: level goal, HUD with a tip card, pause panel and its settings', async () => {
      const context = await browser.newContext(phone);
      const page = await openGame(context, url({ scene: 'GamePlay', level: '1', seed: '3' }));
      await frames(page, 5);
      const failures = [], seen = { controls: 0, texts: 0 };
      const m = (name) => measure(page, name, failures, seen);
      await m('level goal');
      await tap(page, 'MatchPanels/Instruction_Panel/Card/StartButton');
      await frames(page, 10);
      const hud = await m('match with a tip card');
      await shot(page, 'match', viewport);

      // The tip card leaves the paddle's place free: a drag that starts where the paddle rests
      // (the bottom middle) moves it.
      const card = hud.find((e) => e.path.endsWith('MsgPanel/Msg1/OkButton'));
      assert.ok(card, 'the first tip is up');
      const cdp = await context.newCDPSession(page);
      const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {
        type, touchPoints: points.map(([x, y]) => ({ x, y, id: 1 })) });
      const start = await position(page, 'PlayerPaddle');
      const x0 = viewport.width / 2, y = viewport.height * 0.86;
      await touch('touchStart', [[x0, y]]);
      await frames(page, 3);
      for (let x = x0; x >= x0 - 160; x -= 20) {
        await touch('touchMove', [[x, y]]);
        await frames(page, 1);
      }
      await touch('touchEnd', []);
      await frames(page, 5);
      const moved = await position(page, 'PlayerPaddle');
      assert.ok(Math.abs(moved[0] - start[0]) > 0.1, `a drag from the paddle moved it: ${start} -> ${moved}`);

      await tap(page, 'Canvas/PauseButton');
      await m('pause panel');
      await shot(page, 'pause', viewport);
      // Shown where the panel has room (the game's own card may take it on a small phone).
      await showNative(page);
      await nativeCardClear(page, 'pause panel');
      await tap(page, 'MatchPanels/PausePanel/Card/SettingsButton');
      await m('settings over the pause panel');
      await tap(page, 'SettingsCanvas/Panel/Card/Back');
      // A retry asks for a native card; after the reload it covers none of the level goal's
      // buttons.
      await tap(page, 'MatchPanels/PausePanel/Card/RetryButton');
      await page.waitForFunction(async () => window.ttPage.frames > 0, null, { timeout: 10000 });
      await page.waitForTimeout(2500);
      await frames(page, 5);
      assert.equal(await scene(page), 'GamePlay');
      await nativeCardClear(page, 'level goal after a retry');
      await m('level goal after a retry');
      assert.deepEqual(failures, [], page.logs.join('\n'));
      await context.close();
    });
  });
}
