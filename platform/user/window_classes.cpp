// Window classes: registering, finding and reading them.
#include <cstring>

#include "user/core.h"

using namespace plat;
using namespace plat::user;

// Integer names become "#" plus the decimal value, so 32770 gives "#32770"; string names are
// lowercased, so "Edit" and "EDIT" share one entry. A null name counts as integer 0 and gives
// "#0".
std::string plat::user::ClassKey(const char* name) {
    if (IS_INTRESOURCE(name)) return "#" + std::to_string((uintptr_t)name);
    return kernel::LowerAscii(name);
}

// The table keeps ownership: the pointer dies once UnregisterClass erases the entry.
WindowClass* plat::user::FindClass(const char* name) {
    EnsureInit();
    auto it = C().classes.find(ClassKey(name));
    return it == C().classes.end() ? nullptr : it->second.get();
}

// ---- Classes -----------------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* wc) {
    EnsureInit();
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
    std::string key = ClassKey(wc->lpszClassName);
    // A name already taken, even in another letter case, is refused and the first registration
    // stays as it was.
    if (C().classes.count(key)) return 0;
    auto cls = std::make_unique<WindowClass>();
    // The name keeps the caller's spelling for GetClassName, while the key is folded for lookup.
    // An integer name has no text to copy, so its key stands in.
    cls->name = IS_INTRESOURCE(wc->lpszClassName) ? key : wc->lpszClassName;
    cls->style = wc->style;
    cls->proc = wc->lpfnWndProc;
    cls->clsExtra = wc->cbClsExtra;
    cls->wndExtra = wc->cbWndExtra;
    cls->instance = wc->hInstance;
    cls->icon = wc->hIcon;
    cls->cursor = wc->hCursor;
    cls->background = wc->hbrBackground;
    // An integer menu name is no readable address, so only real strings are copied.
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) cls->menuName = wc->lpszMenuName;
    cls->builtin = false;
    C().classes[key] = std::move(cls);
    return GlobalAddAtom(IS_INTRESOURCE(wc->lpszClassName) ? key.c_str() : wc->lpszClassName);
}

void plat::user::RegisterBuiltinClass(const char* name, WNDPROC proc, UINT style, int wndExtra) {
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = wndExtra;
    wc.lpszClassName = name;
    RegisterClass(&wc);
    // RegisterClass stores builtin as false, so the mark, which makes UnregisterClass refuse the
    // class, can only be set afterwards.
    if (WindowClass* cls = FindClass(name)) cls->builtin = true;
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
    EnsureInit();
    std::string key = ClassKey(className);
    auto it = C().classes.find(key);
    if (it == C().classes.end() || it->second->builtin) return FALSE;
    bool used = false;
    WindowClass* cls = it->second.get();
    // Windows point straight at their class, so erasing it under a live window would leave that
    // pointer dangling. Windows already marked destroyed do not count.
    C().windows.ForEach([&](uint16_t, Window* w) { used |= (!w->destroyed && w->cls == cls); });
    if (used) return FALSE;
    C().classes.erase(it);
    return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* wc) {
    WindowClass* cls = FindClass(className);
    if (!cls || !wc) return FALSE;
    wc->style = cls->style;
    wc->lpfnWndProc = cls->proc;
    wc->cbClsExtra = cls->clsExtra;
    wc->cbWndExtra = cls->wndExtra;
    wc->hInstance = cls->instance;
    wc->hIcon = cls->icon;
    wc->hCursor = cls->cursor;
    wc->hbrBackground = cls->background;
    wc->lpszMenuName = nullptr;
    // This points into the table's own string, valid only while the class stays registered.
    wc->lpszClassName = cls->name.c_str();
    return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int size) {
    Window* w = Get(hwnd);
    if (!w || !buffer || size <= 0) return 0;
    // At most size - 1 characters are copied: "Button" with size 4 gives "But" and returns 3.
    lstrcpyn(buffer, w->cls->name.c_str(), size);
    return lstrlen(buffer);
}

WORD GetClassWord(HWND hwnd, int index) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    switch (index) {
        case GCW_HBRBACKGROUND: return w->cls->background.v;
        case GCW_HCURSOR: return w->cls->cursor.v;
        case GCW_HICON: return w->cls->icon.v;
        case GCW_STYLE: return w->cls->style;
    }
    return 0;
}

LONG GetClassLong(HWND hwnd, int index) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    if (index == GCL_WNDPROC) return WndProcToLong(w->cls->proc);
    // All other indices share the 16-bit read, widened here; unknown ones give 0.
    return GetClassWord(hwnd, index);
}

