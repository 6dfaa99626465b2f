// node tools/book/build.mjs [OUT]          writes the book into OUT (docs/web)
// node tools/book/build.mjs --check [OUT]  builds it afresh in memory and names every page of
//                                          OUT that differs or is missing; status 1 if any
// The lessons as a book of HTML pages in the web page's folder, beside the twins they run: a
// front page (index.html) with the README's suggested path and each program's picture, one
// chapter per lesson (NAME.html, from docs/lessons/NAME.md) and the glossary, each rendered
// from its Markdown, which stays the one source. A chapter runs the program's twin near its top
// (the web build's live twin, twin.js), its experiments' live variants where the web build made
// them (OUT/variants.json), and shows after its text the original's source beside the twin's,
// the lines where they differ marked. Every link is rewritten to the pages of the book: a
// lesson's .md becomes its page, a source file its lines in a source view, a picture the file
// under docs/; a link that would lead anywhere else stops the build, naming the page and link.
// The pages come from the templates beside this script (tools/book/*.html, book.css, book.js).
// ./demos web build runs it on the folder it is building, which it moves into place whole; it
// prints "source PATH" for each file it reads, which the web build's manifest hashes.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { execFileSync } from 'node:child_process';
import { programs as readPrograms } from '../web/programs.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');

// The renderer's packages, as package-lock.json pins them: installed with npm ci where they
// are missing or another lock installed them.
function ensurePackages() {
  const installed = path.join(here, 'node_modules/.package-lock.json');
  const lock = JSON.parse(fs.readFileSync(path.join(here, 'package-lock.json'), 'utf8'));
  const have = fs.existsSync(installed) ? JSON.parse(fs.readFileSync(installed, 'utf8')) : { packages: {} };
  const wanted = Object.entries(lock.packages).filter(([k]) => k);
  if (wanted.every(([k, v]) => have.packages[k]?.version === v.version)) return;
  console.error('book: npm ci in tools/book (the renderer\'s packages)');
  execFileSync('npm', ['ci', '--prefix', here, '--no-audit', '--no-fund', '--loglevel=error'], { stdio: ['ignore', 2, 2] });
}
ensurePackages();
const { default: MarkdownIt } = await import('markdown-it');
const { default: anchor } = await import('markdown-it-anchor');
const { slug } = await import('github-slugger');
const { default: hljs } = await import('highlight.js/lib/common');
const { diffLines } = await import('diff');
const rel = (...p) => path.join(root, ...p);
// The folder the book is served from, which its links to docs/ are relative to.
const site = 'docs/web';
// Every file of the repository the book is made from, as it is read.
export const sources = new Set();
const read = (p) => {
  sources.add(p);
  return fs.readFileSync(rel(p), 'utf8');
};
const template = (name) => read(`tools/book/${name}`);

// ---- What the book is made from ----

// programs.txt's blocks, in its order (the JavaScript side's one reader, tools/web/programs.mjs):
// the fields the pages show, every picture's state and the experiments' names and captions.
export function programs() {
  sources.add('programs.txt');
  const out = readPrograms(root).map((p) => ({ ...p, pictures: p.states, tries: p.tries.map((t) => ({ name: t.exp, caption: t.caption })) }));
  for (const q of out) {
    q.source = `${q.folder}/${q.name}.cpp`;
    q.twinSource = q.twin ? `core/${q.twin}.cpp` : null;
    q.picture = `${q.name}-${q.thumbnail || q.pictures[0]}.png`;
  }
  return out;
}

// The README's "Start here": the text before its numbered list, the list's items in order
// (the lesson each names and its Markdown) and the text after it.
export function startHere() {
  const m = /^## Start here\n([\s\S]*?)(?=^## )/m.exec(read('README.md'));
  if (!m) throw new Error('README.md has no "## Start here" section');
  const lines = m[1].split('\n');
  const first = lines.findIndex((l) => /^1\. /.test(l));
  let last = first;
  while (last + 1 < lines.length && /^(\d+\. |\s+\S)/.test(lines[last + 1])) last++;
  const items = [];
  for (const l of lines.slice(first, last + 1)) {
    if (/^\d+\. /.test(l)) items.push(l.replace(/^\d+\. /, ''));
    else items[items.length - 1] += ' ' + l.trim();
  }
  const path_ = items.map((text) => {
    const k = /^\[([a-z_]+)\]\(docs\/lessons\/([a-z_]+)\.md\)/.exec(text);
    if (!k) throw new Error(`README.md: a "Start here" step that does not open with its lesson's link: ${text}`);
    return { name: k[2], text };
  });
  return { before: lines.slice(0, first).join('\n'), path: path_, after: lines.slice(last + 1).join('\n') };
}

