// The 3-D controls library. Registering a program and asking for
// auto-subclassing turns the 3-D look on for every dialog made afterwards;
// the look itself is drawn by the dialog manager and the controls in
// platform/user. Without registration dialogs keep the plain look.
//
// One process runs one program, so the registered instances are simply
// counted: the look stays on while any instance that asked for
// auto-subclassing is registered.
#include <ctl3d.h>

#include <algorithm>
#include <vector>

#include "user/user.h"

namespace {

struct Registration {
    HINSTANCE instance;
    bool autoSubclass = false;
};

std::vector<Registration>& Registrations() {
    static std::vector<Registration> r;
    return r;
}

Registration* Find(HINSTANCE instance) {
    for (auto& r : Registrations())
        if (r.instance == instance) return &r;
    return nullptr;
}

void Update() {
    bool on = false;
    for (auto& r : Registrations()) on |= r.autoSubclass;
    plat::user::SetAutoSubclass3D(on);
}

}  // namespace

BOOL Ctl3dRegister(HINSTANCE instance) {
    if (!Find(instance)) Registrations().push_back(Registration{instance, false});
    return TRUE;
}

BOOL Ctl3dUnregister(HINSTANCE instance) {
    auto& v = Registrations();
    auto it = std::remove_if(v.begin(), v.end(), [&](const Registration& r) { return r.instance == instance; });
    bool found = it != v.end();
    v.erase(it, v.end());
    Update();
    return found;
}

BOOL Ctl3dAutoSubclass(HINSTANCE instance) {
    Registration* r = Find(instance);
    if (!r) return FALSE;
    r->autoSubclass = true;
    Update();
    return TRUE;
}

BOOL Ctl3dColorChange() {
    plat::user::Refresh3DLook();
    return TRUE;
}

BOOL Ctl3dSubclassDlg(HWND dialog, WORD) {
    if (Registrations().empty()) return FALSE;
    return plat::user::Set3DLook(dialog, true);
}

BOOL Ctl3dSubclassDlgEx(HWND dialog, DWORD parts) { return Ctl3dSubclassDlg(dialog, (WORD)parts); }

BOOL Ctl3dSubclassCtl(HWND control) {
    // A control is drawn 3-D when its dialog is; give the look to the dialog.
    if (Registrations().empty()) return FALSE;
    return plat::user::Set3DLook(GetParent(control), true);
}

BOOL Ctl3dEnabled() { return TRUE; }

WORD Ctl3dGetVer() { return 0x0231; }

HBRUSH Ctl3dCtlColorEx(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_CTLCOLOR) return HBRUSH();
    return plat::user::ColorFor3D(HDC(wParam), HIWORD(lParam));
}
