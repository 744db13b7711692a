// The edit control (class "edit"), single-line: typing replaces the
// selection, Backspace and Delete, the caret keys (Left, Right, Home, End,
// with Ctrl by words, with Shift extending the selection), the mouse
// (click places the caret, drag selects, double click selects a word).
// There is no clipboard.
//
// Styles: a border (WS_BORDER; sunken in the 3-D look), ES_UPPERCASE and
// ES_LOWERCASE (every text the control holds is converted), ES_AUTOHSCROLL
// (the text scrolls to keep the caret in view; without it the text cannot
// grow wider than the control), ES_READONLY (the caret and selection work,
// the text does not change), ES_PASSWORD, ES_NOHIDESEL, ES_CENTER/ES_RIGHT.
//
// Notifications, as the interface sends them: EN_UPDATE when the text has
// changed but is not yet shown, EN_CHANGE after it is shown (both also for
// WM_SETTEXT and EM_REPLACESEL), EN_MAXTEXT when typing would go beyond the
// limit (EM_LIMITTEXT) or, without ES_AUTOHSCROLL, beyond the width,
// EN_SETFOCUS and EN_KILLFOCUS.
//
// The caret is a one-pixel line drawn with the text while the control has
// the focus; it does not blink, so a still screen stays still.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "user/controls.h"

using namespace plat;
using namespace plat::user;

