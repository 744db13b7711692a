// The X server's late errors. Requests about a window the program has just
// given up (a menu or tip closed while the desktop still sent it events,
// or SDL answering one of them) fail asynchronously, and Xlib's default
// handler ends the process for it. Such an error is harmless: it is said
// once on stderr and the program goes on. Other errors end it as before.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

#include "host/sdl_desktop.h"
#include "kernel/kernel.h"

namespace plat::host::sdl {

namespace {

XErrorHandler previous = nullptr;
bool told = false;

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

}  // namespace

void TolerateLateX11Errors() { previous = XSetErrorHandler(OnError); }

}  // namespace plat::host::sdl
