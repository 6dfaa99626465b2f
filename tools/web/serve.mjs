// node tools/web/serve.mjs FOLDER PAGE [PORT]: serves the files of FOLDER on 127.0.0.1 (PORT, or
// 8000; 0: any free port) and prints the address of PAGE, a folder in it; Ctrl-C ends it. A plain static host, as
// the page needs one: WebAssembly is fetched, which a page opened as a file may not do.
// The tests import serve() to have a server of their own on a free port.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm', '.png': 'image/png',
  '.css': 'text/css; charset=utf-8', '.txt': 'text/plain; charset=utf-8',
  '.md': 'text/plain; charset=utf-8', '.webp': 'image/webp', '.svg': 'image/svg+xml',
};

// serve(folder, port): resolves to the listening server; its address is server.url.
export function serve(folder, port = 0) {
  const root = path.resolve(folder);
  const server = http.createServer((req, res) => {
    let file;
    try {
      const url = new URL(req.url, 'http://127.0.0.1');
      file = path.join(root, decodeURIComponent(url.pathname));
    } catch {
      file = null;
    }
    if (file && file.endsWith(path.sep)) file += 'index.html';
    if (req.method !== 'GET' && req.method !== 'HEAD' || !file ||
        path.relative(root, file).startsWith('..')) {
      res.writeHead(404).end();
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
        return;
      }
      res.writeHead(200, {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      res.end(req.method === 'HEAD' ? undefined : data);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      server.url = `http://127.0.0.1:${server.address().port}/`;
      resolve(server);
    });
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [folder, page, port = '8000'] = process.argv.slice(2);
  if (!folder || !page || !/^\d+$/.test(port)) {
    console.error('usage: node tools/web/serve.mjs FOLDER PAGE [PORT]');
    process.exit(2);
  }
  if (!fs.existsSync(path.join(folder, page, 'index.html'))) {
    console.error(`web: ${path.join(folder, page)} has no index.html (./demos web build makes it)`);
    process.exit(1);
  }
  const shown = (server) => console.log(`web: the page is at ${server.url}${page}/ (Ctrl-C ends the server)`);
  const failed = (err) => {
    console.error(`web: cannot serve on 127.0.0.1: ${err.message}`);
    process.exit(1);
  };
  serve(folder, Number(port)).then(shown, (err) => {
    if (err.code !== 'EADDRINUSE' || port === '0') failed(err);
    console.log(`web: port ${port} is taken; serving on another`);
    serve(folder, 0).then(shown, failed);
  });
}
