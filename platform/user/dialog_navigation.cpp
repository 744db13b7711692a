// The order the dialog manager moves the focus in: Tab from stop to stop
// (a radio group one stop, reached at its checked button) and the arrow
// keys within a group, over what can take the focus only.
#include <algorithm>
#include <vector>

#include "user/controls.h"

using namespace plat::user;

bool plat::user::Usable(const Window* c) {
    return c && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED);
}

bool plat::user::IsRadioButton(const Window* c) {
    if (!c || !IsClass(c, kButtonClass)) return false;
    UINT type = c->style & 0x0F;
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

std::vector<HWND> plat::user::ChildList(HWND dialog) {
    Window* d = Get(dialog);
    return d ? d->children : std::vector<HWND>();
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> kids = ChildList(dialog);
    size_t n = kids.size();
    if (!n) return HWND();
    auto it = std::find(kids.begin(), kids.end(), control);
    bool found = it != kids.end();
    size_t at = found ? size_t(it - kids.begin()) : (previous ? 0 : n - 1);
    // A group of radio buttons is one stop, reached at its checked button
    // (asked at the moment of the Tab, so every way of checking counts);
    // with none checked, or the checked one disabled or hidden, at its tab
    // stop; with that one disabled too, at its first usable button, so the
    // group stays in reach. Leaving the group passes over its other buttons.
    size_t fromFirst = 0, fromLast = 0;
    if (found && IsRadioButton(Get(control))) GroupRange(kids, at, &fromFirst, &fromLast);
    for (size_t step = 1; step <= n; ++step) {
        size_t i = previous ? (at + n - step % n) % n : (at + step) % n;
        Window* c = Get(kids[i]);
        if (!Usable(c)) continue;
        if (!IsRadioButton(c)) {
            if (c->style & WS_TABSTOP) return kids[i];
            continue;
        }
        if (i >= fromFirst && i < fromLast) continue;
        size_t first, last;
        GroupRange(kids, i, &first, &last);
        bool stop = false, stopUsable = false;
        HWND checked, firstUsable;
        for (size_t k = first; k < last; ++k) {
            Window* r = Get(kids[k]);
            if (!IsRadioButton(r)) continue;
            bool usable = Usable(r);
            stop |= (r->style & WS_TABSTOP) != 0;
            stopUsable |= usable && (r->style & WS_TABSTOP);
            if (usable && !firstUsable) firstUsable = r->hwnd;
            if (usable && !checked && SendMessage(r->hwnd, BM_GETCHECK, 0, 0)) checked = r->hwnd;
        }
        if (!stop) continue;
        if (checked) return checked;
        if (c->style & WS_TABSTOP) return kids[i];
        if (!stopUsable) return firstUsable;
    }
    return found ? control : HWND();
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> kids = ChildList(dialog);
    auto it = std::find(kids.begin(), kids.end(), control);
    if (it == kids.end()) return HWND();
    size_t at = size_t(it - kids.begin());
    size_t first, last;
    GroupRange(kids, at, &first, &last);
    size_t n = last - first;
    for (size_t step = 1; step <= n; ++step) {
        size_t off = at - first;
        size_t i = first + (previous ? (off + n - step % n) % n : (off + step) % n);
        if (Usable(Get(kids[i]))) return kids[i];
    }
    return control;
}
