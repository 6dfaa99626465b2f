// node tests/web/twin_check.mjs PAGE_DIR BIN_DIR NAME | NAME~EXP
// One twin of the page (PAGE_DIR/run.html?NAME, in headless chromium) against the native
// twin (BIN_DIR/NAME_core, run by BIN_DIR/demo_shot on a private X server): driven through the
// original's gallery pictures (programs.txt's picture lines) in both, each picture must agree
// within the twin's allowance below and the printed reports byte for byte; then Esc must end it
// with status 0 and the page say so. The page's WebGL offers no float framebuffer
// (EXT_color_buffer_float, EXT_float_blend and their WebGL 1 forms hidden), which no twin needs:
// the jitter twins add their passes up from 8-bit layers. No console error, uncaught error or request beyond the
// page's folder may come along the way. A failure says where, expected and observed, and saves
// both pictures under DEMO_ARTIFACTS (or test-pictures/) as Web.NAME-STATE-browser.png and
// -native.png. Status 77 (skipped) only where chromium is missing.
// NAME~EXP: the twin's live variant of experiment EXP (run.html?NAME~EXP, built from
// experiments/NAME/EXP.core.diff) against the native experiment itself, the original built with
// experiments/NAME/EXP.patch (BIN_DIR/try/NAME-EXP/NAME, as ./demos try NAME EXP runs it): both
// given the actions of the experiment's try line of programs.txt, the pictures compared within
// the twin's allowance and the reports byte for byte, as for the twin.
// --chapter: the twin as the book's chapter runs it (PAGE_DIR/NAME.html, mounted in the page by
// twin.js among the lesson's text), its keys given once its canvas has the focus, as a reader's
// click or Tab gives it; after Esc, the chapter's "Start again" must bring it back to its start
// picture, without a reload.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFile } from 'node:child_process';
import { PNG } from 'pngjs';
import { programs, experiments, pageServer, needChromium, launch, watch, waitFor } from './browser.mjs';

