// The game's service worker: keeps one build's files for offline play. Each build caches under
// its own version, filled in by make_site.mjs with the list of its files (their names carry a
// hash of their content), so an old build's page and a new build's .wasm never meet: a new
// worker fills its own cache whole before it takes over, then deletes every older one.
'use strict';
const VERSION = '{{VERSION}}';
const CACHE = 'spinlight-' + VERSION;
const FILES = {{FILES}};
const HASHED = /\.[0-9a-f]{12}\.\w+$/;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    // A file whose name holds its hash is the same wherever it comes from (the browser's cache
    // included); the others are asked of the server again.
    .then((cache) => cache.addAll(FILES.map((f) =>
      new Request(f, { cache: HASHED.test(f) ? 'default' : 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('spinlight-') && k !== CACHE)
                                    .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  if (request.mode === 'navigate') {
    // The page from the network when there is one (a new build shows at once), else this
    // build's; the address's options do not matter to which page it is.
    event.respondWith(fetch(request).catch(() =>
      caches.open(CACHE).then((cache) => cache.match('./')).then((page) => page || Response.error())));
    return;
  }
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(request)));
});