// ---- Markdown ----

// GitHub's heading ids (github-slugger's slug; a repeated heading gets -1, -2 as there).
function markdown(highlightCode) {
  const md = new MarkdownIt({ html: true, highlight: highlightCode });
  md.use(anchor, { slugify: slug, uniqueSlugStartIndex: 1, tabIndex: false });
  // A code block scrolls within itself where its lines are longer than the column: it takes
  // the focus, so that the keys can scroll it too.
  const fence = md.renderer.rules.fence;
  md.renderer.rules.fence = (...args) => fence(...args).replace(/^<pre>/, '<pre tabindex="0">');
  // So does a table wider than the column (a recap's calls on a narrow screen).
  md.renderer.rules.table_open = (tokens, idx, options, env, self) => {
    tokens[idx].attrSet('tabindex', '0');
    return self.renderToken(tokens, idx, options);
  };
  return md;
}

// Code in the text: highlight.js where the block names its language, plain otherwise.
function highlightBlock(code, lang) {
  if (!lang || !hljs.getLanguage(lang)) return '';
  return hljs.highlight(code, { language: lang, ignoreIllegals: true }).value;
}

const escape = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

// ---- Links ----

// Where each Markdown file and source becomes a page of the book, and what a link to it
// becomes. `from` is the Markdown file the link is in (a path from the root), `pageName` the
// page it is written into. Throws, naming both, for a link the book has no page for.
class Links {
  constructor(progs) {
    this.pages = new Map();   // Markdown file -> its page
    this.pages.set('README.md', 'index.html');
    this.pages.set('docs/lessons/glossary.md', 'glossary.html');
    this.owner = new Map();   // source file -> [program, "original" | "twin"]
    for (const p of progs) {
      if (fs.existsSync(rel(`docs/lessons/${p.name}.md`))) this.pages.set(`docs/lessons/${p.name}.md`, `${p.name}.html`);
      this.owner.set(p.source, [p.name, 'original']);
      if (p.twinSource) this.owner.set(p.twinSource, [p.name, 'twin']);
    }
    this.sourcePages = new Set();   // other source files linked: each gets a page of its own
    this.made = [];
  }

  // Each link as rewritten: { from, page, href }, for the build to check its fragment.
  rewrite(href, from, pageName) {
    const out = this.rewritten(href, from, pageName);
    this.made.push({ from, page: pageName, href: out });
    return out;
  }

  rewritten(href, from, pageName) {
    const fail = (why) => { throw new Error(`${from}: the link ${href} ${why}`); };
    if (/^[a-z][a-z0-9+.-]*:/i.test(href) || href.startsWith('//')) fail('leads out of the book');
    const hash = href.indexOf('#');
    const target = hash < 0 ? href : href.slice(0, hash);
    const fragment = hash < 0 ? '' : href.slice(hash + 1);
    if (!target) return href;   // within the page
    const file = path.posix.normalize(path.posix.join(path.posix.dirname(from), decodeURI(target)));
    if (file.startsWith('..')) fail('leads out of the repository');
    if (!fs.existsSync(rel(file))) fail(`names ${file}, which is not there`);
    const fromBook = (p) => path.posix.relative(site, p);
    if (this.pages.has(file)) return this.pages.get(file) + (fragment ? `#${fragment}` : '');
    if (/\.(cpp|h)$/.test(file)) {
      const lines = /^L(\d+)(?:-L(\d+))?$/.exec(fragment);
      if (fragment && !lines) fail(`gives the lines of ${file} as #${fragment}, not #L12 or #L12-L20`);
      const range = lines ? `-L${lines[1]}${lines[2] ? `-L${lines[2]}` : ''}` : '';
      if (this.owner.has(file)) {
        const [name, side] = this.owner.get(file);
        const page = `${name}.html` === pageName ? '' : `${name}.html`;
        return `${page}#${side}${range || '-source'}`;
      }
      this.sourcePages.add(file);
      return `source/${file.replace(/\//g, '-')}.html${range ? `#${range.slice(1)}` : ''}`;
    }
    if (/\.(png|webp|svg|jpg)$/.test(file) && file.startsWith('docs/')) return fromBook(file) + (fragment ? `#${fragment}` : '');
    if (file.endsWith('.md')) fail(`leads to ${file}, Markdown the book has no page for`);
    return fail(`leads to ${file}, which the book does not show`);
  }
}