// How far the browser's picture may stray from the native twin's, and why. The same shaders run
// on another rasteriser (SwiftShader, through ANGLE), whose coverage rule may put a pixel whose
// centre lies on an edge on the other side of it: on an outline that pixel shows the background,
// inside the shape the neighbouring facet. So a pixel that differs by more than kTolerance must
// lie within the range of its native 3 x 3 neighbourhood (each channel, within kTolerance): an
// edge pixel taken the other way. `edge`: the fraction of the picture's pixels that may do so;
// `stray`: how many may lie outside their neighbourhood's range, by at most `strayLevels`.
const kTolerance = 3;   // the harness's: two correct GLs may round a conversion this much
const allowance = {
  // The sphere's outline: 4 of 250,000 pixels at start, on the rim, background in the browser.
  material_mouse: { edge: 0.00005, stray: 0, strayLevels: 0, why: 'the sphere\'s outline pixels' },
  // The torus's and the marker's outlines: 24 to 28 of 250,000 pixels.
  orbit_light: { edge: 0.0002, stray: 0, strayLevels: 0, why: 'the torus\'s and the cube\'s outline pixels' },
  // The sphere's outline, and where the cube passes it: 5 to 9 of 250,000 pixels.
  masked_blend: { edge: 0.00005, stray: 0, strayLevels: 0, why: 'the sphere\'s outline pixels' },
  // Four samples a pixel, at the other rasteriser's sample positions: an edge pixel one
  // sample (64 levels) apart, 18 of 40,000 at start; 5 outline pixels depth-tested.
  smooth_cube: { edge: 0.001, stray: 0, strayLevels: 0, why: 'the cube\'s edge pixels, four samples each' },
  // The faint ends of the smoothed lines' quads: 8 of 40,000 pixels, up to 7 levels.
  smooth_lines: { edge: 0.0005, stray: 0, strayLevels: 0, why: 'the faint pixels at the lines\' ends' },
  // Eight passes, each with its own edge pixels taken the other way, added up: 0.5% of the
  // pixels at start (up to 36 levels), 0.3% in the wide window (up to 48); a pixel taken
  // otherwise in several passes may sum to a colour beside its neighbours' (1 and 3 pixels,
  // up to 11 levels).
  jitter_ortho: { edge: 0.008, stray: 4, strayLevels: 16, why: 'the edge pixels of eight jittered passes' },
  // The same for the jittered frustum: 0.5% of the pixels (up to 26 levels), 2 stray (6 levels).
  jitter_persp: { edge: 0.008, stray: 4, strayLevels: 16, why: 'the edge pixels of eight jittered passes' },
};
// The live variants whose pictures have more such pixels than their twin's, measured the same
// way against the native experiment.
const variantAllowance = {
  // Ghosts ten times as far apart: each pass's edges no longer under the others', 479 of
  // 62,500 pixels; 13 of them beside their neighbours' colours, by up to 23 levels.
  'jitter_ortho~wide-jitter': { edge: 0.01, stray: 20, strayLevels: 32, why: 'the edges of eight ghosts apart' },
  // The eye jittered around a focus: each pass's own edges in the blur, 319 pixels, 1 beside
  // its neighbours' colours by 19 levels.
  'jitter_persp~depth-of-field': { edge: 0.008, stray: 4, strayLevels: 28, why: 'the edges of eight passes, each from another eye' },
  // One pass alone, no average to soften an edge pixel taken the other way: 80 of 62,500
  // pixels, one (where two edges meet) of a third colour, 66 levels off.
  'jitter_persp~one-pass': { edge: 0.002, stray: 2, strayLevels: 80, why: 'the edge pixels of a single pass, at full contrast' },
  // Every face's smoothed edges, four samples a pixel, where culling had hidden some: 170 and
  // 172 of 40,000 pixels, all within their neighbourhood's range.
  'smooth_cube~no-culling': { edge: 0.006, stray: 0, strayLevels: 0, why: 'the edge pixels of all six faces, four samples each' },
  'smooth_cube~rewound-quad': { edge: 0.006, stray: 0, strayLevels: 0, why: 'the edge pixels of the faces left, four samples each' },
  // The two far faces alone, the near ones culled: all their smoothed edges in view, none under
  // a near face, 153 of 40,000 pixels, all within their neighbourhood's range.
  'smooth_cube~cull-front': { edge: 0.006, stray: 0, strayLevels: 0, why: 'the edge pixels of the two far faces, four samples each' },
  // The light beside the torus: 24 outline pixels of 250,000, one of them on the rim lit from
  // the side, whose shade climbs towards the outline: taken by the browser at 39 levels, 4 past
  // its native neighbours' 35.
  'orbit_light~turn-about-y': { edge: 0.0002, stray: 1, strayLevels: 40, why: 'the outline pixels, one on the rim lit from the side' },
};
// Flat shapes with straight edges (triangles, rectangles, squares): the same pixels.
const exact = { edge: 0, stray: 0, strayLevels: 0, why: 'the same pixels' };

const chapter = process.argv.includes('--chapter');
const [pageDir, binDir, asked] = process.argv.slice(2).filter((a) => a !== '--chapter');
if (!asked || (chapter && asked.includes('~'))) {
  console.error('usage: node tests/web/twin_check.mjs PAGE_DIR BIN_DIR NAME | NAME~EXP | --chapter NAME');
  process.exit(2);
}
const [name, exp = null] = asked.split('~');
const found = programs().find((p) => p.name === name);
if (!found || !found.twin) {
  console.error(`web: ${name} is not a program of programs.txt with a twin`);
  process.exit(2);
}
// For a variant: the experiment's one picture, from the start with its try line's actions; the
// native experiment in the native twin's place.
let program = found, nativeBinary = path.join(binDir, found.twin);
if (exp) {
  const tryLine = found.tries.find((t) => t.exp === exp);
  if (!tryLine || !experiments().some((e) => e.name === name && e.exp === exp && e.diff)) {
    console.error(`web: ${name} has no experiment ${exp} with a try line in programs.txt and a live variant`);
    process.exit(2);
  }
  program = { ...found, twin: `${found.twin}~${exp}`, pictures: [{ state: `try-${exp}`, actions: tryLine.actions }],
              glErrors: tryLine.glErrors };
  nativeBinary = path.join(binDir, 'try', `${name}-${exp}`, name);
}
needChromium();
const artifacts = process.env.DEMO_ARTIFACTS || 'test-pictures';
const failures = [];
const fail = (line) => { failures.push(line); console.log(`FAIL: ${line}`); };

// The actions of a picture line, one by one ("keys TEXT" keeps its text whole).
const split = (actions) => actions.split(';').map((a) => a.trim()).filter(Boolean);

