// The default window procedure: frames, system commands (minimise,
// maximise, restore, move, size, close, the window menu), Alt+F4,
// Alt+Space and the menu key (Alt alone, F10), window texts, erasing, and
// the WM_SIZE/WM_MOVE answer to WM_WINDOWPOSCHANGED.
#include <cstring>

#include "host/host.h"
#include "user/core.h"

using namespace plat;
using namespace plat::user;

namespace {

// The timer that will open an icon's window menu, 0 when none waits. All windows share it, so at
// most one such menu is pending, and a click on another icon replaces it.
EventId iconMenuEvent = 0;

// Holds the one watcher as a local static, made on first use, so it can be set or asked for even
// while other statics are still being initialised. An empty function means nobody is watching.
std::function<void(HWND)>& CaptionWatcher() {
    static std::function<void(HWND)> watcher;
    return watcher;
}

// The brush that erases the window, from its class. With *temporary set the brush was made for
// this call and the caller must delete it; otherwise it belongs to the class and must be left
// alone. An empty result means the class has no background.
HBRUSH BackgroundBrush(Window* w, bool* temporary) {
    *temporary = false;
    HBRUSH b = w->cls->background;
    if (!b) return HBRUSH();
    // Small values are not brush handles but a system colour index plus one, since 0 already means
    // no brush. COLOR_WINDOW is 5, so a class stores 6 and 6 - 1 asks for colour 5.
    if (b.v <= 31) {  // COLOR_xxx + 1
        *temporary = true;
        return CreateSolidBrush(GetSysColor(b.v - 1));
    }
    return b;
}

// A press on a caption box: drawn pressed while the mouse stays on it;
// true when released over it.
bool TrackBox(Window* w, RECT box) {
    // The handle is kept beside the pointer because any message handled during the loop may
    // destroy the window. Each later use of w comes after a Get(hwnd) that shows it still exists.
    HWND hwnd = w->hwnd;
    SetCapture(hwnd);
    bool inside = true, done = false;
    // Pressing inverts the box on top of the painted frame. Releasing does not invert back but
    // repaints the whole frame, so the result is right even if the frame was painted in between.
    auto draw = [&](bool pressed) {
        if (!Get(hwnd)) return;
        HDC dc = WindowDC(w, false);
        RECT s = ScreenRect(w);
        RECT r = box;
        // The box comes in screen coordinates and the window's DC starts at the window's corner: a
        // box at x 300 in a window at x 200 is drawn at 100.
        OffsetRect(&r, -s.left, -s.top);
        if (pressed) InvertRect(dc, &r);
        ReleaseWindowDC(dc);
        if (!pressed) {
            w->frameDirty = true;
            DoFrames();
        }
    };
    draw(true);
    ModalLoop([&] { return done || !Get(hwnd); },
              [&](MSG& m) {
                  // The release is tested like a move, so the point where the button came up
                  // decides the result, even if no move was reported there.
                  if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) {
                      bool now = PtInRect(&box, m.pt) != 0;
                      // Redraws only when the pointer crosses the box's edge. Inverting again on
                      // every move inside it would toggle the pressed look off and on.
                      if (now != inside) {
                          inside = now;
                          if (inside) draw(true);
                          else draw(false);
                      }
                      if (m.message == WM_LBUTTONUP) done = true;
                      return true;
                  }
                  // Other mouse messages are swallowed while the button is held, so no other press
                  // starts meanwhile; the rest is left to the loop.
                  return m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST;
              });
    if (Get(hwnd)) {
        ReleaseCapture();
        if (inside) draw(false);
    }
    return inside && Get(hwnd);
}

}  // namespace

void plat::user::SetCaptionWatcher(std::function<void(HWND)> watcher) { CaptionWatcher() = std::move(watcher); }