// A markdown-it plugin: every link and image of the rendered page through Links.rewrite,
// those written as Markdown and those written as HTML (the lessons' <img> tags).
function rewriteLinks(md, links) {
  const attr = (tokens, i, name) => {
    const t = tokens[i];
    const v = t.attrGet(name);
    if (v !== null) t.attrSet(name, links.rewrite(v, md.from, md.pageName));
  };
  md.core.ruler.push('book_links', (state) => {
    const html = (s) => s.replace(/\b(href|src)="([^"]*)"/g, (all, a, v) => `${a}="${escape(links.rewrite(v, md.from, md.pageName))}"`);
    for (const block of state.tokens) {
      if (block.type === 'html_block') block.content = html(block.content);
      for (const [i, t] of (block.children || []).entries()) {
        if (t.type === 'link_open') attr(block.children, i, 'href');
        else if (t.type === 'image') attr(block.children, i, 'src');
        else if (t.type === 'html_inline') t.content = html(t.content);
      }
    }
  });
}

// ---- The source view ----

// highlight.js's HTML for a whole file, cut into lines: a span open across a line break is
// closed at the end of the line and opened again on the next, so that each line stands alone.
export function highlightedLines(code, lang = 'cpp') {
  const html = hljs.highlight(code, { language: lang, ignoreIllegals: true }).value;
  const out = [];
  const open = [];
  let line = '';
  for (const piece of html.split(/(<span[^>]*>|<\/span>|\n)/)) {
    if (piece === '\n') {
      out.push(line + '</span>'.repeat(open.length));
      line = open.join('');
    } else if (piece.startsWith('<span')) {
      open.push(piece);
      line += piece;
    } else if (piece === '</span>') {
      open.pop();
      line += piece;
    } else {
      line += piece;
    }
  }
  if (line !== open.join('') || out.length === 0) out.push(line + '</span>'.repeat(open.length));
  if (code.endsWith('\n') && out[out.length - 1] === '') out.pop();
  return out;
}

const sourceLines = (code) => code.replace(/\n$/, '').split('\n');

// The two sources in rows: each row a line of the original and of the twin (or a gap), the
// lines both have side by side, and where they differ the original's lines beside the twin's,
// a gap where one side has more. jsdiff's line diff tells them apart.
export function pairedRows(original, twin) {
  const rows = [];
  let a = 0, b = 0;
  const parts = diffLines(original, twin);
  for (let i = 0; i < parts.length; i++) {
    const part = parts[i];
    if (!part.added && !part.removed) {
      for (let k = 0; k < part.count; k++) rows.push({ a: a++, b: b++, same: true });
      continue;
    }
    let removed = 0, added = 0;
    if (part.removed) {
      removed = part.count;
      if (parts[i + 1] && parts[i + 1].added) added = parts[++i].count;
    } else {
      added = part.count;
    }
    for (let k = 0; k < Math.max(removed, added); k++)
      rows.push({ a: k < removed ? a + k : null, b: k < added ? b + k : null, same: false });
    a += removed;
    b += added;
  }
  return rows;
}

// The side-by-side view of a program's two sources, as the rows of a table; each line's cell
// has the id SIDE-LN (original-L12, twin-L40), which the lesson's quoted ranges link to.
function sideBySide(p) {
  const original = read(p.source), twin = read(p.twinSource);
  const hl = { a: highlightedLines(original), b: highlightedLines(twin) };
  const cells = (side, lines, n, same) => {
    if (n === null) return '<td class="ln gap"></td><td class="code gap"></td>';
    const mark = same ? '' : ' differs';
    return `<td class="ln${mark}" id="${side}-L${n + 1}"><a href="#${side}-L${n + 1}" tabindex="-1" aria-hidden="true">${n + 1}</a></td>` +
      `<td class="code${mark}">${lines[n] || ''}</td>`;
  };
  const rows = pairedRows(original, twin);
  const body = rows.map((r) => `<tr>${cells('original', hl.a, r.a, r.same)}${cells('twin', hl.b, r.b, r.same)}</tr>`).join('\n');
  const differ = rows.filter((r) => !r.same);
  return {
    table: body,
    differing: { original: differ.filter((r) => r.a !== null).length, twin: differ.filter((r) => r.b !== null).length },
    lines: { original: sourceLines(original).length, twin: sourceLines(twin).length },
  };
}