// ---- The native twin ----

// The native twin runs on Mesa's own llvmpipe, whatever GL the rest of the suite is run on
// (./demos test --gl zink): the browser's pictures are compared with the pictures the twins'
// figures were measured from; twin_test compares the twins on that other GL.
const nativeEnv = { ...process.env };
for (const v of ['MESA_LOADER_DRIVER_OVERRIDE', 'GALLIUM_DRIVER', 'LIBGL_ALWAYS_SOFTWARE']) delete nativeEnv[v];
// A native experiment that accumulates keeps its sums in memory (./demos try NAME EXP --accum
// memory), as the twin keeps them in its float framebuffer: the GL's own accumulation buffer
// rounds each pass otherwise.
if (exp && program.reads) nativeEnv.DEMO_ACCUM = 'memory';

// demo_shot with the actions that lead from the start to this picture: its picture and output.
function nativeShot(actions, file) {
  const words = split(actions).flatMap((a) => {
    const m = /^keys (.*)$/.exec(a);
    return m ? ['keys', m[1]] : a.split(/\s+/);
  });
  return new Promise((resolve) => {
    execFile(path.join(binDir, 'demo_shot'), ['--executable', nativeBinary, name, file, ...words],
      { timeout: 120000, env: nativeEnv }, (err, stdout, stderr) => {
        const lines = stdout.split('\n');
        const saved = lines.findIndex((l) => l.startsWith('picture saved to '));
        if (err || saved < 0) {
          resolve({ problem: `demo_shot ${name} ${words.join(' ')} failed: ${err ? err.message : ''} ${stderr}` });
          return;
        }
        resolve({ output: lines.slice(0, saved).join('\n') + (saved ? '\n' : ''), stderr,
                  png: PNG.sync.read(fs.readFileSync(file)) });
      });
  });
}

// What the browser's twin must print where the native one printed `native`: the same, but for
// the widths a GL offers for smoothed lines, which WebGL has not: there the twin reports its
// plain line widths (WebGL's ALIASED_LINE_WIDTH_RANGE) with granularity 0.
async function expectedOutput(page, native) {
  if (program.prints !== 'line widths') return native;
  const range = await page.evaluate(() => { const gl = window.twin.gl(); return Array.from(gl.getParameter(gl.ALIASED_LINE_WIDTH_RANGE)); });
  return native.replace(/^(GL_LINE_WIDTH_GRANULARITY value is ).*$/m, '$10.0')
    .replace(/^(GL_LINE_WIDTH_RANGE values are ).*$/m, `$1${range.map((v) => v.toFixed(1)).join(' ')}`);
}

// ---- The browser ----

const buttons = { 1: 'left', 2: 'middle', 3: 'right' };
// The twin's place: the page's only one, or the chapter's live twin (not the variants' pairs).
const placeOf = chapter ? `section.live .twin-mount[data-twin="${name}"]` : 'body';
const canvasOf = `${placeOf} .twin-canvas`;

// The program idle: it has handled what it was sent and has nothing left to draw.
const kSettleSeconds = 20;
async function settled(page) {
  if (!await page.evaluate((s) => window.twin.settled(s), kSettleSeconds))
    throw new Error(`${program.twin}: awaited the program idle (no redraw pending, no idle callback), which did not come in ${kSettleSeconds} s`);
}

// The canvas as the page shows it, composited (what a user sees, the window's alpha aside).
async function pixels(page) {
  if (!chapter) return PNG.sync.read(await page.locator(canvasOf).screenshot({ animations: 'allow', caret: 'initial' }));
  // Among the lesson's text the canvas may start at a fraction of a pixel, where the page
  // shows it on the whole pixel nearest: that square of the page.
  const box = await page.locator(canvasOf).boundingBox();
  const clip = { x: Math.round(box.x), y: Math.round(box.y), width: Math.round(box.width), height: Math.round(box.height) };
  return PNG.sync.read(await page.screenshot({ clip, animations: 'allow', caret: 'initial' }));
}

function pixelIs(img, x, y, rgb) {
  const i = (y * img.width + x) * 4;
  return rgb.every((v, c) => Math.abs(img.data[i + c] - v) <= kTolerance);
}

