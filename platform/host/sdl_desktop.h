// Inside platform/host, between the SDL host's files only: the windows it
// shows on the user's desktop. Two desktops share the SDL host's events,
// keys and waiting: the virtual one (one window holding the whole screen)
// and the native one (a window of the user's desktop per top-level window).
#pragma once

#include <SDL.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "gdi/gdi.h"

namespace plat::host::sdl {

// An SDL window showing a surface at a whole-number scale through the
// window's own surface (no renderer: nothing on the graphics card, little
// memory). Only the pixels that changed since the last Show go to the
// display.
class ScaledWindow {
public:
    ScaledWindow() = default;
    ScaledWindow(const ScaledWindow&) = delete;
    ScaledWindow& operator=(const ScaledWindow&) = delete;
    ~ScaledWindow();

    // A window of w × h screen pixels at display position (x, y).
    bool Create(const std::string& title, int x, int y, int w, int h, int scale, Uint32 flags,
                std::string* error);
    SDL_Window* Sdl() const { return window_; }
    Uint32 Id() const { return window_ ? SDL_GetWindowID(window_) : 0; }
    // The X window under it (0 for another video driver).
    unsigned long X11Id() const { return x11_; }
    // The window is gone from the display (destroyed by another client, or
    // the display with it): SDL's record of it is left as it is, since
    // destroying it would wait for the X server's answer about a window
    // that no longer exists. Nothing is sent for it again.
    void Abandon() { window_ = nullptr; }
    // Shows `pixels`, which must be the window's size in screen pixels
    // (resize first); `all` sends everything (the display lost it).
    void Show(const gdi::Surface& pixels, bool all);
    // A new size in screen pixels; the next Show sends everything.
    void Resize(int w, int h);
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    SDL_Window* window_ = nullptr;
    unsigned long x11_ = 0;
    int width_ = 0, height_ = 0, scale_ = 1;
    gdi::Surface shown_;  // what the display has, in screen pixels
};

class Desktop {
public:
    virtual ~Desktop() = default;
    // Shows what changed since the last call.
    virtual void Present() = 0;
    // A window event of one of our windows.
    virtual void WindowEvent(const SDL_WindowEvent& e) = 0;
    // Where a mouse event at window point (x, y) of SDL window `id` lies on
    // the screen, in screen pixels (clamped to the screen); `root` is the
    // pointer's place on the display at that event when known. False for a
    // window that is not ours.
    virtual bool ToScreen(Uint32 id, int x, int y, const SDL_Point* root, POINT* out) = 0;
    // The program's thread has handled a batch of events: the desktop may
    // act on what the batch said as a whole (the keyboard went elsewhere).
    virtual void AfterEvents() {}
    // A mouse button went down at `p`, in SDL window `id`: the window the
    // user clicked comes first (the desktop's stacking is the user's).
    virtual void BeforeButton(Uint32 /*id*/) {}
    // Whether ToScreen places by the pointer's place on the display (its
    // windows move under the pointer), so that a motion SDL leaves unsaid
    // still counts.
    virtual bool PlacesByDisplay() const { return false; }
};

// Under X (sdl_x11.cpp). Errors about windows already gone no longer end
// the process, a lost connection to the X server calls DisplayGone instead
// of ending it, and windows destroyed by other clients are noted. Called
// once SDL's X11 driver is up.
void TolerateLateX11Errors();
// The X window of an SDL window (0 when it is none); the first one tells
// which display to watch.
unsigned long WatchX11Window(SDL_Window* window);
// The X windows destroyed since the last call, by whomever.
std::vector<unsigned long> TakeDestroyedX11Windows();
// The connection to the X server is lost: nothing may wait on it again.
bool X11DisplayLost();
// The pointer's events as the X server sent them (SDL_SYSWMEVENT), each
// just before SDL's own event for it: its place on the display (`root`)
// at that event, whatever the window did meanwhile. SDL's own idea of the
// pointer's place on the display (SDL_GetGlobalMouseState) is refreshed
// only by the pointer's raw motion, which injected motion (XTEST: remote
// desktops, xdotool) does not make.
enum class X11Pointer { Other, Motion, Press };
X11Pointer X11PointerEvent(const SDL_Event& e, SDL_Point* root);
// The density the user set for the desktop (Xft.dpi in the X resource
// database, which desktop toolkits follow); 0 when none is set.
float X11ResourceDpi();
// No window manager runs on the X display: nobody else gives our windows
// the keyboard.
bool X11Unmanaged();
// In sdl.cpp: the display is gone; the program ends as at the end of the
// session.
void DisplayGone();
// In sdl.cpp: a window was abandoned, so SDL is not shut down at exit.
void LeaveSdlAtExit();
// In sdl.cpp: closes the active window as Alt+F4 would.
void RequestClose();


// One window showing the whole screen with its desktop and icons.
std::unique_ptr<Desktop> OpenVirtual(const std::string& title, int width, int height, int scale,
                                     std::string* error);
// Each visible top-level window as a window of the user's desktop, the
// screen being the display (`origin` its top left) divided by `scale`.
std::unique_ptr<Desktop> OpenNative(SDL_Rect display, int scale);

}  // namespace plat::host::sdl
