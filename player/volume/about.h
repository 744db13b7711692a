// The About dialog (template "ABOUT"): the version text between two copies
// of the program icon. The command handler runs it with
//     DialogBox(instance, ABOUT_TEMPLATE, mainWindow, AboutDialog);
// and the dialog's result is always 1.
#pragma once

#include <windows.h>

#define ABOUT_TEMPLATE "ABOUT"

// Control identifiers of the template.
constexpr int IDC_ABOUT_OK = 1090;
constexpr int IDC_ABOUT_ICON_LEFT = 1145;
constexpr int IDC_ABOUT_ICON_RIGHT = 1146;
constexpr int IDC_ABOUT_VERSION = 1121;
constexpr int IDC_ABOUT_RULE = 1147;

// The program icon, resource 124.
#define ABOUT_ICON MAKEINTRESOURCE(124)

BOOL AboutDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
