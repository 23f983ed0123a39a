'use strict';
// A static file server on a free loopback port, for the tests only.

const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
  '.txt': 'text/plain; charset=utf-8',
};
const COMPRESSIBLE = new Set(['.html', '.js', '.wasm', '.data', '.webmanifest', '.txt']);

// The body to send and its Content-Encoding: a compressed copy beside the file (file.br,
// file.gz) when the browser takes it, as a host serving the package's copies does; else the
// file gzipped here, as a compressing host does.
function encoded(file, bytes, acceptEncoding, cache) {
  const accepts = (name) => new RegExp(`\\b${name}\\b`).test(acceptEncoding || '');
  for (const [name, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
    if (accepts(name) && fs.existsSync(file + suffix)) {
      return {body: fs.readFileSync(file + suffix), encoding: name};
    }
  }
  if (!accepts('gzip') || !COMPRESSIBLE.has(path.extname(file))) {
    return {body: bytes, encoding: null};
  }
  if (!cache.has(file)) {
    cache.set(file, zlib.gzipSync(bytes, {level: 9}));
  }
  return {body: cache.get(file), encoding: 'gzip'};
}

function trickle(response, body, delayMs, from = 0) {
  const CHUNK = 64 * 1024;
  if (delayMs <= 0 || body.length - from <= CHUNK) {
    response.end(body.subarray(from));
    return;
  }
  response.write(body.subarray(from, from + CHUNK));
  setTimeout(() => trickle(response, body, delayMs, from + CHUNK), delayMs);
}

// Resolves to {url, sent(), close()} once the server listens; sent() counts the bytes written to
// the sockets. With cacheSeconds the files may be kept by the browser that long (benchmarks of a
// warm start); otherwise nothing is cached. With compress, bodies are compressed as above. With
// trickleMs, bodies go out 64 KiB at a time, trickleMs apart (a slow link).
function serve(folder, {cacheSeconds = 0, compress = false, trickleMs = 0} = {}) {
  const root = path.resolve(folder);
  const gzipped = new Map();
  let sent = 0;
  const server = http.createServer((request, response) => {
    const urlPath = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.join(root, urlPath.endsWith('/') ? urlPath + 'index.html' : urlPath);
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      const headers = {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': cacheSeconds > 0 ? `max-age=${cacheSeconds}` : 'no-store',
      };
      const {body, encoding} = compress ? encoded(file, bytes, request.headers['accept-encoding'], gzipped)
        : {body: bytes, encoding: null};
      if (encoding) {
        headers['Content-Encoding'] = encoding;
        headers.Vary = 'Accept-Encoding';
      }
      headers['Content-Length'] = body.length;
      response.writeHead(200, headers);
      trickle(response, body, trickleMs);
    });
  });
  server.on('connection', (socket) => {
    const write = socket.write;
    socket.write = function(chunk, ...rest) {
      sent += typeof chunk === 'string' ? Buffer.byteLength(chunk) : chunk.length;
      return write.call(this, chunk, ...rest);
    };
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      resolve({
        url: `http://127.0.0.1:${port}/`,
        sent: () => sent,
        close: () => new Promise((done) => {
          server.closeAllConnections();
          server.close(() => done());
        }),
      });
    });
  });
}

module.exports = {serve, TYPES};
