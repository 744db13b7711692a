// The list box control (class "listbox"): a single-selection list of texts,
// sorted (LBS_SORT) or in the order given, with item data, vertical and
// horizontal scroll bars (WS_VSCROLL, WS_HSCROLL), and either whole rows
// only or, with LBS_NOINTEGRALHEIGHT, the height the template gives.
//
// The selection follows the items: inserting before it moves it down,
// deleting before it moves it up, deleting the selected item leaves none
// (as LB_RESETCONTENT does). LB_SETCURSEL with -1 removes the selection.
// The user selects with the mouse (a click, or dragging through the list),
// with the arrow, page, Home and End keys, or by typing an item's first
// letter; each change tells the parent LBN_SELCHANGE (with LBS_NOTIFY), a
// double click LBN_DBLCLK. LBN_SETFOCUS and LBN_KILLFOCUS are always sent.
// The wheel scrolls three rows a notch.
//
// The scroll bars are scroll-bar controls inside the list (they show only
// when the items do not fit), lying over its border, as the interface's do.
// The horizontal one follows LB_SETHORIZONTALEXTENT; a list with WS_HSCROLL
// that was given no extent takes its widest item's, so that long texts can
// always be scrolled into view.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "user/controls.h"

using namespace plat;
using namespace plat::user;

