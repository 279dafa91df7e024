// Makes the web build's site from the linker's files and our page:
//   node make_site.mjs LINK-DIR PAGE-DIR ICON-DIR SITE-DIR
// - the game (tabletennis.js, .wasm, .data) and the page's host.js and host.css are written as
//   NAME.HASH.EXT, HASH a digest of the content: such a file never changes under its name, so it
//   may be kept by browsers for good (see serve.mjs's cache lifetimes);
// - index.html and sw.js are filled in with those names and the build's version (a digest of
//   them all): the service worker caches exactly this build's files under that version;
// - the manifest and the icons are copied as they are;
// - every file but the pictures gets its brotli (.br) and gzip (.gz) forms beside it, which the
//   server hands to browsers that accept them;
// - what an earlier build left there and this one did not make is removed.
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { basename, dirname, extname, join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const [linkDir, pageDir, iconDir, site] = process.argv.slice(2);
if (!site) {
  console.error('usage: node make_site.mjs LINK-DIR PAGE-DIR ICON-DIR SITE-DIR');
  process.exit(2);
}

const digest = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, 12);
const made = new Map();  // path below the site -> bytes
const hashed = {};       // plain name -> hashed name

for (const [dir, name] of [[linkDir, 'tabletennis.js'], [linkDir, 'tabletennis.wasm'],
                           [linkDir, 'tabletennis.data'], [pageDir, 'host.js'], [pageDir, 'host.css']]) {
  const bytes = readFileSync(join(dir, name));
  const ext = extname(name);
  hashed[name] = `${basename(name, ext)}.${digest(bytes)}${ext}`;
  made.set(hashed[name], bytes);
}
made.set('manifest.webmanifest', readFileSync(join(pageDir, 'manifest.webmanifest')));
for (const icon of readdirSync(iconDir).filter((f) => f.endsWith('.png')).sort())
  made.set(`icons/${icon}`, readFileSync(join(iconDir, icon)));

const fill = (text, values) => text.replace(/\{\{(\w+)\}\}/g, (all, key) => {
  if (!(key in values)) throw new Error(`make_site: no value for ${all}`);
  return values[key];
});
const index = fill(readFileSync(join(pageDir, 'index.html'), 'utf8'), {
  GAME_JS: hashed['tabletennis.js'], HOST_JS: hashed['host.js'], HOST_CSS: hashed['host.css'],
  FILES: JSON.stringify(hashed),
});
made.set('index.html', Buffer.from(index));
// The version covers every file the worker caches, the page included.
const version = digest(Buffer.from([...made.keys()].sort().map((k) => k + ':' + digest(made.get(k))).join('\n')));
const cached = ['./', ...[...made.keys()].filter((k) => k !== 'index.html').sort()];
made.set('sw.js', Buffer.from(fill(readFileSync(join(pageDir, 'sw.js'), 'utf8'),
                                   { VERSION: version, FILES: JSON.stringify(cached) })));

const compressible = (path) => !path.endsWith('.png');
const keep = new Set();
for (const [path, bytes] of made) {
  const file = join(site, path);
  mkdirSync(dirname(file), { recursive: true });
  keep.add(file);
  const same = existsSync(file) && readFileSync(file).equals(bytes);
  if (!same) writeFileSync(file, bytes);
  if (!compressible(path)) continue;
  for (const [ext, pack] of [
    ['.br', () => brotliCompressSync(bytes, { params: {
      [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } })],
    ['.gz', () => gzipSync(bytes, { level: 9 })]]) {
    keep.add(file + ext);
    if (!same || !existsSync(file + ext)) writeFileSync(file + ext, pack());
  }
}
const sweep = (dir) => {
  for (const entry of readdirSync(dir)) {
    const path = join(dir, entry);
    if (statSync(path).isDirectory()) {
      sweep(path);
      if (readdirSync(path).length === 0) rmSync(path, { recursive: true });
    } else if (!keep.has(path)) {
      rmSync(path);
    }
  }
};
sweep(site);
const wire = [...made.keys()].filter((k) => k !== 'sw.js').reduce((n, k) => {
  const file = join(site, k);
  return n + statSync(compressible(k) ? file + '.br' : file).size;
}, 0);
console.log(`site ${site}: build ${version}, ` +
            `${(wire / 1e6).toFixed(2)} MB in brotli`);
