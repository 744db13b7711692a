// The 3-D controls library: gives a program's dialogs the three-dimensional
// look (a grey face, sunken edit boxes and lists, 3-D check boxes and radio
// buttons, frames in relief).
//
//     Ctl3dRegister(instance);      // at start
//     Ctl3dAutoSubclass(instance);  // every dialog made from now on is 3-D
//     ...
//     Ctl3dUnregister(instance);    // at the end
//
// Dialog procedures call Ctl3dColorChange on WM_SYSCOLORCHANGE.
#pragma once

#include <windows.h>

// Parts of a dialog that Ctl3dSubclassDlg makes 3-D (all of them here).
#define CTL3D_BUTTONS 0x0001
#define CTL3D_LISTBOXES 0x0002
#define CTL3D_EDITS 0x0004
#define CTL3D_COMBOS 0x0008
#define CTL3D_STATICTEXTS 0x0010
#define CTL3D_STATICFRAMES 0x0020
#define CTL3D_ALL 0xFFFF

BOOL Ctl3dRegister(HINSTANCE instance);
BOOL Ctl3dUnregister(HINSTANCE instance);
BOOL Ctl3dAutoSubclass(HINSTANCE instance);
BOOL Ctl3dColorChange();
BOOL Ctl3dSubclassDlg(HWND dialog, WORD parts);
BOOL Ctl3dSubclassDlgEx(HWND dialog, DWORD parts);
BOOL Ctl3dSubclassCtl(HWND control);
BOOL Ctl3dEnabled();
WORD Ctl3dGetVer();  // 2.31 as 0x0231
// The 3-D look's colours for a WM_CTLCOLOR the program answers itself.
HBRUSH Ctl3dCtlColorEx(UINT message, WPARAM wParam, LPARAM lParam);
