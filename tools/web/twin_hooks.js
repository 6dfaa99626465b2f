// Run inside each twin's Emscripten module (linked with --post-js, after Emscripten's GLUT is
// defined and before main runs): what twin.js needs of the module, given as Module.twinHooks.
// twin.js passes in, on the module's object:
//   twinInput(event)   whether this twin takes a key or pointer event (the keys go to the twin
//                      whose canvas has the focus, when several are on one page)
//   twinFrame()        called after each frame the program has drawn
//   twinEnded(status)  called when the program calls exit()
// GLUT listens for keys and the pointer on the whole window, and draws each frame from a
// requestAnimationFrame callback that clears GLUT.requestedAnimationFrame just before it calls
// the display callback: so a frame has been drawn once that callback returns.
(function () {
  'use strict';
  var takes = Module['twinInput'] || function () { return true; };
  var frame = Module['twinFrame'] || function () {};
  var handlers = {
    keydown: 'onKeydown', keyup: 'onKeyup', mousemove: 'onMousemove', mousedown: 'onMouseButtonDown',
    mouseup: 'onMouseButtonUp', mousewheel: 'onMouseWheel', DOMMouseScroll: 'onMouseWheel', wheel: 'onMouseWheel',
  };
  var wrapped = {};
  Object.keys(handlers).forEach(function (type) {
    var key = handlers[type];
    var handler = GLUT[key];
    if (typeof handler !== 'function' || wrapped[key]) return;
    // exit() in a callback throws ExitStatus through GLUT's listener: the program's end, which
    // twinEnded has been told of, not an error of the page.
    GLUT[key] = wrapped[key] = function (event) {
      if (!takes(event)) return;
      try {
        handler.call(this, event);
      } catch (e) {
        if (!(e instanceof ExitStatus)) throw e;
      }
    };
  });

  var requested = GLUT.requestedAnimationFrame;
  Object.defineProperty(GLUT, 'requestedAnimationFrame', {
    configurable: true,
    get: function () { return requested; },
    set: function (value) {
      if (requested && !value) Promise.resolve().then(frame);
      requested = value;
    },
  });

  var quit = quit_;
  quit_ = function (status, toThrow) {
    if (Module['twinEnded']) Module['twinEnded'](status);
    quit(status, toThrow);
  };

  Module['twinHooks'] = {
    // Something left to draw: a redraw asked for, or an idle callback.
    busy: function () { return !!(GLUT.requestedAnimationFrame || GLUT.idleFunc); },
    // A resize, as a window system gives it: GLUT's reshape, then a redraw.
    resize: function (width, height) {
      Browser.setCanvasSize(width, height);
      _glutPostRedisplay();
    },
    // A redraw asked for without a resize, as an expose asks for one.
    expose: function () { _glutPostRedisplay(); },
    gl: function () { return GLctx; },
    // The program's listeners off the window, its context let go: at a restart.
    stop: function () {
      GLUT.idleFunc = 0;
      Object.keys(handlers).forEach(function (type) {
        if (wrapped[handlers[type]]) {
          window.removeEventListener(type, wrapped[handlers[type]], true);
        }
      });
    },
  };
})();
