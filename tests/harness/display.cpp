#include "display.h"
#include "process.h"
#include "waits.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/keysym.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace demo {

namespace {

// Xlib's default handler ends the process on a protocol error. With this one a failed request just
// makes its call return zero or null, which the callers below test for. The handler holds for the
// whole process.
int ignoreXErrors(::Display *, XErrorEvent *) { return 0; }

std::string &chosenDisplay()
{
    static std::string name;
    return name;
}

// The private X server of this test process, started on first use and killed at exit; or the
// display chosen with useDisplay.
struct Server {
    pid_t pid = -1;
    std::string name;
    ::Display *dpy = nullptr;
    bool shared = false;   // someone else's display: leave its other windows alone

    // Runs once, inside server(), and reads chosenDisplay() only then. A display that cannot be
    // opened or lacks an extension ends the whole test process with status 1.
    Server()
    {
        if (!chosenDisplay().empty()) {
            shared = true;
            name = chosenDisplay();
            dpy = XOpenDisplay(name.c_str());
            if (!dpy) {
                fprintf(stderr, "driver: cannot open the display %s\n", name.c_str());
                exit(1);
            }
            XSetErrorHandler(ignoreXErrors);
            int ev, er, maj, min;
            if (!XTestQueryExtension(dpy, &ev, &er, &maj, &min) || !XCompositeQueryExtension(dpy, &ev, &er)) {
                fprintf(stderr, "driver: the display %s lacks XTest or Composite\n", name.c_str());
                exit(1);
            }
            return;
        }
        int fds[2];
        if (pipe(fds) != 0)
            abort();
        pid = spawn("Xvfb", {"Xvfb", "-displayfd", std::to_string(fds[1]), "-noreset", "-nolisten", "tcp",
                     "-screen", "0", std::to_string(kScreenSize.width) + "x" + std::to_string(kScreenSize.height) + "x24"}, -1, -1, {}, fds[1]);
        // The parent must drop its own write end: otherwise, if Xvfb died without writing, the
        // read below would wait for ever instead of seeing the end of the pipe.
        close(fds[1]);
        char buf[32];
        std::string number;
        ssize_t n;
        // Xvfb writes its display number and a newline once it is ready, perhaps in pieces. "99\n"
        // becomes ":99" below; nothing read means it failed to start.
        while ((n = read(fds[0], buf, sizeof buf)) > 0) {
            number.append(buf, n);
            if (number.find('\n') != std::string::npos)
                break;
        }
        close(fds[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
            number.pop_back();
        if (number.empty()) {
            fprintf(stderr, "driver: Xvfb did not start (is it installed?)\n");
            exit(1);
        }
        name = ":" + number;
        dpy = XOpenDisplay(name.c_str());
        if (!dpy) {
            fprintf(stderr, "driver: cannot open the private display %s\n", name.c_str());
            exit(1);
        }
        XSetErrorHandler(ignoreXErrors);  // a window that vanishes mid-request is no failure
        int ev, er, maj, min;
        if (!XTestQueryExtension(dpy, &ev, &er, &maj, &min)) {
            fprintf(stderr, "driver: the private display has no XTest\n");
            exit(1);
        }
        // Every window keeps its picture in a pixmap of its own, so that it can be read whole
        // even where it reaches past the screen edge (unplaced windows open at -1, -1).
        XCompositeRedirectSubwindows(dpy, DefaultRootWindow(dpy), CompositeRedirectAutomatic);
    }
    ~Server()
    {
        // The connection closes before the server is stopped, since Xlib ends the process when it
        // finds a connection broken. On a shared display pid is still -1, so nothing is killed.
        if (dpy)
            XCloseDisplay(dpy);
        if (pid > 0) {   // Xvfb ends on SIGTERM; one that does not within 2 s is killed
            kill(pid, SIGTERM);
            double end = deadline(2);
            while (waitpid(pid, nullptr, WNOHANG) == 0) {
                if (now() > end) {
                    kill(pid, SIGKILL);
                    waitpid(pid, nullptr, 0);
                    break;
                }
                pause(5);
            }
        }
    }
};

Server &server()
{
    static Server s;
    return s;
}

::Display *dpy() { return server().dpy; }

// The first viewable window titled `title` at the level below `w`, else further down (a window
// manager puts each window into a frame of its own).
Window windowBelow(::Display *d, Window w, const std::string &title, int depth)
{
    Window root, parent, *children = nullptr, found = 0;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n))
        return 0;
    for (unsigned int i = 0; i < n && !found; i++) {
        char *name = nullptr;
        XWindowAttributes wa;
        if (XFetchName(d, children[i], &name) && name && title == name &&
            XGetWindowAttributes(d, children[i], &wa) && wa.map_state == IsViewable)
            found = children[i];
        if (name)
            XFree(name);
    }
    // Goes deeper only when no child of w matched. Depth 0 looks at the direct children alone;
    // depth 3 reaches four levels below w.
    for (unsigned int i = 0; i < n && !found && depth > 0; i++)
        found = windowBelow(d, children[i], title, depth - 1);
    if (children)
        XFree(children);
    return found;
}

// Queues the key's press and release (with Shift where it needs it); sends nothing yet.
void queueKeysym(::Display *d, KeySym ks)
{
    KeyCode kc = XKeysymToKeycode(d, ks);
    if (!kc)
        return;
    bool shift = XkbKeycodeToKeysym(d, kc, 0, 0) != ks && XkbKeycodeToKeysym(d, kc, 0, 1) == ks;
    KeyCode shiftKc = XKeysymToKeycode(d, XK_Shift_L);
    if (shift)
        XTestFakeKeyEvent(d, shiftKc, True, CurrentTime);
    XTestFakeKeyEvent(d, kc, True, CurrentTime);
    XTestFakeKeyEvent(d, kc, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(d, shiftKc, False, CurrentTime);
}

KeySym keysymOf(char c)
{
    return c == '\n' ? XK_Return : c == '\t' ? XK_Tab : c == '\b' ? XK_BackSpace
         : c == 27 ? XK_Escape : c == ' ' ? XK_space : (KeySym)(unsigned char)c;
}

} // namespace

std::string displayName() { return server().name; }

// Has an effect only before the first use of server(), which displayName() also counts as.
void useDisplay(const std::string &name) { chosenDisplay() = name; }

WindowId windowTitled(const std::string &title)
{
    Server &s = server();
    Window w = windowBelow(s.dpy, DefaultRootWindow(s.dpy), title, s.shared ? 3 : 0);
    if (w && s.shared) {   // a pixmap of its own to read, while it still shows on the screen
        XCompositeRedirectWindow(s.dpy, w, CompositeRedirectAutomatic);
        XSync(s.dpy, False);
    }
    return w;
}

// Reads the window's off-screen pixmap, so it must be redirected and viewable. The pixmap is named
// anew each time because a resize gives the window another one. If any step fails, the image comes
// back unfilled.
Image capture(WindowId w)
{
    Image img;
    ::Display *d = dpy();
    XWindowAttributes wa;
    XSync(d, False);
    if (XGetWindowAttributes(d, w, &wa)) {
        Pixmap pm = XCompositeNameWindowPixmap(d, w);
        XImage *xi = XGetImage(d, pm, 0, 0, wa.width, wa.height, AllPlanes, ZPixmap);
        XFreePixmap(d, pm);
        if (xi) {
            img.width = wa.width;
            img.height = wa.height;
            img.pixels.resize((size_t)img.width * img.height);
            for (int y = 0; y < img.height; y++)
                for (int x = 0; x < img.width; x++) {
                    // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x12FF80 gives
                    // (18, 255, 128).
                    unsigned long p = XGetPixel(xi, x, y);
                    img.pixels[(size_t)y * img.width + x] =
                        Rgb{(int)(p >> 16 & 255), (int)(p >> 8 & 255), (int)(p & 255)};
                }
            XDestroyImage(xi);
        }
    }
    return img;
}

Point windowOrigin(WindowId w)
{
    Point p;
    Window child;
    ::Display *d = dpy();
    if (!XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &p.x, &p.y, &child))
        return Point{};
    return p;
}

