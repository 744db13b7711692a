// Inside the platform: the window manager's records and what USER offers
// the hosts and its own controls. Programs never include this.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "gdi/gdi.h"

namespace plat::user {

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance;
    HICON icon;
    HCURSOR cursor;
    HBRUSH background;
    std::string menuName;
    bool builtin = false;  // a platform class ("scrollbar", menus, message boxes)
};

struct Window {
    HWND hwnd;
    WindowClass* cls = nullptr;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent;                // child windows only
    HWND owner;                 // top-level windows only
    std::vector<HWND> children; // z-order, top first
    RECT rect{};                // window rectangle in the parent's client coordinates
                                // (screen coordinates for a top-level window)
    RECT client{};              // client rectangle, same coordinates
    WNDPROC proc = nullptr;
    UINT id = 0;                // child identifier
    HINSTANCE instance;
    HMENU menu;                 // top-level: the menu bar (unused by the programs)
    HMENU sysMenu;              // the window menu, made on first GetSystemMenu
    bool minimized = false;
    RECT restoreRect{};         // the normal rectangle while minimised
    RECT zoomRestoreRect{};     // the rectangle before maximising (WS_MAXIMIZE)
    Region update;              // client coordinates
    bool erasePending = false;
    bool frameDirty = true;     // the non-client frame needs drawing
    bool active = false;        // top-level: the active window (caption colour)
    bool destroyed = false;
    gdi::Surface surface;       // top-level windows: the window's own pixels
    std::vector<uint8_t> extraBytes;
    // A built-in control's own state and its dump fields.
    void* control = nullptr;
    std::function<void()> freeControl;
    std::function<void(std::string& json)> dumpExtra;
    void* createParam = nullptr;
};

Window* Get(HWND hwnd);
bool IsTopLevel(const Window* w);
Window* TopLevelOf(Window* w);
std::vector<HWND> TopLevelWindows();  // z-order, bottom first

// Coordinates
RECT ScreenRect(const Window* w);        // window rectangle on the screen
RECT ScreenClientRect(const Window* w);  // client rectangle on the screen

// Painting support for USER's own drawing (frames, controls, menus).
// A DC onto the whole window (non-client included) or its client area.
HDC WindowDC(Window* w, bool clientOnly);
void ReleaseWindowDC(HDC dc);
void DrawFrame(Window* w);  // the non-client frame of a top-level window or bordered child

// Called on the program's thread after a top-level window's caption
// changed (the media controls' name for the program follows it).
void SetCaptionWatcher(std::function<void(HWND)> watcher);

// Messages
void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Runs a modal loop (message boxes, menus, dialogs) until `done` says so or
// WM_QUIT arrives (which is then posted again for the outer loop).
// `filter`, when given, sees each message first and returns true when it has
// handled it (menus and window moves track the mouse this way).
void ModalLoop(const std::function<bool()>& done,
               const std::function<bool(MSG&)>& filter = nullptr);

// Input from the hosts. Coordinates are screen pixels; button 0 left,
// 1 right, 2 middle. A key's `ch` is the character it types (0 for none);
// TranslateMessage turns it into WM_CHAR.
void MouseMove(int x, int y);
// The pointer left the host's window: the capture's window (a press, a
// drag, a tip) gets a move to a point off the screen, so that it ends
// what the pointer was over.
void MouseLeave();
void MouseButton(int x, int y, int button, bool down);
void MouseWheel(int x, int y, int delta);
void Key(UINT virtualKey, bool down, char ch);
bool KeyDown(UINT virtualKey);

// The pump's view: is there anything to handle now, and when is the next
// timer or device event due (UINT32_MAX for never)?
bool HasWork();
uint32_t NextDue();

// The whole screen as it looks now: desktop, windows bottom to top, icons.
void ComposeScreen(gdi::Surface& screen);

// The user's desktop, when each top-level window is a window of its own
// there (desktop.cpp).
// The desktop gave the keyboard to another application: an open menu
// closes, the capture ends and the active window goes inactive.
void DeactivateApp();
// The desktop gave the keyboard to `hwnd`'s window, or a click landed on
// it: it comes to the top and becomes active. A window that a modal dialog
// keeps disabled hands this to the dialog. Returns the window activated
// (none when nothing can be).
HWND ActivateFromDesktop(HWND hwnd);
// The window that takes activation for `hwnd`: itself, or while it is
// disabled the enabled window it owns that is highest in the z-order.
HWND ActivationTarget(HWND hwnd);
// The window tree as JSON lines, parents before children, in z-order.
std::string DumpWindows();
std::string MenuJson(HMENU menu);
// A text as a JSON string: quoted, escaped, ANSI (Latin-1) made UTF-8.
std::string JsonString(const std::string& text);

