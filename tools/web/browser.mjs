// Headless Chromium for the web build's tests and figures: Debian's chromium from PATH, driven by
// Playwright, with software WebGL and nothing that reaches out to the network.
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { join } from 'node:path';

const require = createRequire(import.meta.url);

function playwright() {
  // Installed by web.sh into build/web-deps/npm (see package.json and its lock file).
  const dir = process.env.TT_WEB_NODE_MODULES;
  return require(dir ? join(dir, 'playwright-core') : 'playwright-core');
}

function chromiumPath() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* try the next name */ }
  }
  throw new Error('chromium is not on PATH (./web.sh installs it)');
}

const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
              '--no-first-run', '--disable-quic', '--use-angle=swiftshader',
              '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'];

export async function launch() {
  return playwright().chromium.launch({ executablePath: chromiumPath(), headless: true, args });
}

// A browser with a profile in `dir` (one context, as a player's browser has): what Chromium's
// install check needs, which refuses the throw-away profiles of launch()'s contexts.
export async function launchProfile(dir, options = {}) {
  return playwright().chromium.launchPersistentContext(dir, {
    executablePath: chromiumPath(), headless: true, args, ...options });
}

// A landscape phone: touch, 844x390 CSS pixels at a device pixel ratio of 3.
export const phone = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3,
                       isMobile: true, hasTouch: true };
export const desktop = { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 };

// Opens the game and waits for its first drawn frame; fails on a start error.
export async function openGame(context, url, timeoutMs = 30000) {
  const page = await context.newPage();
  const logs = [];
  page.on('console', (m) => logs.push(m.text()));
  page.on('pageerror', (e) => logs.push('page error: ' + e.message));
  page.logs = logs;
  await page.goto(url);
  await page.waitForFunction(() => window.ttPage && (window.ttPage.frames > 0 || window.ttPage.error),
                             null, { timeout: timeoutMs });
  const error = await page.evaluate(() => window.ttPage.error);
  if (error) throw new Error('the game did not start: ' + error + '\n' + logs.join('\n'));
  return page;
}
