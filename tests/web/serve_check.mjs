// node tests/web/serve_check.mjs PAGE_DIR
// The page's server as ./demos web starts it (tools/web/serve.mjs FOLDER PAGE 0): it prints the
// page's address on 127.0.0.1 in one line; there it serves the front page, the page of all
// twins, the twins' scripts (their WebAssembly inside) as JavaScript and the lessons beside the
// page; nothing outside its folder, whatever the
// path; and it ends on SIGINT (Ctrl-C).
import { spawn } from 'node:child_process';
import path from 'node:path';
import { root } from './browser.mjs';

const [pageDir] = process.argv.slice(2);
if (!pageDir) {
  console.error('usage: node tests/web/serve_check.mjs PAGE_DIR');
  process.exit(2);
}
const dir = path.resolve(pageDir);
const failures = [];
const fail = (line) => { failures.push(line); console.log(`FAIL: ${line}`); };

const server = spawn(process.execPath, [path.join(root, 'tools/web/serve.mjs'), path.dirname(dir), path.basename(dir), '0'],
  { stdio: ['ignore', 'pipe', 'inherit'] });
let printed = '';
const address = await new Promise((resolve) => {
  const timer = setTimeout(() => resolve(null), 20000);
  server.stdout.on('data', (d) => {
    printed += d;
    const m = /^web: the page is at (http:\/\/127\.0\.0\.1:\d+\/\S+\/) \(Ctrl-C ends the server\)$/m.exec(printed);
    if (m) {
      clearTimeout(timer);
      resolve(m[1]);
    }
  });
});
if (!address) {
  fail(`awaited the page's address on standard output, which did not come in 20 s; it printed: ${JSON.stringify(printed)}`);
} else {
  const get = async (url) => {
    try {
      const res = await fetch(url);
      return { status: res.status, type: res.headers.get('content-type') || '', body: await res.text() };
    } catch (e) {
      return { status: 0, type: '', body: e.message };
    }
  };
  const cases = [
    // [path from the page, status, content type it must start with, text the body must hold]
    ['index.html', 200, 'text/html', '<html'],
    ['', 200, 'text/html', '<html'],
    ['twins.html', 200, 'text/html', 'WebGL 2'],
    ['shaded_triangle_core.js', 200, 'text/javascript', 'twin_shaded_triangle_core'],
    ['twin.js', 200, 'text/javascript', 'Twins'],
    ['../lessons/shaded_triangle.md', 200, 'text/plain', 'shaded_triangle'],
    ['no-such-file.js', 404, '', ''],
    ['%2e%2e/%2e%2e/programs.txt', 404, '', ''],
    ['..%2f..%2fprograms.txt', 404, '', ''],
  ];
  for (const [where, status, type, text] of cases) {
    const r = await get(address + where);
    if (r.status !== status || !r.type.startsWith(type) || !r.body.includes(text))
      fail(`${where || '(the folder)'}: ${r.status} ${r.type}, expected ${status} ${type || '(any type)'}${text ? ` holding '${text}'` : ''}`);
  }
  // A path outside the served folder, sent as it is (fetch would resolve the dots itself).
  const raw = await new Promise((resolve) => {
    const url = new URL(address);
    import('node:http').then(({ default: http }) => {
      http.get({ host: url.hostname, port: url.port, path: '/../../programs.txt' }, (res) => {
        res.resume();
        resolve(res.statusCode);
      }).on('error', (e) => resolve(e.message));
    });
  });
  if (raw !== 404) fail(`/../../programs.txt: ${raw}, expected 404`);
}
server.kill('SIGINT');
const code = await new Promise((resolve) => {
  const timer = setTimeout(() => resolve('still running after 10 s'), 10000);
  server.on('exit', (c, signal) => { clearTimeout(timer); resolve(signal || c); });
});
if (code !== 'SIGINT' && code !== 0) fail(`the server did not end on SIGINT: ${code}`);
console.log(failures.length ? `the server: ${failures.length} failures` : `the server serves the page at ${address} and nothing beside its folder`);
process.exit(failures.length ? 1 : 0);