// One action in the page, as the harness gives it to a window; then the page settled.
async function perform(page, action, box) {
  const w = action.split(/\s+/);
  const at = (x, y) => [box.x + Number(x) + 0.5, box.y + Number(y) + 0.5];
  switch (w[0]) {
    case 'click': case 'press': case 'release': {
      const [b, x, y, n = '1'] = w.slice(1);
      await page.mouse.move(...at(x, y));
      for (let i = 0; i < (w[0] === 'click' ? Number(n) : 1); i++) {
        if (b === '4' || b === '5') await page.mouse.wheel(0, b === '4' ? -100 : 100);
        else {
          if (w[0] !== 'release') await page.mouse.down({ button: buttons[b] });
          if (w[0] !== 'press') await page.mouse.up({ button: buttons[b] });
        }
        await settled(page);
      }
      break;
    }
    case 'keys':
      for (const c of action.slice(5)) {
        await page.keyboard.press(/[A-Z]/.test(c) ? `Shift+${c}` : c);
        await settled(page);
      }
      break;
    case 'resize': case 'reshape':
      await page.evaluate(([width, height]) => window.twin.resize(width, height), [Number(w[1]), Number(w[2])]);
      break;
    case 'expose':
      await page.evaluate(() => window.twin.expose());
      break;
    case 'prints':
      break;
    default:
      throw new Error(`an action the browser check does not know: ${action}`);
  }
  await settled(page);
}

// A picture line's actions, "until X Y R G B" repeating the action before it up to five times.
async function performAll(page, actions, box) {
  let last = null;
  for (const a of split(actions)) {
    const m = /^until (\d+) (\d+) (\d+) (\d+) (\d+)$/.exec(a);
    if (!m) {
      await perform(page, a, box);
      last = a;
      continue;
    }
    const [x, y, ...rgb] = m.slice(1).map(Number);
    let tries = 1;
    while (!pixelIs(await pixels(page), x, y, rgb) && tries < 5) {
      await perform(page, last, box);
      tries++;
    }
    if (!pixelIs(await pixels(page), x, y, rgb))
      fail(`${program.twin}: pixel (${x}, ${y}) did not become (${rgb}) after '${last}' five times`);
  }
}

function savePng(file, img, channels) {
  const png = new PNG({ width: img.width, height: img.height });
  for (let i = 0; i < img.width * img.height; i++)
    for (let c = 0; c < 4; c++) png.data[i * 4 + c] = c < 3 ? img.data[i * channels + c] : 255;
  fs.mkdirSync(artifacts, { recursive: true });
  fs.writeFileSync(file, PNG.sync.write(png));
}

// The browser's picture against the native one: the pixels that differ, on edges and off them.
function compare(state, got, want) {
  const tag = `${program.twin} '${state}'`;
  const W = got.width, H = got.height;
  if (W !== want.width || H !== want.height) {
    fail(`${tag}: the canvas is ${W} x ${H}, the native window ${want.width} x ${want.height}`);
    return;
  }
  const a = (exp && variantAllowance[asked]) || allowance[name] || exact;
  const differ = { count: 0, worst: 0, at: null };
  const stray = { count: 0, worst: 0, at: null };
  const note = (k, d, x, y) => { k.count++; if (d > k.worst) [k.worst, k.at] = [d, [x, y]]; };
  for (let y = 0; y < H; y++) {
    for (let x = 0; x < W; x++) {
      const i = (y * W + x) * 4;
      let d = 0, inside = true;
      for (let c = 0; c < 3; c++) d = Math.max(d, Math.abs(got.data[i + c] - want.data[i + c]));
      if (d <= kTolerance) continue;
      note(differ, d, x, y);
      for (let c = 0; c < 3; c++) {
        let lo = 255, hi = 0;
        for (let yy = Math.max(0, y - 1); yy <= Math.min(H - 1, y + 1); yy++)
          for (let xx = Math.max(0, x - 1); xx <= Math.min(W - 1, x + 1); xx++) {
            const v = want.data[(yy * W + xx) * 4 + c];
            lo = Math.min(lo, v);
            hi = Math.max(hi, v);
          }
        if (got.data[i + c] < lo - kTolerance || got.data[i + c] > hi + kTolerance) inside = false;
      }
      if (!inside) note(stray, d, x, y);
    }
  }
  const colour = (img, [x, y]) => `(${[0, 1, 2].map((c) => img.data[(y * W + x) * 4 + c]).join(', ')})`;
  const worst = (k) => k.at ? `, the largest ${k.worst} levels at (${k.at}): native ${colour(want, k.at)}, browser ${colour(got, k.at)}` : '';
  const edgeAllowed = Math.floor(a.edge * W * H);
  const report = `${differ.count} of ${W * H} pixels differ by more than ${kTolerance} levels (allowed ${edgeAllowed}: ${a.why})${worst(differ)}; ` +
    `${stray.count} of them outside their native neighbourhood's range (allowed ${a.stray}, by ${a.strayLevels} levels)${worst(stray)}`;
  console.log(`${tag}: ${report}`);
  if (differ.count > edgeAllowed || stray.count > a.stray || stray.worst > a.strayLevels) {
    const base = path.join(artifacts, `Web.${name}-${state}`);   // state: try-EXP for a variant
    savePng(`${base}-browser.png`, got, 4);
    savePng(`${base}-native.png`, want, 4);
    fail(`${tag}: ${report}; the pictures: ${base}-browser.png, ${base}-native.png`);
  }
}