// Drags the window with the mouse until the button is released or Escape is pressed. Both the
// pointer's start and the window's first rectangle are fixed, and each place is worked out from
// them, so skipped moves leave no error behind.
void plat::user::TrackMove(Window* w, POINT start) {
    HWND hwnd = w->hwnd;
    RECT orig = w->rect;
    SetCapture(hwnd);
    bool done = false;
    ModalLoop([&] { return done || !Get(hwnd); },
              [&](MSG& m) {
                  if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) {
                      // The distance from the start, not from the last move. With a start of (100,
                      // 50), a pointer at (130, 45) and a window first at (20, 40), the window
                      // goes to (50, 35).
                      int dx = m.pt.x - start.x, dy = m.pt.y - start.y;
                      Window* cur = Get(hwnd);
                      // A place the window already has is not set again, which spares its
                      // procedure a round of position messages for nothing.
                      if (cur && (cur->rect.left != orig.left + dx || cur->rect.top != orig.top + dy))
                          SetWindowPos(hwnd, HWND(), orig.left + dx, orig.top + dy, 0, 0,
                                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                      if (m.message == WM_LBUTTONUP) done = true;
                      return true;
                  }
                  // Escape restores the first place, since the moves so far were really made and
                  // not only outlined.
                  if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
                      SetWindowPos(hwnd, HWND(), orig.left, orig.top, 0, 0,
                                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                      done = true;
                      return true;
                  }
                  return m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST;
              });
    // The loop also ends when the window is destroyed, and then there is no capture of its own
    // left to give back.
    if (Get(hwnd)) ReleaseCapture();
}

void plat::user::KeyboardTrack(HWND hwnd, const std::function<void(UINT key)>& arrow,
                               const std::function<void()>& undo) {
    bool done = false;
    ModalLoop([&] { return done || !Get(hwnd); },
              [&](MSG& m) {
                  // Checked before every message because the callbacks use the window without a
                  // check of their own: KeyboardMove reads its rectangle straight away.
                  if (!Get(hwnd)) return false;
                  // With Alt held the keys come as WM_SYSKEYDOWN, so both kinds count. Keys
                  // without a case still return true and so do not reach the window.
                  if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
                      switch (m.wParam) {
                          case VK_LEFT:
                          case VK_RIGHT:
                          case VK_UP:
                          case VK_DOWN: arrow(UINT(m.wParam)); break;
                          case VK_RETURN: done = true; break;
                          case VK_ESCAPE:
                              undo();
                              done = true;
                              break;
                      }
                      return true;
                  }
                  // The releases and characters belonging to the swallowed keys are dropped too,
                  // or the window would see half of a key press.
                  if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP || m.message == WM_CHAR ||
                      m.message == WM_SYSCHAR)
                      return true;
                  // The click that ends the tracking is used up here and does not also act on
                  // whatever lies beneath it.
                  if (m.message == WM_LBUTTONDOWN || m.message == WM_NCLBUTTONDOWN) {
                      done = true;
                      return true;
                  }
                  return false;
              });
}

// Move from the window menu: the arrow keys move the window 8 pixels a
// press, Enter or a click keeps the place, Escape puts it back.
static void KeyboardMove(Window* w) {
    HWND hwnd = w->hwnd;
    RECT orig = w->rect;
    auto moveTo = [hwnd](int x, int y) { SetWindowPos(hwnd, HWND(), x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); };
    KeyboardTrack(
        hwnd,
        [&](UINT key) {
            // Reads the present rectangle on each press, so the steps add up: three presses of the
            // right arrow move the window 24 pixels. Only the undo uses the first rectangle.
            Window* cur = Get(hwnd);
            const int dx = key == VK_LEFT ? -8 : key == VK_RIGHT ? 8 : 0;
            const int dy = key == VK_UP ? -8 : key == VK_DOWN ? 8 : 0;
            moveTo(cur->rect.left + dx, cur->rect.top + dy);
        },
        [&] { moveTo(orig.left, orig.top); });
}

