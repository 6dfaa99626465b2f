// The one reader of programs.txt and of the experiments on the JavaScript side: the web build's
// pages (tools/web/pages.mjs), the live twin's catalogue in twin.js, and the browser checks
// (tests/web) all take the programs from here.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// programs.txt's blocks: name, folder, title, window size, shows, keys, prints, twin, reads
// (its drawing reads its own picture back: the accumulation sums), the
// pictures ({state, actions}, the pictures of the GL's own accumulation buffer left out: the
// twins add up their passes as the sums in memory do) and the experiments' try lines ({exp,
// actions, glErrors}).
export function programs(dir = root) {
  const out = [];
  let p = null;
  for (const line of fs.readFileSync(path.join(dir, 'programs.txt'), 'utf8').split('\n')) {
    let m;
    if ((m = /^\[(.+)\]$/.exec(line))) out.push(p = { name: m[1], pictures: [], tries: [] });
    else if (!p) continue;
    else if ((m = /^window (\d+) (\d+)$/.exec(line))) [p.width, p.height] = [+m[1], +m[2]];
    else if ((m = /^(folder|title|shows|keys|prints|twin) (.+)$/.exec(line))) p[m[1]] = m[2];
    else if (line === 'reads back') p.reads = true;
    else if ((m = /^picture (\S+) (.*?)\s*\| /.exec(line + ' '))) {
      if (m[2] !== 'accum-buffer') p.pictures.push({ state: m[1], actions: m[2] });
    } else if ((m = /^picture (\S+) \| /.exec(line))) p.pictures.push({ state: m[1], actions: '' });
    else if ((m = /^try (\S+)( gl-errors)?(?: (.*?))?\s*\| (.*)$/.exec(line)))
      p.tries.push({ exp: m[1], glErrors: !!m[2], actions: m[3] || '', caption: m[4] });
  }
  return out;
}

// The reasons of the experiments that have no live variant: experiments/live.txt, lines
// "NAME EXP: why".
const reasonsFile = 'experiments/live.txt';

// Every experiment of every program (experiments/NAME/EXP.patch, its first line the summary):
// { name, exp, summary, diff, reason }, diff the twin's variant experiments/NAME/EXP.core.diff
// where there is one, else reason its line of experiments/live.txt. Throws where an experiment
// has both or neither, or a reason or a diff names no experiment.
export function experiments(dir = root) {
  const reasons = new Map();
  const text = fs.existsSync(path.join(dir, reasonsFile)) ? fs.readFileSync(path.join(dir, reasonsFile), 'utf8') : '';
  for (const line of text.split('\n')) {
    if (/^\s*(#|$)/.test(line)) continue;
    const m = /^(\S+) (\S+): (.+)$/.exec(line);
    if (!m) throw new Error(`${reasonsFile}: a line that is not "NAME EXP: why": ${line}`);
    reasons.set(`${m[1]}~${m[2]}`, m[3]);
  }
  const out = [];
  const problems = [];
  for (const p of programs(dir)) {
    const folder = path.join(dir, 'experiments', p.name);
    if (!fs.existsSync(folder)) continue;
    const files = fs.readdirSync(folder).sort();
    for (const f of files) {
      if (f.endsWith('.core.diff') && !files.includes(f.replace(/\.core\.diff$/, '.patch')))
        problems.push(`experiments/${p.name}/${f} is the twin's variant of no experiment`);
      if (!f.endsWith('.patch')) continue;
      const exp = f.slice(0, -'.patch'.length);
      const summary = fs.readFileSync(path.join(folder, f), 'utf8').split('\n')[0];
      const diff = files.includes(`${exp}.core.diff`) ? `experiments/${p.name}/${exp}.core.diff` : null;
      const reason = reasons.get(`${p.name}~${exp}`) || null;
      reasons.delete(`${p.name}~${exp}`);
      if (diff && reason) problems.push(`${p.name} ${exp} has a live variant (${diff}) and a reason for none in ${reasonsFile}`);
      if (!diff && !reason) problems.push(`${p.name} ${exp} has neither a live variant (experiments/${p.name}/${exp}.core.diff) nor a reason for none in ${reasonsFile}`);
      if (diff && !p.twin) problems.push(`${diff}: ${p.name} has no twin`);
      out.push({ name: p.name, exp, summary, diff, reason });
    }
  }
  for (const key of reasons.keys()) problems.push(`${reasonsFile} gives a reason for ${key.replace('~', ' ')}, which is no experiment`);
  if (problems.length) throw new Error(problems.join('\n'));
  return out;
}

// The file a twin or its variant is built into: NAME_core.js, NAME_core.EXP.js.
export const scriptOf = (twin, exp) => (exp ? `${twin}.${exp}.js` : `${twin}.js`);
// The global name its module's factory gets (EXPORT_NAME): a JavaScript identifier.
export const factoryOf = (twin, exp) => `twin_${twin}${exp ? `_${exp}` : ''}`.replace(/[^A-Za-z0-9_]/g, '_');
