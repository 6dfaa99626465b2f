// node tests/web/bench.mjs PAGE_DIR [LOADS]: a benchmark, not a test. For each twin: its
// script's size (its WebAssembly inside; as served and gzipped, as a static host may send it),
// and the time from asking for run.html?NAME to its first frame drawn, in headless chromium
// (SwiftShader), the median and the range of LOADS loads (5), each in a fresh browser context;
// then the same for each chapter of the book that runs twins (to the last of its twins' first
// frames), for the page of all twins, and the size of the whole folder. ./demos web bench runs it.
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
const twins = programs().filter((p) => p.twin).map((p) => ({ name: p.name, twin: p.twin }));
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
        // The page's twins (window.twin on run.html, Twins.mounted on a chapter), each drawn.
        await waitFor(frame, `the first frames of ${frame.url()}`,
          () => window.Twins && Twins.mounted.length > 0 && Twins.mounted.every((t) => t.firstFrameMs !== null || t.state === 'unsupported'), null, 60);
        const ms = await frame.evaluate(() => Math.max(...Twins.mounted.map((t) => t.firstFrameMs || 0)));
        const offset = frame === page.mainFrame() ? 0 : await frame.evaluate(() => performance.timeOrigin);
        last = Math.max(last, frame === page.mainFrame() ? ms : offset + ms - asked);
      }
      times.push(last);
      await context.close();
    }
    return times;
  }
  const rows = [];
  let totals = { js: 0, gzip: 0 };
  const range = (times) => [`${median(times).toFixed(0)} ms`, `${Math.min(...times).toFixed(0)}-${Math.max(...times).toFixed(0)} ms`];
  for (const { name, twin } of twins) {
    const js = size(`${twin}.js`);
    totals = { js: totals.js + js.plain, gzip: totals.gzip + js.gzip };
    const times = await timeLoads(`${server.page}run.html?${name}`, (page) => [page.mainFrame()]);
    rows.push([`run.html?${name}`, kb(js.plain), kb(js.gzip), ...range(times)]);
  }
  for (const { name } of twins.filter((t) => fs.existsSync(path.join(pageDir, `${t.name}.html`)))) {
    const chapter = size(`${name}.html`);
    const times = await timeLoads(`${server.page}${name}.html`, (page) => [page.mainFrame()]);
    rows.push([`${name}.html`, kb(chapter.plain), kb(chapter.gzip), ...range(times)]);
  }
  const page = size('twins.html').plain + size('run.html').plain + size('twin.js').plain;
  const all = await timeLoads(`${server.page}twins.html`,
    (p) => twins.map((t) => p.$(`iframe[title="${t.twin}"]`).then((h) => h.contentFrame())));
  rows.push(['twins.html, all twins', kb(totals.js + page), kb(totals.gzip), ...range(all)]);
  let folder = 0, files = 0;
  for (const f of fs.readdirSync(pageDir, { recursive: true })) {
    const st = fs.statSync(path.join(pageDir, f));
    if (st.isFile()) { folder += st.size; files++; }
  }
  const head = ['page', 'size', 'gzipped', 'to first frame', `range (${loads} loads)`];
  const widths = head.map((h, i) => Math.max(h.length, ...rows.map((r) => r[i].length)));
  for (const r of [head, ...rows]) console.log(r.map((c, i) => (i ? c.padStart(widths[i]) : c.padEnd(widths[i]))).join('  '));
  console.log(`(headless ${browser.version()}, SwiftShader; a module's size is its own script, a chapter's its HTML;`);
  console.log(` the whole folder ${path.resolve(pageDir)}: ${files} files, ${(folder / 1048576).toFixed(2)} MB)`);
  // The book's own files: its pages (front page, chapters, glossary, source views), style and
  // script; the twins' scripts it runs are the modules above.
  const book = ['index.html', 'glossary.html', 'book.css', 'book.js', ...twins.map((t) => `${t.name}.html`),
    ...(fs.existsSync(path.join(pageDir, 'source')) ? fs.readdirSync(path.join(pageDir, 'source')).map((f) => `source/${f}`) : [])]
    .filter((f) => fs.existsSync(path.join(pageDir, f))).map(size);
  if (book.length > 4)
    console.log(`the book: ${book.length} files, ${kb(book.reduce((a, b) => a + b.plain, 0))}, ${kb(book.reduce((a, b) => a + b.gzip, 0))} gzipped`);
} finally {
  await browser.close();
  server.close();
}
