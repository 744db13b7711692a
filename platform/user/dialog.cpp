// The dialog manager: declared templates, making dialogs (DialogBox,
// CreateDialog), the modal loop, EndDialog, the dialog class's default
// processing, IsDialogMessage with its keyboard interface (Tab, reaching a
// radio group at its checked button, arrows in a group, Enter for the
// default push button, Escape for the cancel command, access letters), and
// the dialog item helpers. The 3-D look's colours are in dialog_look.cpp,
// the dialog item functions and the controls' helpers in dialog_items.cpp,
// the order of Tab and the arrows (GetNextDlgTabItem, GetNextDlgGroupItem)
// in dialog_navigation.cpp.
//
// Layout. A dialog's font comes from its template. "MS Sans Serif" (and the
// interface's other sans faces) is our default sans, DejaVu Sans; 8 points
// at 96 pixels per inch is an 11-pixel character height, a 13-pixel cell.
// As in 16-bit Windows the dialog font is bold. The base units follow from
// the font the way the interface computes them: the width is the average
// of the 52 letters ((extent / 26 + 1) / 2), the height the cell height.
// DejaVu Sans bold at that size gives 8 x 13 (the interface's MS Sans Serif
// gave 6 x 13; DejaVu is wider, so the dialogs grow with their texts).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "host/host.h"
#include "user/controls.h"

using namespace plat;
using namespace plat::user;

