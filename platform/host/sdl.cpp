// The SDL host: the screen's windows on the user's desktop (each a window
// of its own, or all in one window holding the screen; sdl_native.cpp and
// sdl_virtual.cpp), with the mouse and keyboard mapped back to screen
// pixels and virtual keys. Time is real; waiting blocks in SDL until an
// event or the next due time, so an idle program costs no processor time.
#include <SDL.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <functional>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "host/hosts.h"
#include "host/sdl_desktop.h"
#include "kernel/kernel.h"
#include "user/user.h"

namespace plat::host::sdl {

namespace {

struct SdlHost {
    std::unique_ptr<Desktop> desktop;
    int width = 0, height = 0;
    uint32_t wakeEvent = 0;
    POINT mouse{0, 0};
    std::set<unsigned> keysDown;  // what we told USER is down
    // A key press waits for the text it types, which SDL delivers as a
    // separate event right after it.
    bool pendingKey = false;
    unsigned pendingVk = 0;
    char pendingCh = 0;
    // The pointer left one of the windows and has not been seen since.
    bool pointerLeft = false;
    // The X server's own pointer events (SDL's X11 driver): the place of
    // the next button event, and whether SDL's next motion is the one just
    // taken from the X server's event.
    bool motionTaken = false;
    bool haveButtonRoot = false;
    SDL_Point buttonRoot{0, 0};
    // Frames shown, and when the last one was (platform clock).
    uint64_t frames = 0;
    uint32_t lastFrame = 0;
    std::function<void(const gdi::Surface&)> frameHook;
};

SdlHost& G() {
    static SdlHost g;
    return g;
}
std::atomic<bool> g_started{false};
// SDL's records are left alone at exit: a window or the display is gone,
// and destroying them would wait for an answer that never comes.
bool g_leaveSdl = false;
// Once the display is gone the program's thread waits here, not in SDL.
std::mutex g_lostMutex;
std::condition_variable g_lostWake;
bool g_lostWoken = false;

unsigned ToVk(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return unsigned('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return unsigned('0' + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + unsigned(k - SDLK_F1);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return VK_NUMPAD0 + 1 + unsigned(k - SDLK_KP_1);
    switch (k) {
        case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_TAB: return VK_TAB;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_UP: return VK_UP;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_PAGEUP: return VK_PRIOR;
        case SDLK_PAGEDOWN: return VK_NEXT;
        case SDLK_HOME: return VK_HOME;
        case SDLK_END: return VK_END;
        case SDLK_INSERT: return VK_INSERT;
        case SDLK_DELETE: return VK_DELETE;
        case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
        case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
        case SDLK_LALT: case SDLK_RALT: return VK_MENU;
        case SDLK_CAPSLOCK: return VK_CAPITAL;
        case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
        case SDLK_PAUSE: return VK_PAUSE;
        case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
        case SDLK_KP_0: return VK_NUMPAD0;
        case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
        case SDLK_KP_PLUS: return VK_ADD;
        case SDLK_KP_MINUS: return VK_SUBTRACT;
        case SDLK_KP_PERIOD: return VK_DECIMAL;
        case SDLK_KP_DIVIDE: return VK_DIVIDE;
        case SDLK_AUDIOPLAY: return VK_MEDIA_PLAY_PAUSE;
        case SDLK_AUDIOSTOP: return VK_MEDIA_STOP;
        case SDLK_AUDIONEXT: return VK_MEDIA_NEXT_TRACK;
        case SDLK_AUDIOPREV: return VK_MEDIA_PREV_TRACK;
        // The punctuation keys' codes are the characters they type unshifted.
        default: return k > 0 && k < 0x80 ? PunctuationVk(char(k)) : 0;
    }
}

// The character a key types when SDL sends no text for it: the keys that
// type control characters, and letters with Ctrl or Alt held.
char FallbackChar(unsigned vk, Uint16 mod) {
    switch (vk) {
        case VK_RETURN: return '\r';
        case VK_TAB: return (mod & KMOD_CTRL) ? 0 : '\t';
        case VK_ESCAPE: return 27;
        case VK_BACK: return 8;
        default: break;
    }
    if (vk >= 'A' && vk <= 'Z') {
        if (mod & KMOD_CTRL) return char(vk - 'A' + 1);
        if (mod & KMOD_ALT) return (mod & KMOD_SHIFT) ? char(vk) : char(vk - 'A' + 'a');
    }
    return 0;
}

void SendKey(unsigned vk, bool down, char ch) {
    SdlHost& g = G();
    if (down) g.keysDown.insert(vk);
    else g.keysDown.erase(vk);
    user::Key(UINT(vk), down, ch);
}

void FlushPendingKey() {
    SdlHost& g = G();
    if (!g.pendingKey) return;
    g.pendingKey = false;
    SendKey(g.pendingVk, true, g.pendingCh);
}

void Present() {
    SdlHost& g = G();
    if (X11DisplayLost()) return;
    ++g.frames;
    g.lastFrame = Now();
    g.desktop->Present();
    gdi::TakeScreenChanged();  // composing draws too (icon titles): not a change
    if (g.frameHook) {
        gdi::Surface screen;
        ComposeInto(screen);
        gdi::TakeScreenChanged();
        g.frameHook(screen);
    }
}

}  // namespace

// The virtual desktop's close button (and SDL's quit request) closes the
// active window as Alt+F4 would, so the program can ask its questions and
// end by itself.
void RequestClose() {
    HWND target = GetActiveWindow();
    if (!target) {
        std::vector<HWND> tops = user::TopLevelWindows();
        for (auto it = tops.rbegin(); it != tops.rend(); ++it)
            if (IsWindowVisible(*it)) { target = *it; break; }
    }
    if (!target) std::exit(0);  // no window left to ask: nothing to lose
    PostMessage(target, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void LeaveSdlAtExit() { g_leaveSdl = true; }

void DisplayGone() {
    g_leaveSdl = true;
    session::End("the loss of the display");
}

namespace {

void Handle(const SDL_Event& e) {
    SdlHost& g = G();
    if (e.type == SDL_TEXTINPUT) {
        size_t used = 0;
        const char* t = e.text.text;
        char ch = AnsiChar(t, &used);
        if (g.pendingKey) {
            g.pendingCh = ch ? ch : g.pendingCh;
            FlushPendingKey();
            t += used;
        }
        // Text without a key of its own (composed characters).
        while (*t) {
            ch = AnsiChar(t, &used);
            if (!used) break;
            t += used;
            if (ch) {
                user::Key(0, true, ch);
                user::Key(0, false, 0);
            }
        }
        return;
    }
    FlushPendingKey();
    // What the X server's event just before said holds for this event only.
    const bool motionTaken = std::exchange(g.motionTaken, false);
    const bool pressPlaced = std::exchange(g.haveButtonRoot, false);
    switch (e.type) {
        case SDL_QUIT:
            RequestClose();
            break;
        case SDL_WINDOWEVENT:
            g.desktop->WindowEvent(e.window);
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) g.pointerLeft = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Keys released while another window had the keyboard never
                // reach us; let them go so Alt is not stuck down.
                std::set<unsigned> down = g.keysDown;
                for (unsigned vk : down) SendKey(vk, false, 0);
            }
            break;
        case SDL_SYSWMEVENT: {
            // Only the pointer's events are let through (sdl_x11.cpp).
            SDL_Point root;
            X11Pointer kind = X11PointerEvent(e, &root);
            if (kind == X11Pointer::Press) {
                g.haveButtonRoot = true;
                g.buttonRoot = root;
            }
            if (kind != X11Pointer::Motion || !g.desktop->PlacesByDisplay()) break;
            g.motionTaken = true;
            g.pointerLeft = false;
            POINT p;
            if (!g.desktop->ToScreen(0, 0, 0, &root, &p) || (p.x == g.mouse.x && p.y == g.mouse.y)) break;
            g.mouse = p;
            user::MouseMove(p.x, p.y);
            break;
        }
        case SDL_MOUSEMOTION: {
            // Made of the X server's event just taken; other motion (the X
            // input extension's, another driver's) is placed from its own
            // window coordinates and the window's known place.
            if (motionTaken) break;
            g.pointerLeft = false;
            POINT p;
            if (!g.desktop->ToScreen(e.motion.windowID, e.motion.x, e.motion.y, nullptr, &p)) break;
            g.mouse = p;
            user::MouseMove(p.x, p.y);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int button = e.button.button == SDL_BUTTON_LEFT    ? 0
                         : e.button.button == SDL_BUTTON_RIGHT ? 1
                         : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                : -1;
            if (button < 0) break;
            POINT p;
            const SDL_Point* root = pressPlaced ? &g.buttonRoot : nullptr;
            if (!g.desktop->ToScreen(e.button.windowID, e.button.x, e.button.y, root, &p)) break;
            if (e.type == SDL_MOUSEBUTTONDOWN) g.desktop->BeforeButton(e.button.windowID);
            g.mouse = p;
            user::MouseButton(p.x, p.y, button, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_MOUSEWHEEL: {
            int notches = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (notches) user::MouseWheel(g.mouse.x, g.mouse.y, notches * 120);
            break;
        }
        case SDL_KEYDOWN: {
            unsigned vk = ToVk(e.key.keysym.sym);
            if (!vk) break;
            g.pendingKey = true;
            g.pendingVk = vk;
            g.pendingCh = FallbackChar(vk, e.key.keysym.mod);
            break;
        }
        case SDL_KEYUP: {
            unsigned vk = ToVk(e.key.keysym.sym);
            if (vk) SendKey(vk, false, 0);
            break;
        }
        default:
            break;
    }
}

// TAMBORO_SCALE, or 0 with a message when it is not a whole number from 1;
// -1 when it is not set.
int ScaleSetting(std::string* error) {
    std::string setting = Config("TAMBORO_SCALE");
    if (setting.empty()) return -1;
    if (setting.size() > 2 || setting.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(setting) < 1) {
        *error = "TAMBORO_SCALE must be a whole number from 1 (not '" + setting + "')";
        return 0;
    }
    return std::stoi(setting);
}

// The virtual desktop's automatic scale: twice the size when the display
// has room for it (a high-resolution display), else pixel for pixel.
int VirtualScale(int w, int h) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w >= 2 * w && mode.h >= 2 * h) return 2;
    return 1;
}

// The native desktop's automatic scale follows the display's density: one
// screen pixel a display pixel at the usual 96 dots an inch, two on a
// display of twice that density, and so on. The density the user set for
// the desktop (Xft.dpi) comes first, as in the desktop's own programs;
// then the display's, which many displays cannot tell (their size in
// millimetres is unknown: virtual and remote displays, projectors).
int DensityScale(bool x11) {
    float hdpi = x11 ? X11ResourceDpi() : 0, vdpi = 0;
    if (hdpi <= 0 && (SDL_GetDisplayDPI(0, nullptr, &hdpi, &vdpi) != 0 || hdpi <= 0)) return 1;
    return std::clamp(int(std::lround(hdpi / 96.0f)), 1, 8);
}

std::string WindowTitle() {
    std::string name = ProgramName();
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    for (size_t i = 1; i < name.size(); ++i)
        name[i] = char(std::tolower(static_cast<unsigned char>(name[i])));
    return name.empty() ? "Tamboro" : name;
}

}  // namespace

bool Start(int* width, int* height, std::string* error) {
    SdlHost& g = G();
    // TAMBORO_DESKTOP was checked at start: native unless it says virtual.
    std::string desktop = Config("TAMBORO_DESKTOP", "native");
    for (char& c : desktop) c = char(std::tolower(static_cast<unsigned char>(c)));
    // Under Wayland the windows could not be placed where the program puts
    // them; the X server of the Wayland desktop (XWayland) places them.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    if (wayland && *wayland && x11 && *x11) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The windows' own surfaces go straight to the display (shared memory
    // under X): no graphics library is loaded to find out whether a card
    // could do it, which would cost tens of megabytes for nothing.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Each window's close goes to that window; the last one closing is no
    // reason to end (the program decides).
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A click that activates one of our windows is a click as well.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The end of the session (SIGTERM, SIGHUP, SIGINT) is the platform's
    // own (session.cpp), not a quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL would connect to the session bus here, on this thread, and wait
    // for its answer (for input methods and the screen saver, neither of
    // which the programs need): a bus that does not answer would keep the
    // window from ever opening. An address no bus has keeps SDL off the bus
    // for good; the media controls use their own connection on a thread of
    // their own.
    const char* busSetting = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string bus = busSetting ? busSetting : "";
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    const int started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (busSetting) setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
    else unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (started != 0) {
        *error = SDL_GetError();
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing; a
    // window nobody can see is a failure, unless SDL_VIDEODRIVER asked for
    // exactly that (tests do).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) &&
        !(asked && !std::strcmp(asked, driver))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        *error = "no display (neither DISPLAY nor WAYLAND_DISPLAY leads to one)";
        return false;
    }
    if (driver && !std::strcmp(driver, "x11")) TolerateLateX11Errors();
    int scale = ScaleSetting(error);
    if (!scale) return false;
    if (desktop == "virtual") {
        if (scale < 0) scale = VirtualScale(*width, *height);
        g.desktop = OpenVirtual(WindowTitle(), *width, *height, scale, error);
        if (!g.desktop) return false;
    } else {
        if (scale < 0) scale = DensityScale(driver && !std::strcmp(driver, "x11"));
        // The screen is the display, in screen pixels.
        SDL_Rect display{0, 0, 0, 0};
        if (SDL_GetDisplayBounds(0, &display) != 0) {
            *error = SDL_GetError();
            return false;
        }
        *width = std::clamp(display.w / scale, 200, 8192);
        *height = std::clamp(display.h / scale, 150, 8192);
        g.desktop = OpenNative(display, scale);
    }
    g.width = *width;
    g.height = *height;
    g.wakeEvent = SDL_RegisterEvents(1);
    SDL_StartTextInput();
    g_started = true;
    std::atexit([] {
        g_started = false;
        if (g_leaveSdl) {
            (void)G().desktop.release();  // the process ends: nothing is lost
            return;
        }
        G().desktop.reset();
        SDL_Quit();
    });
    return true;
}

void PresentIfDue() {
    SdlHost& g = G();
    if (!g_started || X11DisplayLost() || (g.frames && Now() - g.lastFrame < kFrameMs)) return;
    if (!gdi::TakeScreenChanged()) return;
    Present();
    // Events stay queued for the next wait; pumping keeps the windows
    // answering the window system meanwhile.
    SDL_PumpEvents();
}

uint64_t FramesShown() { return G().frames; }
void SetFrameHook(std::function<void(const gdi::Surface&)> hook) { G().frameHook = std::move(hook); }

void WaitForWork(uint32_t deadline) {
    SdlHost& g = G();
    if (X11DisplayLost()) {
        // Nothing to show or read any more: the program only ends.
        std::unique_lock<std::mutex> lock(g_lostMutex);
        auto woken = [] { return g_lostWoken; };
        uint32_t now = Now();
        if (deadline == UINT32_MAX) g_lostWake.wait(lock, woken);
        else if (deadline > now) g_lostWake.wait_for(lock, std::chrono::milliseconds(deadline - now), woken);
        g_lostWoken = false;
        return;
    }
    if (gdi::TakeScreenChanged()) Present();
    SDL_Event e;
    int got;
    uint32_t now = Now();
    if (deadline == UINT32_MAX) {
        // A wait with no end is made of bounded ones. When the X server
        // goes away while SDL waits, SDL's wait turns on the dead
        // connection without ever returning (the loss, said on this very
        // thread, cannot wake it); a bounded wait returns and the loss is
        // seen here, so a program that waits only for input (a message box
        // with no timer) still ends.
        constexpr int kLongestWaitMs = 250;
        do got = SDL_WaitEventTimeout(&e, kLongestWaitMs);
        while (!got && !X11DisplayLost());
    } else if (deadline <= now) got = SDL_PollEvent(&e);
    else got = SDL_WaitEventTimeout(&e, int(std::min<uint32_t>(deadline - now, INT_MAX)));
    if (!got) return;
    // Input is placed (on the window under the pointer, or the one with the
    // capture or the focus) when it is handled, so the program must see
    // each press or release before the next is placed: a press that starts
    // a capture, or a key that opens a dialog, decides where what follows
    // goes. Motion and the rest are taken together.
    auto placesInput = [](const SDL_Event& ev) {
        return ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP ||
               ev.type == SDL_KEYUP || ev.type == SDL_TEXTINPUT;
    };
    Handle(e);
    while (!placesInput(e) && SDL_PollEvent(&e)) Handle(e);
    FlushPendingKey();
    // The pointer left our windows (not for another of them): no hover or
    // press outlives it.
    if (g.pointerLeft && !SDL_GetMouseFocus()) {
        g.pointerLeft = false;
        user::MouseLeave();
    }
    g.desktop->AfterEvents();
}

void Wake() {
    if (!g_started) return;
    if (X11DisplayLost()) {
        std::lock_guard<std::mutex> lock(g_lostMutex);
        g_lostWoken = true;
        g_lostWake.notify_one();
        return;
    }
    SDL_Event e;
    SDL_zero(e);
    e.type = G().wakeEvent;
    SDL_PushEvent(&e);
}

}  // namespace plat::host::sdl