// A source file alone (core/standins/selection.cpp and the like), its lines numbered, each with the id LN.
function sourceAlone(file) {
  const lang = /\.(h|cpp)$/.test(file) ? 'cpp' : 'plaintext';
  return highlightedLines(read(file), lang).map((l, i) =>
    `<tr><td class="ln" id="L${i + 1}"><a href="#L${i + 1}" tabindex="-1" aria-hidden="true">${i + 1}</a></td><td class="code">${l}</td></tr>`).join('\n');
}

// ---- Templates ----

// fill(TEMPLATE, values): each {{key}} of tools/book/TEMPLATE replaced by its value; a key
// without a value, or a value the template does not use, is an error.
function fill(name, values) {
  const text = template(name);
  const used = new Set();
  const out = text.replace(/\{\{(\w+)\}\}/g, (all, key) => {
    if (!(key in values)) throw new Error(`tools/book/${name} asks for {{${key}}}, which the build does not give`);
    used.add(key);
    return values[key];
  });
  for (const key of Object.keys(values))
    if (!used.has(key)) throw new Error(`tools/book/${name} does not use {{${key}}}`);
  return out;
}

// ---- The twins in the page ----

// What the web build says of each experiment (OUT/variants.json): its live variant, or why it
// has none. Where the folder has none yet, every experiment shows as without a variant, so
// that the page never promises a variant that is not there.
function variantsOf(dir) {
  const file = path.join(dir, 'variants.json');
  return fs.existsSync(file) ? JSON.parse(fs.readFileSync(file, 'utf8')) : {};
}

