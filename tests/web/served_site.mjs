// What every browser test file starts from: the built site served on a loopback port and one
// headless Chromium, both for the whole file, and the game's test hooks that several files read.
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { dirname, join } from 'node:path';

import { launch } from '../../tools/web/browser.mjs';
import { serve } from '../../tools/web/serve.mjs';

export const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const site = process.env.TT_WEB_SITE || join(root, 'build', 'web', 'site');

// Serves the site and launches the browser before the file's tests, and ends both after them;
// `take` gets { server, browser, base } once they are up.
export function serveSite(take) {
  const s = {};
  before(async () => {
    s.server = await serve(site, 0);
    s.base = `http://127.0.0.1:${s.server.address().port}/`;
    s.browser = await launch();
    take(s);
  });
  after(async () => {
    await s.browser?.close();
    s.server?.close();
  });
}

// The page's address with these options, on the served site.
export const addressOf = (base, params) => base + '?' + new URLSearchParams(params).toString();
// A saved value of the game's store, as the page's game reads it.
export const saved = (page, key) =>
  page.evaluate((k) => Module.ccall('tt_web_saved', 'number', ['string'], [k]), key);
