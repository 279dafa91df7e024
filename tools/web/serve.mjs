// Serves the web build's site: node serve.mjs DIR [--port N] [--lan]
// Prints the address once it listens; --lan listens on every interface and prints the local
// network's address with a QR code of it (qrencode), for a phone on the same network.
// - Each file goes out in the browser's best accepted form that make_site.mjs wrote beside it
//   (brotli .br, else gzip .gz, else as it is), with Vary: Accept-Encoding.
// - A file whose name holds a hash of its content (NAME.HASH.EXT) never changes: browsers keep it
//   for a year without asking. Every other file (index.html, sw.js, the manifest, the icons) is
//   asked for again each time (no-cache, answered 304 when the ETag still holds), so a new build
//   shows at the next load.
import { createServer } from 'node:http';
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { readFile, stat } from 'node:fs/promises';
import { networkInterfaces } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json; charset=utf-8', '.json': 'application/json; charset=utf-8',
};
export const HASHED = /\.[0-9a-f]{12}\.\w+$/;
export const LONG_CACHE = 'public, max-age=31536000, immutable';
export const REVALIDATE = 'no-cache';

// The encodings the request accepts, best first, of those the site has forms for.
function accepted(header) {
  const weights = new Map();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    weights.set(name, q ? Number(q.slice(2)) : 1);
  }
  const ok = (name) => (weights.get(name) ?? weights.get('*') ?? 0) > 0;
  return [['br', '.br'], ['gzip', '.gz']].filter(([name]) => ok(name));
}

async function fileOf(path) {
  try {
    return (await stat(path)).isFile() ? path : null;
  } catch {
    return null;
  }
}

export function serve(root, port = 0, host = '127.0.0.1') {
  const base = resolve(root);
  const etags = new Map();  // path -> [mtime, etag]
  const server = createServer(async (req, res) => {
    try {
      const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
      const file = normalize(join(base, path === '/' || path.endsWith('/') ? path + 'index.html' : path));
      if (file !== base && !file.startsWith(base + sep)) throw new Error('outside');
      if (!(await fileOf(file))) throw new Error('not a file');
      let sent = file, encoding = null;
      for (const [name, ext] of accepted(req.headers['accept-encoding'])) {
        if (await fileOf(file + ext)) { sent = file + ext; encoding = name; break; }
      }
      const info = await stat(sent);
      const headers = {
        'Content-Type': types[extname(file)] || 'application/octet-stream',
        'Cache-Control': HASHED.test(file) ? LONG_CACHE : REVALIDATE,
        'Vary': 'Accept-Encoding',
        'X-Content-Type-Options': 'nosniff',
      };
      if (encoding) headers['Content-Encoding'] = encoding;
      let tag = etags.get(sent);
      if (!tag || tag[0] !== info.mtimeMs) {
        const digest = createHash('sha256').update(await readFile(sent)).digest('hex').slice(0, 20);
        tag = [info.mtimeMs, `"${digest}${encoding ? '-' + encoding : ''}"`];
        etags.set(sent, tag);
      }
      headers.ETag = tag[1];
      if (req.headers['if-none-match'] === tag[1]) {
        res.writeHead(304, headers);
        res.end();
        return;
      }
      const body = await readFile(sent);
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch {
      res.writeHead(404, { 'Content-Type': 'text/plain', 'Cache-Control': 'no-store' });
      res.end('not found\n');
    }
  });
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => ok(server));
  });
}

// The machine's addresses on its local networks (IPv4, not the loopback).
export function lanAddresses() {
  return Object.values(networkInterfaces()).flat()
    .filter((a) => a && a.family === 'IPv4' && !a.internal).map((a) => a.address);
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = process.argv.slice(2);
  let port = 8080, root = null, lan = false;
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--port') port = Number(args[++i]);
    else if (args[i] === '--lan') lan = true;
    else root = args[i];
  }
  if (!root || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: node serve.mjs DIR [--port N] [--lan]');
    process.exit(2);
  }
  const host = lan ? '0.0.0.0' : '127.0.0.1';
  try {
    const server = await serve(root, port, host);
    const p = server.address().port;
    if (!lan) {
      console.log(`The game is at http://127.0.0.1:${p}/  (Ctrl+C stops)`);
    } else {
      const addresses = lanAddresses();
      if (addresses.length === 0) console.log('No local network found; the game is at this machine only.');
      for (const a of addresses) console.log(`The game is at http://${a}:${p}/ on the local network`);
      console.log(`and at http://127.0.0.1:${p}/ here (Ctrl+C stops). Over plain http on the network a ` +
                  'phone plays, but does not install the game or keep it for offline play (see docs/web.md).');
      if (addresses.length > 0) {
        try {
          console.log(execFileSync('qrencode', ['-t', 'ANSIUTF8', '-m', '2', `http://${addresses[0]}:${p}/`],
                                   { encoding: 'utf8' }));
        } catch {
          console.log('(qrencode is missing: no QR code; tools/install_deps.sh web installs it)');
        }
      }
    }
  } catch (e) {
    console.error(`cannot serve on ${host}:${port}: ${e.message}`);
    process.exit(1);
  }
}
