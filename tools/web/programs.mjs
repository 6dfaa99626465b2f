// The one reader of programs.txt and of the experiments on the JavaScript side: the web build's
// pages (tools/web/pages.mjs), the live twin's catalogue in twin.js, and the browser checks
// (tests/web) all take the programs from here.
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// programs.txt's blocks, as the shell's reader tools/programs.sh gives them (the suite checks
// it against the C++ reader): name, folder, title, window size, shows, keys, prints, twin, reads
// (its drawing reads its own picture back: the accumulation sums), thumbnail, the pictures
// ({state, actions}, the pictures of the GL's own accumulation buffer left out: the twins add up
// their passes as the sums in memory do; all their states in states) and the experiments' try
// lines ({exp, actions, glErrors, caption}). A line the reader refuses throws its one line.
const read = new Map();
export function programs(dir = root) {
  if (read.has(dir)) return read.get(dir);
  let dump;
  try {
    dump = execFileSync('bash', [path.join(root, 'tools/programs.sh'), '--table', path.join(dir, 'programs.txt'), 'dump'],
      { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  } catch (e) {
    throw new Error(String(e.stderr || e.message).trim());
  }
  const out = [];
  let p = null;
  for (const line of dump.split('\n')) {
    const [field, value, actions, caption, flag] = line.split('\t');
    if (field === 'program') out.push(p = { name: value, pictures: [], states: [], tries: [] });
    else if (field === 'window') [p.width, p.height] = value.split(' ').map(Number);
    else if (field === 'reads back') p.reads = true;
    else if (field === 'picture') {
      p.states.push(value);
      if (flag !== 'accum-buffer') p.pictures.push({ state: value, actions });
    } else if (field === 'try') p.tries.push({ exp: value, glErrors: flag === 'gl-errors', actions, caption });
    else if (field) p[field] = value;
  }
  read.set(dir, out);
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
