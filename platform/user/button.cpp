// The button control (class "button"): push buttons and the default push
// button, check boxes (automatic or not, two or three states), radio buttons
// (automatic or not) and group boxes.
//
// A button is pressed by the mouse (drawn pushed while the pointer stays on
// it, clicked when released there) or by Space while it has the focus, and
// then tells its parent BN_CLICKED. Automatic check boxes change their state
// first; an automatic radio button checks itself and unchecks the other
// radio buttons of its group (the controls from the last WS_GROUP before it
// up to the next one).
//
// Look: push buttons are the 16-bit ones (a black edge with the corners left
// out, thicker for the default button, a raised grey face). Check boxes and
// radio buttons are plain (a black square with a cross, a black circle with
// a dot) or, in a dialog with the 3-D look, sunken and white. A disabled
// button writes its text in grey. A group box is a frame with its text set
// into the top edge; it is an etched line in the 3-D look.
#include <algorithm>

#include "user/controls.h"

using namespace plat;
using namespace plat::user;

namespace {

// The state of one button, kept behind Window::control. `pushed` is only the look; `tracking` and
// `spaceDown` say what holds the button. While the mouse is dragged off a held button, tracking
// stays true and pushed is false. `check` holds 0, 1 or 2, the last only for the three-state
// types.
struct ButtonState {
    HFONT font;
    UINT check = BST_UNCHECKED;
    bool pushed = false;     // drawn pressed (BM_SETSTATE)
    bool tracking = false;   // the mouse holds it
    bool spaceDown = false;  // Space holds it
};

constexpr int kBoxSize = 13;    // the check box's square
constexpr int kRadioSize = 12;  // the radio button's circle
constexpr int kTextGap = 4;     // between the box and the text

// The class is tested before the cast because another control class keeps a different structure
// behind the same pointer. Callers must expect null.
ButtonState* StateOf(HWND hwnd) {
    Window* w = Get(hwnd);
    return (w && IsClass(w, kButtonClass)) ? static_cast<ButtonState*>(w->control) : nullptr;
}

// The button type is a number in the low four bits of the style, not a set of flags, so it has to
// be compared as a whole.
UINT TypeOf(const Window* w) { return w->style & 0x0F; }

bool IsPush(UINT type) { return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_USERBUTTON || type == BS_OWNERDRAW; }
bool IsCheck(UINT type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}
bool IsRadio(UINT type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

void Redraw(HWND hwnd) { RedrawControl(hwnd); }

// The dotted focus mark around a label drawn at `textRect` with `format`.
void FocusAround(HDC dc, const std::string& text, RECT textRect, UINT format, const RECT& bounds) {
    // Measures the label as StripPrefix returns it, so that prefix marks add no width. For a
    // centred label 40 wide in a rectangle from 0 to 100, left is 30 and the mark runs from 28 to
    // 72.
    std::string label = StripPrefix(text);
    SIZE sz{};
    GetTextExtentPoint(dc, label.c_str(), (int)label.size(), &sz);
    if (label.empty()) sz.cy = 0;
    int left;
    if (format & DT_CENTER) left = (textRect.left + textRect.right - sz.cx) / 2;
    else left = textRect.left;
    int top = (textRect.top + textRect.bottom - sz.cy) / 2;
    RECT f{left - 2, top - 1, left + sz.cx + 2, top + sz.cy + 1};
    // With no text there is nothing to fit around, so the mark takes the whole text rectangle.
    if (label.empty()) f = RECT{textRect.left, textRect.top, textRect.right, textRect.bottom};
    // Clipped to `bounds`, so a long label cannot push the mark over the button's edge.
    IntersectRect(&f, &f, &bounds);
    if (!IsRectEmpty(&f)) DrawFocusRect(dc, &f);
}

void DrawLabel(HDC dc, Window* w, RECT r, UINT format) {
    SetBkMode(dc, TRANSPARENT);
    bool enabled = !(w->style & WS_DISABLED);
    // Only a disabled button changes the colour here. Otherwise the one already set in `dc` is
    // used, so callers choose theirs before the call.
    if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawText(dc, w->text.c_str(), (int)w->text.size(), &r, format);
}

void PaintPush(HDC dc, Window* w, ButtonState* s, HBRUSH background) {
    RECT r{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    // Must come before PaintPushFace, which leaves the four corner pixels untouched.
    FillRect(dc, &r, background);  // shows in the corners
    RECT in = PaintPushFace(dc, r, TypeOf(w) == BS_DEFPUSHBUTTON, s->pushed);
    RECT t = in;
    // The label moves one pixel right and down with the press, and the focus mark follows because
    // it is placed from the same rectangle.
    if (s->pushed) OffsetRect(&t, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawLabel(dc, w, t, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    if (GetFocus() == w->hwnd) {
        // Keeps the focus mark one pixel inside the face that PaintPushFace returned.
        RECT bounds = in;
        InflateRect(&bounds, -1, -1);
        FocusAround(dc, w->text, t, DT_CENTER, bounds);
    }
}

// A picture of `size` rows: '.' outside, 'o' the outer ring, 'i' the inner
// ring, 'w' the inside. The rings are lit from the top left.
const char* const kRadio[kRadioSize] = {
    "....oooo....",
    "..ooiiiioo..",
    ".oiiwwwwiio.",
    ".oiwwwwwwio.",
    "oiwwwwwwwwio",
    "oiwwwwwwwwio",
    "oiwwwwwwwwio",
    "oiwwwwwwwwio",
    ".oiwwwwwwio.",
    ".oiiwwwwiio.",
    "..ooiiiioo..",
    "....oooo....",
};

void PaintRadioMark(HDC dc, int x0, int y0, bool checked, bool pushed, bool threeD, bool enabled) {
    // A pressed mark is filled with the face colour instead of the window colour, which is how the
    // press shows in the 3-D look.
    COLORREF inside = pushed ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW);
    if (!enabled && threeD) inside = GetSysColor(COLOR_BTNFACE);
    for (int y = 0; y < kRadioSize; ++y) {
        for (int x = 0; x < kRadioSize; ++x) {
            char c = kRadio[y][x];
            if (c == '.') continue;
            // Splits the ring along the diagonal from bottom left to top right. The outer pixel at
            // x 1, y 9 sums to 10 and belongs to the upper left part; the one at x 2, y 10 sums to
            // 12 and belongs to the lower right.
            bool lit = x + y <= kRadioSize - 2;
            COLORREF color = inside;
            if (c == 'o') {
                if (threeD) color = lit ? GetSysColor(COLOR_BTNSHADOW) : GetSysColor(COLOR_BTNHIGHLIGHT);
                else color = GetSysColor(COLOR_WINDOWFRAME);
            } else if (c == 'i') {
                if (threeD) color = lit ? GetSysColor(COLOR_WINDOWFRAME) : GetSysColor(COLOR_BTNFACE);
                else color = pushed ? GetSysColor(COLOR_WINDOWFRAME) : inside;
            }
            SetPixel(dc, x0 + x, y0 + y, color);
        }
    }
    if (checked) {
        COLORREF dot = enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
        // Two overlapping bars, 2 x 4 and 4 x 2, make a 4 x 4 dot without its corners in the
        // middle of the 12-pixel circle.
        FillSolid(dc, RECT{x0 + 5, y0 + 4, x0 + 7, y0 + 8}, dot);
        FillSolid(dc, RECT{x0 + 4, y0 + 5, x0 + 8, y0 + 7}, dot);
    }
}

void PaintCheckMark(HDC dc, int x0, int y0, UINT check, bool pushed, bool threeD, bool enabled) {
    RECT box{x0, y0, x0 + kBoxSize, y0 + kBoxSize};
    COLORREF inside = pushed ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW);
    if (!enabled && threeD) inside = GetSysColor(COLOR_BTNFACE);
    // `in` shrinks with each edge drawn. Of the 13 pixels, 9 remain in the 3-D look, 11 in the
    // plain look, and 9 again when a plain box is pressed and gets its second edge.
    RECT in = box;
    if (threeD) {
        Edge(dc, in, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        InflateRect(&in, -1, -1);
        Edge(dc, in, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_BTNFACE));
        InflateRect(&in, -1, -1);
    } else {
        COLORREF black = GetSysColor(COLOR_WINDOWFRAME);
        Edge(dc, in, black, black);
        InflateRect(&in, -1, -1);
        if (pushed) {
            Edge(dc, in, black, black);
            InflateRect(&in, -1, -1);
        }
    }
    // Filled for every state, which wipes out the mark of the state before.
    FillSolid(dc, in, inside);
    if (check == BST_UNCHECKED) return;
    COLORREF mark = enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
    // The third state draws the same cross in grey, even on an enabled button.
    if (check == BST_INDETERMINATE) mark = GetSysColor(COLOR_GRAYTEXT);
    // The cross from corner to corner of the inside (two pixels thick in
    // the 3-D look, inside a margin of one).
    RECT c = box;
    // Leaves a square of 13 - 6 = 7 pixels in the 3-D look and 13 - 2 = 11 in the plain one; each
    // step of the loop draws one row of both strokes.
    InflateRect(&c, threeD ? -3 : -1, threeD ? -3 : -1);
    int n = c.right - c.left;
    for (int i = 0; i < n; ++i) {
        SetPixel(dc, c.left + i, c.top + i, mark);
        SetPixel(dc, c.right - 1 - i, c.top + i, mark);
        // The second pixel thickens each stroke sideways. The last row goes without it, since it
        // would fall outside the square.
        if (threeD && i + 1 < n) {
            SetPixel(dc, c.left + i + 1, c.top + i, mark);
            SetPixel(dc, c.right - 2 - i, c.top + i, mark);
        }
    }
}

void PaintBox(HDC dc, Window* w, ButtonState* s, HBRUSH background) {
    RECT r{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    FillRect(dc, &r, background);
    UINT type = TypeOf(w);
    bool threeD = Control3D(w->hwnd);
    bool enabled = !(w->style & WS_DISABLED);
    bool radio = IsRadio(type);
    int size = radio ? kRadioSize : kBoxSize;
    bool leftText = (w->style & BS_LEFTTEXT) != 0;
    // With BS_LEFTTEXT the mark moves to the right edge and the text ends kTextGap before it;
    // otherwise the mark sits at the left edge.
    int bx = leftText ? r.right - size : 0;
    // Centres the mark vertically: a check box in a client area 20 high starts at (20 - 13) / 2 =
    // 3.
    int by = (r.bottom - size) / 2;
    if (radio) PaintRadioMark(dc, bx, by, s->check != 0, s->pushed, threeD, enabled);
    else PaintCheckMark(dc, bx, by, s->check, s->pushed, threeD, enabled);
    RECT t = r;
    if (leftText) t.right = bx - kTextGap;
    else t.left = kBoxSize + kTextGap;
    DrawLabel(dc, w, t, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (GetFocus() == w->hwnd) FocusAround(dc, w->text, t, DT_LEFT, r);
}

void PaintGroup(HDC dc, Window* w, HBRUSH background) {
    RECT r{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // The top edge runs through the middle of the caption: with a text height of 16 the frame
    // starts 8 pixels down.
    RECT frame{r.left, r.top + tm.tmHeight / 2, r.right, r.bottom};
    if (Control3D(w->hwnd)) {
        // Two frames one pixel apart make the etched line. The dark one is drawn second, so it
        // stays whole where they cross.
        RECT a{frame.left, frame.top, frame.right - 1, frame.bottom - 1};
        RECT b{frame.left + 1, frame.top + 1, frame.right, frame.bottom};
        HBRUSH light = CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT));
        HBRUSH dark = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
        FrameRect(dc, &b, light);
        FrameRect(dc, &a, dark);
        DeleteObject(light);
        DeleteObject(dark);
    } else {
        HBRUSH black = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
        FrameRect(dc, &frame, black);
        DeleteObject(black);
    }
    if (w->text.empty()) return;
    std::string label = StripPrefix(w->text);
    SIZE sz{};
    GetTextExtentPoint(dc, label.c_str(), (int)label.size(), &sz);
    int x = std::max(2, tm.tmAveCharWidth + 2);
    // The caption's strip is two pixels wider than the text on each side and stops short of the
    // right edge. Filling it breaks the frame line behind the text. Nothing else of the group box
    // is filled, so whatever lies inside the frame stays visible.
    RECT t{x, r.top, std::min<int>(r.right - 2, x + sz.cx + 4), r.top + tm.tmHeight};
    FillRect(dc, &t, background);
    t.left += 2;
    DrawLabel(dc, w, t, DT_SINGLELINE | DT_LEFT | DT_TOP);
}

void Paint(HWND hwnd, HDC dc) {
    Window* w = Get(hwnd);
    ButtonState* s = StateOf(hwnd);
    if (!w || !s) return;
    // The font is selected before any painting because PaintGroup and FocusAround measure text
    // with it. The old one goes back into `dc` at the end, so the button's font does not stay
    // selected there.
    HGDIOBJ oldFont = SelectObject(dc, FontOr(s->font));
    HBRUSH background = ControlColor(hwnd, dc, CTLCOLOR_BTN);
    UINT type = TypeOf(w);
    if (type == BS_GROUPBOX) PaintGroup(dc, w, background);
    else if (IsCheck(type) || IsRadio(type)) PaintBox(dc, w, s, background);
    else PaintPush(dc, w, s, background);
    SelectObject(dc, oldFont);
}

void SetPushed(HWND hwnd, ButtonState* s, bool pushed) {
    // Mouse moves call this again and again during a press; only a real change causes a redraw.
    if (s->pushed == pushed) return;
    s->pushed = pushed;
    Redraw(hwnd);
}

// Clears the other radio buttons in the group that GroupRange finds, from `first` up to but not
// including `last`. The button `hwnd` itself is left for Click to check.
void UncheckGroupPartners(HWND hwnd) {
    Window* w = Get(hwnd);
    Window* parent = w ? Get(w->parent) : nullptr;
    if (!parent) return;
    // A copy, because the messages sent below can run program code that changes the parent's list.
    // For the same reason each handle is looked up again before use.
    const std::vector<HWND> kids = parent->children;
    auto it = std::find(kids.begin(), kids.end(), hwnd);
    if (it == kids.end()) return;
    size_t first, last;
    GroupRange(kids, size_t(it - kids.begin()), &first, &last);
    for (size_t i = first; i < last; ++i) {
        Window* c = Get(kids[i]);
        if (!c) continue;
        // The class is tested before TypeOf, since the low style bits mean something else in other
        // control classes. Radio buttons that are not automatic are unchecked as well.
        if (c->hwnd == hwnd || !IsClass(c, kButtonClass) || !IsRadio(TypeOf(c))) continue;
        if (SendMessage(c->hwnd, BM_GETCHECK, 0, 0)) SendMessage(c->hwnd, BM_SETCHECK, 0, 0);
    }
}

// Shared end of a mouse click, a Space press and kButtonClick. The check state changes before
// BN_CLICKED goes out, so a parent that asks for it in its handler gets the new value. Types
// without automatic behaviour only notify.
void Click(HWND hwnd) {
    Window* w = Get(hwnd);
    ButtonState* s = StateOf(hwnd);
    if (!w || !s) return;
    switch (TypeOf(w)) {
        case BS_AUTOCHECKBOX:
            SendMessage(hwnd, BM_SETCHECK, s->check ? 0 : 1, 0);
            break;
        case BS_AUTO3STATE:
            // Steps through the states in a ring: 0, 1, 2 and back to 0.
            SendMessage(hwnd, BM_SETCHECK, (s->check + 1) % 3, 0);
            break;
        case BS_AUTORADIOBUTTON:
            UncheckGroupPartners(hwnd);
            // Unchecking the partners sends messages, and a handler may have destroyed this button
            // meanwhile; the test before NotifyParent is there for the same reason.
            if (IsWindow(hwnd)) SendMessage(hwnd, BM_SETCHECK, 1, 0);
            break;
    }
    if (IsWindow(hwnd)) NotifyParent(hwnd, BN_CLICKED);
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    // True only while the button has no state yet, so the dump function is installed before the
    // ControlState call below. It captures the handle rather than pointers and looks the window up
    // at each dump. It appends a member, comma first, to JSON already begun; the indeterminate
    // state is reported as not checked.
    if (!w->control) {
        w->dumpExtra = [hwnd](std::string& json) {
            Window* b = Get(hwnd);
            ButtonState* st = StateOf(hwnd);
            if (!b || !st) return;
            UINT type = TypeOf(b);
            if (IsCheck(type) || IsRadio(type))
                json += std::string(",\"checked\":") + (st->check == BST_CHECKED ? "true" : "false");
            else if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
                json += std::string(",\"default\":") + (type == BS_DEFPUSHBUTTON ? "true" : "false");
        };
    }
    ButtonState* s = ControlState<ButtonState>(w);
    UINT type = TypeOf(w);
    switch (message) {
        case WM_GETDLGCODE:
            if (type == BS_GROUPBOX) return DLGC_STATIC;
            if (IsRadio(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
            // Has to come before the IsPush test, which is true for the default button too.
            if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (IsPush(type)) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            return DLGC_BUTTON;
        case WM_SETFONT:
            s->font = HFONT(wParam);
            // lParam says whether the sender wants the new font shown at once.
            if (lParam) Redraw(hwnd);
            return 0;
        case WM_GETFONT:
            return s->font.v;
        case WM_SETTEXT: {
            // The default procedure stores the text first, so the repaint requested next shows the
            // new one.
            LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, FALSE);
            if (type == BS_GROUPBOX) {
                // The text sits on the parent's background.
                if (Window* p = Get(w->parent)) {
                    // A group box paints only the strip behind its present caption, so the end of
                    // a longer old one would stay on screen. Invalidating the area in the parent,
                    // with erasing, clears it.
                    RECT area = w->rect;
                    InvalidateRect(p->hwnd, &area, TRUE);
                }
            }
            return r;
        }
        case WM_ENABLE:
            // A button disabled in the middle of a press has to give the capture back, or the
            // mouse would stay tied to it. It does so only if it still holds the capture.
            if (!wParam && s->tracking) {
                s->tracking = false;
                if (GetCapture() == hwnd) ReleaseCapture();
            }
            // Set directly rather than through SetPushed, as the whole button is invalidated just
            // below anyway.
            s->pushed = false;
            s->spaceDown = false;
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // painting covers what it must
        case WM_PAINT:
            return PaintControl(hwnd, Paint);
        case WM_SETFOCUS:
            DialogFocusChanged(hwnd);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_KILLFOCUS:
            // Losing the focus abandons a press without a click. The button release or the Space
            // key-up that comes later finds the flags cleared and does not reach Click.
            if (s->tracking && GetCapture() == hwnd) ReleaseCapture();
            s->tracking = false;
            s->spaceDown = false;
            s->pushed = false;
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_NCHITTEST:
            // Group boxes answer this as well, which is why the mouse cases below hand their
            // messages on with PassMouseOn.
            return HTCLIENT;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (type == BS_GROUPBOX) {
                PassMouseOn(hwnd, message, wParam, lParam);
                return 0;
            }
            // Taking the focus runs handlers in this and other windows. If one of them destroys
            // the button or moves the focus elsewhere, the press is dropped before anything is
            // captured.
            if (GetFocus() != hwnd) SetFocus(hwnd);
            if (!IsWindow(hwnd) || GetFocus() != hwnd) return 0;
            SetCapture(hwnd);
            s->tracking = true;
            SetPushed(hwnd, s, true);
            // A double click also starts an ordinary press, so the second of two quick clicks
            // still counts. A radio button reports the double click in addition.
            if (message == WM_LBUTTONDBLCLK && IsRadio(type)) NotifyParent(hwnd, BN_DOUBLECLICKED);
            return 0;
        case WM_MOUSEMOVE:
            if (type == BS_GROUPBOX) {
                PassMouseOn(hwnd, message, wParam, lParam);
                return 0;
            }
            // The capture keeps these messages coming when the pointer is outside. On a button 80
            // wide, a move to x 90 draws it raised and one back to x 79 draws it pushed; x 80 is
            // already outside, as PtInRect leaves out the right edge.
            if (s->tracking) {
                POINT p = MAKEPOINT(lParam);
                RECT r;
                GetClientRect(hwnd, &r);
                SetPushed(hwnd, s, PtInRect(&r, p) != 0);
            }
            return 0;
        case WM_LBUTTONUP:
            if (type == BS_GROUPBOX) {
                PassMouseOn(hwnd, message, wParam, lParam);
                return 0;
            }
            // Without a press begun on this button a release means nothing, for instance when the
            // mouse went down elsewhere and was dragged here.
            if (s->tracking) {
                s->tracking = false;
                ReleaseCapture();
                POINT p = MAKEPOINT(lParam);
                RECT r;
                GetClientRect(hwnd, &r);
                bool inside = PtInRect(&r, p) != 0;
                SetPushed(hwnd, s, false);
                // Click comes last, after the capture is released and the button is drawn raised.
                // The parent's handler may open another window or destroy this one, so neither `s`
                // nor `w` is used after it.
                if (inside) Click(hwnd);
            }
            return 0;
        case WM_CANCELMODE:
            // Ends a mouse press without a click; a press held by Space is not touched.
            if (s->tracking) {
                s->tracking = false;
                ReleaseCapture();
                SetPushed(hwnd, s, false);
            }
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_SPACE && type != BS_GROUPBOX) {
                // Holding the key repeats WM_KEYDOWN, and spaceDown lets only the first one
                // through. Space is also ignored while the mouse holds the button, so that one
                // press cannot click twice.
                if (!s->spaceDown && !s->tracking) {
                    s->spaceDown = true;
                    SetPushed(hwnd, s, true);
                }
                return 0;
            }
            break;
        case WM_KEYUP:
            // Only a press that began here clicks. When Space went down in another window and the
            // focus then moved to this button, the key-up passes on to the default procedure.
            if (wParam == VK_SPACE && s->spaceDown) {
                s->spaceDown = false;
                SetPushed(hwnd, s, false);
                Click(hwnd);
                return 0;
            }
            break;
        case kButtonClick:
            // A click by message gets past the usual mouse and keyboard route, so disabled buttons
            // and group boxes have to be refused here.
            if (type == BS_GROUPBOX || (w->style & WS_DISABLED)) return 0;
            Click(hwnd);
            return 0;
        case BM_GETCHECK:
            return (IsCheck(type) || IsRadio(type)) ? s->check : 0;
        case BM_SETCHECK: {
            if (!IsCheck(type) && !IsRadio(type)) return 0;
            UINT want = wParam;
            // Brings any value into the range the type allows: 5 becomes checked, and 2 becomes
            // checked too unless the type has three states. Painting and Click rely on `check`
            // staying within 0 to 2.
            if (want > BST_INDETERMINATE) want = BST_CHECKED;
            if (want == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) want = BST_CHECKED;
            if (s->check != want) {
                s->check = want;
                Redraw(hwnd);
            }
            return 0;
        }
        case BM_GETSTATE:
            return s->check | (s->pushed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
        case BM_SETSTATE:
            // Changes the look only: no press begins, and the parent is not notified.
            SetPushed(hwnd, s, wParam != 0);
            return 0;
        case BM_SETSTYLE:
            // Replaces the low 16 bits, which hold the button's type and options, and keeps the
            // window flags above them. Style 0x50010001 with wParam 0 becomes 0x50010000, a
            // default button turned into an ordinary one. The type is read from the style each
            // time, so nothing else needs updating.
            w->style = (w->style & ~0xFFFFUL) | (wParam & 0xFFFF);
            if (lParam) Redraw(hwnd);
            return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

// Draws edge, face and bevel, and returns the rectangle inside the black edge, bevel included, for
// the caller to place the label in. For a button of 80 x 24 that is 1, 1, 79, 23, or 2, 2, 78, 22
// with the default button's second edge.
RECT plat::user::PaintPushFace(HDC dc, const RECT& r, bool isDefault, bool pressed) {
    COLORREF black = GetSysColor(COLOR_WINDOWFRAME), face = GetSysColor(COLOR_BTNFACE),
             light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    // The four sides each stop one pixel short of the corners, so the caller's background shows
    // there.
    FillSolid(dc, RECT{r.left + 1, r.top, r.right - 1, r.top + 1}, black);
    FillSolid(dc, RECT{r.left + 1, r.bottom - 1, r.right - 1, r.bottom}, black);
    FillSolid(dc, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, black);
    FillSolid(dc, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, black);
    RECT in = r;
    InflateRect(&in, -1, -1);
    if (isDefault) {
        Edge(dc, in, black, black);
        InflateRect(&in, -1, -1);
    }
    FillSolid(dc, in, face);
    if (pressed) {
        // A pressed face has one line of shadow at the top and left and no bevel, so it looks
        // sunken.
        FillSolid(dc, RECT{in.left, in.top, in.right, in.top + 1}, shadow);
        FillSolid(dc, RECT{in.left, in.top, in.left + 1, in.bottom}, shadow);
        return in;
    }
    // The raised edge is two pixels deep, but only one when the face is under 14 pixels high.
    int depth = (in.bottom - in.top >= 14) ? 2 : 1;
    for (int i = 0; i < depth; ++i) {
        // Each pass shortens the light lines by one more pixel, so light and shadow meet along a
        // slant. With a face from x 1 to 79, the first light line covers 1 to 77 and the first
        // shadow column is 78.
        FillSolid(dc, RECT{in.left, in.top + i, in.right - 1 - i, in.top + i + 1}, light);
        FillSolid(dc, RECT{in.left + i, in.top, in.left + i + 1, in.bottom - 1 - i}, light);
        FillSolid(dc, RECT{in.left + 1 + i, in.bottom - 1 - i, in.right, in.bottom - i}, shadow);
        FillSolid(dc, RECT{in.right - 1 - i, in.top + 1 + i, in.right - i, in.bottom}, shadow);
    }
    return in;
}

void plat::user::RegisterButtonClass() {
    // CS_DBLCLKS is what makes Windows-style double click messages arrive, which ButtonProc treats
    // as presses. The two redraw styles repaint the whole button on a change of size, as the label
    // and marks are centred in it.
    RegisterBuiltinClass(kButtonClass, ButtonProc, CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_PARENTDC);
}
