// twin.js: a core-profile twin running in the page, built for WebGL 2.
//
//   <script src="twin.js"></script>
//   <script> const twin = Twins.mount(document.getElementById('live'), 'shaded_triangle'); </script>
//
// A classic script, not an ES module: Chromium loads no module from a page opened as a file
// (file://), and the twins' modules have their WebAssembly embedded for the same reason.
//
// Twins.mount(element, name, options) fills element with the twin's canvas (its GLUT window),
// a line saying what it is doing (p.twin-state), its keys and buttons (p.twin-keys), what it
// prints (pre.twin-output; standard error in pre.twin-errors) and a "Start again" button
// (button.twin-restart) shown once it has ended, which starts a fresh instance of its module;
// while it runs, an "Expose (redraw)" button (button.twin-expose) asks it for a redraw.
// Where it cannot run (no WebGL 2, its file missing) the line
// says so where the picture would be. name: a program (shaded_triangle), its twin
// (shaded_triangle_core) or a live variant (shaded_triangle~flat). options: { keys: false },
// { output: false }, { restart: false }, { expose: false } leave that part out; { label } names
// the canvas for screen readers (default: what the program shows).
// It returns the twin's handle at once:
//   name, program, variant      as mounted (variant null for the twin itself)
//   state                       'loading', 'running', 'ended', 'failed' or 'unsupported'
//   frames, firstFrameMs        frames drawn; performance.now() at the first
//   output, errors              what it printed; standard error's lines and errors caught
//   ended, status               whether it has ended; its exit status
//   ready                       a promise: resolves at the first frame, rejects where it cannot run
//   restart()                   ends this instance and starts a fresh one, as the button does
//   settled(seconds)            a promise: true once nothing is left to draw, or it has ended;
//                               false where that did not come in time
//   resize(w, h), expose()      the window resized (reshape and redraw); a redraw asked for
//   gl()                        its WebGL context (for the checks)
//   element                     the element it was mounted into
// Several twins may share a page: keys go to the one whose canvas has the focus (a click or Tab
// gives it), or to the only one there is; each canvas takes its own pointer.
// Twins.catalog: programs.txt and the experiments, as tools/web/pages.mjs wrote them in here:
//   Twins.catalog.programs[NAME] = { twin, title, window: [w, h], shows, keys, prints,
//     script, factory, chapter (NAME.html, or the lesson's Markdown where the book
//     has no page), variants: { EXP: { summary, live: 'NAME~EXP', script, factory } or
//     { summary, live: null, reason } } }
// Twins.mounted: the handles on the page.
(function () {
  'use strict';
  const catalog = /* the catalogue, written by the build */ null;
  const here = document.currentScript ? new URL('.', document.currentScript.src).href : '';
  const mounted = [];
  const kNoFrameSeconds = 30;   // a twin that has drawn nothing by then says so

  // The page's look of a twin, once for all of them.
  const style = document.createElement('style');
  style.textContent = [
    '.twin-canvas { display: block; max-width: 100%; height: auto; background: #000; outline: none; touch-action: none; }',
    '.twin-canvas:focus-visible { outline: 2px solid #8cf; }',
    '.twin-screen { max-width: 100%; }',
    '.twin-problem { box-sizing: border-box; max-width: 100%; padding: 1em; border: 1px solid #c66; background: #222; color: #fcc; }',
    '.twin-state.ended { color: #c80; }',
    '.twin-state.failed, .twin-state.unsupported { color: #c33; }',
    '.twin-output, .twin-errors { margin: 0; white-space: pre-wrap; max-height: 8em; overflow-y: auto; }',
    '.twin-errors { color: #c33; }',
    '.twin-output:empty, .twin-errors:empty { display: none; }',
  ].join('\n');
  document.head.appendChild(style);

  // The twin a name stands for: { program, info, twin, variant, script, factory } or a problem.
  function resolve(name) {
    const [first, variant = null] = String(name).split('~');
    const program = first.replace(/_core$/, '');
    const info = catalog.programs[program];
    if (!info) return { problem: `no such twin: ${name} (the twins: ${Object.keys(catalog.programs).join(', ')})` };
    if (variant === null) return { program, info, variant, script: info.script, factory: info.factory };
    const v = info.variants[variant];
    if (!v) return { problem: `${program} has no experiment ${variant}` };
    if (!v.live) return { problem: `${program}'s experiment ${variant} has no live variant: ${v.reason}` };
    return { program, info, variant, script: v.script, factory: v.factory };
  }

  // Why this browser cannot run the twins (no WebGL 2), or null. No twin needs an extension:
  // the jitter twins add up 8-bit layers, with no float framebuffer.
  let probed;
  function unsupported() {
    if (probed !== undefined) return probed;
    const gl = document.createElement('canvas').getContext('webgl2');
    let why = null;
    if (!gl) {
      why = 'This browser gives this page no WebGL 2, which the twin draws with: no picture. ' +
        'A browser with WebGL 2 turned on (and hardware acceleration, or its software renderer) shows it.';
    } else {
      const lose = gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
    }
    return (probed = why);
  }

  // The listeners a module puts on the window and the document as it starts (GLUT's keys and
  // pointer, Emscripten's pointer lock and full screen), told apart by the module's script in
  // the stack of the call, so that a restart takes them off again: each one holds its instance,
  // memory and all. One module starts at a time, so that each listener has one owner.
  let starting = Promise.resolve();
  let recording = null;   // { script: its URL, list } for the module now starting
  for (const target of [window, document]) {
    const add = target.addEventListener;
    target.addEventListener = function (type, listener, options) {
      if (recording && String(new Error().stack).includes(recording.script))
        recording.list.push([target, type, listener, options]);
      return add.call(this == null ? target : this, type, listener, options);
    };
  }
  const urlOf = (file) => (here ? here + file : new URL(file, document.baseURI).href);

  // Each module's script once: resolves to its factory.
  const scripts = {};
  function load(file, factory) {
    if (!scripts[file]) {
      scripts[file] = new Promise(function (resolved, rejected) {
        if (typeof window[factory] === 'function') {
          resolved(window[factory]);
          return;
        }
        const s = document.createElement('script');
        s.src = urlOf(file);
        s.onload = function () {
          if (typeof window[factory] === 'function') resolved(window[factory]);
          else rejected(new Error(`${file} defines no ${factory}: ./demos web build makes it again`));
        };
        s.onerror = function () {
          delete scripts[file];
          rejected(new Error(`${file} is not here: ./demos web build makes it`));
        };
        document.head.appendChild(s);
      });
    }
    return scripts[file];
  }

  function make(tag, className, text) {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text) e.textContent = text;
    return e;
  }

  // The one twin on the page takes keys typed anywhere but in a control; with several, the one
  // whose canvas has the focus.
  function hasKeys(handle) {
    const active = document.activeElement;
    if (active === handle.canvas) return true;
    const live = mounted.filter((h) => h.state === 'running' || h.state === 'loading');
    return live.length === 1 && live[0] === handle && (!active || active === document.body);
  }

  function mount(element, name, options) {
    options = options || {};
    const target = resolve(name);
    const handle = {
      name: String(name), program: target.program || null, variant: target.variant || null,
      state: 'loading', frames: 0, firstFrameMs: null, output: '', errors: [], ended: false,
      status: null, element: element, canvas: null,
    };
    let instance = null;   // the module now running
    let pressed = false;   // a button pressed on this canvas and not yet released
    let settle;
    handle.ready = new Promise(function (resolved, rejected) { settle = { resolved, rejected }; });
    handle.ready.catch(function () {});   // a page need not wait for it

    element.textContent = '';
    element.classList.add('twin');
    const screen = element.appendChild(make('div', 'twin-screen'));
    const state = element.appendChild(make('p', 'twin-state'));
    state.setAttribute('role', 'status');
    let restartButton = null;
    if (options.restart !== false) {
      restartButton = element.appendChild(make('button', 'twin-restart', 'Start again'));
      restartButton.type = 'button';
      restartButton.hidden = true;
      restartButton.addEventListener('click', function () { handle.restart(); });
    }
    // An expose, as the window system asks for one: a redraw at the same size (list_row's row
    // moves on with each).
    let exposeButton = null;
    if (options.expose !== false) {
      exposeButton = element.appendChild(make('button', 'twin-expose', 'Expose (redraw)'));
      exposeButton.type = 'button';
      exposeButton.hidden = true;
      exposeButton.addEventListener('click', function () { handle.expose(); });
    }
    if (target.info && options.keys !== false) {
      const keys = element.appendChild(make('p', 'twin-keys'));
      keys.appendChild(make('strong', '', 'Keys and buttons: '));
      keys.appendChild(document.createTextNode(target.info.keys));
    }
    const output = options.output !== false ? element.appendChild(make('pre', 'twin-output')) : null;
    if (output) output.setAttribute('aria-label', 'what the program prints');
    const errors = element.appendChild(make('pre', 'twin-errors'));
    const shownName = handle.variant ? `${handle.program}~${handle.variant}` : handle.program;

    function say(text, kind) {
      state.textContent = text;
      state.className = 'twin-state' + (kind ? ' ' + kind : '');
      handle.state = kind || 'running';
      if (restartButton) restartButton.hidden = !(kind === 'ended' || kind === 'failed');
      if (exposeButton) exposeButton.hidden = handle.state !== 'running';
    }
    function error(text) {
      handle.errors.push(text);
      errors.textContent += text + '\n';
    }
    // Where the picture would be: why there is none.
    function cannot(text, kind) {
      screen.textContent = '';
      const box = screen.appendChild(make('div', 'twin-problem', text));
      if (target.info) {
        box.style.width = target.info.window[0] + 'px';
        box.style.minHeight = target.info.window[1] + 'px';
      }
      say(kind === 'unsupported' ? `${shownName} cannot run in this browser` : `${shownName} did not start: ${text}`, kind);
      settle.rejected(new Error(text));
    }

    if (target.problem) {
      handle.state = 'failed';
      cannot(target.problem, 'failed');
      mounted.push(handle);
      return handle;
    }
    const why = unsupported();
    if (why) {
      cannot(why, 'unsupported');
      mounted.push(handle);
      return handle;
    }

    function ended(status) {
      if (handle.ended) return;
      handle.ended = true;
      handle.status = status;
      say(`${shownName} has ended (exit status ${status}); Start again runs it afresh`,
          status === 0 ? 'ended' : 'failed');
      if (restartButton) restartButton.focus();
    }

    function start() {
      const run = {};   // this instance, told apart from the next one
      instance = run;
      handle.frames = 0;
      handle.firstFrameMs = null;
      handle.output = '';
      handle.errors = [];
      handle.ended = false;
      handle.status = null;
      if (output) output.textContent = '';
      errors.textContent = '';
      pressed = false;
      screen.textContent = '';
      const canvas = handle.canvas = screen.appendChild(make('canvas', 'twin-canvas'));
      canvas.width = target.info.window[0];
      canvas.height = target.info.window[1];
      canvas.tabIndex = 0;
      canvas.setAttribute('role', 'img');
      canvas.setAttribute('aria-label', options.label || `${shownName}: ${target.info.shows}`);
      canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
      // GLUT cancels a press's default, which would have given the canvas the focus.
      canvas.addEventListener('mousedown', function () { canvas.focus(); });
      // The twins are single-buffered GLUT windows: what they drew stays until they draw
      // again, as it does on the desktop.
      const getContext = canvas.getContext.bind(canvas);
      canvas.getContext = function (type, attributes) {
        return getContext(type, Object.assign({}, attributes, { preserveDrawingBuffer: true }));
      };
      say(`loading ${shownName}`, 'loading');
      const current = () => instance === run && !handle.ended;
      const watchdog = setTimeout(function () {
        if (instance === run && handle.frames === 0 && !handle.ended && handle.state === 'loading')
          say(`${shownName} has drawn nothing in ${kNoFrameSeconds} s; the browser's console may say why`, 'failed');
      }, kNoFrameSeconds * 1000);
      const module = {
        canvas: canvas,
        print: function (line) {
          if (instance !== run) return;
          handle.output += line + '\n';
          if (output) {
            output.textContent = handle.output;
            output.scrollTop = output.scrollHeight;   // the latest report in view
          }
        },
        printErr: function (line) { if (instance === run) error(line); },
        onAbort: function (what) {
          if (instance !== run) return;
          run.started();
          error('aborted: ' + what);
          say(`${shownName} stopped: ${what}`, 'failed');
        },
        twinInput: function (event) {
          if (!current()) return false;
          if (event.type === 'keydown' || event.type === 'keyup') {
            return event.key !== 'Tab' && hasKeys(handle);   // Tab moves the focus on
          }
          if (event.type === 'mousedown') {
            pressed = event.target === canvas;
            return pressed;
          }
          if (event.type === 'mouseup') {
            const was = pressed;
            pressed = false;
            return was;
          }
          if (event.type === 'mousemove') return pressed || event.target === canvas;
          return event.target === canvas;   // the wheel
        },
        twinFrame: function () {
          if (instance !== run) return;
          handle.frames++;
          if (handle.firstFrameMs === null) {
            run.started();
            handle.firstFrameMs = performance.now();   // since the page was asked for
            clearTimeout(watchdog);
            if (!handle.ended) say(`${shownName}: click the picture to give it the keys; Esc ends it`);
            settle.resolved(handle);
          }
        },
        twinEnded: function (status) {
          if (instance !== run) return;
          run.started();
          ended(status);
        },
      };
      run.module = module;
      run.listeners = [];
      starting = starting.then(function () {
        return new Promise(function (started) {
          run.started = started;   // at its first frame, its end or its failure
          if (instance !== run) return started();
          recording = { script: urlOf(target.script), list: run.listeners };
          setTimeout(started, kNoFrameSeconds * 1000);
          load(target.script, target.factory).then(function (factory) {
            if (instance !== run) return null;
            return factory(module);
          }).catch(function (e) {
            started();
            if (instance !== run || handle.ended) return;
            clearTimeout(watchdog);
            error(String(e && e.message || e));
            cannot(String(e && e.message || e), 'failed');
          });
        }).then(function () {
          if (recording && recording.list === run.listeners) recording = null;
        });
      });
    }

    function stop() {
      const run = instance;
      instance = null;
      if (!run) return;
      if (run.started) run.started();
      for (const [target, type, listener, options] of run.listeners) target.removeEventListener(type, listener, options);
      if (run.module.twinHooks) {
        run.module.twinHooks.stop();
        const gl = run.module.twinHooks.gl();
        const lose = gl && gl.getExtension('WEBGL_lose_context');
        if (lose) lose.loseContext();   // a browser keeps only so many contexts
      }
    }

    const hooks = () => instance && instance.module.twinHooks;
    handle.restart = function () {
      stop();
      start();
      handle.ready = new Promise(function (resolved, rejected) { settle = { resolved, rejected }; });
      handle.ready.catch(function () {});
      handle.canvas.focus();
      return handle.ready;
    };
    handle.resize = function (w, h) { hooks().resize(w, h); };
    handle.expose = function () { hooks().expose(); };
    handle.gl = function () { return hooks() && hooks().gl(); };
    handle.settled = function (seconds) {
      const until = performance.now() + seconds * 1000;
      return new Promise(function (resolved) {
        let quiet = 0;
        (function look() {
          const h = hooks();
          const busy = !h || handle.frames === 0 || h.busy();
          quiet = busy ? 0 : quiet + 1;
          if (handle.ended || handle.state === 'failed' || handle.state === 'unsupported' || quiet >= 2) resolved(true);
          else if (performance.now() > until) resolved(false);
          else requestAnimationFrame(look);
        })();
      });
    };

    mounted.push(handle);
    start();
    return handle;
  }

  // exit() throws ExitStatus out of a callback GLUT's hooks do not wrap: the program's end
  // (each handle has been told through twinEnded), not an error of the page.
  window.addEventListener('error', function (e) {
    if (e.error && e.error.name === 'ExitStatus') e.preventDefault();
  });

  window.Twins = { mount: mount, catalog: catalog, mounted: mounted };
})();
