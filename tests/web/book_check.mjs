// node tests/web/book_check.mjs PAGE_DIR [PAGE.html ... | --others]
// Every page of the book (PAGE_DIR/index.html, glossary.html, each chapter, each source page),
// or those named, in headless chromium, served as ./demos web serves it:
// - it loads with no console error, uncaught error, failed request or request beyond the site;
//   each picture is drawn (loaded, not broken); each link answers 200 from the server and a
//   link within the page names an element of it; a chapter's live twin comes to its first frame
//   (or says why it cannot run: that fails too); each experiment's live variant starts by its
//   button beside an unchanged twin, and each experiment without one is named with its reason;
// - axe-core (through @axe-core/playwright) finds nothing serious or critical; what it finds
//   below that is listed;
// - at 400 pixels wide the page does not scroll sideways (code scrolls within itself);
// - the lesson's HTML comments are not in the page's text, and each <details> is folded until
//   its summary is clicked;
// - the source views show each file line for line as it is in the repository;
// - opened from the folder (file://), each chapter's twin still comes to its first frame.
// Status 77 (skipped) only where chromium is missing.
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { root, pageServer, needChromium, launch, watch, waitFor } from './browser.mjs';

const [pageDir, ...only] = process.argv.slice(2);
if (!pageDir) {
  console.error('usage: node tests/web/book_check.mjs PAGE_DIR [PAGE.html ...]');
  process.exit(2);
}
needChromium();
const { default: AxeBuilder } = await import('@axe-core/playwright');
const failures = [];
const fail = (line) => { failures.push(line); console.log(`FAIL: ${line}`); };

const lessons = fs.readdirSync(path.join(root, 'docs/lessons')).filter((f) => f.endsWith('.md')).map((f) => f.slice(0, -3));
const every = ['index.html', ...lessons.map((l) => `${l}.html`),
  ...(fs.existsSync(path.join(pageDir, 'source')) ? fs.readdirSync(path.join(pageDir, 'source')).map((f) => `source/${f}`) : [])];
// --others: the pages that are not a lesson's chapter (the front page, the glossary, the source
// pages), which CTest checks apart from the chapters, each of which it checks by itself.
const others = every.filter((p) => !lessons.some((l) => l !== 'glossary' && p === `${l}.html`));
for (const p of only) if (p !== '--others' && !every.includes(p)) { console.error(`book: ${p} is no page of the book`); process.exit(2); }
const pages = only.length ? only.flatMap((p) => (p === '--others' ? others : [p])) : every;
// The source files a page shows: the chapter's two (from its headings), a source page's one.
const fileLines = (file) => fs.readFileSync(path.join(root, file), 'utf8').replace(/\n$/, '').split('\n');

// What the web build says of each experiment: its live variant or why it has none.
const variants = JSON.parse(fs.readFileSync(path.join(pageDir, 'variants.json'), 'utf8'));

