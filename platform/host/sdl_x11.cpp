// Under X: what SDL does not tell. Requests about a window the program has
// just given up (a menu or tip closed while the desktop still sent it
// events, or SDL answering one of them) fail asynchronously, and Xlib's
// default handler ends the process for it. Such an error is harmless: it is
// said once on stderr and the program goes on. Other errors end it as
// before.
//
// A window destroyed by another client (xdotool windowclose, a desktop that
// kills a window) is seen in its DestroyNotify, which SDL leaves unsaid, and
// the X server going away (the session ended, XWayland restarted) in Xlib's
// I/O error: the process is not ended there but told, so that it ends as at
// the end of a session. From then on nothing may wait on that display.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/sdl_desktop.h"
#include "kernel/kernel.h"

namespace plat::host::sdl {

namespace {

XErrorHandler previous = nullptr;
bool told = false;
std::atomic<bool> displayLost{false};
Display* watched = nullptr;
std::vector<unsigned long> destroyed;  // windows destroyed by the X server, oldest first


int OnError(Display* display, XErrorEvent* e) {
    if (e->error_code == BadWindow || e->error_code == BadDrawable || e->error_code == BadMatch) {
        if (!told) {
            told = true;
            std::fprintf(stderr, "%s: the X server refused a request about a window already gone (error %d); going on\n",
                         plat::ProgramName().c_str(), int(e->error_code));
        }
        return 0;
    }
    return previous ? previous(display, e) : 0;
}

int OnIOError(Display*) {
    static bool said = false;
    if (!said && (said = true))
        std::fprintf(stderr, "%s: the connection to the X server is lost; ending as at the end of the session\n",
                     plat::ProgramName().c_str());
    return 0;
}

// Xlib would end the process here; returning lets the program end by
// itself (the SDL host stops using the display).
// Every later call that finds the connection dead comes here again, so the
// handler is set again each time (Xlib puts back its own while it runs one).
// Nothing here may call Xlib.
void OnIOExit(Display* display, void*) {
    if (!displayLost.exchange(true)) DisplayGone();
    XSetIOErrorExitHandler(display, OnIOExit, nullptr);
}

// Every X event SDL reads passes here first (as SDL_SYSWMEVENT, which is
// enabled for this alone): destroyed windows are noted, and only the
// pointer's events go further, each queued just before the event SDL makes
// of it (if any: SDL says nothing of a motion that leaves the pointer where
// it was in its window, as when the window follows the pointer in a move by
// the caption).
int Filter(void*, SDL_Event* e) {
    if (e->type != SDL_SYSWMEVENT) return 1;
    const SDL_SysWMmsg* msg = e->syswm.msg;
    if (!msg || msg->subsystem != SDL_SYSWM_X11) return 0;
    const XEvent& x = msg->msg.x11.event;
    switch (x.type) {
        case DestroyNotify:
            destroyed.push_back(x.xdestroywindow.window);
            return 0;
        case MotionNotify:
        case EnterNotify:
        case ButtonPress:
        case ButtonRelease:
            return 1;  // queued just before what SDL makes of it
        default:
            return 0;
    }
}

}  // namespace

void TolerateLateX11Errors() {
    previous = XSetErrorHandler(OnError);
    XSetIOErrorHandler(OnIOError);
    SDL_SetEventFilter(Filter, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

unsigned long WatchX11Window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    if (info.info.x11.display && info.info.x11.display != watched) {
        watched = info.info.x11.display;
        XSetIOErrorExitHandler(watched, OnIOExit, nullptr);
    }
    return info.info.x11.window;
}

std::vector<unsigned long> TakeDestroyedX11Windows() {
    std::vector<unsigned long> out;
    out.swap(destroyed);
    return out;
}

bool X11DisplayLost() { return displayLost; }

X11Pointer X11PointerEvent(const SDL_Event& e, SDL_Point* root) {
    if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return X11Pointer::Other;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    switch (x.type) {
        case MotionNotify:
            *root = SDL_Point{x.xmotion.x_root, x.xmotion.y_root};
            return X11Pointer::Motion;
        case EnterNotify:
            *root = SDL_Point{x.xcrossing.x_root, x.xcrossing.y_root};
            return X11Pointer::Motion;
        case ButtonPress:
        case ButtonRelease:
            *root = SDL_Point{x.xbutton.x_root, x.xbutton.y_root};
            return X11Pointer::Press;
        default:
            return X11Pointer::Other;
    }
}

float X11ResourceDpi() {
    Display* display = XOpenDisplay(nullptr);  // the one SDL opened: DISPLAY
    if (!display) return 0;
    float dpi = 0;
    if (const char* resources = XResourceManagerString(display)) {
        XrmInitialize();
        if (XrmDatabase db = XrmGetStringDatabase(resources)) {
            char* type = nullptr;
            XrmValue value{};
            if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
                dpi = std::strtof(value.addr, nullptr);
            XrmDestroyDatabase(db);
        }
    }
    XCloseDisplay(display);
    return dpi > 0 && dpi < 10000 ? dpi : 0;
}

bool X11Unmanaged() {
    if (!watched || displayLost) return false;
    // A window manager that follows the desktop's conventions names its
    // window on the root window.
    static Atom check = XInternAtom(watched, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(watched, DefaultRootWindow(watched), check, 0, 1, False, AnyPropertyType,
                                          &type, &format, &items, &after, &data) == Success &&
                       type != None && items > 0;
    if (data) XFree(data);
    return !found;
}


}  // namespace plat::host::sdl
