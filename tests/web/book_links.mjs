// node tests/web/book_links.mjs PAGE_DIR
// Every link and picture of the book resolves, in the Markdown and on the built pages, without a
// browser (tests/web/book_check.mjs asks the server for each):
// - the Markdown (README.md, docs/lessons/*.md): each relative link names a file of the
//   repository, and its fragment a heading's id as GitHub gives it (github-slugger, a repeated
//   heading -1, -2) or, in a source file, lines it has (#L12, #L12-L20); no link leads out.
// - the pages the book wrote into PAGE_DIR (index.html, glossary.html, the chapters, source/):
//   each href and src is relative, stays within docs/ (the site a static host serves), names a
//   file there that is not Markdown, and its fragment an id of that page (a range of lines: the
//   ids of its first and last line); each heading id of a lesson's Markdown is on its page.
// A failure names the page, the link and what is wrong.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { root } from './browser.mjs';

const [pageDir] = process.argv.slice(2);
if (!pageDir) {
  console.error('usage: node tests/web/book_links.mjs PAGE_DIR');
  process.exit(2);
}
// The book's own renderer's packages: markdown-it to find the links, github-slugger for the ids.
const need = createRequire(path.join(root, 'tools/book/package.json'));
const { default: MarkdownIt } = await import(need.resolve('markdown-it'));
const { default: GithubSlugger } = await import(need.resolve('github-slugger'));

const failures = [];
const fail = (line) => { failures.push(line); console.log(`FAIL: ${line}`); };
const site = path.resolve(pageDir, '..');   // docs/: what a static host serves
const md = new MarkdownIt({ html: true });

// ---- The Markdown ----

// The ids GitHub gives the headings of a Markdown file.
const headingIds = new Map();
function idsOf(file) {
  if (!headingIds.has(file)) {
    const slugger = new GithubSlugger();
    const ids = new Set();
    const tokens = md.parse(fs.readFileSync(file, 'utf8'), {});
    tokens.forEach((t, i) => {
      if (t.type === 'heading_open') ids.add(slugger.slug(tokens[i + 1].children.filter((c) => c.type === 'text' || c.type === 'code_inline').map((c) => c.content).join('')));
    });
    headingIds.set(file, ids);
  }
  return headingIds.get(file);
}
const lineCount = (file) => fs.readFileSync(file, 'utf8').replace(/\n$/, '').split('\n').length;