namespace {

constexpr int kBarSize = 17;   // SM_CXVSCROLL
constexpr int kWheelRows = 3;

// One row of the list. The index in the vector is the row number that the LB_ messages use, and
// data is a free value for the program, 0 until LB_SETITEMDATA sets it.
struct Item {
    std::string text;
    DWORD data = 0;
};

// The state of one list box, reached through the window's control pointer. Between messages top
// and xOffset stay within what the bars allow, because Layout, SetTop and Scroll clamp them.
struct ListState {
    HFONT font;
    std::vector<Item> items;
    // Index of the selected item, -1 for none. Insertions and deletions before it must shift it,
    // or the highlight would jump to another text.
    int sel = -1;
    int caret = 0;       // the item with the focus mark
    int top = 0;         // first row shown
    int xOffset = 0;     // pixels scrolled to the left
    int itemHeight = 0;  // 0: from the font
    int extent = 0;      // LB_SETHORIZONTALEXTENT
    int measured = 0;    // the extent in force (see MeasureExtent)
    HWND vbar;
    HWND hbar;
    bool vShown = false;
    bool hShown = false;
    bool tracking = false;
    // The font's metrics, measured once per font (every insertion lays the
    // list out, and a list may take thousands of items in a row).
    TEXTMETRIC metrics{};
    // Cleared only by WM_SETFONT; while it is set, FontMetrics answers from the stored copy
    // without touching a device context.
    bool metricsKnown = false;
};

// The class test has to come before the cast, since other controls keep other types behind the
// same pointer. Gives null when the window is gone or is not a list box.
ListState* StateOf(HWND hwnd) {
    Window* w = Get(hwnd);
    return (w && IsClass(w, kListBoxClass)) ? static_cast<ListState*>(w->control) : nullptr;
}

int Count(const ListState* s) { return (int)s->items.size(); }

// Measures on a screen DC, so it works outside painting too. The old font goes back into the DC
// before the DC is released.
TEXTMETRIC FontMetrics(ListState* s) {
    if (s->metricsKnown) return s->metrics;
    HDC dc = GetDC(HWND());
    HGDIOBJ old = SelectObject(dc, FontOr(s->font));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(HWND(), dc);
    s->metrics = tm;
    s->metricsKnown = true;
    return tm;
}

// A height set with LB_SETITEMHEIGHT wins over the font's. The result is at least 1, because
// FullRows and IndexAt divide by it.
int ItemHeight(ListState* s) {
    if (s->itemHeight > 0) return s->itemHeight;
    return std::max(1, FontMetrics(s).tmHeight);
}

int AverageWidth(ListState* s) { return std::max(1, FontMetrics(s).tmAveCharWidth); }

// The area the items use: the client area less the bars that show.
RECT ItemArea(const Window* w, const ListState* s) {
    RECT r{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    // A bar is 17 pixels wide but its last pixel lies on the border outside the client area, so it
    // takes only 16 from the items: a client width of 100 leaves 84.
    if (s->vShown) r.right = std::max(0, (int)r.right - (kBarSize - 1));
    if (s->hShown) r.bottom = std::max(0, (int)r.bottom - (kBarSize - 1));
    return r;
}

// Rows that fit completely; a cut-off one at the bottom does not count, so 50 pixels with 16-pixel
// rows give 3. A list lower than one row still reports 1, which keeps paging and MakeVisible
// moving.
int FullRows(const Window* w, ListState* s) {
    RECT a = ItemArea(w, s);
    return std::max(1, (int)(a.bottom - a.top) / ItemHeight(s));
}

// The largest first row that still fills the list: 10 items with 3 full rows give 7. It is 0 when
// everything fits, and it depends on the bars showing now.
int MaxTop(const Window* w, ListState* s) { return std::max(0, Count(s) - FullRows(w, s)); }

void ShowBar(HWND bar, bool show) {
    // Calls ShowWindow only when the state changes, as Layout runs on each insertion. SW_SHOWNA
    // shows the bar without activating it.
    if (bar && IsWindowVisible(bar) != show) ShowWindow(bar, show ? SW_SHOWNA : SW_HIDE);
}

// How wide the items are: what LB_SETHORIZONTALEXTENT said or, for a list
// with a horizontal scroll bar that was told nothing, the widest item (so
// long texts can be scrolled into view).
void MeasureExtent(Window* w, ListState* s) {
    s->measured = s->extent;
    // An extent set by the program, or a list without a horizontal bar, ends here and avoids
    // measuring all the texts.
    if (s->extent || !(w->style & WS_HSCROLL)) return;
    HDC dc = GetDC(HWND());
    HGDIOBJ old = SelectObject(dc, FontOr(s->font));
    int widest = 0;
    for (const Item& item : s->items) {
        SIZE sz{};
        GetTextExtentPoint(dc, item.text.c_str(), (int)item.text.size(), &sz);
        widest = std::max(widest, (int)sz.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(HWND(), dc);
    // Paint starts the text 2 pixels in, so the 4 extra pixels leave the same gap at the right
    // end. With no text to show the extent stays 0 and no bar appears.
    s->measured = widest ? widest + 4 : 0;
}

// Decides which bars show, places them and sets their ranges.
void Layout(HWND hwnd) {
    // Has to run after any change to the items, font, row height, extent or size, because the
    // bars, their ranges and the scroll offsets all follow from those.
    Window* w = Get(hwnd);
    ListState* s = StateOf(hwnd);
    if (!w || !s) return;
    MeasureExtent(w, s);
    int cw = w->client.right - w->client.left, ch = w->client.bottom - w->client.top;
    // Each bar takes room from the other, hence two passes. Take a 100 by 48 area with 16-pixel
    // rows, 3 items and a width of 120, with no bars yet: the first pass finds the rows fit and
    // shows the horizontal bar; the second has only 2 full rows left and shows the vertical one as
    // well.
    for (int pass = 0; pass < 2; ++pass) {
        s->vShown = s->vbar && Count(s) > FullRows(w, s);
        RECT a = ItemArea(w, s);
        s->hShown = s->hbar && s->measured > a.right - a.left;
    }
    // Clamped only now, since MaxTop depends on which bars were chosen. After deletions or a
    // taller window the old first row may lie too far down.
    s->top = std::max(0, std::min(s->top, MaxTop(w, s)));
    RECT a = ItemArea(w, s);
    int hRange = std::max(0, s->measured - (int)(a.right - a.left));
    s->xOffset = std::max(0, std::min(s->xOffset, hRange));
    // Over the border: the bar's outer edge is the list's border line.
    int bottomEdge = s->hShown ? ch - kBarSize + 2 : ch + 1;
    if (s->vbar) {
        // Starts at -1 to cover the top border line. With a client height of 100 and both bars
        // showing, this one ends before 85 and the horizontal one begins at 84, so they share one
        // line instead of leaving a gap.
        MoveWindow(s->vbar, cw - kBarSize + 1, -1, kBarSize, bottomEdge + 1, FALSE);
        SetScrollRange(s->vbar, SB_CTL, 0, MaxTop(w, s), FALSE);
        SetScrollPos(s->vbar, SB_CTL, s->top, TRUE);
        ShowBar(s->vbar, s->vShown);
    }
    if (s->hbar) {
        int rightEdge = s->vShown ? cw - kBarSize + 2 : cw + 1;
        MoveWindow(s->hbar, -1, ch - kBarSize + 1, rightEdge + 1, kBarSize, FALSE);
        SetScrollRange(s->hbar, SB_CTL, 0, hRange, FALSE);
        SetScrollPos(s->hbar, SB_CTL, s->xOffset, TRUE);
        ShowBar(s->hbar, s->hShown);
    }
    // Only marks the list for painting, so a run of insertions need not draw it each time.
    InvalidateRect(hwnd, nullptr, FALSE);
}

void Redraw(HWND hwnd) { RedrawControl(hwnd); }

// The one way to scroll vertically outside Layout and LB_RESETCONTENT: it clamps, so callers may
// pass a row before the first or past the last, and it does nothing when the row stays the same.
// It also keeps the bar's thumb in step.
void SetTop(HWND hwnd, Window* w, ListState* s, int top) {
    top = std::max(0, std::min(top, MaxTop(w, s)));
    if (top == s->top) return;
    s->top = top;
    if (s->vbar) SetScrollPos(s->vbar, SB_CTL, top, TRUE);
    Redraw(hwnd);
}

// Scrolls no further than needed: an item above the view becomes the first row, one below becomes
// the last full row. With 3 rows and top 0, index 5 sets top to 3, showing rows 3 to 5.
void MakeVisible(HWND hwnd, Window* w, ListState* s, int index) {
    if (index < 0) return;
    int rows = FullRows(w, s);
    if (index < s->top) SetTop(hwnd, w, s, index);
    else if (index >= s->top + rows) SetTop(hwnd, w, s, index - rows + 1);
}

// LBS_NOTIFY governs only these two codes. The focus codes go straight to NotifyParent and do not
// pass through here.
void Notify(HWND hwnd, Window* w, WORD code) {
    if ((code == LBN_SELCHANGE || code == LBN_DBLCLK) && !(w->style & LBS_NOTIFY)) return;
    NotifyParent(hwnd, code);
}

// The user chose `index`: select it, show it, tell the parent.
void UserSelect(HWND hwnd, Window* w, ListState* s, int index) {
    if (Count(s) == 0) return;
    // Clamping here lets the callers overshoot: Up on item 0 asks for -1 and stays on 0, and Page
    // Down near the end lands on the last item.
    index = std::max(0, std::min(index, Count(s) - 1));
    s->caret = index;
    MakeVisible(hwnd, w, s, index);
    // Choosing the selected item again sends no LBN_SELCHANGE, but the focus mark may have moved
    // and needs drawing.
    if (index == s->sel) {
        Redraw(hwnd);
        return;
    }
    s->sel = index;
    Redraw(hwnd);
    // Comes last, so that a parent asking for LB_GETCURSEL in answer already gets the new index.
    Notify(hwnd, w, LBN_SELCHANGE);
}

int IndexAt(Window* w, ListState* s, POINT p) {
    (void)w;
    // Points above the list need their own formula, because plain division rounds toward zero and
    // would put y = -1 on the first row. With 16-pixel rows, -1 to -16 give the row before top and
    // -17 the one before that. The result may lie outside the items, so callers check or clamp it.
    return s->top + (p.y >= 0 ? p.y / ItemHeight(s) : -1 - (-p.y - 1) / ItemHeight(s));
}

void Paint(HWND hwnd, HDC dc) {
    Window* w = Get(hwnd);
    ListState* s = StateOf(hwnd);
    if (!w || !s) return;
    HGDIOBJ oldFont = SelectObject(dc, FontOr(s->font));
    HBRUSH background = ControlColor(hwnd, dc, CTLCOLOR_LISTBOX);
    // Read after ControlColor, so that a text colour set there is kept for the unselected rows,
    // and before the loop changes it.
    COLORREF textColor = GetTextColor(dc);
    RECT area = ItemArea(w, s);
    FillRect(dc, &area, background);
    if (s->vShown && s->hShown) {
        int cw = w->client.right - w->client.left, ch = w->client.bottom - w->client.top;
        // The square where the two bars meet belongs to neither of them nor to the item area, so
        // it is filled here.
        FillSolid(dc, RECT{area.right, area.bottom, cw, ch}, GetSysColor(COLOR_BTNFACE));
    }
    bool enabled = !(w->style & WS_DISABLED);
    bool focused = GetFocus() == hwnd;
    int h = ItemHeight(s);
    // Guards the clip region, background mode and text colour, which RestoreDC puts back together.
    // The clip keeps a cut-off last row and long texts within the item area.
    SaveDC(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    SetBkMode(dc, TRANSPARENT);
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT | DT_NOCLIP;
    if (w->style & LBS_USETABSTOPS) format |= DT_EXPANDTABS;
    for (int i = s->top; i < Count(s); ++i) {
        int y = (i - s->top) * h;
        // Stops at the first row that starts below the area, so painting costs only the rows in
        // view however long the list is.
        if (y >= area.bottom) break;
        RECT row{area.left, y, area.right, y + h};
        bool selected = i == s->sel;
        if (selected) FillSolid(dc, row, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, !enabled ? GetSysColor(COLOR_GRAYTEXT)
                                  : selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColor);
        // The left edge moves with the horizontal scroll, while the right edge is pushed far out
        // so that the rectangle does not limit a long text; the clip region does that.
        RECT t{row.left + 2 - s->xOffset, row.top, row.right + 0x4000, row.bottom};
        DrawText(dc, s->items[size_t(i)].text.c_str(), -1, &t, format);
        if (focused && i == s->caret) DrawFocusRect(dc, &row);
    }
    // An empty list still has to show that it has the focus, so the mark goes where the first row
    // would be.
    if (focused && Count(s) == 0) {
        RECT row{area.left, 0, area.right, h};
        DrawFocusRect(dc, &row);
    }
    RestoreDC(dc, -1);
    SelectObject(dc, oldFont);
}

// Returns the row the item got, which LB_ADDSTRING and LB_INSERTSTRING pass on. An index out of
// range appends, and a null text is stored as an empty one.
int Insert(HWND hwnd, Window* w, ListState* s, int index, const char* text) {
    Item item;
    item.text = text ? text : "";
    if (index < 0 || index > Count(s)) index = Count(s);
    s->items.insert(s->items.begin() + index, item);
    // With item 2 selected, inserting at 1 or 2 makes it 3, and inserting at 3 leaves it. A
    // selection of -1 is below any index here and stays.
    if (s->sel >= index) ++s->sel;
    // The count already includes the new item, so the first item put into an empty list leaves the
    // mark at 0 instead of pushing it past the end.
    if (s->caret >= index && Count(s) > 1) ++s->caret;
    Layout(hwnd);
    (void)w;
    return index;
}

// Finds the first item that sorts after the text, ignoring case, so equal texts stay in the order
// they were added. It relies on the list being in order already, which LB_INSERTSTRING does not
// enforce.
int SortedIndex(const ListState* s, const char* text) {
    int i = 0;
    for (; i < Count(s); ++i)
        if (lstrcmpi(text ? text : "", s->items[size_t(i)].text.c_str()) < 0) break;
    return i;
}

// Searches from the item after `after`, wraps round and tries `after` itself last: with 5 items
// and after 3 the order is 4, 0, 1, 2, 3. An `after` out of range starts at item 0. Case is
// ignored; without `exact` the text need only match the beginning.
int Find(const ListState* s, int after, const char* text, bool exact) {
    int n = Count(s);
    if (!text || n == 0) return LB_ERR;
    size_t len = strlen(text);
    int start = (after < -1 || after >= n) ? -1 : after;
    for (int k = 1; k <= n; ++k) {
        int i = (start + k) % n;
        const std::string& t = s->items[size_t(i)].text;
        bool match = exact ? lstrcmpi(t.c_str(), text) == 0
                           : (t.size() >= len && strncasecmp(t.c_str(), text, len) == 0);
        if (match) return i;
    }
    return LB_ERR;
}

// Serves both the bars' messages and the Left and Right keys. `pos` matters only for the thumb
// codes, and codes not listed change nothing.
void Scroll(HWND hwnd, Window* w, ListState* s, bool vertical, UINT code, int pos) {
    if (vertical) {
        int rows = FullRows(w, s);
        int top = s->top;
        switch (code) {
            case SB_LINEUP: --top; break;
            case SB_LINEDOWN: ++top; break;
            // A page keeps one row of the old view for orientation, so 5 full rows move by 4; the
            // minimum of 1 keeps a one-row list moving.
            case SB_PAGEUP: top -= std::max(1, rows - 1); break;
            case SB_PAGEDOWN: top += std::max(1, rows - 1); break;
            case SB_THUMBTRACK: case SB_THUMBPOSITION: top = pos; break;
            case SB_TOP: top = 0; break;
            case SB_BOTTOM: top = MaxTop(w, s); break;
            default: return;
        }
        SetTop(hwnd, w, s, top);
        return;
    }
    RECT a = ItemArea(w, s);
    int range = std::max(0, s->measured - (int)(a.right - a.left));
    int step = AverageWidth(s);
    int x = s->xOffset;
    switch (code) {
        case SB_LINELEFT: x -= step; break;
        case SB_LINERIGHT: x += step; break;
        case SB_PAGELEFT: x -= (int)(a.right - a.left); break;
        case SB_PAGERIGHT: x += (int)(a.right - a.left); break;
        case SB_THUMBTRACK: case SB_THUMBPOSITION: x = pos; break;
        case SB_LEFT: x = 0; break;
        case SB_RIGHT: x = range; break;
        default: return;
    }
    // The horizontal offset is clamped here, as there is no counterpart to SetTop for it.
    x = std::max(0, std::min(x, range));
    if (x == s->xOffset) return;
    s->xOffset = x;
    if (s->hbar) SetScrollPos(s->hbar, SB_CTL, x, TRUE);
    Redraw(hwnd);
}

// Works out the target row and leaves the clamping, scrolling and notifying to UserSelect. Left
// and Right only scroll and keep the selection.
void KeyDown(HWND hwnd, Window* w, ListState* s, UINT vk) {
    if (Count(s) == 0) return;
    int rows = FullRows(w, s);
    int from = s->sel >= 0 ? s->sel : s->caret;
    bool none = s->sel < 0;
    int to;
    switch (vk) {
        // With nothing selected, the first Up or Down selects the item with the focus mark instead
        // of stepping past it.
        case VK_UP: to = none ? from : from - 1; break;
        case VK_DOWN: to = none ? from : from + 1; break;
        case VK_PRIOR: to = from - std::max(1, rows - 1); break;
        case VK_NEXT: to = from + std::max(1, rows - 1); break;
        case VK_HOME: to = 0; break;
        case VK_END: to = Count(s) - 1; break;
        case VK_LEFT:
            Scroll(hwnd, w, s, false, SB_LINELEFT, 0);
            return;
        case VK_RIGHT:
            Scroll(hwnd, w, s, false, SB_LINERIGHT, 0);
            return;
        default: return;
    }
    UserSelect(hwnd, w, s, to);
}

LRESULT ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    if (!w->control) {
        // The function keeps the handle and not the state, and looks the state up at each call, so
        // it writes nothing once the list is gone.
        w->dumpExtra = [hwnd](std::string& json) {
            ListState* st = StateOf(hwnd);
            if (!st) return;
            json += ",\"items\":[";
            for (size_t i = 0; i < st->items.size(); ++i) {
                if (i) json += ',';
                json += JsonString(st->items[i].text);
            }
            json += "],\"sel\":" + std::to_string(st->sel);
        };
    }
    ListState* s = ControlState<ListState>(w);
    switch (message) {
        case WM_CREATE: {
            // The list never paints over its own scroll bars.
            w->style |= WS_CLIPCHILDREN;
            // The bars are created without WS_VISIBLE; Layout shows them when needed. Without the
            // style the handle stays null, which is why each use of a bar tests it first.
            if (w->style & WS_VSCROLL)
                s->vbar = CreateWindow("scrollbar", "", WS_CHILD | SBS_VERT, 0, 0, kBarSize, kBarSize, hwnd,
                                       HMENU(), w->instance, nullptr);
            if (w->style & WS_HSCROLL)
                s->hbar = CreateWindow("scrollbar", "", WS_CHILD | SBS_HORZ, 0, 0, kBarSize, kBarSize, hwnd,
                                       HMENU(), w->instance, nullptr);
            Layout(hwnd);
            return 0;
        }
        case WM_SIZE:
            Layout(hwnd);
            return 0;
        case WM_GETDLGCODE:
            // Asks the dialog code to leave arrows and characters to the list; otherwise an arrow
            // key would move to another control.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFONT:
            s->font = HFONT(wParam);
            // Must be cleared before Layout, which would otherwise use the old font's row height.
            s->metricsKnown = false;
            Layout(hwnd);
            if (lParam) Redraw(hwnd);
            return 0;
        case WM_GETFONT:
            return s->font.v;
        case WM_NCPAINT:
            if ((w->style & WS_BORDER) && Control3D(hwnd)) {
                PaintSunkenBorder(w);
                return 0;
            }
            break;
        case WM_ERASEBKGND:
            // Reports the background as erased, since Paint fills the whole item area itself and
            // erasing first would flicker.
            return 1;
        case WM_PAINT:
            return PaintControl(hwnd, Paint);
        case WM_ENABLE:
            // The bars are windows of their own and do not follow the list's enabled state by
            // themselves.
            if (s->vbar) EnableWindow(s->vbar, wParam);
            if (s->hbar) EnableWindow(s->hbar, wParam);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_SETFOCUS:
            DialogFocusChanged(hwnd);
            Redraw(hwnd);
            NotifyParent(hwnd, LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            // Losing the focus ends a drag. The capture is released only if the list still holds
            // it, so that another window's capture is left alone.
            if (s->tracking && GetCapture() == hwnd) ReleaseCapture();
            s->tracking = false;
            Redraw(hwnd);
            NotifyParent(hwnd, LBN_KILLFOCUS);
            return 0;
        case WM_VSCROLL:
        case WM_HSCROLL:
            Scroll(hwnd, w, s, message == WM_VSCROLL, wParam, (int16_t)LOWORD(lParam));
            return 0;
        case WM_MOUSEWHEEL: {
            int delta = (int16_t)wParam;
            // A delta of 240 is 2 notches and moves 6 rows; one smaller than 120 still counts as a
            // full notch. A positive delta scrolls up.
            int notches = std::max(1, std::abs(delta) / 120);
            SetTop(hwnd, w, s, s->top + (delta > 0 ? -1 : 1) * notches * kWheelRows);
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (GetFocus() != hwnd) SetFocus(hwnd);
            // Changing the focus notifies the parent, which may destroy the list or move the focus
            // elsewhere, so both are checked before going on.
            if (!IsWindow(hwnd) || GetFocus() != hwnd) return 0;
            POINT p = MAKEPOINT(lParam);
            int index = IndexAt(w, s, p);
            if (index >= 0 && index < Count(s)) UserSelect(hwnd, w, s, index);
            // The second press of a double click goes through UserSelect first, so the selection
            // is right when LBN_DBLCLK is sent, and it starts no drag. Below the last item there
            // is no notification.
            if (message == WM_LBUTTONDBLCLK) {
                if (index >= 0 && index < Count(s)) Notify(hwnd, w, LBN_DBLCLK);
                return 0;
            }
            s->tracking = true;
            // With the capture, mouse moves keep arriving when the drag leaves the list, which is
            // what makes scrolling by dragging possible.
            SetCapture(hwnd);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (s->tracking && Count(s) > 0) {
                POINT p = MAKEPOINT(lParam);
                RECT a = ItemArea(w, s);
                int index;
                if (p.y < a.top) index = s->top - 1;  // above: scrolls up a row
                else if (p.y >= a.bottom) index = s->top + FullRows(w, s);
                else index = IndexAt(w, s, p);
                // Dragging below the list asks for the row after the last full one: with top 2 and
                // 3 rows that is 5, and MakeVisible then sets top to 3. Each mouse move scrolls at
                // most this one row, and the clamp stops it at the ends.
                index = std::max(0, std::min(index, Count(s) - 1));
                if (index != s->sel) UserSelect(hwnd, w, s, index);
            }
            return 0;
        case WM_LBUTTONUP:
            if (s->tracking) {
                s->tracking = false;
                if (GetCapture() == hwnd) ReleaseCapture();
            }
            return 0;
        case WM_CANCELMODE:
            if (s->tracking && GetCapture() == hwnd) ReleaseCapture();
            s->tracking = false;
            return 0;
        case WM_KEYDOWN:
            KeyDown(hwnd, w, s, wParam);
            return 0;
        case WM_CHAR: {
            char ch = (char)wParam;
            // Control characters such as Enter or Backspace are not searched for. The unsigned
            // cast keeps characters from 0x80 up from counting as negative.
            if ((unsigned char)ch < 0x20) return 0;
            char text[2] = {ch, 0};
            // Searching starts after the selection, so typing the same letter again goes on to the
            // next match. With no selection it starts one before the focus mark, so that the
            // marked item is tried first.
            int i = Find(s, s->sel >= 0 ? s->sel : s->caret - 1, text, false);
            if (i >= 0) UserSelect(hwnd, w, s, i);
            return 0;
        }

        case LB_ADDSTRING: {
            const char* text = FarPtrTo<const char>(lParam);
            int at = (w->style & LBS_SORT) ? SortedIndex(s, text) : Count(s);
            return Insert(hwnd, w, s, at, text);
        }
        case LB_INSERTSTRING: {
            // Indexes are read as signed 16-bit values, so 0xFFFF arrives as -1, which appends
            // here. An index equal to the count appends too, and LBS_SORT is not considered.
            int index = (int16_t)wParam;
            if (index > Count(s)) return LB_ERR;
            return Insert(hwnd, w, s, index, FarPtrTo<const char>(lParam));
        }
        case LB_DELETESTRING: {
            int index = (int16_t)wParam;
            if (index < 0 || index >= Count(s)) return LB_ERR;
            s->items.erase(s->items.begin() + index);
            if (s->sel == index) s->sel = -1;
            else if (s->sel > index) --s->sel;
            // An item deleted before the mark moves it up by one. If the marked item itself goes,
            // the mark stays on the one that follows, or steps back when it was the last.
            if (s->caret > index || s->caret >= Count(s)) s->caret = std::max(0, s->caret - 1);
            Layout(hwnd);
            return Count(s);
        }
        // Only the items and positions are reset; the font, the row height and the extent set by
        // the program stay.
        case LB_RESETCONTENT:
            s->items.clear();
            s->sel = -1;
            s->caret = 0;
            s->top = 0;
            s->xOffset = 0;
            Layout(hwnd);
            return 0;
        case LB_GETCOUNT:
            return Count(s);
        case LB_GETTEXT: {
            int index = (int16_t)wParam;
            char* buffer = FarPtrTo<char>(lParam);
            if (index < 0 || index >= Count(s) || !buffer) return LB_ERR;
            const std::string& t = s->items[size_t(index)].text;
            // The caller's buffer must hold the text and its terminating zero, one byte more than
            // LB_GETTEXTLEN reports.
            memcpy(buffer, t.c_str(), t.size() + 1);
            return (LRESULT)t.size();
        }
        case LB_GETTEXTLEN: {
            int index = (int16_t)wParam;
            if (index < 0 || index >= Count(s)) return LB_ERR;
            return (LRESULT)s->items[size_t(index)].text.size();
        }
        case LB_SETCURSEL: {
            int index = (int16_t)wParam;
            // Clearing with -1 also returns LB_ERR, so that result does not always mean failure.
            // The focus mark stays where it was.
            if (index < 0 || index >= Count(s)) {
                if (s->sel != -1) {
                    s->sel = -1;
                    Redraw(hwnd);
                }
                return LB_ERR;
            }
            // A selection made by the program sends no LBN_SELCHANGE; only UserSelect does.
            s->sel = index;
            s->caret = index;
            MakeVisible(hwnd, w, s, index);
            Redraw(hwnd);
            return index;
        }
        case LB_GETCURSEL:
            return s->sel;
        case LB_SETSEL:
            // Single selection: only the one item can be selected.
            return LB_ERR;
        case LB_GETSEL: {
            int index = (int16_t)wParam;
            if (index < 0 || index >= Count(s)) return LB_ERR;
            return index == s->sel ? 1 : 0;
        }
        case LB_GETSELCOUNT:
            return LB_ERR;
        case LB_SELECTSTRING: {
            int i = Find(s, (int16_t)wParam, FarPtrTo<const char>(lParam), false);
            if (i < 0) return LB_ERR;
            // Going through LB_SETCURSEL gives the same scrolling and painting, and returns the
            // index found.
            return SendMessage(hwnd, LB_SETCURSEL, (WPARAM)i, 0);
        }
        case LB_FINDSTRING:
            return Find(s, (int16_t)wParam, FarPtrTo<const char>(lParam), false);
        case LB_FINDSTRINGEXACT:
            return Find(s, (int16_t)wParam, FarPtrTo<const char>(lParam), true);
        case LB_GETTOPINDEX:
            return s->top;
        case LB_SETTOPINDEX: {
            int index = (int16_t)wParam;
            // An empty list accepts any index from 0 up, and SetTop turns it into 0. An index near
            // the end is accepted but clamped: 10 items with 3 full rows and index 9 give 7.
            if (index < 0 || (index >= Count(s) && Count(s) > 0)) return LB_ERR;
            SetTop(hwnd, w, s, index);
            return 0;
        }
        case LB_GETITEMDATA: {
            int index = (int16_t)wParam;
            if (index < 0 || index >= Count(s)) return LB_ERR;
            return (LRESULT)s->items[size_t(index)].data;
        }
        case LB_SETITEMDATA: {
            int index = (int16_t)wParam;
            if (index < 0 || index >= Count(s)) return LB_ERR;
            s->items[size_t(index)].data = (DWORD)lParam;
            return 0;
        }
        case LB_GETITEMRECT: {
            int index = (int16_t)wParam;
            RECT* r = FarPtrTo<RECT>(lParam);
            // The rectangle is in client coordinates and may lie outside the view: with top 4 and
            // 16-pixel rows, item 2 spans -32 to -16.
            if (index < 0 || index >= Count(s) || !r) return LB_ERR;
            RECT a = ItemArea(w, s);
            int h = ItemHeight(s);
            *r = RECT{a.left, (index - s->top) * h, a.right, (index - s->top + 1) * h};
            return 0;
        }
        case LB_GETITEMHEIGHT:
            return ItemHeight(s);
        case LB_SETITEMHEIGHT:
            // The height is in the low word of lParam, and 0 goes back to the font's height.
            s->itemHeight = std::max(0, (int)LOWORD(lParam));
            Layout(hwnd);
            return 0;
        case LB_GETHORIZONTALEXTENT:
            return s->extent;
        case LB_SETHORIZONTALEXTENT:
            // An extent of 0 makes a list with WS_HSCROLL measure its widest item again.
            s->extent = std::max(0, (int)wParam);
            Layout(hwnd);
            return 0;
        case LB_GETCARETINDEX:
            return s->caret;
        case LB_SETCARETINDEX: {
            int index = (int16_t)wParam;
            if (index < 0 || index >= Count(s)) return LB_ERR;
            // Moves only the mark, not the selection; the keys start from it only while nothing is
            // selected.
            s->caret = index;
            MakeVisible(hwnd, w, s, index);
            Redraw(hwnd);
            return 0;
        }
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

// Has to run before the first list box is created. CS_DBLCLKS is needed for LBN_DBLCLK, since
// MouseButton makes client-area double clicks only for classes with that style.
void plat::user::RegisterListBoxClass() {
    RegisterBuiltinClass(kListBoxClass, ListBoxProc, CS_GLOBALCLASS | CS_DBLCLKS);
}