namespace {

// ---- Templates --------------------------------------------------------------

std::string TemplateKey(LPCSTR name) {
    if (IS_INTRESOURCE(name)) return "#" + std::to_string((uintptr_t)name);
    if (name[0] == '#' && name[1]) {
        bool digits = true;
        for (const char* p = name + 1; *p; ++p) digits &= isdigit((unsigned char)*p) != 0;
        if (digits) return "#" + std::to_string(atoi(name + 1));
    }
    std::string k = name;
    for (auto& c : k) c = (char)toupper((unsigned char)c);
    return k;
}

std::map<std::string, ResDialog>& Templates() {
    static auto* t = new std::map<std::string, ResDialog>;  // filled by static initialisers
    return *t;
}

// ---- Dialog records ------------------------------------------------------------

struct ModalRun {
    bool ended = false;
    int result = 0;
    HWND owner;                 // the top-level owner the run disabled, if any
    bool disabledOwner = false;
    bool systemModal = false;   // the dialog is the system-modal window
    HWND previousSysModal;
};

// The end of a modal run as the user sees it: the owner comes back (before
// the dialog goes, so that it is activated), the system-modal window is
// given back, and the dialog leaves the screen. EndDialog does this at
// once, so a dialog whose run waits for a nested one (a dialog it opened
// with no owner) does not stay on the screen, enabled, until that one
// closes; the run's own end does what is left.
void LeaveModalRun(HWND dialog, ModalRun& run) {
    if (run.disabledOwner && IsWindow(run.owner)) EnableWindow(run.owner, TRUE);
    run.disabledOwner = false;
    if (run.systemModal && GetSysModalWindow() == dialog) SetSysModalWindow(run.previousSysModal);
    run.systemModal = false;
    if (IsWindow(dialog)) ShowWindow(dialog, SW_HIDE);
}

struct DialogState {
    DLGPROC proc = nullptr;
    HINSTANCE instance;
    HFONT font;
    bool ownFont = false;
    SIZE base{8, 16};
    HWND focus;        // the control that had the focus when the dialog lost it
    UINT defId = 0;    // the default push button's id, 0 for none
    bool threeD = false;
    bool ended = false;
    int result = 0;
    ModalRun* run = nullptr;  // the modal loop running this dialog
};

DialogState* StateOf(HWND hwnd) {
    Window* w = Get(hwnd);
    return (w && IsDialog(w)) ? static_cast<DialogState*>(w->control) : nullptr;
}

bool autoSubclass3D = false;

int MulDivRound(int a, int b, int c) {
    long long p = (long long)a * b;
    long long half = c / 2;
    return (int)(p >= 0 ? (p + half) / c : (p - half) / c);
}

SIZE BaseUnitsOf(HFONT font) {
    HDC dc = GetDC(HWND());
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SIZE sz{};
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    GetTextExtentPoint(dc, letters, 52, &sz);
    SelectObject(dc, old);
    ReleaseDC(HWND(), dc);
    SIZE base;
    base.cx = std::max(1, (int)((sz.cx / 26 + 1) / 2));
    base.cy = std::max(1, tm.tmHeight);
    return base;
}

// ---- Navigation ----------------------------------------------------------------------

// The direct child of `dialog` that holds (or is) `hwnd`.
HWND ChildHolding(HWND dialog, HWND hwnd) {
    for (Window* w = Get(hwnd); w && (w->style & WS_CHILD); w = Get(w->parent))
        if (w->parent == dialog) return w->hwnd;
    return HWND();
}

LRESULT DlgCode(HWND control, MSG* msg = nullptr) {
    if (!IsWindow(control)) return 0;
    return SendMessage(control, WM_GETDLGCODE, 0, msg ? FarPtr(msg) : 0);
}

bool IsPushButton(HWND control) {
    return (DlgCode(control) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// Moves the focus the way the keyboard interface does: an edit control
// reached this way has its whole text selected.
void SetDlgFocus(HWND control) {
    if (!IsWindow(control)) return;
    if (DlgCode(control) & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    SetFocus(control);
}

// Gives the focus back when the dialog becomes active again.
void RestoreFocus(HWND dialog, DialogState* st) {
    HWND target = st->focus;
    Window* t = Get(target);
    if (!t || !IsChild(dialog, target) || !Usable(t)) target = GetNextDlgTabItem(dialog, HWND(), FALSE);
    if (target) SetFocus(target);
}

void UpdateDefaultButtons(HWND dialog, HWND focus) {
    DialogState* st = StateOf(dialog);
    if (!st) return;
    bool focusIsPush = focus && IsPushButton(focus);
    for (HWND ch : ChildList(dialog)) {
        Window* c = Get(ch);
        if (!c || !IsClass(c, kButtonClass)) continue;
        UINT type = c->style & 0x0F;
        if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) continue;
        bool wantDefault = focusIsPush ? (ch == focus) : (st->defId && c->id == st->defId);
        UINT want = wantDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        if (type != want) SendMessage(ch, BM_SETSTYLE, want, TRUE);
    }
}

// ---- Access letters --------------------------------------------------------------------

bool HasLabel(const Window* c) {
    if (IsClass(c, kButtonClass)) return true;
    if (IsClass(c, kStaticClass)) {
        UINT type = c->style & 0x0F;
        return (type <= SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) &&
               !(c->style & SS_NOPREFIX);
    }
    return false;
}

HWND FindMnemonic(HWND dialog, HWND from, char ch) {
    std::vector<HWND> kids = ChildList(dialog);
    if (kids.empty()) return HWND();
    char want = (char)toupper((unsigned char)ch);
    size_t start = 0;
    auto it = std::find(kids.begin(), kids.end(), from);
    if (it != kids.end()) start = size_t(it - kids.begin()) + 1;
    for (size_t n = 0; n < kids.size(); ++n) {
        Window* c = Get(kids[(start + n) % kids.size()]);
        if (!Usable(c) || !HasLabel(c)) continue;
        if (AccessLetter(c->text) == want) return c->hwnd;
    }
    return HWND();
}

void UseMnemonic(HWND dialog, HWND control) {
    LRESULT code = DlgCode(control);
    if (code & DLGC_STATIC) {
        // A label (or a group box) hands the focus to the next control.
        HWND next = GetNextDlgTabItem(dialog, control, FALSE);
        if (next) SetDlgFocus(next);
        return;
    }
    if (code & DLGC_BUTTON) {
        // Check boxes and radio buttons take the focus; a push button is
        // pressed where it is, so the default button does not move.
        if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) SetFocus(control);
        SendMessage(control, kButtonClick, 0, 0);
        return;
    }
    SetDlgFocus(control);
}

// ---- The keyboard interface ------------------------------------------------------------

void SendCommand(HWND dialog, UINT id) {
    HWND control = GetDlgItem(dialog, (int)id);
    if (control && !IsWindowEnabled(control)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dialog, WM_COMMAND, (WPARAM)id, MAKELPARAM(control.v, BN_CLICKED));
}

bool DialogKey(HWND dialog, MSG* m) {
    HWND focus = GetFocus();
    HWND current = ChildHolding(dialog, focus);
    LRESULT code = DlgCode(m->hwnd, m);
    if (code & DLGC_WANTMESSAGE) return false;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (m->wParam) {
        case VK_TAB: {
            if (code & DLGC_WANTTAB) return false;
            HWND next = GetNextDlgTabItem(dialog, current, shift);
            if (next) SetDlgFocus(next);
            return true;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & DLGC_WANTARROWS) return false;
            if (!current) return true;
            bool back = m->wParam == VK_LEFT || m->wParam == VK_UP;
            // Only among the group's controls that can take the focus:
            // labels, group boxes and frames are passed over.
            HWND next = current;
            for (size_t n = ChildList(dialog).size(); n > 0; --n) {
                next = GetNextDlgGroupItem(dialog, next, back);
                if (!next || next == current || !(DlgCode(next) & DLGC_STATIC)) break;
            }
            if (next && next != current && !(DlgCode(next) & DLGC_STATIC)) {
                SetDlgFocus(next);
                // Moving onto an automatic radio button checks it.
                Window* n = Get(next);
                if (n && IsClass(n, kButtonClass) && (n->style & 0x0F) == BS_AUTORADIOBUTTON)
                    SendMessage(next, kButtonClick, 0, 0);
            }
            return true;
        }
        case VK_RETURN: {
            UINT id = IDOK;
            if (current && IsPushButton(current)) {
                id = (UINT)GetDlgCtrlID(current);
            } else {
                DWORD def = (DWORD)SendMessage(dialog, DM_GETDEFID, 0, 0);
                if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
            }
            SendCommand(dialog, id);
            return true;
        }
        case VK_ESCAPE:
            SendCommand(dialog, IDCANCEL);
            return true;
    }
    return false;
}

bool DialogChar(HWND dialog, MSG* m, bool system) {
    HWND current = ChildHolding(dialog, GetFocus());
    if (!system) {
        LRESULT code = DlgCode(m->hwnd, m);
        if (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) return false;
    }
    char ch = (char)m->wParam;
    if (ch == ' ' || (unsigned char)ch < 0x20) return false;
    HWND target = FindMnemonic(dialog, current, ch);
    if (!target) return false;
    UseMnemonic(dialog, target);
    return true;
}

// The dialog that a message belongs to, for the modal loops: the nearest
// dialog among the window and its ancestors.
HWND DialogOf(HWND hwnd) {
    for (Window* w = Get(hwnd); w; w = (w->style & WS_CHILD) ? Get(w->parent) : nullptr)
        if (IsDialog(w)) return w->hwnd;
    return HWND();
}

// ---- Making a dialog ----------------------------------------------------------------------

HWND MakeDialog(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    RegisterDialogClasses();
    const ResDialog* t = name ? FindDialogResource(name) : nullptr;
    if (!t) return HWND();

    auto* st = new DialogState();
    st->proc = proc;
    st->instance = instance;
    st->threeD = autoSubclass3D;
    if (t->fontName && t->pointSize > 0) {
        int height = -MulDivRound(t->pointSize, 96, 72);
        st->font = CreateFont(height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS,
                              t->fontName);
        st->ownFont = (bool)st->font;
    }
    if (!st->font) st->font = SystemFont();
    st->base = BaseUnitsOf(st->font);

    DWORD style = t->style;
    DWORD exStyle = 0;
    if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
    if (style & DS_SYSMODAL) exStyle |= WS_EX_TOPMOST;
    RECT r{0, 0, MulDivRound(t->cx, st->base.cx, 4), MulDivRound(t->cy, st->base.cy, 8)};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    int width = r.right - r.left, height = r.bottom - r.top;

    Window* ownerWindow = TopLevelOf(Get(owner));
    HWND ownerTop = ownerWindow ? ownerWindow->hwnd : HWND();
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    int x, y;
    if ((t->x == 0 && t->y == 0) || (style & DS_CENTER)) {
        // Centred over the owner (when it shows), else on the screen.
        RECT area{0, 0, sw, sh};
        if (ownerWindow && (ownerWindow->style & WS_VISIBLE) && !ownerWindow->minimized)
            area = ownerWindow->rect;
        x = (area.left + area.right - width) / 2;
        y = (area.top + area.bottom - height) / 2;
    } else {
        x = MulDivRound(t->x, st->base.cx, 4) + r.left;
        y = MulDivRound(t->y, st->base.cy, 8) + r.top;
        if (!(style & DS_ABSALIGN) && ownerWindow) {
            POINT o = ClientOriginOnScreen(ownerWindow);
            x += o.x;
            y += o.y;
        }
    }
    // Always wholly on the screen where it fits.
    x = std::max(0, std::min(x, sw - width));
    y = std::max(0, std::min(y, sh - height));

    HWND dialog = CreateWindowEx(exStyle, kDialogClass, t->caption ? t->caption : "",
                                 style & ~WS_VISIBLE, x, y, width, height, ownerTop, HMENU(),
                                 instance, nullptr);
    Window* dw = Get(dialog);
    if (!dw) {
        if (st->ownFont) DeleteObject(st->font);
        delete st;
        return HWND();
    }
    dw->control = st;
    dw->freeControl = [st] {
        if (st->ownFont) DeleteObject(st->font);
        delete st;
    };
    SendMessage(dialog, WM_SETFONT, st->font.v, FALSE);

    for (size_t i = 0; i < t->count && IsWindow(dialog); ++i) {
        const ResDialogItem& item = t->items[i];
        DWORD cs = item.style | WS_CHILD | WS_VISIBLE;
        int cx = MulDivRound(item.x, st->base.cx, 4), cy = MulDivRound(item.y, st->base.cy, 8);
        int cw = MulDivRound(item.cx, st->base.cx, 4), ch = MulDivRound(item.cy, st->base.cy, 8);
        const char* text = item.text;
        if (!text) text = "";
        HWND control = CreateWindowEx(0, item.cls ? item.cls : kStaticClass, text, cs, cx, cy, cw, ch,
                                      dialog, HMENU((uint16_t)item.id), instance, nullptr);
        if (!control) continue;
        SendMessage(control, WM_SETFONT, st->font.v, FALSE);
        Window* c = Get(control);
        if (c && IsClass(c, kButtonClass) && (c->style & 0x0F) == BS_DEFPUSHBUTTON && !st->defId)
            st->defId = c->id;
    }
    if (!IsWindow(dialog)) return HWND();

    HWND first = GetNextDlgTabItem(dialog, HWND(), FALSE);
    BOOL focusFirst = proc ? proc(dialog, WM_INITDIALOG, first.v, param) : TRUE;
    if (!IsWindow(dialog)) return HWND();
    if (focusFirst && first && IsWindow(first)) {
        // Remembered now, given when the dialog is activated.
        st->focus = first;
        if (DlgCode(first) & DLGC_HASSETSEL) SendMessage(first, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
        if (dw->style & WS_VISIBLE) SetFocus(first);
    }
    return dialog;
}

// ---- The dialog class ---------------------------------------------------------------------

HBRUSH DefaultCtlColor(DialogState* st, HDC dc, int type) {
    if (st && st->threeD) return ColorFor3D(dc, type);
    return PlainColor(dc);
}

void Paint3DRings(HWND dialog, HDC dc) {
    for (HWND ch : ChildList(dialog)) {
        Window* c = Get(ch);
        if (!c || !(c->style & WS_VISIBLE) || !(c->style & WS_BORDER)) continue;
        if (!IsClass(c, kEditClass) && !IsClass(c, kListBoxClass)) continue;
        RECT r = c->rect;
        InflateRect(&r, 1, 1);
        Edge(dc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    }
}

LRESULT DefaultProcessing(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* st = StateOf(hwnd);
    switch (message) {
        case WM_ERASEBKGND: {
            HDC dc = HDC(wParam);
            HBRUSH b = (HBRUSH)(int)SendMessage(hwnd, WM_CTLCOLOR, wParam, MAKELPARAM(hwnd.v, CTLCOLOR_DLG));
            if (!b) b = DefaultCtlColor(st, dc, CTLCOLOR_DLG);
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(dc, &r, b);
            // The background covered the controls there, their borders and
            // their own children too: they all paint again after it.
            RECT clip;
            GetClipBox(dc, &clip);
            if (Window* w = Get(hwnd)) {
                std::function<void(Window*)> again = [&](Window* p) {
                    for (HWND ch : p->children)
                        if (Window* c = Get(ch); c && (c->style & WS_VISIBLE)) {
                            InvalidateRect(ch, nullptr, TRUE);
                            again(c);
                        }
                };
                for (HWND ch : w->children) {
                    Window* c = Get(ch);
                    RECT inter;
                    if (!c || !(c->style & WS_VISIBLE) || !IntersectRect(&inter, &c->rect, &clip)) continue;
                    InvalidateRect(ch, nullptr, TRUE);
                    again(c);
                }
            }
            return 1;
        }
        case WM_PAINT:
            return PaintWith(hwnd, [&](HDC dc) {
                if (st && st->threeD) Paint3DRings(hwnd, dc);
            });
        case WM_CTLCOLOR:
            return (LRESULT)DefaultCtlColor(st, HDC(wParam), HIWORD(lParam)).v;
        case WM_CLOSE: {
            // Close in the window menu (and Alt+F4) is the cancel command.
            HWND cancel = GetDlgItem(hwnd, IDCANCEL);
            if (cancel && !IsWindowEnabled(cancel)) {
                MessageBeep(0);
                return 0;
            }
            PostMessage(hwnd, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel.v, BN_CLICKED));
            return 0;
        }
        case WM_ACTIVATE:
            if (!st) break;
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND f = GetFocus();
                if (f && IsChild(hwnd, f)) st->focus = ChildHolding(hwnd, f);
            } else if (!HIWORD(lParam)) {
                HWND f = GetFocus();
                if (!f || !IsChild(hwnd, f)) RestoreFocus(hwnd, st);
            }
            return 0;
        case WM_SETFOCUS:
            if (st) RestoreFocus(hwnd, st);
            return 0;
        case WM_SHOWWINDOW:
            return 0;
        case WM_NEXTDLGCTL: {
            HWND target;
            if (LOWORD(lParam)) target = HWND(wParam);
            else target = GetNextDlgTabItem(hwnd, ChildHolding(hwnd, GetFocus()), wParam != 0);
            if (target) SetDlgFocus(target);
            return 0;
        }
        case DM_GETDEFID:
            return (st && st->defId) ? MAKELONG(st->defId, DC_HASDEFID) : 0;
        case DM_SETDEFID:
            if (!st) return FALSE;
            st->defId = wParam;
            UpdateDefaultButtons(hwnd, GetFocus() && IsChild(hwnd, GetFocus()) ? ChildHolding(hwnd, GetFocus()) : HWND());
            return TRUE;
        case WM_GETFONT:
            return st ? (LRESULT)st->font.v : 0;
        case WM_SETFONT:
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MOUSEMOVE:
            // Clicks pass through disabled frames to the controls beneath.
            PassMouseOn(hwnd, message, wParam, lParam);
            return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefDlgProc(hwnd, message, wParam, lParam);
}

bool registered = false;

}  // namespace

// ---- Inside the platform ------------------------------------------------------------------

bool plat::user::IsClass(const Window* w, const char* lowerName) {
    return w && w->cls && kernel::LowerAscii(w->cls->name) == lowerName;
}

bool plat::user::IsDialog(const Window* w) { return IsClass(w, kDialogClass); }

const ResDialog* plat::user::FindDialogResource(LPCSTR name) {
    auto& t = Templates();
    auto it = t.find(TemplateKey(name));
    return it == t.end() ? nullptr : &it->second;
}

void plat::user::RegisterDialogClasses() {
    if (registered) return;
    registered = true;
    RegisterBuiltinClass(kDialogClass, DialogWindowProc, CS_GLOBALCLASS | CS_SAVEBITS | CS_DBLCLKS, DLGWINDOWEXTRA);
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterEditClass();
    RegisterListBoxClass();
}

void plat::user::SetAutoSubclass3D(bool on) { autoSubclass3D = on; }
bool plat::user::AutoSubclass3D() { return autoSubclass3D; }

bool plat::user::Set3DLook(HWND dialog, bool on) {
    DialogState* st = StateOf(dialog);
    if (!st) return false;
    if (st->threeD != on) {
        st->threeD = on;
        if (Window* w = Get(dialog)) {
            InvalidateAll(w);
            for (HWND ch : w->children)
                if (Window* c = Get(ch)) InvalidateAll(c);
        }
    }
    return true;
}

bool plat::user::Has3DLook(HWND dialog) {
    DialogState* st = StateOf(dialog);
    return st && st->threeD;
}

void plat::user::DialogFocusChanged(HWND control) {
    Window* w = Get(control);
    if (!w || !(w->style & WS_CHILD)) return;
    DialogState* st = StateOf(w->parent);
    if (!st) return;
    st->focus = control;
    UpdateDefaultButtons(w->parent, control);
}

bool plat::user::PassMouseOn(HWND from, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* f = Get(from);
    if (!f) return false;
    POINT screen = MAKEPOINT(lParam);
    ClientToScreen(from, &screen);
    Window* parent = (f->style & WS_CHILD) ? Get(f->parent) : f;
    if (!parent) return false;
    const std::vector<HWND> kids = parent->children;
    size_t start = 0;
    if (parent != f) {
        auto it = std::find(kids.begin(), kids.end(), from);
        start = it == kids.end() ? kids.size() : size_t(it - kids.begin()) + 1;
    }
    for (size_t i = start; i < kids.size(); ++i) {
        Window* c = Get(kids[i]);
        if (!Usable(c)) continue;
        if (IsClass(c, kStaticClass) || (IsClass(c, kButtonClass) && (c->style & 0x0F) == BS_GROUPBOX))
            continue;  // lets the mouse through itself
        RECT r = ScreenRect(c);
        if (!PtInRect(&r, screen)) continue;
        // The deepest window there (a list box's scroll bar).
        Window* target = c;
        for (bool deeper = true; deeper;) {
            deeper = false;
            for (HWND g : target->children) {
                Window* gw = Get(g);
                if (!Usable(gw)) continue;
                RECT gr = ScreenRect(gw);
                if (PtInRect(&gr, screen)) {
                    target = gw;
                    deeper = true;
                    break;
                }
            }
        }
        UINT m = message;
        if (!(target->cls->style & CS_DBLCLKS)) {
            if (m == WM_LBUTTONDBLCLK) m = WM_LBUTTONDOWN;
            if (m == WM_RBUTTONDBLCLK) m = WM_RBUTTONDOWN;
        }
        POINT p = screen;
        ScreenToClient(target->hwnd, &p);
        SendMessage(target->hwnd, m, wParam, MAKELPARAM((int16_t)p.x, (int16_t)p.y));
        return true;
    }
    return false;
}

// ---- The interface ----------------------------------------------------------------------------

void AddDialogResource(LPCSTR name, const ResDialog& dialog) {
    if (!name) return;
    Templates()[TemplateKey(name)] = dialog;
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    HWND dialog = MakeDialog(instance, name, owner, proc, param);
    const ResDialog* t = FindDialogResource(name);
    if (dialog && t && (t->style & WS_VISIBLE)) {
        ShowWindow(dialog, SW_SHOW);
        UpdateWindow(dialog);
    }
    return dialog;
}

HWND CreateDialog(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc) {
    return CreateDialogParam(instance, name, owner, proc, 0);
}

int DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    EnsureInit();
    Window* ownerWindow = TopLevelOf(Get(owner));
    HWND ownerTop = ownerWindow ? ownerWindow->hwnd : HWND();
    ModalRun run;
    // The owner is disabled before the dialog exists, so that nothing the
    // dialog's initialisation does reaches it.
    run.owner = ownerTop;
    run.disabledOwner = ownerTop && IsWindowEnabled(ownerTop);
    if (run.disabledOwner) EnableWindow(ownerTop, FALSE);
    HWND dialog = MakeDialog(instance, name, owner, proc, param);
    DialogState* st = StateOf(dialog);
    if (!st) {
        if (run.disabledOwner) EnableWindow(ownerTop, TRUE);
        return -1;
    }
    if (st->ended) {
        run.ended = true;
        run.result = st->result;
    }
    st->run = &run;
    run.systemModal = (GetWindowLong(dialog, GWL_STYLE) & DS_SYSMODAL) != 0;
    if (run.systemModal) run.previousSysModal = SetSysModalWindow(dialog);