// Menus (menu.cpp)
// Opens `menu` as a popup at screen point `at` for `owner` and tracks it
// until an item is chosen or the menu is dismissed; returns the chosen id
// or 0. `system` marks the window menu (items arrive as WM_SYSCOMMAND).
UINT TrackMenu(HMENU menu, HWND owner, POINT at, bool system, UINT initialKey);
void OpenSystemMenu(HWND hwnd, UINT key);  // from the box or Alt+Space
void CancelMenu();                          // closes the open menu, if any
void DestroyWindowMenus(Window* w);

// Built-in classes, registered on first use of USER.
void RegisterScrollBarClass();
void RegisterMenuClass();
void RegisterMessageBoxClass();

// Scroll bars (scrollbar.cpp): a window's SB_CTL state.
bool IsScrollBar(const Window* w);

// The window manager's own state (window.cpp and friends).
HWND FocusWindow();
HWND ActiveWindow();
HWND CaptureWindow();
// The surface a window draws into, and where the window's (or its client
// area's) origin lies in it.
gdi::Surface* SurfaceOf(Window* w, POINT* origin, bool clientOnly);
Region VisibleRegion(Window* w, bool clientOnly);  // surface coordinates
void InvalidateAll(Window* w);                     // client, erase, and frame
int BeepCount();                                   // MessageBeep calls so far

// Registers one of USER's own window classes (a program cannot unregister it).
void RegisterBuiltinClass(const char* name, WNDPROC proc, UINT style, int wndExtra = 0);

// WM_PAINT of USER's own windows: `paint(dc)` draws between BeginPaint and EndPaint.
template <class Paint>
LRESULT PaintWith(HWND hwnd, Paint&& paint) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    paint(dc);
    EndPaint(hwnd, &ps);
    return 0;
}

// Drawing helpers for USER's own drawing (paint.cpp). FillSolid draws
// nothing for an empty rectangle.
void FillSolid(HDC dc, const RECT& r, COLORREF color);
// One-pixel edges: top and left in `topLeft`, bottom and right in `bottomRight`.
void Edge(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight);
// A 16-bit push button's frame and face in `r` (button.cpp): a black edge
// with its corners left out (doubled for the default button), a grey face
// raised by white and dark grey lines (two of each from 14 pixels high, one
// below), or flat and shadowed at the top left while pressed. Returns the
// face, inside the black edge.
RECT PaintPushFace(HDC dc, const RECT& r, bool isDefault, bool pressed);

// Labels with an access letter: '&' marks the letter, "&&" is a literal '&'.
std::string StripPrefix(const std::string& text);  // the label as shown
char AccessLetter(const std::string& text);        // the letter (upper case), 0 for none

// ---- needed by menus/controls (menu.cpp, msgbox.cpp, scrollbar.cpp) ----
// Menu records alive now (CreateMenu, CreatePopupMenu, LoadMenu and the
// window menus, less DestroyMenu), for tests that check popups are freed.
int LiveMenuCount();
// ---- end of what menus/controls need ----

// ---- needed by dialogs (dialog.cpp, button.cpp, static.cpp, edit.cpp,
// listbox.cpp and platform/shell) ----
// Registers the dialog class "#32770" and the controls "button", "static",
// "edit" and "listbox"; EnsureInit calls it with the other built-in classes.
// Calling it again does nothing.
void RegisterDialogClasses();
// The 3-D controls look (platform/shell/ctl3d.cpp). While auto-subclassing
// is on, every dialog made afterwards gets it: a grey face, sunken edits and
// lists, 3-D check boxes and radio buttons. Set3DLook gives or takes it for
// one dialog; Refresh3DLook follows changed system colours.
void SetAutoSubclass3D(bool on);
bool AutoSubclass3D();
bool Set3DLook(HWND dialog, bool on);  // false when `dialog` is no dialog
bool Has3DLook(HWND dialog);
void Refresh3DLook();
// The 3-D look's answer to WM_CTLCOLOR (sets the DC's colours too).
HBRUSH ColorFor3D(HDC dc, int ctlColorType);
// Dialog templates declared by the program (AddDialogResource).
const ResDialog* FindDialogResource(LPCSTR name);
// ---- end of what dialogs need ----

// System colours and metrics used by USER's own drawing.
constexpr int kCaptionHeight = 20;   // SM_CYCAPTION: caption and the line under it
constexpr int kBorder = 1;           // SM_CXBORDER
constexpr int kIconSize = 32;        // SM_CXICON
HFONT SystemFont();                  // the bold system font of captions and menus

}  // namespace plat::user
