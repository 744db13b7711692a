// The dialog item functions (texts, numbers, check marks, messages by
// id), and the helpers the built-in controls share: notifying the parent,
// radio groups, redrawing, the sunken border.
#include <functional>
#include <string>
#include <vector>

#include "user/controls.h"

using namespace plat;
using namespace plat::user;

void plat::user::NotifyParent(HWND control, WORD code) {
    Window* w = Get(control);
    // Windows without WS_CHILD notify nobody. For a child, lParam carries the control's handle in
    // its low word and the code in its high word.
    if (!w || !(w->style & WS_CHILD)) return;
    SendMessage(w->parent, WM_COMMAND, (WPARAM)w->id, MAKELPARAM(control.v, code));
}

// Yields the half-open range [first, last) around at, which must be a valid index. It walks back
// to the nearest WS_GROUP window or index 0, then forward to the next WS_GROUP window or the end.
// With WS_GROUP on 0 and 3 of five children, at = 1 gives 0 and 3.
void plat::user::GroupRange(const std::vector<HWND>& kids, size_t at, size_t* first, size_t* last) {
    auto starts = [&](size_t i) {
        Window* c = Get(kids[i]);
        return c && (c->style & WS_GROUP);
    };
    *first = at;
    while (*first > 0 && !starts(*first)) --*first;
    *last = at + 1;
    while (*last < kids.size() && !starts(*last)) ++*last;
}

void plat::user::RedrawControl(HWND control) {
    InvalidateRect(control, nullptr, FALSE);
    // If an ancestor still has an update region pending, the control is only left invalid and no
    // immediate paint is forced.
    for (Window* p = Get(control); p && (p->style & WS_CHILD);) {
        p = Get(p->parent);
        if (p && !p->update.Empty()) return;
    }
    UpdateWindow(control);
}

HFONT plat::user::FontOr(HFONT font) { return font ? font : SystemFont(); }

void plat::user::PaintSunkenBorder(Window* w) {
    HDC dc = WindowDC(w, false);
    if (!dc) return;
    // The window's rectangle is shifted to start at 0,0, keeping only its width and height.
    RECT r{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    Edge(dc, r, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_BTNFACE));
    ReleaseWindowDC(dc);
}

void SetDlgItemText(HWND dialog, int id, LPCSTR text) { SetWindowText(GetDlgItem(dialog, id), text); }

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
    if (buffer && size > 0) buffer[0] = 0;
    return GetWindowText(GetDlgItem(dialog, id), buffer, size);
}

void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    char text[16];
    // Only the low 16 bits count when signed, so 65535 is written as -1.
    if (isSigned) snprintf(text, sizeof text, "%d", (int)(int16_t)value);
    else snprintf(text, sizeof text, "%u", (unsigned)value);
    SetDlgItemText(dialog, id, text);
}

// Zero is returned for failure as well as for a real 0; only translated tells them apart.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated) *translated = FALSE;
    HWND control = GetDlgItem(dialog, id);
    if (!control) return 0;
    char text[64];
    GetWindowText(control, text, sizeof text);
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (isSigned && *p == '-') {
        negative = true;
        ++p;
    }
    if (!isdigit((unsigned char)*p)) return 0;
    long value = 0;
    while (isdigit((unsigned char)*p)) {
        value = value * 10 + (*p - '0');
        // Checking after each digit keeps value at 655359 or less, so a long digit string cannot
        // overflow it.
        if (value > 65535) return 0;
        ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    if (*p) return 0;
    if (negative) value = -value;
    // "40000" passes as unsigned but fails as signed, while "-32768" is accepted.
    if (isSigned ? (value < -32768 || value > 32767) : value > 65535) return 0;
    if (translated) *translated = TRUE;
    return (UINT)value;
}

void CheckDlgButton(HWND dialog, int id, UINT check) {
    SendMessage(GetDlgItem(dialog, id), BM_SETCHECK, (WPARAM)check, 0);
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND b = GetDlgItem(dialog, id);
    return b ? (UINT)SendMessage(b, BM_GETCHECK, 0, 0) : 0;
}

void CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    // Both end ids are included and missing ones are skipped; a checkId outside the range clears
    // every button found.
    for (int id = firstId; id <= lastId; ++id)
        if (HWND b = GetDlgItem(dialog, id)) SendMessage(b, BM_SETCHECK, id == checkId ? 1 : 0, 0);
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessage(control, message, wParam, lParam) : 0;
}
