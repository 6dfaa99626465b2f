// node tests/web/page_check.mjs PAGE_DIR
// The page of all twins (PAGE_DIR/twins.html) in headless chromium: it says that these are the
// WebGL 2 twins and why the originals need a desktop GL; every twin of programs.txt is on it,
// in a frame of its own that draws its first frame, beside a link to its original's chapter of
// the book (its lesson's Markdown where the book has no page for it) that the page's server
// serves; keys go to the frame they are typed into alone (Esc there ends that
// twin, and the others run on); nothing is loaded from elsewhere, and no console or uncaught
// error comes. Status 77 (skipped) only where chromium is missing.
import fs from 'node:fs';
import path from 'node:path';
import { programs, pageServer, needChromium, launch, watch, waitFor } from './browser.mjs';

const [pageDir] = process.argv.slice(2);
if (!pageDir) {
  console.error('usage: node tests/web/page_check.mjs PAGE_DIR');
  process.exit(2);
}
needChromium();
const failures = [];
const fail = (line) => { failures.push(line); console.log(`FAIL: ${line}`); };
const twinned = programs().filter((p) => p.twin);

const server = await pageServer(pageDir);
const browser = await launch();
try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
  const problems = watch(page, server);
  await page.goto(`${server.page}twins.html`);
  const text = await page.locator('body').innerText();
  for (const words of ['WebGL 2', 'twins', 'fixed-function', 'desktop OpenGL'])
    if (!text.includes(words)) fail(`the page does not say '${words}'`);

  const frames = {};
  for (const p of twinned) {
    const frame = page.frameLocator(`iframe[title="${p.twin}"]`);
    const handle = await page.$(`iframe[title="${p.twin}"]`);
    if (!handle) {
      fail(`${p.twin} has no frame on the page`);
      continue;
    }
    frames[p.twin] = await handle.contentFrame();
    try {
      await waitFor(frames[p.twin], `${p.twin}'s first frame on the page`, () => window.twin && window.twin.frames > 0, null, 30);
      if (!await frames[p.twin].evaluate(() => window.twin.settled(20)))
        fail(`${p.twin}: awaited the program idle on the page, which did not come in 20 s`);
      const size = await frame.locator('.twin-canvas').evaluate((c) => [c.width, c.height]);
      if (`${size}` !== `${p.width},${p.height}`)
        fail(`${p.twin}'s canvas is ${size.join(' x ')}, its window ${p.width} x ${p.height}`);
    } catch (e) {
      fail(e.message);
    }
    // Its original's chapter, linked beside it and served.
    const chapter = fs.existsSync(path.join(pageDir, `${p.name}.html`)) ? `${p.name}.html` : `../lessons/${p.name}.md`;
    const href = await page.locator(`section#${p.name} a[href="${chapter}"]`).first().getAttribute('href', { timeout: 1000 }).catch(() => null);
    if (!href) {
      fail(`${p.twin} has no link to its chapter ${chapter} beside it`);
    } else {
      const url = new URL(href, `${server.page}twins.html`).href;
      const res = await page.request.get(url);
      if (res.status() !== 200 || !(await res.text()).includes(p.name))
        fail(`${p.twin}'s chapter link ${href} gives ${res.status()}, or a page that does not name ${p.name}`);
    }
  }
  for (const p of programs().filter((q) => !q.twin))
    if (await page.$(`section#${p.name}`)) fail(`${p.name} has no twin but a place on the page`);

  // Esc typed into the first frame ends that twin alone; the others run on.
  const [first, ...rest] = twinned.filter((p) => frames[p.twin]);
  if (first) {
    const canvas = page.locator(`iframe[title="${first.twin}"]`);
    const box = await canvas.boundingBox();
    await page.mouse.click(box.x + 5, box.y + 5);   // the focus into its frame
    await page.keyboard.press('Escape');
    try {
      await waitFor(frames[first.twin], `${first.twin}'s end on Esc in its frame`, () => window.twin.ended, null, 10);
      let others = 0;
      for (const p of rest) {
        if (await frames[p.twin].evaluate(() => window.twin.ended)) fail(`Esc in ${first.twin}'s frame ended ${p.twin} too`);
        else others++;
      }
      console.log(`Esc in ${first.twin}'s frame ended it; ${others} others run on`);
    } catch (e) {
      fail(e.message);
    }
  }
  for (const p of twinned.filter((q) => frames[q.twin])) {
    const errors = await frames[p.twin].evaluate(() => window.twin.errors);
    for (const e of errors) fail(`${p.twin} wrote to standard error, or its frame caught: ${e}`);
  }
  for (const p of problems) fail(p);
} catch (e) {
  fail(e.message);
} finally {
  await browser.close();
  server.close();
}
console.log(failures.length ? `the page: ${failures.length} failures` : `the page shows all ${twinned.length} twins, each beside its lesson`);
process.exit(failures.length ? 1 : 0);
