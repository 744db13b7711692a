// The native desktop: every visible top-level window is a borderless window
// of the user's desktop, showing the platform's own frame, placed at its
// screen position times the scale. Moves, activation, minimising and
// closing go both ways: what the program does shows on the desktop, and
// what the user does with the desktop's own means reaches the program as
// the interface's messages.
#include <windows.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <set>

#include "host/hosts.h"
#include "host/sdl_desktop.h"
#include "kernel/kernel.h"
#include "user/user.h"

namespace plat::host::sdl {

namespace {

// Window texts are the programs' 8-bit characters (Latin-1); the desktop
// wants UTF-8.
std::string Utf8(const std::string& ansi) { return kernel::AnsiToUtf8(ansi); }

bool IsMenu(const user::Window* w) { return w->cls && w->cls->name == "#32768"; }

// A small owned window without a caption that is no dialog: a tip or a
// drop-down of the program's own. It takes no keyboard and stays on top.
bool IsTip(const user::Window* w) {
    return w->owner && (w->style & WS_POPUP) && (w->style & WS_CAPTION) != WS_CAPTION &&
           !(w->cls && w->cls->name == "#32770");
}

Uint32 FlagsFor(const user::Window* w) {
    Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    if (IsMenu(w)) return flags | SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALWAYS_ON_TOP;
    if (IsTip(w)) return flags | SDL_WINDOW_TOOLTIP | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALWAYS_ON_TOP;
    // Owned windows (dialogs, message boxes) belong to their owner's entry
    // in the task list, as they always did.
    if (w->owner) flags |= SDL_WINDOW_SKIP_TASKBAR;
    return flags;
}

struct Shown {
    std::unique_ptr<ScaledWindow> window;
    std::string title;
    POINT at{-100000, -100000};  // screen position the desktop window has
    bool minimized = false;      // what the desktop was told
    std::vector<uint32_t> icon;  // the picture last given as its icon
    // Display positions we asked for and the desktop has not reported yet:
    // their reports are ours coming back, not moves by the user.
    std::deque<SDL_Point> asked;
    // Its desktop window was destroyed from outside and is not made again.
    bool lost = false;
    // The desktop lost what the window showed (it was exposed, or came
    // back from the task list): the next picture is sent whole.
    bool repaint = false;
    // The desktop moved the window while it was minimised (to `at`): once
    // restored, the program hears of the move.
    bool movedWhileMinimised = false;
    // Minimises and restores the desktop made itself that the program has
    // not taken yet. Until it has, the window's state on the desktop is the
    // newer one: the program's older state is not pushed back over it.
    // Shared with the calls that tell the program, which may run after the
    // window is forgotten.
    std::shared_ptr<int> untaken = std::make_shared<int>(0);
};

class NativeDesktop : public Desktop {
public:
    NativeDesktop(SDL_Rect display, int scale) : display_(display), scale_(scale) {}

    void Present() override {
        std::vector<user::Window*> visible;
        std::set<uint16_t> alive;
        for (HWND h : user::TopLevelWindows()) {
            user::Window* w = user::Get(h);
            if (!w || !(w->style & WS_VISIBLE) || w->destroyed) continue;
            alive.insert(h.v);
            visible.push_back(w);
        }
        // Windows gone leave the desktop first. A desktop without a
        // compositor keeps their picture where they were until the windows
        // beneath draw again, and a program drawing without fetching
        // messages (the installer's copy) never hears that they should: so
        // every window is shown whole then, not only what changed in it.
        bool gone = false;
        for (auto it = shown_.begin(); it != shown_.end();) {
            if (alive.count(it->first)) {
                ++it;
            } else {
                it = shown_.erase(it);
                gone = true;
            }
        }
        for (user::Window* w : visible) {
            Shown& s = shown_[w->hwnd.v];
            if (gone && s.window && !s.minimized) s.window->Show(w->surface, true);
            Sync(w, s);
        }
        // The window the program activated takes the keyboard on the desktop
        // too (a dialog that opened); a desktop that already gave it, or
        // that gave it to another application, is left alone.
        HWND active = user::ActiveWindow();
        if (active != lastActive_) {
            lastActive_ = active;
            Shown* s = Find(active);
            if (s && s->window && SDL_GetKeyboardFocus() != s->window->Sdl() && !s->minimized) {
                SDL_RaiseWindow(s->window->Sdl());
                TakeKeyboard(*s);
            }
        }
    }

