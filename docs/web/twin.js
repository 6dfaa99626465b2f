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
  const catalog = {"programs":{"overlap_pick":{"twin":"overlap_pick_core","title":"overlap_pick","window":[200,200],"shows":"selection picking of three overlapping rectangles at three depths; a pick prints each hit with its depth","keys":"left button: print the hits under the pointer; Esc: quit","prints":"hits","script":"overlap_pick_core.js","factory":"twin_overlap_pick_core","chapter":"overlap_pick.html","variants":{"far-first":{"summary":"The rectangles drawn far to near: magenta first, yellow last.","live":"overlap_pick~far-first","script":"overlap_pick_core.far-first.js","factory":"twin_overlap_pick_core_far_first"},"names-ten":{"summary":"The rectangles named 10, 20 and 30.","live":"overlap_pick~names-ten","script":"overlap_pick_core.names-ten.js","factory":"twin_overlap_pick_core_names_ten"},"pick-1x1":{"summary":"A pick region of one pixel instead of 5 x 5.","live":"overlap_pick~pick-1x1","script":"overlap_pick_core.pick-1x1.js","factory":"twin_overlap_pick_core_pick_1x1"},"pick-after-ortho":{"summary":"The pick matrix multiplied after the view volume instead of before it.","live":"overlap_pick~pick-after-ortho","script":"overlap_pick_core.pick-after-ortho.js","factory":"twin_overlap_pick_core_pick_after_ortho"},"small-buffer":{"summary":"A selection buffer of 5 words, too small for the hit records.","live":"overlap_pick~small-buffer","script":"overlap_pick_core.small-buffer.js","factory":"twin_overlap_pick_core_small_buffer"}}},"board_pick":{"twin":"board_pick_core","title":"board_pick","window":[100,100],"shows":"selection picking with a column and a row name on a 3 x 3 board; each pick steps the blue of the squares hit","keys":"left button: pick, print the hits and step those squares; Esc: quit","prints":"board hits","script":"board_pick_core.js","factory":"twin_board_pick_core","chapter":"board_pick.html","variants":{"double-step":{"summary":"Each pick steps a square's blue twice: (board + 2) % 3.","live":"board_pick~double-step","script":"board_pick_core.double-step.js","factory":"twin_board_pick_core_double_step"},"no-push-name":{"summary":"No glPushName(0) after glInitNames: the column is loaded onto an empty name stack.","live":"board_pick~no-push-name","script":"board_pick_core.no-push-name.js","factory":"twin_board_pick_core_no_push_name"},"no-row-name":{"summary":"No row name: the name stack holds the column alone.","live":"board_pick~no-row-name","script":"board_pick_core.no-row-name.js","factory":"twin_board_pick_core_no_row_name"},"pick-1x1":{"summary":"A pick region of one pixel instead of 5 x 5.","live":"board_pick~pick-1x1","script":"board_pick_core.pick-1x1.js","factory":"twin_board_pick_core_pick_1x1"}}},"jitter_persp":{"twin":"jitter_persp_core","title":"jitter_persp","window":[250,250],"shows":"full-scene antialiasing: eight passes with a jittered perspective frustum averaged in the accumulation buffer","keys":"Esc: quit","prints":null,"script":"jitter_persp_core.js","factory":"twin_jitter_persp_core","chapter":"jitter_persp.html","variants":{"depth-of-field":{"summary":"Jitter the eye around a focus 5 units away instead of the image by sub-pixel offsets.","live":"jitter_persp~depth-of-field","script":"jitter_persp_core.depth-of-field.js","factory":"twin_jitter_persp_core_depth_of_field"},"four-passes":{"summary":"Four passes instead of eight, each weighted a quarter.","live":"jitter_persp~four-passes","script":"jitter_persp_core.four-passes.js","factory":"twin_jitter_persp_core_four_passes"},"one-pass":{"summary":"One pass with weight 1 instead of eight jittered passes of 1/8.","live":"jitter_persp~one-pass","script":"jitter_persp_core.one-pass.js","factory":"twin_jitter_persp_core_one_pass"}}},"jitter_ortho":{"twin":"jitter_ortho_core","title":"jitter_ortho","window":[250,250],"shows":"full-scene antialiasing: eight passes with the scene jittered under an orthographic view, averaged in the accumulation buffer","keys":"Esc: quit","prints":null,"script":"jitter_ortho_core.js","factory":"twin_jitter_ortho_core","chapter":"jitter_ortho.html","variants":{"across-only":{"summary":"Jitter across only: each pass moved along x, none along y.","live":"jitter_ortho~across-only","script":"jitter_ortho_core.across-only.js","factory":"twin_jitter_ortho_core_across_only"},"no-push-pop":{"summary":"No glPushMatrix and glPopMatrix around each pass: the translations add up.","live":"jitter_ortho~no-push-pop","script":"jitter_ortho_core.no-push-pop.js","factory":"twin_jitter_ortho_core_no_push_pop"},"wide-jitter":{"summary":"Jitter offsets ten times as large: 45.0 instead of 4.5.","live":"jitter_ortho~wide-jitter","script":"jitter_ortho_core.wide-jitter.js","factory":"twin_jitter_ortho_core_wide_jitter"}}},"smooth_lines":{"twin":"smooth_lines_core","title":"smooth_lines","window":[200,200],"shows":"two wide crossing lines, smoothed with alpha blending; prints the line-width granularity and range","keys":"a/A: smoothing on or off; r/R: turn the lines 20 degrees; Esc: quit","prints":"line widths","script":"smooth_lines_core.js","factory":"twin_smooth_lines_core","chapter":"smooth_lines.html","variants":{"five-wide":{"summary":"Lines 5 pixels wide: glLineWidth(5.0).","live":"smooth_lines~five-wide","script":"smooth_lines_core.five-wide.js","factory":"twin_smooth_lines_core_five_wide"},"no-blend":{"summary":"Smoothing without blending: no glEnable(GL_BLEND) in the smoothed branch.","live":"smooth_lines~no-blend","script":"smooth_lines_core.no-blend.js","factory":"twin_smooth_lines_core_no_blend"},"wide":{"summary":"Lines 10 pixels wide instead of 3.","live":"smooth_lines~wide","script":"smooth_lines_core.wide.js","factory":"twin_smooth_lines_core_wide"},"zero-width":{"summary":"A zero line width: glLineWidth(0.0) instead of glLineWidth(3.0).","live":null,"reason":"the twin draws its lines as quads of its own width and calls no glLineWidth, so there is no GL error to leave the width at 1.0, which is the experiment's point"}}},"masked_blend":{"twin":"masked_blend_core","title":"Depth Mask","window":[500,500],"shows":"a translucent cube drawn blended with the depth buffer read-only, passing through an opaque sphere","keys":"a/A: run the animation; r/R: back to the start; Esc: quit","prints":null,"script":"masked_blend_core.js","factory":"twin_masked_blend_core","chapter":"masked_blend.html","variants":{"depth-writes":{"summary":"The translucent cube drawn with depth writes on: no glDepthMask(GL_FALSE).","live":"masked_blend~depth-writes","script":"masked_blend_core.depth-writes.js","factory":"twin_masked_blend_core_depth_writes"},"fainter-cube":{"summary":"A fainter cube: its diffuse alpha 0.3 instead of 0.6.","live":"masked_blend~fainter-cube","script":"masked_blend_core.fainter-cube.js","factory":"twin_masked_blend_core_fainter_cube"},"sphere-last":{"summary":"The opaque sphere drawn after the translucent cube instead of before it.","live":"masked_blend~sphere-last","script":"masked_blend_core.sphere-last.js","factory":"twin_masked_blend_core_sphere_last"}}},"smooth_cube":{"twin":"smooth_cube_core","title":"smooth_cube","window":[200,200],"shows":"a cube from vertex and colour arrays, polygon-smoothed with additive blending or plainly depth-tested","keys":"t/T: switch the mode; Esc: quit","prints":null,"script":"smooth_cube_core.js","factory":"twin_smooth_cube_core","chapter":"smooth_cube.html","variants":{"cull-front":{"summary":"The front faces culled: glCullFace(GL_FRONT).","live":"smooth_cube~cull-front","script":"smooth_cube_core.cull-front.js","factory":"twin_smooth_cube_core_cull_front"},"no-culling":{"summary":"No back-face culling: no glEnable(GL_CULL_FACE).","live":"smooth_cube~no-culling","script":"smooth_cube_core.no-culling.js","factory":"twin_smooth_cube_core_no_culling"},"rewound-quad":{"summary":"Quad {1, 5, 6, 2} wound as {1, 2, 6, 5}, the same way round as the other five.","live":"smooth_cube~rewound-quad","script":"smooth_cube_core.rewound-quad.js","factory":"twin_smooth_cube_core_rewound_quad"}}},"blend_order":{"twin":"blend_order_core","title":"blend_order","window":[200,200],"shows":"two translucent triangles whose overlap colour depends on which is drawn second","keys":"t/T: swap the drawing order; Esc: quit","prints":null,"script":"blend_order_core.js","factory":"twin_blend_order_core","chapter":"blend_order.html","variants":{"additive":{"summary":"Additive blending: glBlendFunc(GL_ONE, GL_ONE).","live":"blend_order~additive","script":"blend_order_core.additive.js","factory":"twin_blend_order_core_additive"},"half-alpha":{"summary":"Both triangles half transparent: alpha 0.5 instead of 0.75.","live":"blend_order~half-alpha","script":"blend_order_core.half-alpha.js","factory":"twin_blend_order_core_half_alpha"},"opaque":{"summary":"Both triangles fully opaque: alpha 1.0 instead of 0.75.","live":"blend_order~opaque","script":"blend_order_core.opaque.js","factory":"twin_blend_order_core_opaque"}}},"material_mouse":{"twin":"material_mouse_core","title":"material_mouse","window":[500,500],"shows":"a lit sphere whose diffuse colour follows the current colour through colour material","keys":"left, middle, right button: step red, green, blue by 0.1; Esc: quit","prints":null,"script":"material_mouse_core.js","factory":"twin_material_mouse_core","chapter":"material_mouse.html","variants":{"enable-first":{"summary":"Colour material enabled before glColorMaterial.","live":"material_mouse~enable-first","script":"material_mouse_core.enable-first.js","factory":"twin_material_mouse_core_enable_first"},"no-colour-material":{"summary":"No colour material: no glEnable(GL_COLOR_MATERIAL).","live":"material_mouse~no-colour-material","script":"material_mouse_core.no-colour-material.js","factory":"twin_material_mouse_core_no_colour_material"},"sharper-highlight":{"summary":"A sharper highlight: shininess 100 instead of 25.","live":"material_mouse~sharper-highlight","script":"material_mouse_core.sharper-highlight.js","factory":"twin_material_mouse_core_sharper_highlight"}}},"orbit_light":{"twin":"orbit_light_core","title":"orbit_light","window":[500,500],"shows":"a lit torus and a light, marked by a wire cube, moved by the modelview matrix","keys":"left button: turn the light 30 degrees; Esc: quit","prints":null,"script":"orbit_light_core.js","factory":"twin_orbit_light_core","chapter":"orbit_light.html","variants":{"directional":{"summary":"A directional light: w = 0 where 1 was meant.","live":"orbit_light~directional","script":"orbit_light_core.directional.js","factory":"twin_orbit_light_core_directional"},"fixed-light":{"summary":"The light's position given just after gluLookAt, outside the rotation.","live":"orbit_light~fixed-light","script":"orbit_light_core.fixed-light.js","factory":"twin_orbit_light_core_fixed_light"},"turn-about-y":{"summary":"The light turned about y: glRotated((GLdouble)spin, 0.0, 1.0, 0.0).","live":"orbit_light~turn-about-y","script":"orbit_light_core.turn-about-y.js","factory":"twin_orbit_light_core_turn_about_y"}}},"list_row":{"twin":"list_row_core","title":"list_row","window":[650,50],"shows":"a display list that sets a colour, draws a triangle and moves the origin, called ten times, then a line","keys":"Esc: quit (an expose draws the row 15 units on)","prints":null,"script":"list_row_core.js","factory":"twin_list_row_core","chapter":"list_row.html","variants":{"blue-line":{"summary":"The line blue: glColor3f(0.0, 0.0, 1.0) between the list's calls and the line.","live":"list_row~blue-line","script":"list_row_core.blue-line.js","factory":"twin_list_row_core_blue_line"},"colour-outside":{"summary":"The red glColor3f taken out of the display list.","live":"list_row~colour-outside","script":"list_row_core.colour-outside.js","factory":"twin_list_row_core_colour_outside"},"load-identity":{"summary":"glLoadIdentity() at the start of display.","live":"list_row~load-identity","script":"list_row_core.load-identity.js","factory":"twin_list_row_core_load_identity"}}},"shaded_triangle":{"twin":"shaded_triangle_core","title":"shaded_triangle","window":[500,500],"shows":"one triangle with red, green and blue corners, smoothly shaded","keys":"Esc: quit","prints":null,"script":"shaded_triangle_core.js","factory":"twin_shaded_triangle_core","chapter":"shaded_triangle.html","variants":{"flat":{"summary":"Flat shading: glShadeModel(GL_FLAT).","live":"shaded_triangle~flat","script":"shaded_triangle_core.flat.js","factory":"twin_shaded_triangle_core_flat"},"white-corner":{"summary":"The top corner white: glColor3f(1.0, 1.0, 1.0) before the third vertex.","live":"shaded_triangle~white-corner","script":"shaded_triangle_core.white-corner.js","factory":"twin_shaded_triangle_core_white_corner"}}}}};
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