namespace {

constexpr int kMargin = 2;            // between the border and the text
constexpr UINT kDefaultLimit = 30000; // as in 16-bit Windows

struct EditState {
    HFONT font;
    size_t anchor = 0;  // where the selection started
    size_t caret = 0;   // where it ends: the caret
    size_t first = 0;   // the first character shown
    UINT limit = kDefaultLimit;
    bool modified = false;
    bool selecting = false;  // the mouse drags a selection
    char passwordChar = '*';
};

EditState* StateOf(HWND hwnd) {
    Window* w = Get(hwnd);
    return (w && IsClass(w, kEditClass)) ? static_cast<EditState*>(w->control) : nullptr;
}

size_t SelStart(const EditState* s) { return std::min(s->anchor, s->caret); }
size_t SelEnd(const EditState* s) { return std::max(s->anchor, s->caret); }

std::string Converted(const Window* w, std::string text) {
    if (w->style & ES_UPPERCASE) AnsiUpper(text.data());
    else if (w->style & ES_LOWERCASE) AnsiLower(text.data());
    return text;
}

// What is drawn: the text, or one password character per character.
std::string Shown(const Window* w, const EditState* s) {
    if (w->style & ES_PASSWORD) return std::string(w->text.size(), s->passwordChar);
    return w->text;
}

RECT FormatRect(const Window* w) {
    RECT r{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    r.left += kMargin;
    r.right -= kMargin;
    if (r.right < r.left) r.right = r.left;
    return r;
}

// Pixel offsets of each character boundary of `text` (n + 1 values).
std::vector<int> Offsets(HDC dc, const std::string& text) {
    std::vector<int> x(text.size() + 1, 0);
    for (size_t i = 1; i <= text.size(); ++i) {
        SIZE sz{};
        GetTextExtentPoint(dc, text.c_str(), (int)i, &sz);
        x[i] = sz.cx;
    }
    return x;
}

struct Measure {
    std::vector<int> x;  // character boundaries
    int height = 0;      // the font's cell
};

Measure MeasureText(HWND hwnd, Window* w, EditState* s) {
    Measure m;
    HDC dc = GetDC(HWND());
    HGDIOBJ old = SelectObject(dc, FontOr(s->font));
    m.x = Offsets(dc, Shown(w, s));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    m.height = tm.tmHeight;
    SelectObject(dc, old);
    ReleaseDC(HWND(), dc);
    (void)hwnd;
    return m;
}

// Where the text starts in the format rectangle (alignment), for the
// characters from `first` on.
int TextLeft(const Window* w, const Measure& m, const EditState* s) {
    RECT f = FormatRect(w);
    int width = m.x.back() - m.x[s->first];
    int room = f.right - f.left;
    if ((w->style & ES_AUTOHSCROLL) == 0 || width < room) {
        if (w->style & ES_CENTER) return f.left + std::max(0, (room - width) / 2);
        if (w->style & ES_RIGHT) return f.left + std::max(0, room - width);
    }
    return f.left;
}

// Scrolls so that the caret can be seen.
void ShowCaretPosition(Window* w, EditState* s, const Measure& m) {
    if (!(w->style & ES_AUTOHSCROLL)) {
        s->first = 0;
        return;
    }
    RECT f = FormatRect(w);
    int room = std::max(1, (int)(f.right - f.left));
    if (s->first > w->text.size()) s->first = w->text.size();
    if (s->caret < s->first) {
        // Back by a third of the width past the caret, as the interface does.
        int target = m.x[s->caret] - room / 3;
        size_t i = s->caret;
        while (i > 0 && m.x[i - 1] >= target) --i;
        s->first = i;
    }
    while (s->first < s->caret && m.x[s->caret] - m.x[s->first] > room - 1) ++s->first;
    // No empty room on the right while there is text hidden on the left.
    while (s->first > 0 && m.x.back() - m.x[s->first - 1] <= room - 1) --s->first;
}

size_t CharAt(Window* w, EditState* s, const Measure& m, int px) {
    int left = TextLeft(w, m, s);
    int x = px - left + m.x[s->first];
    size_t best = s->first;
    for (size_t i = s->first; i < m.x.size(); ++i) {
        if (m.x[i] <= x) best = i;
        if (i > s->first && m.x[i] > x) {
            if (x - m.x[i - 1] > m.x[i] - x) best = i;
            break;
        }
    }
    return std::min(best, w->text.size());
}

void Redraw(HWND hwnd) { RedrawControl(hwnd); }

void Paint(HWND hwnd, HDC dc) {
    Window* w = Get(hwnd);
    EditState* s = StateOf(hwnd);
    if (!w || !s) return;
    HGDIOBJ oldFont = SelectObject(dc, FontOr(s->font));
    HBRUSH background = ControlColor(hwnd, dc, CTLCOLOR_EDIT);
    COLORREF textColor = GetTextColor(dc);
    RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    FillRect(dc, &client, background);
    bool enabled = !(w->style & WS_DISABLED);
    if (!enabled) textColor = GetSysColor(COLOR_GRAYTEXT);

    std::string shown = Shown(w, s);
    std::vector<int> x = Offsets(dc, shown);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    Measure m{x, tm.tmHeight};
    RECT f = FormatRect(w);
    int left = TextLeft(w, m, s);
    int top = (client.bottom - tm.tmHeight) / 2;
    SaveDC(dc);
    IntersectClipRect(dc, f.left, 0, f.right, client.bottom);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, textColor);
    size_t first = std::min(s->first, shown.size());
    int origin = left - x[first];
    TextOut(dc, left, top, shown.c_str() + first, (int)(shown.size() - first));
    bool focused = GetFocus() == hwnd;
    size_t a = SelStart(s), b = SelEnd(s);
    if (a < b && (focused || (w->style & ES_NOHIDESEL))) {
        size_t from = std::max(a, first);
        if (from < b) {
            RECT sel{origin + x[from], top, origin + x[b], top + tm.tmHeight};
            FillSolid(dc, sel, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            TextOut(dc, sel.left, top, shown.c_str() + from, (int)(b - from));
        }
    }
    if (focused && a == b && s->caret >= first) {
        int cx = std::min<int>(origin + x[s->caret], f.right - 1);
        FillSolid(dc, RECT{cx, top, cx + 1, top + tm.tmHeight}, GetSysColor(COLOR_WINDOWTEXT));
    }
    RestoreDC(dc, -1);
    SelectObject(dc, oldFont);
}

// The text changed: EN_UPDATE, show it, EN_CHANGE.
void Changed(HWND hwnd) {
    NotifyParent(hwnd, EN_UPDATE);
    if (!IsWindow(hwnd)) return;
    Redraw(hwnd);
    NotifyParent(hwnd, EN_CHANGE);
}

void Moved(HWND hwnd, Window* w, EditState* s) {
    Measure m = MeasureText(hwnd, w, s);
    ShowCaretPosition(w, s, m);
    Redraw(hwnd);
}

// Replaces the selection by `text`; false (and EN_MAXTEXT) when the result
// would not fit.
bool Replace(HWND hwnd, Window* w, EditState* s, std::string text, bool byUser) {
    text = Converted(w, text);
    size_t a = SelStart(s), b = SelEnd(s);
    std::string result = w->text.substr(0, a) + text + w->text.substr(b);
    if (byUser && result.size() > s->limit && !text.empty()) {
        NotifyParent(hwnd, EN_MAXTEXT);
        return false;
    }
    if (byUser && !(w->style & ES_AUTOHSCROLL) && !text.empty()) {
        std::string old = w->text;
        w->text = result;
        Measure m = MeasureText(hwnd, w, s);
        w->text = old;
        RECT f = FormatRect(w);
        if (m.x.back() > f.right - f.left) {
            NotifyParent(hwnd, EN_MAXTEXT);
            return false;
        }
    }
    w->text = result;
    s->caret = s->anchor = a + text.size();
    s->modified = true;
    Measure m = MeasureText(hwnd, w, s);
    ShowCaretPosition(w, s, m);
    Changed(hwnd);
    return true;
}

bool IsWordChar(char c) { return isalnum((unsigned char)c) || (unsigned char)c >= 0xC0; }

size_t WordLeft(const std::string& t, size_t i) {
    while (i > 0 && !IsWordChar(t[i - 1])) --i;
    while (i > 0 && IsWordChar(t[i - 1])) --i;
    return i;
}

size_t WordRight(const std::string& t, size_t i) {
    while (i < t.size() && IsWordChar(t[i])) ++i;
    while (i < t.size() && !IsWordChar(t[i])) ++i;
    return i;
}

void KeyDown(HWND hwnd, Window* w, EditState* s, UINT vk) {
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    size_t n = w->text.size();
    size_t to = s->caret;
    switch (vk) {
        case VK_LEFT:
            if (!shift && s->anchor != s->caret) to = SelStart(s);
            else if (ctrl) to = WordLeft(w->text, s->caret);
            else if (to > 0) --to;
            break;
        case VK_RIGHT:
            if (!shift && s->anchor != s->caret) to = SelEnd(s);
            else if (ctrl) to = WordRight(w->text, s->caret);
            else if (to < n) ++to;
            break;
        case VK_HOME: to = 0; break;
        case VK_END: to = n; break;
        case VK_DELETE:
            if (w->style & ES_READONLY) return;
            if (s->anchor == s->caret) {
                if (s->caret >= n) return;
                s->anchor = s->caret + 1;
            }
            Replace(hwnd, w, s, "", true);
            return;
        default:
            return;
    }
    s->caret = to;
    if (!shift) s->anchor = to;
    Moved(hwnd, w, s);
}

void Char(HWND hwnd, Window* w, EditState* s, char ch) {
    if (w->style & ES_READONLY) return;
    unsigned char c = (unsigned char)ch;
    if (c == VK_BACK) {
        if (s->anchor == s->caret) {
            if (s->caret == 0) return;
            s->anchor = s->caret - 1;
        }
        Replace(hwnd, w, s, "", true);
        return;
    }
    if (c < 0x20 || c == 0x7F) return;  // control characters (Ctrl+letters) type nothing
    Replace(hwnd, w, s, std::string(1, ch), true);
}

void SetText(HWND hwnd, Window* w, EditState* s, const char* text) {
    w->text = Converted(w, text ? text : "");
    s->anchor = s->caret = 0;
    s->first = 0;
    s->modified = false;
    Changed(hwnd);
}

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    EditState* s = ControlState<EditState>(w);
    switch (message) {
        case WM_NCCREATE: {
            LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
            w->text = Converted(w, w->text);
            return r;
        }
        case WM_GETDLGCODE:
            return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        case WM_SETFONT:
            s->font = HFONT(wParam);
            if (lParam) Redraw(hwnd);
            return 0;
        case WM_GETFONT:
            return s->font.v;
        case WM_SETTEXT:
            SetText(hwnd, w, s, FarPtrTo<const char>(lParam));
            return TRUE;
        case WM_NCPAINT:
            if ((w->style & WS_BORDER) && Control3D(hwnd)) {
                PaintSunkenBorder(w);
                return 0;
            }
            break;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            return PaintControl(hwnd, Paint);
        case WM_ENABLE:
        case WM_SIZE:
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_SETFOCUS:
            DialogFocusChanged(hwnd);
            Redraw(hwnd);
            NotifyParent(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            if (s->selecting && GetCapture() == hwnd) ReleaseCapture();
            s->selecting = false;
            Redraw(hwnd);
            NotifyParent(hwnd, EN_KILLFOCUS);
            return 0;
        case WM_KEYDOWN:
            KeyDown(hwnd, w, s, wParam);
            return 0;
        case WM_CHAR:
            Char(hwnd, w, s, (char)wParam);
            return 0;
        case WM_LBUTTONDOWN: {
            if (GetFocus() != hwnd) SetFocus(hwnd);
            if (!IsWindow(hwnd) || GetFocus() != hwnd) return 0;
            Measure m = MeasureText(hwnd, w, s);
            s->caret = CharAt(w, s, m, MAKEPOINT(lParam).x);
            if (!(wParam & MK_SHIFT)) s->anchor = s->caret;
            s->selecting = true;
            SetCapture(hwnd);
            Moved(hwnd, w, s);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (s->selecting) {
                Measure m = MeasureText(hwnd, w, s);
                int px = MAKEPOINT(lParam).x;
                RECT f = FormatRect(w);
                size_t to = CharAt(w, s, m, std::max<int>(f.left, std::min<int>(px, f.right)));
                // Beyond an end the text scrolls on by one character.
                if (px < f.left && to > 0 && (w->style & ES_AUTOHSCROLL)) --to;
                if (px > f.right && to < w->text.size() && (w->style & ES_AUTOHSCROLL)) ++to;
                if (to != s->caret) {
                    s->caret = to;
                    Moved(hwnd, w, s);
                }
            }
            return 0;
        case WM_LBUTTONUP:
            if (s->selecting) {
                s->selecting = false;
                if (GetCapture() == hwnd) ReleaseCapture();
            }
            return 0;
        case WM_LBUTTONDBLCLK: {
            Measure m = MeasureText(hwnd, w, s);
            size_t at = CharAt(w, s, m, MAKEPOINT(lParam).x);
            size_t a = at, b = at;
            while (a > 0 && IsWordChar(w->text[a - 1])) --a;
            while (b < w->text.size() && IsWordChar(w->text[b])) ++b;
            s->anchor = a;
            s->caret = b;
            Moved(hwnd, w, s);
            return 0;
        }
        case WM_CANCELMODE:
            if (s->selecting && GetCapture() == hwnd) ReleaseCapture();
            s->selecting = false;
            return 0;

        case EM_GETSEL:
            return MAKELONG(SelStart(s), SelEnd(s));
        case EM_SETSEL: {
            int start = (int16_t)LOWORD(lParam), end = (int16_t)HIWORD(lParam);
            size_t n = w->text.size();
            if (start < 0) {
                s->anchor = s->caret;  // no selection; the caret stays
            } else {
                size_t a = std::min<size_t>((size_t)start, n);
                size_t b = end < 0 ? n : std::min<size_t>((size_t)end, n);
                s->anchor = a;
                s->caret = b;
            }
            if (!wParam) {
                Moved(hwnd, w, s);
            } else {
                Redraw(hwnd);
            }
            return 0;
        }
        case EM_REPLACESEL:
            Replace(hwnd, w, s, FarPtrTo<const char>(lParam) ? FarPtrTo<const char>(lParam) : "", false);
            return 0;
        case EM_LIMITTEXT:
            s->limit = wParam ? wParam : 0xFFFF;
            return 0;
        case EM_GETMODIFY:
            return s->modified;
        case EM_SETMODIFY:
            s->modified = wParam != 0;
            return 0;
        case EM_SETREADONLY:
            if (wParam) w->style |= ES_READONLY;
            else w->style &= ~ES_READONLY;
            Redraw(hwnd);
            return TRUE;
        case EM_GETLINECOUNT:
            return 1;
        case EM_LINEINDEX:
        case EM_LINEFROMCHAR:
        case EM_GETFIRSTVISIBLELINE:
            return 0;
        case EM_LINELENGTH:
            return (LRESULT)w->text.size();
        case EM_GETLINE: {
            // The buffer's first word holds its size; the line is not terminated.
            char* buffer = FarPtrTo<char>(lParam);
            if (!buffer) return 0;
            WORD size;
            memcpy(&size, buffer, sizeof size);
            size_t n = std::min<size_t>(size, w->text.size());
            memcpy(buffer, w->text.data(), n);
            return (LRESULT)n;
        }
        case EM_GETRECT: {
            RECT* r = FarPtrTo<RECT>(lParam);
            if (r) *r = FormatRect(w);
            return 0;
        }
        case EM_CANUNDO:
        case EM_UNDO:
            return FALSE;
        case EM_EMPTYUNDOBUFFER:
            return 0;
        case EM_SETPASSWORDCHAR:
            if (wParam) {
                s->passwordChar = (char)wParam;
                w->style |= ES_PASSWORD;
            } else {
                w->style &= ~ES_PASSWORD;
            }
            Redraw(hwnd);
            return 0;
        case EM_GETPASSWORDCHAR:
            return (w->style & ES_PASSWORD) ? (BYTE)s->passwordChar : 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

void plat::user::RegisterEditClass() {
    RegisterBuiltinClass(kEditClass, EditProc, CS_GLOBALCLASS | CS_DBLCLKS);
}
