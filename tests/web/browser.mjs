// What the browser checks and the benchmark share: programs.txt's twins and pictures, the page's
// server, and Debian's chromium started headless by playwright-core.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const chromiumPath = process.env.DEMO_CHROMIUM || '/usr/bin/chromium';

// programs.txt's blocks: name, window size, twin and pictures ({state, actions}, the pictures of
// the GL's own accumulation buffer left out: the twins add up their passes as the sums in memory do).
export function programs() {
  const out = [];
  let p = null;
  for (const line of fs.readFileSync(path.join(root, 'programs.txt'), 'utf8').split('\n')) {
    let m;
    if ((m = /^\[(.+)\]$/.exec(line))) out.push(p = { name: m[1], pictures: [] });
    else if (!p) continue;
    else if ((m = /^window (\d+) (\d+)$/.exec(line))) [p.width, p.height] = [+m[1], +m[2]];
    else if ((m = /^twin (\S+)$/.exec(line))) p.twin = m[1];
    else if ((m = /^prints (.+)$/.exec(line))) p.prints = m[1];
    else if ((m = /^picture (\S+) (.*?)\s*\| /.exec(line + ' '))) {
      if (m[2] !== 'accum-buffer') p.pictures.push({ state: m[1], actions: m[2] });
    } else if ((m = /^picture (\S+) \| /.exec(line))) p.pictures.push({ state: m[1], actions: '' });
  }
  return out;
}

// The page's server (tools/web/serve.mjs) for the folder above the page, so that the lessons'
// links resolve as on a static host.
export async function pageServer(pageDir) {
  const { serve } = await import(path.join(root, 'tools/web/serve.mjs'));
  const dir = path.resolve(pageDir);
  const server = await serve(path.dirname(dir));
  server.page = `${server.url}${path.basename(dir)}/`;
  return server;
}

// Status 77 with the reason where chromium is not there: the one thing that is skipped.
export function needChromium() {
  if (!fs.existsSync(chromiumPath)) {
    console.log(`web: skipped: no chromium at ${chromiumPath} (Debian: chromium; ./demos test installs it)`);
    process.exit(77);
  }
}

export async function launch() {
  let chromium;
  try {
    ({ chromium } = await import('playwright-core'));
  } catch (e) {
    console.error(`web: playwright-core is not installed in tests/web (the build runs npm ci there): ${e.message}`);
    process.exit(1);
  }
  // SwiftShader, Chromium's software GL, draws WebGL 2 where there is no GPU.
  return chromium.launch({
    executablePath: chromiumPath,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu-sandbox'],
  });
}

// watch(page, server): every console error, uncaught error and request the page makes that
// does not go to the page's server, gathered in a list of lines.
export function watch(page, server) {
  const problems = [];
  // WebGL's errors (GL_INVALID_ENUM and the like) come as console warnings: the page's
  // MESA_DEBUG.
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
    else if (m.type() === 'warning' && /WebGL|GL_INVALID|GL ERROR/i.test(m.text())) problems.push(`GL error: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`uncaught error: ${e.message}`));
  page.on('request', (r) => {
    const url = r.url();
    if (!url.startsWith(server.url) && !url.startsWith('data:')) problems.push(`a request beyond the page's folder: ${url}`);
  });
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()} (${r.failure()?.errorText})`));
  page.on('response', (r) => { if (r.status() >= 400) problems.push(`${r.status()} for ${r.url()}`); });
  return problems;
}

// waitFor(page, what, fn, arg, seconds): fn true in the page, or an error naming what was awaited.
export async function waitFor(page, what, fn, arg, seconds = 20) {
  try {
    await page.waitForFunction(fn, arg, { timeout: seconds * 1000, polling: 'raf' });
  } catch {
    throw new Error(`awaited ${what}, which did not come in ${seconds} s`);
  }
}