    void WindowEvent(const SDL_WindowEvent& e) override {
        HWND hwnd;
        Shown* s = ById(e.windowID, &hwnd);
        user::Window* w = user::Get(hwnd);
        if (!s || !w) return;
        switch (e.event) {
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
                if (!s->minimized) s->window->Show(w->surface, true);  // also a window that is its own icon
                if (w->minimized) s->repaint = true;                    // sent whole when it is restored
                break;
            case SDL_WINDOWEVENT_MOVED:
                Moved(hwnd, w, *s, e.data1, e.data2);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                if (!w->minimized && !s->minimized) {
                    s->minimized = true;
                    if (w->style & WS_MINIMIZEBOX) Tell(hwnd, *s, SC_MINIMIZE);
                    else {
                        s->minimized = false;  // a dialog cannot be an icon
                        SDL_RestoreWindow(s->window->Sdl());
                    }
                }
                break;
            case SDL_WINDOWEVENT_RESTORED:
                s->repaint = true;
                // Also when the program has not yet taken the minimise it
                // was told of: the restore follows it.
                if (s->minimized) {
                    s->minimized = false;
                    Tell(hwnd, *s, SC_RESTORE);
                }
                break;
            case SDL_WINDOWEVENT_CLOSE:
                // The task list's or the desktop's own close: as the window
                // menu's Close would. A window that a modal dialog keeps
                // disabled cannot close under it.
                if (!(w->style & WS_DISABLED)) PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
                else MessageBeep(0);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: {
                focusMoved_ = true;
                if (IsMenu(w) || IsTip(w)) break;
                HWND got = user::ActivateFromDesktop(hwnd);
                lastActive_ = user::ActiveWindow();
                // Clicked on a window that a modal dialog keeps disabled: the
                // dialog comes up instead.
                if (got && got != hwnd)
                    if (Shown* d = Find(got); d && d->window) SDL_RaiseWindow(d->window->Sdl());
                break;
            }
            case SDL_WINDOWEVENT_FOCUS_LOST:
                focusMoved_ = true;
                break;
            default:
                break;
        }
    }

    void AfterEvents() override {
        for (unsigned long gone : TakeDestroyedX11Windows()) Lost(gone);
        if (!focusMoved_) return;
        focusMoved_ = false;
        // The keyboard left for another application (not for another of our
        // windows, which reports its gain in the same batch).
        if (!SDL_GetKeyboardFocus() && user::ActiveWindow()) {
            user::DeactivateApp();
            lastActive_ = HWND();
        }
    }

    bool ToScreen(Uint32 id, int x, int y, const SDL_Point* root, POINT* out) override {
        HWND hwnd;
        Shown* s = ById(id, &hwnd);
        if (!s && !root) return false;
        // The pointer's place on the display at the event is the truth: a
        // window being moved may not have reached its new place yet when
        // the pointer moves on, so the place of the window now would make
        // the point jump. Without it (not under X), the window's place as
        // the desktop has it now.
        int gx = 0, gy = 0;
        if (root) {
            gx = root->x;
            gy = root->y;
        } else {
            SDL_GetWindowPosition(s->window->Sdl(), &gx, &gy);
            gx += x;
            gy += y;
        }
        int sw = std::max(1, display_.w / scale_), sh = std::max(1, display_.h / scale_);
        *out = POINT{std::clamp((gx - display_.x) / scale_, 0, sw - 1),
                     std::clamp((gy - display_.y) / scale_, 0, sh - 1)};
        return true;
    }

    bool PlacesByDisplay() const override { return true; }