const server = await pageServer(pageDir);
const browser = await launch();
const linkStatus = new Map();   // url -> status, each asked once
const axeFound = new Map();     // rule -> {impact, pages}
try {
  for (const name of pages) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    const page = await context.newPage();
    const problems = watch(page, server);
    const url = `${server.page}${name}`;
    const response = await page.goto(url, { waitUntil: 'load' });
    if (!response || response.status() !== 200) {
      fail(`${name}: the server answers ${response ? response.status() : 'nothing'}`);
      await context.close();
      continue;
    }

    // The live twins of the page at their first frame, or the reason they cannot run.
    const twins = await page.locator('.twin-mount').count();
    if (twins) {
      try {
        await waitFor(page, `${name}'s live twin at its first frame`,
          () => document.querySelector('.twin-mount .failed') || (window.Twins && Twins.mounted.length > 0 &&
            Twins.mounted.every((t) => t.frames > 0 || t.state === 'failed' || t.state === 'unsupported')), null, 60);
        const said = await page.locator('.twin-mount .failed').allInnerTexts();
        if (said.length) fail(`${name}: the live twin cannot run; the page says: ${said.join('; ')}`);
        for (const t of await page.evaluate(() => (window.Twins ? Twins.mounted : []).map((h) => ({ name: h.name, state: h.state, errors: h.errors }))))
          if (t.state !== 'running') fail(`${name}: the live twin ${t.name} is ${t.state}: ${t.errors.join('; ')}`);
      } catch (e) {
        fail(`${e.message}; the page says: ${await page.locator('.twin-mount').first().innerText()}`);
      }
    }

    // Each experiment's live variant, started by its button, beside an unchanged twin; each
    // experiment without one named with the web build's reason.
    const program = lessons.includes(name.replace(/\.html$/, '')) ? name.replace(/\.html$/, '') : null;
    const said = variants[program] || {};
    const buttons = page.locator('button.run-variant');
    for (let i = 0; i < await buttons.count(); i++) {
      const variant = await buttons.nth(i).getAttribute('data-variant');
      await buttons.nth(i).click();
      try {
        await waitFor(page, `${name}: ${variant} and the unchanged twin beside it at their first frames`,
          (v) => { const pair = Twins.mounted.slice(-2); return pair.length === 2 && pair[1].name === v && pair.every((t) => t.frames > 0 || t.state === 'failed' || t.state === 'unsupported'); }, variant, 60);
        for (const t of await page.evaluate(() => Twins.mounted.slice(-2).map((h) => ({ name: h.name, state: h.state, errors: h.errors }))))
          if (t.state !== 'running') fail(`${name}: ${t.name}, started by its button, is ${t.state}: ${t.errors.join('; ')}`);
      } catch (e) {
        fail(`${e.message}; the page says: ${await buttons.nth(i).locator('xpath=..').innerText()}`);
      }
    }
    for (const [exp, v] of Object.entries(said)) {
      if (v.live && !await page.locator(`button.run-variant[data-variant="${v.live}"]`).count()) fail(`${name}: no button runs the live variant ${v.live}`);
      if (!v.live && !(await page.locator('.live-experiments').innerText()).includes(v.reason.replace(/`/g, "").slice(0, 40)))
        fail(`${name}: the experiment ${exp} has no live variant, and the chapter does not say why (${v.reason})`);
    }

    // Pictures drawn, not broken.
    for (const img of await page.evaluate(() => [...document.images].map((i) => ({ src: i.getAttribute('src'), ok: i.complete && i.naturalWidth > 0, lazy: i.loading === 'lazy' })))) {
      if (!img.ok && img.lazy) continue;   // asked for below, by its link's status
      if (!img.ok) fail(`${name}: the picture ${img.src} is not drawn`);
    }
    // Links: each answers 200 from this server; within the page, each names an element of it.
    const links = await page.evaluate(() => [...document.querySelectorAll('a[href], img[src], script[src], link[href]')]
      .map((a) => ({ raw: a.getAttribute('href') || a.getAttribute('src'), url: a.href || a.src })));
    for (const { raw, url: to } of links) {
      if (to.startsWith('data:')) continue;
      if (!to.startsWith(server.url)) {
        fail(`${name}: the link ${raw} leads out of the site (${to})`);
        continue;
      }
      const u = new URL(to);
      if (u.pathname.endsWith('.md')) fail(`${name}: the link ${raw} leads to raw Markdown`);
      const key = u.origin + u.pathname + u.search;
      if (!linkStatus.has(key)) linkStatus.set(key, (await page.request.get(key)).status());
      if (linkStatus.get(key) !== 200) fail(`${name}: the link ${raw} answers ${linkStatus.get(key)}`);
      if (u.hash && u.origin + u.pathname === new URL(url).origin + new URL(url).pathname) {
        const id = decodeURIComponent(u.hash.slice(1));
        const range = /^((?:original|twin)-)?L(\d+)-L(\d+)$/.exec(id);
        for (const want of range ? [`${range[1] || ''}L${range[2]}`, `${range[1] || ''}L${range[3]}`] : [id])
          if (!await page.evaluate((i) => !!document.getElementById(i), want)) fail(`${name}: the link ${raw} names no element of the page (${want})`);
      }
    }

    // The lesson's HTML comments stay hidden.
    const lesson = lessons.find((l) => name === `${l}.html`);
    const text = await page.locator('body').innerText();
    if (lesson) {
      for (const m of fs.readFileSync(path.join(root, 'docs/lessons', `${lesson}.md`), 'utf8').matchAll(/<!--([\s\S]*?)-->/g))
        if (text.includes(m[1].trim())) fail(`${name}: the comment <!--${m[1]}--> shows in the page`);
    }
    // Each <details> folded until its summary is clicked: only the summary shows, then more.
    const details = page.locator('details');
    for (let i = 0; i < await details.count(); i++) {
      const d = details.nth(i);
      const summary = (await d.locator('summary').innerText()).trim();
      const folded = (await d.innerText()).trim();
      if (await d.evaluate((e) => e.open) || folded !== summary) fail(`${name}: a <details> shows "${folded}" before its summary is clicked`);
      await d.locator('summary').click();
      if ((await d.innerText()).trim().length <= summary.length) fail(`${name}: a <details> shows nothing more once its summary "${summary}" is clicked`);
    }

    // The source views, line for line as in the repository.
    const views = await page.evaluate(() => {
      const out = [];
      const side = (table, col) => [...table.querySelectorAll('tbody tr')].map((r) => r.cells[col * 2 + 1])
        .filter((c) => !c.classList.contains('gap')).map((c) => c.textContent);
      for (const t of document.querySelectorAll('table.side-by-side'))
        out.push({ file: document.getElementById('original-source').textContent, lines: side(t, 0) },
                 { file: document.getElementById('twin-source').textContent, lines: side(t, 1) });
      for (const t of document.querySelectorAll('table.source'))
        out.push({ file: document.querySelector('h1 code').textContent, lines: side(t, 0) });
      return out;
    });
    for (const v of views) {
      const want = fileLines(v.file);
      const at = want.findIndex((l, i) => l !== v.lines[i]);
      if (v.lines.length !== want.length || at >= 0)
        fail(`${name}: the source view of ${v.file} is not the file (${v.lines.length} lines shown, ${want.length} in the file` +
             (at >= 0 ? `; line ${at + 1} reads ${JSON.stringify(v.lines[at])}, the file ${JSON.stringify(want[at])})` : ')'));
    }
    if (lesson && lesson !== 'glossary' && views.length !== 2) fail(`${name}: ${views.length} source views, not the original's and the twin's`);

    // Accessibility, wide and at 400 pixels (where more code scrolls within itself).
    const accessible = async (width) => {
      for (const v of (await new AxeBuilder({ page }).analyze()).violations) {
        const seen = axeFound.get(v.id) || { impact: v.impact, help: v.help, pages: new Set(), nodes: 0 };
        seen.pages.add(name);
        seen.nodes += v.nodes.length;
        axeFound.set(v.id, seen);
        if (v.impact === 'serious' || v.impact === 'critical')
          fail(`${name}: axe (${v.impact}), ${width} pixels wide, ${v.id}: ${v.help}: ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')}`);
      }
    };
    await accessible(1280);

    // No sideways scrolling at 400 pixels.
    await page.setViewportSize({ width: 400, height: 800 });
    await accessible(400);
    const wide = await page.evaluate(() => {
      const doc = document.documentElement;
      const over = [...document.querySelectorAll('body *')].filter((e) => e.getBoundingClientRect().right > doc.clientWidth + 1 &&
        !e.closest('.code-view, pre, .twin-box, main > table, main .text > table')).slice(0, 3).map((e) => e.tagName.toLowerCase() + (e.className ? '.' + e.className : ''));
      return { scroll: doc.scrollWidth, client: doc.clientWidth, over };
    });
    if (wide.scroll > wide.client) fail(`${name}: at 400 pixels wide the page is ${wide.scroll} wide and scrolls sideways (${wide.over.join(', ')})`);
    // A pair of pictures the text calls left and right stays side by side, narrow as well.
    const stacked = await page.evaluate(() => [...document.querySelectorAll('p.pair')].filter((p) => {
      const tops = [...p.querySelectorAll('img')].map((i) => Math.round(i.getBoundingClientRect().top));
      return tops.some((t) => t !== tops[0]);
    }).map((p) => p.querySelector('img').getAttribute('src')));
    for (const src of stacked) fail(`${name}: at 400 pixels wide the pair of pictures beginning with ${src} is stacked, not side by side`);

    for (const p of problems) fail(`${name}: ${p}`);
    await context.close();
  }
  // Opened from the folder (file://), as "works offline" promises: each chapter's twin runs.
  const offline = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  for (const lesson of lessons.filter((l) => l !== 'glossary' && pages.includes(`${l}.html`))) {
    const page = await offline.newPage();
    await page.goto(pathToFileURL(path.resolve(pageDir, `${lesson}.html`)).href);
    try {
      await waitFor(page, `${lesson}.html's live twin at its first frame, opened from the folder`,
        () => window.Twins && Twins.mounted.length > 0 && Twins.mounted[0].frames > 0, null, 30);
    } catch (e) {
      fail(`${e.message}; the page says: ${await page.locator('section.live').innerText()}`);
    }
    await page.close();
  }
  await offline.close();
} catch (e) {
  fail(e.message);
} finally {
  await browser.close();
  server.close();
}
for (const [id, v] of axeFound)
  console.log(`axe: ${id} (${v.impact}): ${v.help}: ${v.nodes} elements on ${v.pages.size} pages`);
if (!axeFound.size) console.log('axe: nothing found on any page');
console.log(`${pages.length} pages, ${linkStatus.size} distinct links asked for`);
console.log(failures.length ? `book: ${failures.length} failures` : 'book: every page loads, resolves, reads at 400 pixels and passes axe');
process.exit(failures.length ? 1 : 0);
