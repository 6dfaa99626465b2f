// node tools/web/pages.mjs write DIR [--front] | modules - | manifest DIR NAME VERSION [SOURCE...] | check DIR
// The page folder's own files and its manifest (tools/web.sh build runs write and manifest;
// ./demos web and Web.Sources run check).
//   write DIR     writes into DIR, from programs.txt, the experiments and the templates here:
//                 twin.js (the live twin, its catalogue filled in), run.html, twins.html (all
//                 twins) and variants.json (each experiment's live variant, or why it has
//                 none); with --front also index.html, the page of all twins, where DIR has no
//                 other (the book's front page goes there)
//   manifest DIR NAME VERSION [SOURCE...]
//                 writes DIR/sources.txt: the SHA-256 of every source the twins' modules were
//                 built from (and of each further SOURCE, the book's), of every file built, and
//                 which files write makes; NAME is the folder's name once in place, VERSION
//                 the Emscripten the modules were built with
//   modules -     the modules' files the build makes, one a line
//   check DIR     compares DIR with the sources now, without a compiler: each source changed
//                 since the build, each twin or variant added or gone, each built file changed,
//                 and each page write would now make otherwise, one line each; status 1 where
//                 there is any
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { root, programs, experiments, scriptOf, factoryOf } from './programs.mjs';

const here = path.join(root, 'tools/web');
const sha256 = (file) => crypto.createHash('sha256').update(fs.readFileSync(file)).digest('hex');
const html = (text) => String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

// What the modules are built from: all of core/ (the twins and their stand-ins), the aspect fit
// the stand-ins share with the originals, the web build's CMake project and the hooks linked
// into each module, the patching and every twin's variant.
function moduleSources() {
  const files = fs.readdirSync(path.join(root, 'core'), { recursive: true }).filter((f) => /\.(cpp|h)$/.test(f)).map((f) => `core/${f}`);
  files.push('common/aspect_fit.h', 'tools/web/CMakeLists.txt', 'tools/web/twin_hooks.js', 'cmake/apply_patch.cmake');
  for (const e of experiments()) if (e.diff) files.push(e.diff);
  return files.sort();
}

// Each module the build makes: the twins and their live variants.
function modules() {
  const out = [];
  const exps = experiments();
  for (const p of programs().filter((q) => q.twin)) {
    out.push({ program: p.name, twin: p.twin, exp: null, file: scriptOf(p.twin, null) });
    for (const e of exps.filter((x) => x.name === p.name && x.diff))
      out.push({ program: p.name, twin: p.twin, exp: e.exp, file: scriptOf(p.twin, e.exp) });
  }
  return out;
}

// The chapter of a program: the book's page where the folder has one, else its lesson's Markdown.
function chapter(dir, name) {
  return fs.existsSync(path.join(dir, `${name}.html`)) ? `${name}.html` : `../lessons/${name}.md`;
}

// variants.json and the catalogue of twin.js.
function catalog(dir) {
  const exps = experiments();
  const variants = {};
  for (const e of exps) {
    const twin = programs().find((p) => p.name === e.name).twin;
    (variants[e.name] ||= {})[e.exp] = e.diff
      ? { summary: e.summary, live: `${e.name}~${e.exp}`, script: scriptOf(twin, e.exp), factory: factoryOf(twin, e.exp) }
      : { summary: e.summary, live: null, reason: e.reason };
  }
  const twins = {};
  for (const p of programs().filter((q) => q.twin)) {
    twins[p.name] = {
      twin: p.twin, title: p.title || p.name, window: [p.width, p.height], shows: p.shows, keys: p.keys,
      prints: p.prints || null, script: scriptOf(p.twin, null),
      factory: factoryOf(p.twin, null), chapter: chapter(dir, p.name), variants: variants[p.name] || {},
    };
  }
  return { variants, programs: twins };
}

// The pages write makes, as { file: text }.
function pages(dir) {
  const c = catalog(dir);
  const out = {};
  out['variants.json'] = JSON.stringify(c.variants, null, 2) + '\n';
  const twinJs = fs.readFileSync(path.join(here, 'twin.js'), 'utf8');
  const marker = '/* the catalogue, written by the build */ null';
  if (!twinJs.includes(marker)) throw new Error(`tools/web/twin.js has lost its catalogue's place: ${marker}`);
  out['twin.js'] = twinJs.replace(marker, JSON.stringify({ programs: c.programs }));
  out['run.html'] = fs.readFileSync(path.join(here, 'run.html'), 'utf8');
  const template = fs.readFileSync(path.join(here, 'twins.html'), 'utf8');
  const m = /<!-- each twin -->\n([\s\S]*?)<!-- end -->\n/.exec(template);
  if (!m) throw new Error('tools/web/twins.html has no <!-- each twin --> ... <!-- end --> block');
  const sections = Object.entries(c.programs).map(([name, t]) => {
    const w = Math.max(t.window[0], 320);
    const fields = {
      name, twin: t.twin, shows: html(t.shows), keys: html(t.keys), chapter: t.chapter,
      chapterText: t.chapter.endsWith('.md') ? `docs/lessons/${name}.md` : `the chapter of ${name}`,
      sectionWidth: w + 2, frameWidth: w + 2, frameHeight: t.window[1] + 160,
    };
    return m[1].replace(/\{\{(\w+)\}\}/g, (_, k) => {
      if (!(k in fields)) throw new Error(`tools/web/twins.html: no field {{${k}}}`);
      return String(fields[k]);
    });
  });
  out['twins.html'] = template.replace(m[0], sections.join(''));
  return out;
}
// The front page is the book's; where there is none, the page of all twins, the same bytes.
const ownIndex = (dir) => fs.existsSync(path.join(dir, 'index.html')) &&
  fs.readFileSync(path.join(dir, 'index.html'), 'utf8') === fs.readFileSync(path.join(dir, 'twins.html'), 'utf8');