    if (!run.ended) {
        ShowWindow(dialog, SW_SHOW);
        UpdateWindow(dialog);
        // Timers, paints and every other window's messages keep running;
        // keys for any dialog go through that dialog's keyboard interface.
        ModalLoop([&] { return run.ended || !IsWindow(dialog); },
                  [](MSG& m) {
                      HWND d = DialogOf(m.hwnd);
                      return d && IsDialogMessage(d, &m);
                  });
    }
    if (DialogState* s = StateOf(dialog)) s->run = nullptr;
    if (run.systemModal && GetSysModalWindow() == dialog) SetSysModalWindow(run.previousSysModal);
    // The owner comes back before the dialog goes, so that it is activated.
    if (run.disabledOwner && IsWindow(ownerTop)) EnableWindow(ownerTop, TRUE);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    return run.result;
}

int DialogBox(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc) {
    return DialogBoxParam(instance, name, owner, proc, 0);
}

void EndDialog(HWND dialog, int result) {
    DialogState* st = StateOf(dialog);
    if (!st) return;
    st->ended = true;
    st->result = result;
    if (st->run) {
        st->run->ended = true;
        st->run->result = result;
        LeaveModalRun(dialog, *st->run);
    }
}

LRESULT DefDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* st = StateOf(hwnd);
    if (st && st->proc) {
        SetWindowLong(hwnd, DWL_MSGRESULT, 0);
        BOOL r = st->proc(hwnd, message, wParam, lParam);
        if (!IsWindow(hwnd)) return r;
        switch (message) {
            case WM_CTLCOLOR:
                if (r) return r;  // the dialog's brush
                break;
            case WM_INITDIALOG:
            case WM_QUERYDRAGICON:
                return r;
            default:
                if (r) return GetWindowLong(hwnd, DWL_MSGRESULT);
        }
    }
    return DefaultProcessing(hwnd, message, wParam, lParam);
}

BOOL IsDialogMessage(HWND dialog, LPMSG msg) {
    if (!msg || !IsWindow(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    switch (msg->message) {
        case WM_KEYDOWN:
            if (DialogKey(dialog, msg)) return TRUE;
            break;
        case WM_CHAR:
            if (DialogChar(dialog, msg, false)) return TRUE;
            break;
        case WM_SYSCHAR:
            if (DialogChar(dialog, msg, true)) return TRUE;
            break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

void MapDialogRect(HWND dialog, LPRECT rect) {
    if (!rect) return;
    DialogState* st = StateOf(dialog);
    SIZE base = st ? st->base : SIZE{(int)LOWORD(GetDialogBaseUnits()), (int)HIWORD(GetDialogBaseUnits())};
    rect->left = MulDivRound(rect->left, base.cx, 4);
    rect->right = MulDivRound(rect->right, base.cx, 4);
    rect->top = MulDivRound(rect->top, base.cy, 8);
    rect->bottom = MulDivRound(rect->bottom, base.cy, 8);
}

DWORD GetDialogBaseUnits() {
    static SIZE base = BaseUnitsOf(SystemFont());
    return (DWORD)MAKELONG(base.cx, base.cy);
}