// Mouse and key messages do not act on the window themselves: they are turned into WM_SYSCOMMAND
// sent to a window procedure, so a program can catch a move, size or close there. The
// WM_SYSCOMMAND case then carries it out. Messages without a case answer 0.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    // System commands apply to the top-level window. For a child this is the window it lies in, so
    // Alt+F4 typed in a control closes the whole window.
    Window* top = TopLevelOf(w);
    switch (message) {
        case WM_NCCREATE: {
            const CREATESTRUCT* cs = FarPtrTo<const CREATESTRUCT>(lParam);
            // The name may be a resource number in place of a pointer; such a value must not be
            // read as a string.
            if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
            return TRUE;
        }
        case WM_NCCALCSIZE:
        case WM_NCDESTROY:
        case WM_CREATE:
        case WM_DESTROY:
            return 0;
        case WM_NCPAINT:
            PaintFrame(w);
            return 0;
        case WM_NCACTIVATE:
            // Only records the new state and marks the frame; the caption is drawn later, when the
            // dirty frames get their WM_NCPAINT.
            w->active = wParam != 0;
            w->frameDirty = true;
            gdi::MarkScreenChanged();
            return TRUE;
        case WM_NCHITTEST:
            return NonClientHitTest(w, MAKEPOINT(lParam));
        case WM_MOUSEACTIVATE:
            return 1;  // MA_ACTIVATE
        case WM_SETCURSOR:
            return FALSE;

        case WM_NCLBUTTONDOWN: {
            POINT p = MAKEPOINT(lParam);
            if (!top) return 0;
            switch (wParam) {
                case HTCAPTION:
                    if (w->minimized) return 0;  // the release opens the window menu
                    SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
                    return 0;
                case HTSYSMENU:
                    SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + HTSYSMENU, lParam);
                    return 0;
                case HTMINBUTTON:
                    // TrackBox runs its own loop and returns true only if the button came up over
                    // the box, so dragging off it before the release cancels the command.
                    if (TrackBox(w, MinBoxRect(w))) SendMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lParam);
                    return 0;
                case HTMAXBUTTON:
                    // Maximised, the box restores.
                    if (TrackBox(w, MaxBoxRect(w)))
                        SendMessage(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
                    return 0;
                case HTLEFT:
                case HTRIGHT:
                case HTTOP:
                case HTTOPLEFT:
                case HTTOPRIGHT:
                case HTBOTTOM:
                case HTBOTTOMLEFT:
                case HTBOTTOMRIGHT:
                    // The sizing border: the low bits name the border, 1 (left) to 8 (bottom right).
                    SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE + (wParam - HTLEFT + 1), lParam);
                    return 0;
            }
            (void)p;
            return 0;
        }
        case WM_NCLBUTTONUP:
            if (w->minimized && wParam == HTCAPTION) {
                // A single click on an icon opens its window menu; a double
                // click restores it instead, so wait for the second click.
                if (iconMenuEvent) CancelEvent(iconMenuEvent);
                // The callback keeps the handle, not the Window pointer: by the time it runs the
                // window may be destroyed or restored, and it checks for both.
                HWND h = hwnd;
                iconMenuEvent = ScheduleAt(Now() + GetDoubleClickTime(), [h] {
                    iconMenuEvent = 0;
                    if (IsWindow(h) && IsIconic(h)) PostMessage(h, WM_SYSCOMMAND, SC_MOUSEMENU, 0);
                });
            }
            return 0;
        case WM_NCLBUTTONDBLCLK:
            if (w->minimized) {
                // The second click came in time, so the menu the first one scheduled must not open
                // over the restored window.
                if (iconMenuEvent) CancelEvent(iconMenuEvent);
                iconMenuEvent = 0;
                SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, lParam);
            } else if (wParam == HTSYSMENU) {
                SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            } else if (wParam == HTCAPTION && top && (top->style & WS_MAXIMIZEBOX)) {
                // A double click on the caption maximises, or restores.
                SendMessage(hwnd, WM_SYSCOMMAND, (top->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
            }
            return 0;

        case WM_SYSCOMMAND:
            // The low four bits are not part of the command but say where it came from: SC_MOVE +
            // HTCAPTION still selects SC_MOVE here, and the 2 of HTCAPTION is looked at in its
            // case.
            switch (wParam & 0xFFF0) {
                case SC_MINIMIZE:
                    if (top) ShowWindow(top->hwnd, SW_MINIMIZE);
                    return 0;
                case SC_RESTORE:
                    if (top) ShowWindow(top->hwnd, SW_RESTORE);
                    return 0;
                case SC_MAXIMIZE:
                    if (top) ShowWindow(top->hwnd, SW_SHOWMAXIMIZED);
                    return 0;
                case SC_SIZE:
                    // Only a window with a sizing frame, as it is (not an
                    // icon, not maximised), is sized.
                    if (top && (top->style & WS_THICKFRAME) && !top->minimized && !(top->style & WS_MAXIMIZE)) {
                        // A border number means a mouse drag starting at the point in lParam. Zero
                        // means the command came from the window menu, which names no border, so
                        // the arrow keys do the sizing.
                        if (wParam & 0x000F) TrackSize(top, (int)(wParam & 0x000F), MAKEPOINT(lParam));
                        else KeyboardSize(top);
                    }
                    return 0;
                case SC_CLOSE:
                    if (top) SendMessage(top->hwnd, WM_CLOSE, 0, 0);
                    return 0;
                case SC_MOVE:
                    // An icon or a maximised window stays where it is. For the others, HTCAPTION
                    // in the low bits tells a drag of the caption from the menu's Move.
                    if (top && !top->minimized && !(top->style & WS_MAXIMIZE)) {
                        if ((wParam & 0x000F) == HTCAPTION) TrackMove(top, MAKEPOINT(lParam));
                        else KeyboardMove(top);
                    }
                    return 0;
                case SC_KEYMENU:
                    if (top && lParam == ' ') {
                        OpenSystemMenu(top->hwnd, ' ');
                    } else if (top && lParam == 0) {
                        // The menu key (Alt alone, F10). Menu bars are not
                        // drawn, so it opens the window menu, on its first
                        // item as Alt+Space does; a window with no window
                        // menu has nothing to open.
                        if (top->style & WS_SYSMENU) OpenSystemMenu(top->hwnd, ' ');
                    } else {
                        MessageBeep(0);
                    }
                    return 0;
                case SC_MOUSEMENU:
                    if (top) OpenSystemMenu(top->hwnd, 0);
                    return 0;
            }
            return 0;

        case WM_SYSKEYDOWN:
            // Bit 29 of lParam is set while Alt is down; without it this would be another key's
            // system message. The close is posted, so it runs after this key message has returned.
            if (wParam == VK_F4 && (lParam & (1L << 29)) && top) {
                PostMessage(top->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_SYSCHAR:
            if (wParam == ' ' && top) {
                SendMessage(top->hwnd, WM_SYSCOMMAND, SC_KEYMENU, ' ');
            } else if (wParam != 0) {
                MessageBeep(0);
            }
            return 0;
        case WM_SYSKEYUP:
            // Alt released with no other key or click since it went down,
            // or F10: the menu key, for the active window only (not for one
            // the desktop has just taken the keyboard from).
            if (top && top->hwnd == C().active &&
                ((wParam == VK_MENU && C().altReleasedAlone) || (wParam == VK_F10 && !(lParam & (1L << 29))))) {
                // Cleared before the menu opens, because opening it may handle further messages
                // and one release must count only once.
                C().altReleasedAlone = false;
                SendMessage(top->hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
            }
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
            return 0;

        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_CANCELMODE:
            // Whatever the capture served is over: the capture goes.
            if (GetCapture() == hwnd) ReleaseCapture();
            return 0;
        case WM_QUERYENDSESSION:
        case WM_QUERYOPEN:
            return TRUE;

        case WM_SETTEXT: {
            const char* text = FarPtrTo<const char>(lParam);
            // A null pointer empties the text.
            w->text = text ? text : "";
            gdi::MarkScreenChanged();  // an icon's title
            if (HasCaption(w)) {
                w->frameDirty = true;
                host::Wake();
            }
            // Called last, so the watcher already finds the new text in the window. Child windows
            // change theirs without a notice.
            if (IsTopLevel(w) && CaptionWatcher()) CaptionWatcher()(hwnd);
            return TRUE;
        }
        case WM_GETTEXT: {
            char* buffer = FarPtrTo<char>(lParam);
            if (!buffer || wParam == 0) return 0;
            // wParam is the buffer's size with its closing zero. For the text "Notepad" and a size
            // of 5, n is 4: the buffer gets "Note" and a zero, and 4 is returned.
            size_t n = std::min<size_t>(w->text.size(), size_t(wParam) - 1);
            memcpy(buffer, w->text.data(), n);
            buffer[n] = 0;
            return (LRESULT)n;
        }
        case WM_GETTEXTLENGTH:
            return (LRESULT)w->text.size();

        case WM_ERASEBKGND: {
            bool temporary;
            HBRUSH b = BackgroundBrush(w, &temporary);
            // Returning 0 says the background was not erased, which leaves the painting of it to
            // the program.
            if (!b) return 0;
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(HDC(wParam), &r, b);
            if (temporary) DeleteObject(b);
            return 1;
        }
        case WM_ICONERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // Draws nothing, but the pair is needed: BeginPaint marks the area as painted, and
            // without it WM_PAINT would come again and again.
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_PAINTICON:
            return PaintWith(hwnd, [&](HDC dc) {
                // Fills with the desktop's colour first, so the icon's transparent parts look as
                // if the desktop showed through.
                FillSolid(dc, RECT{0, 0, kIconSize, kIconSize}, GetSysColor(COLOR_BACKGROUND));
                DrawIcon(dc, 0, 0, w->cls->icon);
            });

        case WM_WINDOWPOSCHANGED: {
            const WINDOWPOS* wp = FarPtrTo<const WINDOWPOS>(lParam);
            if (!wp) return 0;
            // The size goes out before the move, and each only if it was not flagged as unchanged.
            // The sizes and the place sent are those of the client area, not the outer rectangle.
            if (!(wp->flags & SWP_NOSIZE))
                SendMessage(hwnd, WM_SIZE,
                            w->minimized                 ? SIZE_MINIMIZED
                            : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                         : SIZE_RESTORED,
                            MAKELPARAM(w->client.right - w->client.left,
                                       w->client.bottom - w->client.top));
            // The WM_SIZE handler may have destroyed the window, so it is looked up again before w
            // is read.
            if (!(wp->flags & SWP_NOMOVE) && Get(hwnd))
                SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(w->client.left, w->client.top));
            return 0;
        }
        case WM_WINDOWPOSCHANGING:
        case WM_GETMINMAXINFO:
            return 0;

        case WM_ACTIVATE:
            // The high word of lParam is set for a minimised window, which does not take the
            // focus. A focus already inside the window is kept, so activating it does not take the
            // keyboard from one of its controls.
            if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(lParam) && IsTopLevel(w)) {
                HWND f = FocusWindow();
                if (!f || (f != hwnd && !IsChild(hwnd, f))) SetFocus(hwnd);
            }
            return 0;

        case WM_CTLCOLOR: {
            HDC dc = HDC(wParam);
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            // A stock brush belongs to the system, so whoever receives it does not delete it.
            return (LRESULT)GetStockObject(WHITE_BRUSH).v;
        }

        case WM_MOUSEWHEEL:
            // Climbs one parent at a time until a procedure handles the wheel or a window that is
            // not a child is reached, where the message ends with 0.
            if ((w->style & WS_CHILD) && w->parent)
                return SendMessage(w->parent, WM_MOUSEWHEEL, wParam, lParam);
            return 0;
    }
    return 0;
}
