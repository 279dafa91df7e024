// The host activity of the web build: answers the game's advertisement methods as the desktop
// host does, with its cards drawn as page elements over the canvas. Every call that reaches it
// is kept, one line each in the desktop host log's form, in ttHost.calls.
(function () {
  'use strict';
  const VIDEO_SECONDS = 4, CLOSE_DELAY_SECONDS = 3;
  const titles = {
    opening: 'Opening-screen advertisement', interstitial: 'Interstitial advertisement',
    quit: 'Advertisement before quitting', native: 'Native advertisement', more: 'More games',
    privacy: 'Privacy policy', video: 'Rewarded video',
  };
  const cards = [];
  let banner = null;

  function report(text) {
    if (window.Module && Module.ccall) Module.ccall('tt_web_host_report', null, ['string'], [text]);
  }
  function el(tag, cls, text) {
    const e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  }
  function remove(card) {
    const i = cards.indexOf(card);
    if (i >= 0) cards.splice(i, 1);
    clearInterval(card.timer);
    card.node.remove();
  }
  function show(kind) {
    const full = kind === 'opening' || kind === 'interstitial' || kind === 'quit' || kind === 'video';
    const node = el('div', 'tt-card ' + (full ? 'full' : 'side'));
    node.dataset.kind = kind;
    node.appendChild(el('div', 'tag', 'ADVERTISEMENT  (stand-in of the host)'));
    node.appendChild(el('h2', '', titles[kind]));
    // close(): what the card's close button does; null while it may not be closed yet.
    const card = { kind: kind, node: node, timer: 0, close: null };
    const shownAt = performance.now();
    if (kind === 'video') {
      node.appendChild(el('div', '', 'Watch to the end to earn the reward.'));
      const progress = el('div', 'progress'), fill = el('div');
      progress.appendChild(fill);
      const left = el('div', 'left');
      const close = el('button', 'close', 'Close (no reward)');
      node.append(progress, left, close);
      card.close = function () { remove(card); report('fail: the video was closed early'); };
      close.addEventListener('click', function () { card.close(); });
      const tick = function () {
        const t = Math.min(1, (performance.now() - shownAt) / 1000 / VIDEO_SECONDS);
        fill.style.width = (100 * t) + '%';
        left.textContent = (VIDEO_SECONDS * (1 - t)).toFixed(1) + ' s left';
        if (t >= 1) { remove(card); report('Reward'); }
      };
      card.timer = setInterval(tick, 50);
      tick();
    } else if (full) {
      const wait = el('div', 'wait');
      const close = el('button', 'close hidden', 'Close');
      node.append(wait, close);
      close.addEventListener('click', function () { if (card.close) card.close(); });
      const tick = function () {
        const left = CLOSE_DELAY_SECONDS - (performance.now() - shownAt) / 1000;
        if (left > 0) {
          wait.textContent = 'You can close this in ' + Math.ceil(left) + ' s';
        } else {
          wait.classList.add('hidden');
          close.classList.remove('hidden');
          card.close = function () { remove(card); };
          clearInterval(card.timer);
        }
      };
      card.timer = setInterval(tick, 100);
      tick();
    } else {
      node.appendChild(el('div', '', kind === 'privacy'
        ? 'The web build collects nothing and shows no real advertisements.'
        : 'Sponsored content would appear here.'));
      const close = el('button', 'close', 'Close');
      node.appendChild(close);
      card.close = function () { remove(card); };
      close.addEventListener('click', function () { card.close(); });
    }
    if (kind === 'native') placeNative(card);
    // Touches on a card are the card's, never the game's.
    node.addEventListener('touchstart', function (e) { e.stopPropagation(); }, { passive: true });
    cards.push(card);
    document.body.appendChild(node);
  }
  // The native card goes where the game's layout has room for it: inside the panel that asked
  // for it, clear of that panel's controls and texts (the game answers in CSS pixels); hidden
  // while there is no room, and gone with its panel.
  function placeNative(card) {
    const game = window.Module && Module.ccall;
    if (game) Module.ccall('tt_web_native_bind', null, [], []);
    card.node.classList.add('placed');
    const place = function () {
      const spot = game ? Module.ccall('tt_web_native_spot', 'string', [], []) : '';
      if (spot === 'gone') { remove(card); return; }
      const box = spot ? spot.split(',').map(Number) : null;
      card.node.style.display = box ? '' : 'none';
      if (box) {
        card.node.style.left = box[0] + 'px';
        card.node.style.top = box[1] + 'px';
        card.node.style.width = box[2] + 'px';
        card.node.style.height = box[3] + 'px';
      }
    };
    place();
    card.timer = setInterval(place, 100);
  }
  function setBanner(on) {
    if (on && !banner) {
      banner = el('div', 'tt-banner');
      banner.append(el('span', 'tag', 'AD'),
        el('span', '', 'Banner advertisement - stand-in for the host\'s banner'));
      const close = el('button', 'close', 'x');
      close.addEventListener('click', function () { setBanner(false); });
      banner.appendChild(close);
      document.body.appendChild(banner);
    } else if (!on && banner) {
      banner.remove();
      banner = null;
    }
  }
  const dropNative = function () { cards.filter(function (c) { return c.kind === 'native'; }).forEach(remove); };
  const methods = {
    ADShowKaiPing: function () { show('opening'); },
    ADShowChaPing: function () { show('interstitial'); },
    ADShowQuit: function () { show('quit'); },
    ADShowNative: function () { dropNative(); show('native'); },
    ADShowNative_IntervalTime: function () { dropNative(); show('native'); },
    ADShowNative_IntervalNumber: function () { dropNative(); show('native'); },
    MoreExciting: function () { show('more'); },
    YinSiZhengCe: function () { show('privacy'); },
    ADShowBanner: function () { setBanner(true); },
    EnableShowBanner: function () { setBanner(true); },
    DisableShowBanner: function () { setBanner(false); },
    DestroyNativeAd: dropNative,
    ADShowMobileType: function () {},  // nothing to show in a browser: answered and kept
    ADShowReward: function () { show('video'); },
  };
  window.ttHost = {
    calls: [],
    log: function (line) { this.calls.push(line); },
    // True when the method is known; it is then answered.
    call: function (method, args, line) {
      this.calls.push(line);
      const m = Object.prototype.hasOwnProperty.call(methods, method) ? methods[method] : null;
      if (!m) return false;
      m(args);
      return true;
    },
    cards: function () { return cards.map(function (c) { return c.kind; }); },
    // The browser's back gesture, as the desktop's back key over a card: the top card that is
    // the player's to close takes it (closing when it may be closed yet), and nothing under it
    // hears it. The native card is part of the game's panel: back goes on to the game. True when
    // a card took it.
    back: function () {
      for (let i = cards.length; i-- > 0;) {
        const card = cards[i];
        if (card.kind === 'native') continue;
        if (card.close) card.close();
        return true;
      }
      return false;
    },
    bannerShown: function () { return banner !== null; },
  };
})();