// tools/book/browser.txt: "NAME: sentence" where the browser draws or prints another thing than
// the desktop twin, said beside the chapter's live twin.
function browserNotes() {
  const notes = new Map();
  for (const line of template('browser.txt').split('\n')) {
    if (/^\s*(#|$)/.test(line)) continue;
    const m = /^([a-z_]+): (.+)$/.exec(line);
    if (!m) throw new Error(`tools/book/browser.txt: a line that is not "NAME: sentence": ${line}`);
    notes.set(m[1], m[2]);
  }
  return notes;
}

// The widest window whose keys and output fit beside it in the text's column.
const kBesideWidth = 400;

// The live twin of a chapter: a place the twin is mounted into (book.js calls twin.js's
// Twins.mount on it), with a note where the browser differs from the desktop.
function liveTwin(p, note, renderInline) {
  return fill('live.html', {
    name: p.name, twin: p.twin,
    // A small window leaves room for its keys and output beside it.
    beside: p.width <= kBesideWidth ? ' beside' : '',
    note: note ? `<p class="note">${renderInline(note)}</p>` : '',
  });
}

// The experiments' live variants, each started on demand beside an unchanged twin; the
// experiments without one listed with the web build's reason.
function liveExperiments(p, variants, renderInline) {
  const exps = p.tries.map((t) => ({ ...t, ...(variants[p.name]?.[t.name] || {}) }));
  if (!exps.length) return '';
  const live = exps.filter((e) => e.live);
  const none = exps.filter((e) => !e.live);
  const pair = (e) => fill('variant.html', {
    name: p.name, exp: e.name, variant: escape(e.live), summary: renderInline(e.summary || e.caption),
  });
  const reason = (e) => `<li><code>${e.name}</code>: ${renderInline(e.reason || 'the web build has made no live variant of it')}</li>`;
  return fill('experiments.html', {
    name: p.name,
    live: live.length ? live.map(pair).join('\n') : '<p>None of them has a live variant.</p>',
    none: none.length ? `<p>${none.length === exps.length ? 'No experiment' : 'These experiments have'} no live variant here, and why:</p>\n<ul>\n${none.map(reason).join('\n')}\n</ul>` : '<p>Every experiment of this lesson runs here.</p>',
  });
}

// ---- The pages ----

// The Markdown as the renderer is to read it: its HTML comments (hidden on any page) taken out,
// so that a paragraph opening with one is still a paragraph and not a block of raw HTML, and a
// blank line after each <summary> line, so that what a <details> folds is Markdown too; pictures
// on lines of their own one after another put on one line, a paragraph of pictures (a line that
// is one tag alone is a block of raw HTML to the renderer, which no pair would be made of).
export function prepared(text) {
  return text
    .replace(/^[ \t]*<!--(?:(?!-->)[\s\S])*-->[ \t]*\n/gm, '')
    .replace(/<!--(?:(?!-->)[\s\S])*-->/g, '')
    .replace(/<\/summary>[ \t]*\n(?![ \t]*\n)/g, '</summary>\n\n')
    .replace(/^(<img [^>\n]*>)[ \t]*\n(?=<img )/gm, '$1 ');
}

// A paragraph of pictures alone (the text calls them left and right) marked as a pair, which the
// page keeps side by side however narrow, each picture scaled to its share of the column.
function picturePairs(html) {
  return html.replace(/<p>((?:\s*<img [^>]*>){2,}\s*)<\/p>/g, '<p class="pair">$1</p>');
}

export function build(out) {
  const progs = programs();
  const byName = new Map(progs.map((p) => [p.name, p]));
  const start = startHere();
  const links = new Links(progs);
  const md = markdown(highlightBlock);
  rewriteLinks(md, links);
  const render = (text, from, pageName) => {
    md.from = from;
    md.pageName = pageName;
    return picturePairs(md.render(prepared(text)));
  };
  const renderInline = (text, from, pageName) => {
    md.from = from;
    md.pageName = pageName;
    return md.renderInline(text);
  };
  const files = new Map();   // page -> contents
  const order = start.path.map((s) => s.name);
  for (const name of order)
    if (!byName.has(name)) throw new Error(`README.md: "Start here" names ${name}, which programs.txt has not`);
  for (const p of progs)
    if (!order.includes(p.name)) throw new Error(`README.md: "Start here" leaves out ${p.name}`);

  const nav = (prev, next) => {
    const link = (rel_, page, label) => page ? `<a rel="${rel_}" href="${page}">${label}</a>` : '';
    return `<a href="index.html">The book</a> <a href="glossary.html">Glossary</a> <a href="twins.html">All twins</a>` +
      `<span class="step">${prev ? link('prev', prev[0], `&larr; ${prev[1]}`) : ''} ${next ? link('next', next[0], `${next[1]} &rarr;`) : ''}</span>`;
  };

  // The front page.
  const cards = start.path.map((s, i) => {
    const p = byName.get(s.name);
    const text = renderInline(s.text, 'README.md', 'index.html');
    return `<li><a class="picture" href="${p.name}.html" tabindex="-1" aria-hidden="true"><img src="../gallery/${p.picture}" alt="" width="112" loading="lazy"></a>` +
      `<div><span class="number">${i + 1}.</span> ${text}</div></li>`;
  }).join('\n');
  for (const p of progs)
    if (!fs.existsSync(rel('docs/gallery', p.picture))) throw new Error(`programs.txt: ${p.name}'s picture docs/gallery/${p.picture} is not there`);
  files.set('index.html', fill('front.html', {
    before: render(start.before, 'README.md', 'index.html'),
    path: cards,
    after: render(start.after, 'README.md', 'index.html'),
    nav: nav(null, [`${order[0]}.html`, order[0]]),
  }));

  // The chapters.
  const variants = variantsOf(out);
  const notes = browserNotes();
  for (const name of notes.keys())
    if (!byName.get(name)?.twin) throw new Error(`tools/book/browser.txt: ${name} is no program with a twin`);
  for (const [i, name] of order.entries()) {
    const p = byName.get(name);
    const page = `${name}.html`;
    const from = `docs/lessons/${name}.md`;
    const inline = (text) => renderInline(text, from, page);
    let html = render(read(from), from, page);
    const title = /<h1[^>]*>([\s\S]*?)<\/h1>/.exec(html);
    if (!title) throw new Error(`${from} has no title line (# ...)`);
    if (p.twin) {
      // The experiments' variants open the lesson's section on its experiments.
      const exps = /<h2 id="experiments">[\s\S]*?<\/h2>\n/.exec(html);
      if (p.tries.length && !exps) throw new Error(`${from} has no section "## Experiments"`);
      if (exps) html = html.slice(0, exps.index + exps[0].length) + liveExperiments(p, variants, inline) + html.slice(exps.index + exps[0].length);
    }
    // The live twin goes before the first section, after the lesson's opening paragraph.
    const cut = html.indexOf('<h2');
    const sources = p.twinSource ? sideBySide(p) : null;
    const prev = i === 0 ? ['index.html', 'The book'] : [`${order[i - 1]}.html`, order[i - 1]];
    const next = i === order.length - 1 ? ['glossary.html', 'Glossary'] : [`${order[i + 1]}.html`, order[i + 1]];
    files.set(page, fill('chapter.html', {
      title: title[1].replace(/<[^>]+>/g, ''),
      name,
      nav: nav(prev, next),
      opening: html.slice(0, cut),
      live: p.twin ? liveTwin(p, notes.get(name), inline) : '',
      lesson: html.slice(cut),
      source: sources ? fill('sources.html', {
        original: escape(p.source), twin: escape(p.twinSource), rows: sources.table,
        originalLines: String(sources.lines.original), twinLines: String(sources.lines.twin),
        originalDiffer: String(sources.differing.original), twinDiffer: String(sources.differing.twin),
      }) : '',
    }));
  }

  files.set('glossary.html', fill('glossary.html', {
    nav: nav([`${order[order.length - 1]}.html`, order[order.length - 1]], null),
    glossary: render(read('docs/lessons/glossary.md'), 'docs/lessons/glossary.md', 'glossary.html'),
  }));

  // The other source files the pages link to, each on a page of its own.
  for (const file of [...links.sourcePages].sort()) {
    files.set(`source/${file.replace(/\//g, '-')}.html`, fill('source.html', {
      file: escape(file), rows: sourceAlone(file), lines: String(sourceLines(read(file)).length),
    }));
  }
  for (const f of ['book.css', 'book.js']) files.set(f, template(f));
  // A link to a page of the book names an element of it (a range of lines: its first and last).
  const ids = new Map([...files].map(([f, text]) => [f, new Set([...text.matchAll(/\bid="([^"]*)"/g)].map((m) => m[1]))]));
  for (const { from, page, href } of links.made) {
    const [target, fragment] = href.split('#');
    const to = target ? path.posix.join(path.posix.dirname(page), target) : page;
    if (fragment === undefined || !ids.has(to)) continue;
    const range = /^((?:original|twin)-)?L(\d+)-L(\d+)$/.exec(fragment);
    for (const id of range ? [`${range[1] || ''}L${range[2]}`, `${range[1] || ''}L${range[3]}`] : [fragment])
      if (!ids.get(to).has(id)) throw new Error(`${from}: the link to ${href} names no element of ${to} (${id})`);
  }
  // What the pages depend on besides what they read: this script and the renderer's versions.
  for (const f of ['tools/book/build.mjs', 'tools/book/package-lock.json']) sources.add(f);
  return files;
}

// ---- Writing ----

function writeAll(dir, files) {
  for (const [name, text] of files) {
    fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
    fs.writeFileSync(path.join(dir, name), text);
  }
}

// Each page of `files` that the book in `dir` lacks or has otherwise, a line each; and each
// page of dir/source/ that no longer comes from a source.
export function differences(dir, files) {
  const lines = [];
  for (const [name, text] of files) {
    const f = path.join(dir, name);
    if (!fs.existsSync(f)) lines.push(`${name} is missing`);
    else if (fs.readFileSync(f, 'utf8') !== text) lines.push(`${name} differs from what its sources give now`);
  }
  const sourceDir = path.join(dir, 'source');
  for (const name of fs.existsSync(sourceDir) ? fs.readdirSync(sourceDir).sort() : [])
    if (!files.has(`source/${name}`)) lines.push(`source/${name} is left over: no lesson links its source now`);
  return lines;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const check = args[0] === '--check';
  if (check) args.shift();
  if (args.length > 1 || args.some((a) => a.startsWith('-'))) {
    console.error('usage: node tools/book/build.mjs [--check] [OUT]');
    process.exit(2);
  }
  const out = path.resolve(args[0] || rel(site));
  let files;
  try {
    files = build(out);
  } catch (e) {
    console.error(`book: ${e.message}`);
    process.exit(1);
  }
  if (check) {
    const diff = differences(out, files);
    for (const l of diff) console.log(`${path.relative(process.cwd(), out) || '.'}/${l}: ./demos web build writes it again`);
    if (!diff.length) console.log(`book: the ${files.size} files of the book in ${path.relative(process.cwd(), out) || '.'} are current`);
    process.exit(diff.length ? 1 : 0);
  }
  try {
    writeAll(out, files);
  } catch (e) {
    console.error(`book: writing ${out}: ${e.message}`);
    process.exit(1);
  }
  for (const f of [...sources].sort()) console.log(`source ${f}`);
  console.log(`book: ${files.size} files written to ${path.relative(process.cwd(), out) || '.'}`);
}