function write(dir, front) {
  const made = pages(dir);
  for (const [file, text] of Object.entries(made)) fs.writeFileSync(path.join(dir, file), text);
  if (front && !fs.existsSync(path.join(dir, 'index.html'))) fs.writeFileSync(path.join(dir, 'index.html'), made['twins.html']);
}

function manifest(dir, name, version, extra) {
  const made = new Set(Object.keys(pages(dir)));
  if (ownIndex(dir)) made.add('index.html');
  const lines = [
    `# ${name} was built from these sources by ./demos web build, with Emscripten ${version}.`,
    '# "built": a file the build made; "page": one tools/web/pages.mjs writes from programs.txt,',
    '# the experiments and the templates. node tools/web/pages.mjs check compares them with now.',
  ];
  for (const f of [...new Set([...moduleSources(), ...extra])].sort()) lines.push(`${sha256(path.join(root, f))}  ${f}`);
  const files = fs.readdirSync(dir, { recursive: true }).filter((f) => fs.statSync(path.join(dir, f)).isFile() && f !== 'sources.txt').sort();
  for (const f of files) lines.push(`${sha256(path.join(dir, f))}  ${made.has(f) ? 'page' : 'built'} ${f}`);
  fs.writeFileSync(path.join(dir, 'sources.txt'), lines.join('\n') + '\n');
}

function check(dir) {
  const problems = [];
  const say = (line) => problems.push(line);
  const file = path.join(dir, 'sources.txt');
  if (!fs.existsSync(file)) {
    console.log(`${file} is missing: ./demos web build makes it`);
    return 1;
  }
  const listed = { sources: new Map(), built: new Map(), page: new Map() };
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    const m = /^([0-9a-f]{64}) {2}(?:(built|page) )?(.+)$/.exec(line);
    if (m) listed[m[2] || 'sources'].set(m[3], m[1]);
  }
  for (const [f, hash] of listed.sources) {
    if (!fs.existsSync(path.join(root, f))) say(`${f} is gone since ${dir} was built: ./demos web build`);
    else if (sha256(path.join(root, f)) !== hash) say(`${f} changed since ${dir} was built: ./demos web build`);
  }
  for (const f of moduleSources())
    if (!listed.sources.has(f)) say(`${f} is new since ${dir} was built: ./demos web build`);
  for (const [f, hash] of listed.built) {
    if (!fs.existsSync(path.join(dir, f))) say(`${path.join(dir, f)} is gone since the build: ./demos web build makes it again`);
    else if (sha256(path.join(dir, f)) !== hash) say(`${path.join(dir, f)} was changed after the build: ./demos web build makes it again`);
  }
  const wanted = modules();
  for (const m of wanted)
    if (!listed.built.has(m.file)) say(`${m.exp ? `${m.program}~${m.exp}` : m.twin} is new and not in ${dir}: ./demos web build`);
  for (const f of listed.built.keys())
    if (/_core(\.[^.]+)?\.js$/.test(f) && !wanted.some((m) => m.file === f)) say(`${f} is in ${dir} but no longer a twin or a live variant: ./demos web build`);
  let now;
  try {
    now = pages(dir);
  } catch (e) {
    say(e.message);
    now = {};
  }
  if (listed.page.has('index.html') && now['twins.html']) now['index.html'] = now['twins.html'];
  for (const [f, text] of Object.entries(now)) {
    const at = path.join(dir, f);
    if (!fs.existsSync(at) || fs.readFileSync(at, 'utf8') !== text)
      say(`${at} is not what programs.txt, the experiments and tools/web give now: ./demos web build (or, without Emscripten, node tools/web/pages.mjs write ${dir})`);
  }
  for (const line of problems) console.log(line);
  if (!problems.length) console.log(`${dir} matches its sources (${wanted.filter((m) => !m.exp).length} twins, ${wanted.filter((m) => m.exp).length} live variants)`);
  return problems.length ? 1 : 0;
}

const [command, dir, ...rest] = process.argv.slice(2);
const usage = () => {
  console.error('usage: node tools/web/pages.mjs write DIR [--front] | manifest DIR NAME VERSION [SOURCE...] | check DIR');
  process.exit(2);
};
if (!dir) usage();
try {
  if (command === 'write' && rest.length <= 1 && (!rest.length || rest[0] === '--front')) write(dir, rest[0] === '--front');
  else if (command === 'manifest' && rest.length >= 2) manifest(dir, rest[0], rest[1], rest.slice(2));
  else if (command === 'check' && !rest.length) process.exitCode = check(dir);
  else if (command === 'modules' && dir === '-' && !rest.length) for (const m of modules()) console.log(m.file);
  else usage();
} catch (e) {
  console.error(`web: ${e.message}`);
  process.exit(1);
}
