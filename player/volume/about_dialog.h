// The About dialog (resource "ABOUT").
#pragma once

#include <windows.h>

void RunAboutDialog(HWND owner);
