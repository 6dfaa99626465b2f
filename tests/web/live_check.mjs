// node tests/web/live_check.mjs PAGE_DIR
// The live twin (twin.js) as pages use it, in headless chromium:
// - opened from the folder (file://), where Chromium fetches no .wasm: every twin and live
//   variant draws its first frame, and Esc ends it with status 0 (a twin: its first picture
//   only; Web.Twin.NAME compares the pictures);
// - two twins on one page (a twin and its variant, as a chapter shows them): keys go to the one
//   whose canvas has the focus alone; Start again runs the ended one afresh, which takes the
//   keys again, and the other runs on; an ended instance is let go (collected) at a restart;
// - where the picture would be, the page says why there is none: without WebGL 2 (which is
//   all a twin needs: no extension), without the twin's script; never
//   "loading" for ever.
// No console or uncaught error may come along the way. Status 77 (skipped) only where chromium
// is missing.
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { programs, experiments, needChromium, launch, waitFor } from './browser.mjs';

const [pageDir] = process.argv.slice(2);
if (!pageDir) {
  console.error('usage: node tests/web/live_check.mjs PAGE_DIR');
  process.exit(2);
}
needChromium();
const failures = [];
const fail = (line) => { failures.push(line); console.log(`FAIL: ${line}`); };
const base = pathToFileURL(path.resolve(pageDir)).href + '/';

const browser = await launch();
// A page with its console and uncaught errors gathered; `init` runs in it before its scripts.
async function open(url, init) {
  const page = await browser.newPage({ viewport: { width: 1200, height: 900 } });
  page.problems = [];
  page.on('console', (m) => { if (m.type() === 'error') page.problems.push(`console error: ${m.text()}`); });
  page.on('pageerror', (e) => page.problems.push(`uncaught error: ${e.message}`));
  if (init) await page.addInitScript(init);
  await page.goto(url);
  return page;
}
async function done(page, what) {
  for (const p of page.problems) fail(`${what}: ${p}`);
  await page.close();
}