    void BeforeButton(Uint32 id) override {
        HWND hwnd;
        if (!ById(id, &hwnd)) return;
        user::Window* w = user::Get(hwnd);
        if (!w || (w->style & WS_DISABLED) || IsMenu(w) || IsTip(w)) return;
        // The desktop shows this window above the others where the user
        // clicked; the platform's stacking follows before the click is
        // placed.
        std::vector<HWND> tops = user::TopLevelWindows();
        if (!tops.empty() && tops.back() != hwnd)
            SetWindowPos(hwnd, HWND(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // The window clicked takes the keyboard (the window manager's part,
        // where there is none).
        if (Shown* s = Find(hwnd); s && s->window && SDL_GetKeyboardFocus() != s->window->Sdl()) TakeKeyboard(*s);
    }

private:
    // The program hears of a minimise or a restore the desktop made, as of
    // the window menu's. Until it has taken it, the desktop window is left
    // as the desktop has it (a picture shown meanwhile would otherwise undo
    // what the user just did). Should the program not follow, its own
    // state goes back to the desktop with the next picture.
    static void Tell(HWND hwnd, Shown& s, WPARAM command) {
        std::shared_ptr<int> untaken = s.untaken;
        ++*untaken;
        ScheduleAt(Now(), [hwnd, command, untaken] {
            if (IsWindow(hwnd)) SendMessage(hwnd, WM_SYSCOMMAND, command, 0);
            --*untaken;
        });
    }

    // Without a window manager the X server gives the keyboard to nobody
    // when the window that had it goes (a dialog closes): the window the
    // platform activates takes it itself. A window manager decides by
    // itself, and is left to.
    void TakeKeyboard(Shown& s) {
        if (s.window && X11Unmanaged()) SDL_SetWindowInputFocus(s.window->Sdl());
    }

    SDL_Point DisplayPoint(POINT p) const {
        return SDL_Point{display_.x + p.x * scale_, display_.y + p.y * scale_};
    }

    void Sync(user::Window* w, Shown& s) {
        // While minimised the desktop keeps the window's normal place and
        // size; the platform's icon picture becomes the desktop's icon.
        // Without a window manager nobody would show an icon (the window
        // would stay on the screen, no longer answering): the window itself
        // is the icon, at the place and size the platform gives icons, and
        // is restored as the platform's icons are (a double-click).
        const bool ownIcon = w->minimized && !s.minimized && X11Unmanaged();
        const bool iconic = w->minimized && !ownIcon;
        RECT r = iconic ? w->restoreRect : w->rect;
        int width = std::max<int>(1, r.right - r.left), height = std::max<int>(1, r.bottom - r.top);
        if (s.lost) return;
        if (!s.window) {
            s.window = std::make_unique<ScaledWindow>();
            SDL_Point at = DisplayPoint(POINT{r.left, r.top});
            if (!s.window->Create(Utf8(w->text), at.x, at.y, width, height, scale_, FlagsFor(w),
                                  nullptr)) {
                s.window.reset();
                return;
            }
            s.at = POINT{r.left, r.top};
            s.title = w->text;
            if (user::Window* o = user::Get(w->owner))
                if (Shown* os = Find(o->hwnd); os && os->window && !IsMenu(w) && !IsTip(w))
                    SDL_SetWindowModalFor(s.window->Sdl(), os->window->Sdl());
            if (!w->minimized) s.window->Show(w->surface, true);
            SDL_ShowWindow(s.window->Sdl());
        }
        SDL_Window* sdl = s.window->Sdl();
        if (w->text != s.title) {
            s.title = w->text;
            SDL_SetWindowTitle(sdl, Utf8(w->text).c_str());
        }
        if (w->minimized) SetIcon(w, s);
        if (*s.untaken) return;
        if (iconic) {
            if (!s.minimized) {
                s.minimized = true;
                SDL_MinimizeWindow(sdl);
            }
            return;
        }
        if (s.minimized) {
            s.minimized = false;
            s.repaint = true;  // whoever restored it: the whole window is shown again
            SDL_RestoreWindow(sdl);
        }
        if (s.movedWhileMinimised) {
            // The program moves it where the desktop has it, as it would
            // move any window: a move it takes while not minimised.
            s.movedWhileMinimised = false;
            const HWND hwnd = w->hwnd;
            const POINT p = s.at;
            ScheduleAt(Now(), [hwnd, p] {
                if (IsWindow(hwnd) && !IsIconic(hwnd))
                    SetWindowPos(hwnd, HWND(), p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            });
        } else if (r.left != s.at.x || r.top != s.at.y) {
            s.at = POINT{r.left, r.top};
            SDL_Point at = DisplayPoint(s.at);
            s.asked.push_back(at);
            if (s.asked.size() > 32) s.asked.pop_front();
            SDL_SetWindowPosition(sdl, at.x, at.y);
        }
        if (width != s.window->Width() || height != s.window->Height()) s.window->Resize(width, height);
        s.window->Show(w->surface, s.repaint);
        s.repaint = false;
    }

    void SetIcon(user::Window* w, Shown& s) {
        const gdi::Surface& pic = w->surface;
        if (pic.width <= 0 || pic.height <= 0 || pic.pixels == s.icon) return;
        s.icon = pic.pixels;
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, pic.width, pic.height, 32,
                                                           SDL_PIXELFORMAT_ARGB8888);
        if (!icon) return;
        for (int y = 0; y < pic.height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(icon->pixels) + y * icon->pitch);
            for (int x = 0; x < pic.width; ++x) row[x] = pic.At(x, y) | 0xFF000000u;
        }
        SDL_SetWindowIcon(s.window->Sdl(), icon);
        SDL_FreeSurface(icon);
    }

    void Moved(HWND hwnd, user::Window* w, Shown& s, int x, int y) {
        auto mine = std::find_if(s.asked.begin(), s.asked.end(),
                                 [&](const SDL_Point& p) { return p.x == x && p.y == y; });
        if (mine != s.asked.end()) {
            s.asked.erase(s.asked.begin(), mine + 1);
            return;
        }
        s.asked.clear();
        // A move made by the desktop (the user dragged it there, or the
        // desktop placed it): the program hears of it as of any move; of
        // one made while the window is minimised, once it is restored.
        POINT p{(x - display_.x) / scale_, (y - display_.y) / scale_};
        s.at = p;
        if (w->minimized) {
            s.movedWhileMinimised = p.x != w->restoreRect.left || p.y != w->restoreRect.top;
            return;
        }
        if (p.x != w->rect.left || p.y != w->rect.top)
            SetWindowPos(hwnd, HWND(), p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // A desktop window destroyed by another client (not by us: ours are
    // forgotten first). A dialog's is its Close, which is Cancel; the main
    // window's ends the program as its close would, after its dialogs.
    // Either way nothing more is asked of the X server about it.
    void Lost(unsigned long x11) {
        for (auto& [key, s] : shown_) {
            if (!s.window || s.window->X11Id() != x11) continue;
            s.window->Abandon();
            s.window.reset();
            LeaveSdlAtExit();
            HWND hwnd(key);
            user::Window* w = user::Get(hwnd);
            if (!w || IsMenu(w) || IsTip(w)) return;  // made again when shown again
            if (w->owner) {
                PostMessage(hwnd, WM_CLOSE, 0, 0);
                return;
            }
            s.lost = true;
            session::End("the loss of the main window");
            return;
        }
    }

    Shown* Find(HWND h) {
        auto it = shown_.find(h.v);
        return it == shown_.end() ? nullptr : &it->second;
    }

    Shown* ById(Uint32 id, HWND* hwnd) {
        for (auto& [key, s] : shown_)
            if (s.window && s.window->Id() == id) {
                *hwnd = HWND(key);
                return &s;
            }
        return nullptr;
    }

    SDL_Rect display_;
    int scale_;
    std::map<uint16_t, Shown> shown_;
    HWND lastActive_;
    bool focusMoved_ = false;
};

}  // namespace

std::unique_ptr<Desktop> OpenNative(SDL_Rect display, int scale) {
    return std::make_unique<NativeDesktop>(display, scale);
}

}  // namespace plat::host::sdl
