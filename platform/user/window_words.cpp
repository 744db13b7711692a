// Window words and procedures (subclassing), and window texts.
#include <cstring>

#include "user/core.h"

using namespace plat;
using namespace plat::user;

// ---- Window words and procedures -------------------------------------------------

LONG WndProcToLong(WNDPROC proc) {
    // Tokens start at 0x10000, which leaves 0 free to mean no procedure.
    if (!proc) return 0;
    auto& t = C().procTokens;
    // A known procedure gets its earlier token back, so equal procedures compare equal as LONGs.
    // The token is the slot number plus 0x10000, so slots must never move.
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == proc) return LONG(0x10000 + i);
    t.push_back(proc);
    return LONG(0x10000 + t.size() - 1);
}

WNDPROC LongToWndProc(LONG value) {
    auto& t = C().procTokens;
    // Reverses WndProcToLong: 0x10002 gives slot 2. Values below the base or past the last slot
    // give null.
    if (value < 0x10000) return nullptr;
    size_t i = size_t(value - 0x10000);
    return i < t.size() ? t[i] : nullptr;
}

// The window's extra bytes, read and written as 16- or 32-bit values.
template <class T>
static bool ReadExtra(const Window* w, int index, T* value) {
    // The whole value must fit: with 4 extra bytes a LONG fits only at index 0, a WORD at 0 to 2.
    // On failure the value is left untouched, so callers preset it to 0.
    if (index < 0 || size_t(index) + sizeof(T) > w->extraBytes.size()) return false;
    memcpy(value, &w->extraBytes[size_t(index)], sizeof(T));
    return true;
}

// The type of the value sets how many bytes are written; a write that does not fit is dropped
// silently.
template <class T>
static void WriteExtra(Window* w, int index, T value) {
    if (index >= 0 && size_t(index) + sizeof(T) <= w->extraBytes.size())
        memcpy(&w->extraBytes[size_t(index)], &value, sizeof(T));
}

LONG GetWindowLong(HWND hwnd, int index) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    switch (index) {
        case GWL_WNDPROC: return WndProcToLong(w->proc);
        case GWL_STYLE: return (LONG)w->style;
        case GWL_EXSTYLE: return (LONG)w->exStyle;
    }
    LONG v = 0;
    ReadExtra(w, index, &v);
    return v;
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    // Read before anything changes. For GWL_WNDPROC this is a token, which can be passed back
    // later to restore the procedure.
    LONG old = GetWindowLong(hwnd, index);
    switch (index) {
        case GWL_WNDPROC:
            // A value that is no known token leaves the current procedure in place.
            if (WNDPROC p = LongToWndProc(value)) w->proc = p;
            return old;
        case GWL_STYLE: w->style = (DWORD)value; w->frameDirty = true; return old;
        case GWL_EXSTYLE: w->exStyle = (DWORD)value; return old;
    }
    WriteExtra(w, index, value);
    return old;
}

WORD GetWindowWord(HWND hwnd, int index) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    switch (index) {
        case GWW_ID: return (WORD)w->id;
        case GWW_HINSTANCE: return w->instance.v;
        case GWW_HWNDPARENT: return GetParent(hwnd).v;
    }
    WORD v = 0;
    ReadExtra(w, index, &v);
    return v;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    WORD old = GetWindowWord(hwnd, index);
    // Of the named indices only the id can be set; the others are negative, so WriteExtra ignores
    // them.
    if (index == GWW_ID) w->id = value;
    else WriteExtra(w, index, value);
    return old;
}

// Works on the plain pointer, without tokens. The caller keeps the result to forward messages
// through CallWindowProc and to undo the change.
WNDPROC SubclassWindow(HWND hwnd, WNDPROC proc) {
    Window* w = Get(hwnd);
    if (!w || !proc) return nullptr;
    WNDPROC old = w->proc;
    w->proc = proc;
    return old;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    return proc(hwnd, message, wParam, lParam);
}

// ---- Texts ---------------------------------------------------------------------------

void SetWindowText(HWND hwnd, LPCSTR text) { SendMessage(hwnd, WM_SETTEXT, 0, FarPtr(text ? text : "")); }

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
    if (!Get(hwnd) || !buffer || size <= 0) return 0;
    // Leaves an empty string if the window's procedure writes nothing for WM_GETTEXT.
    buffer[0] = 0;
    return (int)SendMessage(hwnd, WM_GETTEXT, (WPARAM)size, FarPtr(buffer));
}

int GetWindowTextLength(HWND hwnd) {
    // Asking by message lets a subclass procedure answer for the window.
    return Get(hwnd) ? (int)SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0) : 0;
}

