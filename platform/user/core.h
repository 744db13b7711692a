// The window manager's shared state, private to platform/user's core files.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "kernel/kernel.h"
#include "user/user.h"

namespace plat::user {

struct Timer {
    HWND hwnd;
    UINT id = 0;
    UINT elapse = 0;
    uint32_t due = 0;
    TIMERPROC proc = nullptr;
    bool pending = false;  // a WM_TIMER for it waits to be removed
};

struct Core {
    HandleTable<Window> windows;
    std::vector<HWND> topLevels;  // z-order, bottom first
    std::map<std::string, std::unique_ptr<WindowClass>> classes;  // by lower-case name
    HWND desktop;
    HWND focus;
    HWND active;
    HWND capture;
    HWND sysModal;

    std::mutex queueMutex;
    std::deque<MSG> queue;  // posted messages and input
    bool quitPosted = false;
    int quitCode = 0;

    std::vector<Timer> timers;
    UINT nextTimerId = 1;

    std::vector<WNDPROC> procTokens;  // GWL_WNDPROC values

    POINT cursor{0, 0};
    uint8_t keyState[256] = {};  // 0x80 down, 0x01 toggled
    bool altAlone = false;       // Alt is down and no other key or button went down since
    bool altReleasedAlone = false;  // the last release of Alt came with nothing else pressed
    DWORD lastMessageTime = 0;
    POINT lastMessagePos{0, 0};

    // Double clicks
    uint32_t lastDownTime = 0;
    POINT lastDownPos{-100, -100};
    HWND lastDownWindow;
    int lastDownButton = -1;
    bool lastDownNonClient = false;

    int beeps = 0;
    bool initialised = false;
};

Core& C();
void EnsureInit();

WindowClass* FindClass(const char* name);
std::string ClassKey(const char* name);  // the classes' key: lower case, or "#N" for an atom

// Geometry helpers
POINT ClientOriginOnScreen(const Window* w);
void ComputeClient(Window* w);  // client rectangle from rect and style
bool HasCaption(const Window* w);
int FrameWidth(const Window* w);  // left/right/bottom border thickness
bool IsReallyVisible(const Window* w);  // itself and every ancestor visible
bool IsReallyEnabled(const Window* w);
Window* WindowAt(POINT screen, bool* onIcon);  // deepest window under a screen point

// Frames (frame.cpp)
int NonClientHitTest(Window* w, POINT screen);
void PaintFrame(Window* w);
RECT IconRect(int slot);
void PlaceIcon(Window* w);
RECT SysMenuBoxRect(const Window* w);  // screen coordinates
RECT MinBoxRect(const Window* w);
RECT MaxBoxRect(const Window* w);

// Paint (paint.cpp)
bool FindPaintWork(MSG* msg, HWND filter);  // a window needing WM_PAINT
void DoFrames();                             // sends pending WM_NCPAINTs
void InvalidateParentArea(Window* w);        // the area a child covers in its parent

// Messages (message.cpp)
void RemoveMessagesFor(HWND hwnd);
void RemoveTimersFor(HWND hwnd);
bool IsMainThread();

// Windows (window.cpp)
void Activate(Window* w, bool mouse);
void ActivateNext(Window* leaving);
void MinimizeWindow(Window* w);
void RestoreWindow(Window* w);
void TrackMove(Window* w, POINT start);
// The keyboard's move or size from the window menu: each arrow key goes to
// `arrow`, Enter or a click ends it, Escape ends it after `undo`; the other
// keys are swallowed meanwhile.
void KeyboardTrack(HWND hwnd, const std::function<void(UINT key)>& arrow, const std::function<void()>& undo);

// Maximising and sizing (sizing.cpp)
MINMAXINFO MinMaxInfo(Window* w);  // the defaults as WM_GETMINMAXINFO leaves them
void MaximizeWindow(Window* w);
void RestoreFromMaximized(Window* w);
void TrackSize(Window* w, int wmsz, POINT start);  // wmsz: the border, 1..8 (left ... bottom right)
void KeyboardSize(Window* w);
void RaiseTopLevel(Window* w);       // to the top, with what it owns above it
void InvalidateChildren(Window* w);  // every child paints again

}  // namespace plat::user
