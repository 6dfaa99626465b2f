// The X side: the private X server of this test process, the windows on it, their pictures,
// and input sent to them.
// Offers a private Xvfb (a 1600 x 1200 screen, no TCP, Composite redirection, started on first
// use and ended at exit) or a chosen display; the lookup of a window by its title; captures
// read with XGetImage from the window's composite pixmap (so a window reaching past the screen
// edge is read whole); XTest pointer, button and key input; resizes, exposes and fills. Every
// call returns at once and waits for nothing; a window that has gone is no error (its size is
// 0 x 0, its picture empty). Assumes X11 with XTest and Composite; knows nothing of the programs.
#ifndef DEMO_DISPLAY_H
#define DEMO_DISPLAY_H

#include "image.h"

#include <random>
#include <string>

namespace demo {

// The private X server's screen: no window can be larger.
constexpr Size kScreenSize{1600, 1200};

// A window size for a storm of resizes, drawn from `rng`: half the time an extreme (1 pixel
// across, or long and thin up to 1500 wide or 1000 tall), else anything up to 800 x 800.
inline Size stormWindowSize(std::mt19937 &rng)
{
    static const int extremes[][2] = {{1, 1}, {1500, 30}, {30, 1000}, {1, 600}, {600, 1}};
    if (rng() % 2) {
        int w = extremes[rng() % 5][0];
        return Size{w, extremes[rng() % 5][1]};
    }
    int w = 1 + (int)(rng() % 800);
    return Size{w, 1 + (int)(rng() % 800)};
}

// The display of this test process (the private one is started on first use).
std::string displayName();

// Use the given X display (a user's, say) instead of starting a private one; call before the
// first use. Only the programs' own windows are then redirected for reading, windows are also
// found inside a window manager's frames, and keys are sent with the input focus on the window.
void useDisplay(const std::string &name);

// An X window; 0 for none.
using WindowId = unsigned long;

// The first viewable window titled `title`; 0 while there is none. On a chosen display it is
// also looked for inside a window manager's frames, and is given a pixmap of its own to read.
WindowId windowTitled(const std::string &title);

Image capture(WindowId w);          // empty when the window is gone
Size windowSize(WindowId w);        // 0 x 0 when the window is gone
std::string windowTitle(WindowId w);   // as the X server holds it; empty when the window is gone
Point windowOrigin(WindowId w);     // on the screen; (0, 0) when the window is gone

// Input through XTest; positions are window coordinates, (0, 0) at the top-left. X buttons:
// 1 left, 2 middle, 3 right, 4 and 5 the wheel.
void movePointer(WindowId w, int x, int y);
void sendButton(int button, bool down);   // where the pointer is
// A character, to the window under the pointer (or, on a chosen display, given the input focus
// first); capitals and shifted symbols are sent with Shift.
void sendKey(WindowId w, char c);
// The characters in turn, all in one batch of requests.
void sendKeys(WindowId w, const std::string &text);
// Returns once the X server has written out to their clients the events that the input sent so
// far made (the events are then in the programs' sockets, whether they read them or not).
void deliverSent();

void resizeWindow(WindowId w, int width, int height);
// Asks for a redraw of the whole window without a resize; with `child`, of its first child
// window, where a window system draws GL into a child of its own (Wine does).
void exposeWindow(WindowId w, bool child);
// Fills the window with `colour` through the X server, with or without asking for a redraw.
void fillWindow(WindowId w, Rgb colour, bool expose);
// North-west bit gravity: the window's contents stay where they are on a resize.
void keepContentsOnResize(WindowId w);

} // namespace demo

#endif