Size windowSize(WindowId w)
{
    XWindowAttributes wa;
    if (!XGetWindowAttributes(dpy(), w, &wa))
        return Size{};
    return Size{wa.width, wa.height};
}

std::string windowTitle(WindowId w)
{
    char *name = nullptr;
    if (!XFetchName(dpy(), w, &name) || !name)
        return "";
    std::string title = name;
    XFree(name);
    return title;
}

void movePointer(WindowId w, int x, int y)
{
    // XTest takes screen coordinates: with the window at (-1, -1), its point (10, 20) is (9, 19).
    Point o = windowOrigin(w);
    XTestFakeMotionEvent(dpy(), DefaultScreen(dpy()), o.x + x, o.y + y, CurrentTime);
    XSync(dpy(), False);
}

void sendButton(int button, bool down)
{
    XTestFakeButtonEvent(dpy(), button, down, CurrentTime);
    XSync(dpy(), False);
}

void sendKey(WindowId w, char c) { sendKeys(w, std::string(1, c)); }

void sendKeys(WindowId w, const std::string &text)
{
    if (server().shared)   // with a window manager, keys go to the focused window
        XSetInputFocus(dpy(), w, RevertToParent, CurrentTime);
    for (char c : text)
        queueKeysym(dpy(), keysymOf(c));
    XSync(dpy(), False);
}

void deliverSent()
{
    // The server writes the events out to their clients before it waits for the next request,
    // so the reply to a second round trip comes only once the first one's events are written.
    XSync(dpy(), False);
    XSync(dpy(), False);
}

void resizeWindow(WindowId w, int width, int height)
{
    XResizeWindow(dpy(), w, width, height);
    XSync(dpy(), False);
}

void exposeWindow(WindowId w, bool child)
{
    Window target = w, root, parent, *children = nullptr;
    unsigned int n = 0;
    if (child && XQueryTree(dpy(), w, &root, &parent, &children, &n) && n > 0)
        target = children[0];
    if (children)
        XFree(children);
    // Zero width and height mean up to the window's far edges, and True asks for an Expose event.
    XClearArea(dpy(), target, 0, 0, 0, 0, True);
    XSync(dpy(), False);
}

void fillWindow(WindowId w, Rgb colour, bool expose)
{
    XSetWindowBackground(dpy(), w, (unsigned long)colour.r << 16 | colour.g << 8 | colour.b);
    XClearArea(dpy(), w, 0, 0, 0, 0, expose);
    // Has to follow the clear, which paints with the background. Left set, the colour would also
    // be painted at later exposures.
    XSetWindowBackgroundPixmap(dpy(), w, None);   // as GLUT left it: drawing alone fills it
    XSync(dpy(), False);
}

void keepContentsOnResize(WindowId w)
{
    XSetWindowAttributes a;
    // By default the server may discard a window's contents when its size changes; this gravity
    // keeps them at the top-left corner. Only the field named by CWBitGravity is read, so the rest
    // of the struct can stay unset.
    a.bit_gravity = NorthWestGravity;
    XChangeWindowAttributes(dpy(), w, CWBitGravity, &a);
    XSync(dpy(), False);
}

} // namespace demo
