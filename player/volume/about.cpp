// The About dialog: its template and its procedure.
#include "volume/about.h"

#include <ctl3d.h>

#include <iterator>

namespace {

const ResDialogItem aboutItems[] = {
    {IDC_ABOUT_OK, "button", BS_DEFPUSHBUTTON | WS_TABSTOP, 72, 57, 50, 14, "OK"},
    {IDC_ABOUT_ICON_LEFT, "static", SS_ICON, 8, 8, 18, 20, ABOUT_ICON},
    {IDC_ABOUT_ICON_RIGHT, "static", SS_ICON, 159, 8, 18, 20, ABOUT_ICON},
    {IDC_ABOUT_VERSION, "static", SS_CENTER, 58, 20, 73, 8, "Version 1.1  Tamboro"},
    {IDC_ABOUT_RULE, "static", SS_BLACKFRAME, 0, 53, 187, 1, ""},
};

const ResDialog aboutTemplate = {
    "CD PLAYER", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, "MS Sans Serif", 8,
    0, 0, 188, 72, aboutItems, std::size(aboutItems)};

}  // namespace

RESOURCES(about) { AddDialogResource(ABOUT_TEMPLATE, aboutTemplate); }

BOOL AboutDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_SYSCOLORCHANGE:
            Ctl3dColorChange();
            return 0;
        case WM_INITDIALOG:
            return TRUE;  // the dialog manager gives the focus to OK
        case WM_COMMAND:
            // OK, or the cancel command (Esc, and Close in the window menu).
            if (wParam == IDC_ABOUT_OK || wParam == IDCANCEL) EndDialog(dialog, 1);
            return 0;
    }
    return 0;
}
