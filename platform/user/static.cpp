// The static control (class "static"): texts (left, centred, right, wrapped
// or single-line, with or without access letters), icons, filled rectangles
// and frames.
//
// Frames and rectangles come in black, grey and white. The grey is the
// button shadow colour (the interface took the desktop's colour, which here
// is teal, not grey). In a dialog with the 3-D look frames are drawn in
// relief instead: a black frame sunken (so a one-unit high black frame is
// an etched rule), a grey frame raised, a white frame a light line.
//
// Statics take no input: the mouse goes through them to whatever lies
// beneath (group boxes and frames cover other controls).
#include "user/controls.h"

using namespace plat;
using namespace plat::user;

namespace {

struct StaticState {
    HFONT font;
    HICON icon;
};

StaticState* StateOf(HWND hwnd) {
    Window* w = Get(hwnd);
    return (w && IsClass(w, kStaticClass)) ? static_cast<StaticState*>(w->control) : nullptr;
}

UINT TypeOf(const Window* w) { return w->style & 0x0F; }

bool IsFrame(UINT type) { return type == SS_BLACKFRAME || type == SS_GRAYFRAME || type == SS_WHITEFRAME; }
bool IsRect(UINT type) { return type == SS_BLACKRECT || type == SS_GRAYRECT || type == SS_WHITERECT; }

COLORREF PlainColorOf(UINT type) {
    switch (type) {
        case SS_BLACKFRAME: case SS_BLACKRECT: return GetSysColor(COLOR_WINDOWFRAME);
        case SS_GRAYFRAME: case SS_GRAYRECT: return GetSysColor(COLOR_BTNSHADOW);
        default: return GetSysColor(COLOR_WINDOW);
    }
}

void PaintFrame(HDC dc, Window* w, const RECT& r) {
    UINT type = TypeOf(w);
    if (!Control3D(w->hwnd)) {
        COLORREF c = PlainColorOf(type);
        Edge(dc, r, c, c);
        return;
    }
    COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    switch (type) {
        case SS_BLACKFRAME:
            Edge(dc, r, shadow, light);
            break;
        case SS_GRAYFRAME:
            Edge(dc, r, light, shadow);
            break;
        default:
            Edge(dc, r, light, light);
            break;
    }
}

void Paint(HWND hwnd, HDC dc) {
    Window* w = Get(hwnd);
    StaticState* s = StateOf(hwnd);
    if (!w || !s) return;
    RECT r{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    UINT type = TypeOf(w);
    if (IsFrame(type)) {
        // Only the outline: what the frame encloses stays as it is.
        PaintFrame(dc, w, r);
        return;
    }
    if (IsRect(type)) {
        if (Control3D(hwnd) && type != SS_WHITERECT) {
            FillSolid(dc, r, type == SS_BLACKRECT ? GetSysColor(COLOR_BTNSHADOW) : GetSysColor(COLOR_BTNFACE));
        } else {
            FillSolid(dc, r, PlainColorOf(type));
        }
        return;
    }
    HGDIOBJ oldFont = SelectObject(dc, FontOr(s->font));
    HBRUSH background = ControlColor(hwnd, dc, CTLCOLOR_STATIC);
    FillRect(dc, &r, background);
    if (type == SS_ICON) {
        if (s->icon) DrawIcon(dc, 0, 0, s->icon);
        SelectObject(dc, oldFont);
        return;
    }
    UINT format = DT_EXPANDTABS;
    switch (type) {
        case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
        case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
        case SS_LEFTNOWORDWRAP: case SS_SIMPLE: format |= DT_LEFT | DT_SINGLELINE; break;
        default: format |= DT_LEFT | DT_WORDBREAK; break;
    }
    if (w->style & SS_NOPREFIX) format |= DT_NOPREFIX;
    SetBkMode(dc, TRANSPARENT);
    if (w->style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawText(dc, w->text.c_str(), (int)w->text.size(), &r, format);
    SelectObject(dc, oldFont);
}

// An icon static takes the size of its icon, as the interface does.
void FitIcon(HWND hwnd, HICON icon) {
    if (!icon) return;
    SetWindowPos(hwnd, HWND(), 0, 0, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    StaticState* s = ControlState<StaticState>(w);
    UINT type = TypeOf(w);
    switch (message) {
        case WM_NCCREATE: {
            if (type == SS_ICON) {
                // The "text" of an icon static names its icon.
                const CREATESTRUCT* cs = FarPtrTo<const CREATESTRUCT>(lParam);
                if (cs && cs->lpszName && (IS_INTRESOURCE(cs->lpszName) || cs->lpszName[0]))
                    s->icon = LoadIcon(cs->hInstance, cs->lpszName);
                return TRUE;
            }
            break;
        }
        case WM_CREATE:
            if (type == SS_ICON) FitIcon(hwnd, s->icon);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_SETFONT:
            s->font = HFONT(wParam);
            if (lParam) InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_GETFONT:
            return s->font.v;
        case WM_SETTEXT: {
            if (type == SS_ICON) {
                const char* name = FarPtrTo<const char>(lParam);
                if (name && *name) {
                    s->icon = LoadIcon(w->instance, name);
                    FitIcon(hwnd, s->icon);
                }
                InvalidateRect(hwnd, nullptr, FALSE);
                return TRUE;
            }
            LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, FALSE);
            return r;
        }
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            return PaintControl(hwnd, Paint);
        case STM_SETICON: {
            HICON old = s->icon;
            s->icon = HICON(wParam);
            if (type == SS_ICON) FitIcon(hwnd, s->icon);
            InvalidateRect(hwnd, nullptr, FALSE);
            return old.v;
        }
        case STM_GETICON:
            return s->icon.v;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_MOUSEMOVE:
            PassMouseOn(hwnd, message, wParam, lParam);
            return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

void plat::user::RegisterStaticClass() {
    RegisterBuiltinClass(kStaticClass, StaticProc, CS_GLOBALCLASS | CS_DBLCLKS | CS_PARENTDC);
}