// The extensions that would let WebGL draw into, and blend in, a float framebuffer, hidden from the page.
const kNoFloatFramebuffer = ['EXT_color_buffer_float', 'EXT_float_blend', 'EXT_color_buffer_half_float', 'WEBGL_color_buffer_float'];

const server = await pageServer(pageDir);
const browser = await launch();
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), `web-${name}-`));
try {
  // The native shots, one after another while the browser goes through the same pictures.
  const natives = [];
  let chain = Promise.resolve(), upTo = '';
  for (const [i, pic] of program.pictures.entries()) {
    upTo = [upTo, pic.actions].filter(Boolean).join('; ');
    const actions = upTo;
    natives.push(chain = chain.then(() => nativeShot(actions, path.join(tmp, `${i}.png`))));
  }

  const page = await browser.newPage({ viewport: { width: 1600, height: 1200 } });
  await page.addInitScript((hidden) => {
    for (const gl of [WebGLRenderingContext, WebGL2RenderingContext]) {
      const get = gl.prototype.getExtension, list = gl.prototype.getSupportedExtensions;
      gl.prototype.getExtension = function (name) { return hidden.includes(name) ? null : get.call(this, name); };
      gl.prototype.getSupportedExtensions = function () { return (list.call(this) || []).filter((e) => !hidden.includes(e)); };
    }
  }, kNoFloatFramebuffer);
  const problems = watch(page, server);
  if (chapter) {
    await page.goto(`${server.page}${name}.html`);
    // The chapter's twin is the first twin.js mounts; the checks below read it as window.twin.
    if (!await page.locator(placeOf).count()) throw new Error(`${name}.html has no place for its live twin (${placeOf})`);
    await waitFor(page, `${name}.html's live twin`, (n) => window.Twins && Twins.mounted.some((t) => t.program === n && !t.variant), name);
    await page.evaluate((n) => { window.twin = Twins.mounted.find((t) => t.program === n && !t.variant); }, name);
  } else {
    await page.goto(`${server.page}run.html?${asked}`);
  }
  await waitFor(page, `${program.twin}'s first frame`, () => window.twin && window.twin.frames > 0);
  await settled(page);
  if (chapter) await page.locator(canvasOf).focus();
  const box = await page.locator(canvasOf).boundingBox();
  for (const [i, pic] of program.pictures.entries()) {
    // In the chapter a window wider than the text's column is shown smaller: such a picture,
    // and those after it, only on the twin's own page.
    const wider = chapter && /(?:resize|reshape) (\d+) /.exec(pic.actions);
    if (wider && +wider[1] > await page.locator(placeOf).evaluate((e) => e.clientWidth)) {
      console.log(`${program.twin} '${pic.state}' and after: a window ${wider[1]} wide is wider than the chapter's column; run.html checks it`);
      break;
    }
    await performAll(page, pic.actions, box);
    const got = await pixels(page);
    const output = await page.locator(`${placeOf} .twin-output`).textContent();   // as the page shows it
    const native = await natives[i];
    if (native.problem) {
      fail(native.problem);
      continue;
    }
    // An experiment whose point is a GL error writes it there.
    if (native.stderr && !program.glErrors) fail(`the native ${exp ? 'experiment' : program.twin} wrote to standard error: ${native.stderr}`);
    compare(pic.state, got, native.png);
    const expected = await expectedOutput(page, native.output);
    if (output !== expected)
      fail(`${program.twin} '${pic.state}': the browser printed ${JSON.stringify(output)} where ${JSON.stringify(expected)} was expected (the native ${exp ? 'experiment' : 'twin'} printed ${JSON.stringify(native.output)})`);
    else if (output)
      console.log(`${program.twin} '${pic.state}': the same ${output.split('\n').length - 1} lines printed`);
  }

  // The chapter's "Expose (redraw)": one more drawing, as an expose gives.
  if (chapter) {
    const expose = page.locator(`${placeOf} button.twin-expose`);
    if (!await expose.isVisible()) fail(`${name}.html: the running twin shows no "Expose (redraw)" button`);
    else {
      const before = await page.evaluate(() => window.twin.frames);
      await expose.click();
      try {
        await waitFor(page, `a drawing after "Expose (redraw)"`, (n) => window.twin.frames > n, before, 10);
      } catch (e) {
        fail(`${name}.html: ${e.message}`);
      }
      await page.locator(canvasOf).focus();
    }
  }
  // Esc ends it: status 0, said on the page, no error.
  await page.keyboard.press('Escape');
  try {
    await waitFor(page, `${program.twin}'s end on Esc`, () => window.twin.ended, null, 10);
    const end = await page.evaluate((at) => ({ status: window.twin.status, said: document.querySelector(`${at} .twin-state`).textContent }), placeOf);
    if (end.status !== 0) fail(`${program.twin} ended on Esc with status ${end.status}`);
    if (!/has ended \(exit status 0\)/.test(end.said)) fail(`after Esc the page says '${end.said}'`);
    else console.log(`${program.twin}: Esc ended it; the page says '${end.said}'`);
  } catch (e) {
    fail(e.message);
  }
  // The chapter's "Start again": the program afresh at its start picture, the page not reloaded.
  if (chapter) {
    try {
      await page.evaluate(() => { window.notReloaded = true; });
      const restart = page.locator(`${placeOf} button.twin-restart`);
      if (!await restart.isVisible()) throw new Error('after Esc the chapter shows no "Start again" button');
      await restart.click({ timeout: 10000 });
      await waitFor(page, `${program.twin}'s first frame after Start again`, () => window.twin.frames > 0 && !window.twin.ended);
      await settled(page);
      await performAll(page, program.pictures[0].actions, box);
      if (!await page.evaluate(() => window.notReloaded)) fail(`${name}.html: Start again reloaded the page`);
      compare('restarted', await pixels(page), (await natives[0]).png);
      console.log(`${program.twin}: Start again ran it afresh`);
      // The keys the chapter lists in both cases (programs.txt's "a/A: ..."): the pictures
      // again from the start, each key given in its upper case, must be the same pictures.
      const upper = new Map([...(program.keys || '').matchAll(/\b([a-z])\/([A-Z]):/g)].map((m) => [m[1], m[2]]));
      if (upper.size) {
        const upperCased = (actions) => actions.replace(/\bkeys (\S+)/g, (_, text) => 'keys ' + [...text].map((c) => upper.get(c) || c).join(''));
        for (const [i, pic] of program.pictures.entries()) {
          if (i === 0) continue;
          const wider = /(?:resize|reshape) (\d+) /.exec(pic.actions);
          if (wider && +wider[1] > await page.locator(placeOf).evaluate((e) => e.clientWidth)) break;
          await performAll(page, upperCased(pic.actions), box);
          compare(`${pic.state}, its keys in upper case`, await pixels(page), (await natives[i]).png);
        }
        console.log(`${program.twin}: ${[...upper.values()].join(', ')} do what ${[...upper.keys()].join(', ')} do`);
      }
    } catch (e) {
      fail(`${name}.html: ${e.message}`);
    }
  }
  const errors = await page.evaluate(() => window.twin.errors);
  for (const e of errors) fail(`${program.twin} wrote to standard error, or the page caught: ${e}`);
  for (const p of problems) fail(`${program.twin}: ${p}`);
} catch (e) {
  fail(e.message);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(tmp, { recursive: true, force: true });
}
console.log(failures.length ? `${asked}: ${failures.length} failures`
  : `${asked}: the browser's ${exp ? 'variant agrees with the native experiment' : 'twin agrees with the native one'}`);
process.exit(failures.length ? 1 : 0);