// The links of a Markdown file: [text](href), ![alt](src), and href/src in its HTML.
function markdownLinks(file) {
  const out = [];
  const html = (s) => { for (const m of s.matchAll(/\b(?:href|src)="([^"]*)"/g)) out.push(m[1]); };
  for (const t of md.parse(fs.readFileSync(file, 'utf8'), {})) {
    if (t.type === 'html_block') html(t.content);
    for (const c of t.children || []) {
      if (c.type === 'link_open') out.push(c.attrGet('href'));
      else if (c.type === 'image') out.push(c.attrGet('src'));
      else if (c.type === 'html_inline') html(c.content);
    }
  }
  return out;
}

const markdownFiles = ['README.md', ...fs.readdirSync(path.join(root, 'docs/lessons')).filter((f) => f.endsWith('.md')).map((f) => `docs/lessons/${f}`)];
let markdownChecked = 0;
for (const from of markdownFiles) {
  const file = path.join(root, from);
  for (const href of markdownLinks(file)) {
    markdownChecked++;
    const where = `${from}: the link ${href}`;
    if (/^[a-z][a-z0-9+.-]*:|^\/\//i.test(href)) {
      fail(`${where} leads out of the repository`);
      continue;
    }
    const [target, fragment] = href.split('#');
    const to = target ? path.resolve(path.dirname(file), decodeURI(target)) : file;
    if (path.relative(root, to).startsWith('..')) fail(`${where} leads out of the repository`);
    else if (!fs.existsSync(to)) fail(`${where}: ${path.relative(root, to)} is not there`);
    else if (fragment === undefined) continue;
    else if (to.endsWith('.md')) {
      if (!idsOf(to).has(fragment)) fail(`${where}: ${path.relative(root, to)} has no heading whose id is ${fragment}`);
    } else if (/\.(cpp|h)$/.test(to)) {
      const m = /^L(\d+)(?:-L(\d+))?$/.exec(fragment);
      const n = lineCount(to);
      if (!m) fail(`${where}: #${fragment} is no line or range of lines`);
      else if (+m[1] < 1 || +(m[2] || m[1]) > n || +(m[2] || m[1]) < +m[1]) fail(`${where}: ${path.relative(root, to)} has ${n} lines`);
    } else {
      fail(`${where}: a fragment on a file that has none`);
    }
  }
}

// ---- The pages ----

const lessons = fs.readdirSync(path.join(root, 'docs/lessons')).filter((f) => f.endsWith('.md')).map((f) => f.slice(0, -3));
const pages = ['index.html', ...lessons.map((l) => `${l}.html`)];
if (fs.existsSync(path.join(pageDir, 'source')))
  pages.push(...fs.readdirSync(path.join(pageDir, 'source')).map((f) => `source/${f}`));
const idCache = new Map();
const idsOfPage = (file) => {
  if (!idCache.has(file)) idCache.set(file, new Set([...fs.readFileSync(file, 'utf8').matchAll(/\bid="([^"]*)"/g)].map((m) => m[1])));
  return idCache.get(file);
};
let pageLinks = 0;
for (const page of pages) {
  const file = path.join(pageDir, page);
  if (!fs.existsSync(file)) {
    fail(`${page} is not in ${pageDir}: ./demos web build writes it`);
    continue;
  }
  // The links of the page, its HTML comments left out (the lessons' notes for maintainers).
  const html = fs.readFileSync(file, 'utf8').replace(/<!--[\s\S]*?-->/g, '');
  for (const m of html.matchAll(/\b(href|src)="([^"]*)"/g)) {
    pageLinks++;
    const href = m[2].replace(/&amp;/g, '&');
    const where = `${page}: the ${m[1]} ${href}`;
    if (/^data:/.test(href)) continue;   // the pages' empty icon
    if (/^[a-z][a-z0-9+.-]*:|^\/\//i.test(href)) {
      fail(`${where} leads out of the site`);
      continue;
    }
    const [target, fragment] = href.split('#');
    const pathPart = target.split('?')[0];
    const to = pathPart ? path.resolve(path.dirname(file), decodeURI(pathPart)) : file;
    if (path.relative(site, to).startsWith('..')) fail(`${where} leads out of ${path.relative(root, site)}, the site`);
    else if (!fs.existsSync(to) || fs.statSync(to).isDirectory()) fail(`${where}: ${path.relative(root, to)} is not there`);
    else if (to.endsWith('.md')) fail(`${where} leads to raw Markdown`);
    else if (fragment !== undefined && to.endsWith('.html')) {
      const ids = idsOfPage(to);
      const range = /^((?:original|twin)-)?L(\d+)-L(\d+)$/.exec(fragment);
      const wanted = range ? [`${range[1] || ''}L${range[2]}`, `${range[1] || ''}L${range[3]}`] : [fragment];
      for (const id of wanted)
        if (!ids.has(id)) fail(`${where}: ${path.relative(root, to)} has no element whose id is ${id}`);
    }
  }
}
// No Markdown left unrendered in a lesson's text (a paragraph the renderer took for raw HTML,
// as one that opens with an HTML comment or follows a <summary> line): the page's text outside
// code, scripts and the source views has no `code` span, **bold** or [link](target) of Markdown.
for (const lesson of lessons) {
  const file = path.join(pageDir, `${lesson}.html`);
  if (!fs.existsSync(file)) continue;
  const text = fs.readFileSync(file, 'utf8').replace(/<!--[\s\S]*?-->/g, '')
    .replace(/<(pre|code|script|style|table)\b[\s\S]*?<\/\1>/g, ' ').replace(/<[^>]*>/g, ' ');
  for (const m of text.matchAll(/`[^`\n]+`|\*\*[^*\n]+\*\*|\]\([^)\s]+\)/g))
    fail(`${lesson}.html shows Markdown as text: ${m[0]}`);
}
// Each heading's id as GitHub gives it, on the lesson's page: today's links keep working.
for (const lesson of lessons) {
  const file = path.join(pageDir, `${lesson}.html`);
  if (!fs.existsSync(file)) continue;
  for (const id of idsOf(path.join(root, 'docs/lessons', `${lesson}.md`)))
    if (!idsOfPage(file).has(id)) fail(`${lesson}.html lacks the heading id ${id} that GitHub gives docs/lessons/${lesson}.md`);
}
console.log(`${markdownChecked} links of ${markdownFiles.length} Markdown files, ${pageLinks} of ${pages.length} pages checked`);
console.log(failures.length ? `book links: ${failures.length} failures` : 'book links: every link and picture resolves');
process.exit(failures.length ? 1 : 0);
