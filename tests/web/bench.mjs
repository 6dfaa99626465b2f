// node tests/web/bench.mjs PAGE_DIR [LOADS]: a benchmark, not a test. For each twin: its files'
// sizes (as served and gzipped, as a static host may send them), and the time from asking for
// run.html?NAME_core to its first frame drawn, in headless chromium (SwiftShader), the median
// and the range of LOADS loads (5), each in a fresh browser context; then the same for the page
// of all twins, to the last of their first frames. ./demos web bench runs it.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { programs, pageServer, needChromium, launch, waitFor } from './browser.mjs';

const [pageDir, loadsArg = '5'] = process.argv.slice(2);
if (!pageDir || !/^\d+$/.test(loadsArg) || Number(loadsArg) < 1) {
  console.error('usage: node tests/web/bench.mjs PAGE_DIR [LOADS]');
  process.exit(2);
}
needChromium();
const loads = Number(loadsArg);
const twins = programs().filter((p) => p.twin).map((p) => p.twin);
const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
const size = (file) => {
  const data = fs.readFileSync(path.join(pageDir, file));
  return { plain: data.length, gzip: zlib.gzipSync(data, { level: 9 }).length };
};
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const server = await pageServer(pageDir);
const browser = await launch();
try {
  // Load to first frame: in each frame, performance.now() when the first frame was drawn is the
  // time since its page was asked for.
  async function timeLoads(url, frames) {
    const times = [];
    for (let i = 0; i < loads; i++) {
      const context = await browser.newContext({ viewport: { width: 1400, height: 1000 } });
      const page = await context.newPage();
      const asked = Date.now();
      await page.goto(url);
      let last = 0;
      for (const f of frames(page)) {
        const frame = await f;
        await waitFor(frame, `the first frame of ${frame.url()}`, () => window.twin && window.twin.firstFrameMs !== null, null, 60);
        const ms = await frame.evaluate(() => window.twin.firstFrameMs);
        const offset = frame === page.mainFrame() ? 0 : await frame.evaluate(() => performance.timeOrigin);
        last = Math.max(last, frame === page.mainFrame() ? ms : offset + ms - asked);
      }
      times.push(last);
      await context.close();
    }
    return times;
  }
  const rows = [];
  let totals = { js: 0, wasm: 0, gzip: 0 };
  for (const twin of twins) {
    const js = size(`${twin}.js`), wasm = size(`${twin}.wasm`);
    totals = { js: totals.js + js.plain, wasm: totals.wasm + wasm.plain, gzip: totals.gzip + js.gzip + wasm.gzip };
    const times = await timeLoads(`${server.page}run.html?${twin}`, (page) => [page.mainFrame()]);
    rows.push([twin, kb(js.plain), kb(wasm.plain), kb(js.gzip + wasm.gzip),
               `${median(times).toFixed(0)} ms`, `${Math.min(...times).toFixed(0)}-${Math.max(...times).toFixed(0)} ms`]);
  }
  const page = size('index.html').plain + size('run.html').plain;
  const all = await timeLoads(`${server.page}index.html`,
    (p) => twins.map((t) => p.$(`iframe[title="${t}"]`).then((h) => h.contentFrame())));
  rows.push(['all, on index.html', kb(totals.js), kb(totals.wasm), kb(totals.gzip + page),
             `${median(all).toFixed(0)} ms`, `${Math.min(...all).toFixed(0)}-${Math.max(...all).toFixed(0)} ms`]);
  const head = ['twin', '.js', '.wasm', 'gzipped', 'to first frame', `range (${loads} loads)`];
  const widths = head.map((h, i) => Math.max(h.length, ...rows.map((r) => r[i].length)));
  for (const r of [head, ...rows]) console.log(r.map((c, i) => (i ? c.padStart(widths[i]) : c.padEnd(widths[i]))).join('  '));
  console.log(`(headless ${browser.version()}, SwiftShader; the page's own two HTML files add ${kb(page)})`);
} finally {
  await browser.close();
  server.close();
}
