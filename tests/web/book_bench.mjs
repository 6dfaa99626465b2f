// node tests/web/book_bench.mjs PAGE_DIR [LOADS]: a benchmark, not a test. The book's size (its
// pages, as served and gzipped as a static host may send them, and the twins' scripts its
// chapters load), then for each chapter the time from asking for PAGE_DIR/NAME.html to the
// first frame of its live twin, in headless chromium (SwiftShader): the median and the range of
// LOADS loads (5), each in a fresh browser context.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { root, pageServer, needChromium, launch, waitFor } from './browser.mjs';

const [pageDir, loadsArg = '5'] = process.argv.slice(2);
if (!pageDir || !/^\d+$/.test(loadsArg) || Number(loadsArg) < 1) {
  console.error('usage: node tests/web/book_bench.mjs PAGE_DIR [LOADS]');
  process.exit(2);
}
needChromium();
const loads = Number(loadsArg);
const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
const size = (file) => {
  const data = fs.readFileSync(path.join(pageDir, file));
  return { plain: data.length, gzip: zlib.gzipSync(data, { level: 9 }).length };
};
const add = (a, b) => ({ plain: a.plain + b.plain, gzip: a.gzip + b.gzip });
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// The book's own files, and the scripts of the twins its chapters run.
const lessons = fs.readdirSync(path.join(root, 'docs/lessons')).filter((f) => f.endsWith('.md')).map((f) => f.slice(0, -3));
const chapters = lessons.filter((l) => l !== 'glossary');
const bookFiles = ['index.html', 'book.css', 'book.js', ...lessons.map((l) => `${l}.html`),
  ...fs.readdirSync(path.join(pageDir, 'source')).map((f) => `source/${f}`)];
const pages = bookFiles.map(size).reduce(add);
const scripts = [...new Set(fs.readdirSync(pageDir).filter((f) => f === 'twin.js' || /_core(\.[a-z0-9-]+)?\.js$/.test(f)))];
const twinScripts = scripts.map(size).reduce(add);

const server = await pageServer(pageDir);
const browser = await launch();
const rows = [];
try {
  for (const name of chapters) {
    const times = [];
    let pageSize = null;
    for (let i = 0; i < loads; i++) {
      const context = await browser.newContext({ viewport: { width: 1400, height: 1000 } });
      const page = await context.newPage();
      await page.goto(`${server.page}${name}.html`);
      await waitFor(page, `${name}.html's live twin at its first frame`,
        () => window.Twins && Twins.mounted.length > 0 && Twins.mounted[0].firstFrameMs !== null, null, 60);
      // performance.now() at the first frame: the time since the page was asked for.
      times.push(await page.evaluate(() => Twins.mounted[0].firstFrameMs));
      await context.close();
    }
    pageSize = size(`${name}.html`);
    rows.push([name, kb(pageSize.plain), kb(pageSize.gzip), `${median(times).toFixed(0)} ms`,
               `${Math.min(...times).toFixed(0)}-${Math.max(...times).toFixed(0)} ms`]);
  }
  const head = ['chapter', 'page', 'gzipped', 'to first frame', `range (${loads} loads)`];
  const widths = head.map((h, i) => Math.max(h.length, ...rows.map((r) => r[i].length)));
  for (const r of [head, ...rows]) console.log(r.map((c, i) => (i ? c.padStart(widths[i]) : c.padEnd(widths[i]))).join('  '));
  console.log(`the book: ${bookFiles.length} files, ${kb(pages.plain)} (${kb(pages.gzip)} gzipped); ` +
              `the twins' ${scripts.length} scripts it runs, ${kb(twinScripts.plain)} (${kb(twinScripts.gzip)} gzipped)`);
  console.log(`(headless ${browser.version()}, SwiftShader)`);
} finally {
  await browser.close();
  server.close();
}