try {
  // Every twin and variant from file://.
  const names = programs().filter((p) => p.twin).map((p) => p.name)
    .concat(experiments().filter((e) => e.diff).map((e) => `${e.name}~${e.exp}`));
  for (const name of names) {
    const page = await open(`${base}run.html?${name}`);
    try {
      await waitFor(page, `${name}'s first frame from file://`, () => window.twin.frames > 0, null, 30);
      await page.locator('.twin-canvas').click({ position: { x: 1, y: 1 } });
      await page.keyboard.press('Escape');
      await waitFor(page, `${name}'s end on Esc`, () => window.twin.ended, null, 10);
      const status = await page.evaluate(() => window.twin.status);
      if (status !== 0) fail(`${name} ended with status ${status}`);
    } catch (e) {
      fail(`${e.message} (the page says '${await page.locator('.twin-state').textContent()}')`);
    }
    await done(page, name);
  }
  console.log(`${names.length} twins and variants drew and ended from file://`);

  // Two on one page: keys to the focused one; Start again.
  const program = programs().find((p) => p.name === 'shaded_triangle');
  const page = await open(`${base}run.html?${program.name}`);
  await waitFor(page, 'run.html', () => window.Twins);
  await page.evaluate(() => {
    document.body.textContent = '';
    for (const name of ['shaded_triangle', 'shaded_triangle~flat']) {
      const div = document.body.appendChild(document.createElement('div'));
      Twins.mount(div, name);
    }
  });
  await waitFor(page, 'both twins\' first frames', () => Twins.mounted.slice(-2).every((t) => t.frames > 0), null, 30);
  const state = () => page.evaluate(() => Twins.mounted.slice(-2).map((t) => t.state));
  const canvases = page.locator('.twin-canvas');
  await canvases.nth(1).click({ position: { x: 1, y: 1 } });
  await page.keyboard.press('Escape');
  await waitFor(page, 'the focused twin\'s end on Esc', () => Twins.mounted[Twins.mounted.length - 1].ended, null, 10);
  if (`${await state()}` !== 'running,ended') fail(`Esc in the second twin's canvas left them ${await state()}, expected running,ended`);
  const restart = page.locator('.twin-restart').nth(1);
  if (!await restart.isVisible()) fail('the ended twin shows no Start again button');
  else {
    await restart.click();
    await waitFor(page, 'the restarted twin\'s first frame', () => Twins.mounted[Twins.mounted.length - 1].frames > 0, null, 30);
    if (`${await state()}` !== 'running,running') fail(`after Start again they are ${await state()}, expected running,running`);
    await canvases.nth(1).click({ position: { x: 1, y: 1 } });
    await page.keyboard.press('Escape');
    await waitFor(page, 'the restarted twin\'s end on Esc', () => Twins.mounted[Twins.mounted.length - 1].ended, null, 10);
    if (`${await state()}` !== 'running,ended') fail(`Esc in the restarted twin's canvas left them ${await state()}`);
    else console.log('two twins on a page: Esc ends the focused one alone; Start again runs it afresh, keys and all');
  }
  // An ended instance let go at a restart: its context (and with it the module and its
  // memory) collected, nothing on the window or the document holding it.
  await page.evaluate(async () => {
    const first = Twins.mounted[Twins.mounted.length - 2];
    window.oldContexts = [];
    for (let i = 0; i < 5; i++) {
      window.oldContexts.push(new WeakRef(first.gl()));
      await first.restart();
    }
  });
  const cdp = await page.context().newCDPSession(page);
  for (let i = 0; i < 3; i++) await cdp.send('HeapProfiler.collectGarbage');
  const kept = await page.evaluate(() => window.oldContexts.filter((r) => r.deref()).length);
  if (kept) fail(`after five restarts ${kept} of the five ended instances' contexts are still held`);
  else console.log('five restarts: every ended instance let go');
  await done(page, 'two twins on a page');

  // Where it cannot run: the reason where the picture would be, no canvas, not "loading".
  const cases = [
    ['shaded_triangle', 'no WebGL 2',
      () => { const get = HTMLCanvasElement.prototype.getContext; HTMLCanvasElement.prototype.getContext = function (t, a) { return t === 'webgl2' ? null : get.call(this, t, a); }; },
      /no WebGL 2/],
    ['smooth_cube', 'its script missing',
      () => { const append = Node.prototype.appendChild; Node.prototype.appendChild = function (n) { if (n.tagName === 'SCRIPT' && /_core\.js$/.test(n.src)) n.src = n.src.replace(/_core\.js$/, '_gone.js'); return append.call(this, n); }; },
      /is not here: \.\/demos web build makes it/],
  ];
  for (const [name, what, init, says] of cases) {
    const p = await open(`${base}run.html?${name}`, init);
    try {
      await waitFor(p, `${name}'s reason (${what})`, () => window.twin && window.twin.state !== 'loading', null, 20);
      const shown = await p.evaluate(() => ({ problem: document.querySelector('.twin-problem')?.textContent || '',
        canvas: !!document.querySelector('.twin-canvas'), state: window.twin.state }));
      if (!says.test(shown.problem) || shown.canvas)
        fail(`${name} with ${what}: the page shows ${JSON.stringify(shown)}, expected ${says} where the picture would be and no canvas`);
      else console.log(`${name} with ${what}: '${shown.problem}' (${shown.state})`);
    } catch (e) {
      fail(e.message);
    }
    p.problems = p.problems.filter((l) => !(what === 'its script missing' && /ERR_FILE_NOT_FOUND|Failed to load resource/.test(l)));
    await done(p, `${name} with ${what}`);
  }
} catch (e) {
  fail(e.message);
} finally {
  await browser.close();
}
console.log(failures.length ? `the live twin: ${failures.length} failures` : 'the live twin runs from the folder, shares a page, starts again and says why where it cannot run');
process.exit(failures.length ? 1 : 0);
