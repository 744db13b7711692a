// Resources declared in C++.
//
// A program describes its string table, menus, bitmaps, icons and dialogs
// in its own sources and hands them to the platform before
// WinMain runs, with a RESOURCES block:
//
//     static const ResString strings[] = {{1, "Error registering window class"}};
//     static const ResMenuItem cdplay[] = {
//         {MF_STRING, 101, "&Play\t     P"},
//         {MF_SEPARATOR, 0, nullptr},
//         {MF_STRING | MF_END, 113, "E&xit\t     X"},
//     };
//     RESOURCES(player) {
//         AddStringTable(strings, std::size(strings));
//         AddMenuResource("CDPLAY", cdplay, std::size(cdplay));
//     }
//
// Names are texts ("CDPLAY") or numbers (MAKEINTRESOURCE(112)); text names
// are matched without regard to case, as the interface does.
#pragma once

#include <cstddef>

struct ResString {
    UINT id;
    const char* text;
};

// One menu item. MF_POPUP opens a nested level whose items follow it; the
// item carrying MF_END closes its level (the flat form of a menu template).
struct ResMenuItem {
    UINT flags;
    UINT id;
    const char* text;
};

// A picture in readable source form: `height` rows of `width` characters,
// each character looked up in the palette. For icons, a character missing
// from the palette (by convention '.') is transparent.
struct ResPaletteEntry {
    char key;
    COLORREF color;
};
struct ResPicture {
    int width;
    int height;
    const char* const* rows;
    const ResPaletteEntry* palette;
    size_t paletteCount;
};

void AddStringTable(const ResString* strings, size_t count);
void AddMenuResource(LPCSTR name, const ResMenuItem* items, size_t count);
void AddBitmapResource(LPCSTR name, const ResPicture& picture);
void AddIconResource(LPCSTR name, const ResPicture& picture);

// A dialog template. Positions and sizes are dialog units (see windows.h).
// Controls are listed in template order, which is also their tab order and
// their order for WS_GROUP. `cls` is "button", "static", "edit", "listbox"
// or "scrollbar" (or a registered class); `style` is the control's own
// styles (BS_, SS_, ES_, LBS_, SBS_) with its WS_ styles; WS_CHILD and
// WS_VISIBLE are added for every control. `id` -1 stands for "no id".
// For an SS_ICON static `text` is the icon's resource name (a text, or
// MAKEINTRESOURCE(124)).
//
//     static const ResDialogItem aboutItems[] = {
//         {1090, "button", BS_DEFPUSHBUTTON | WS_TABSTOP, 72, 57, 50, 14, "OK"},
//         {1145, "static", SS_ICON, 8, 8, 18, 20, MAKEINTRESOURCE(124)},
//     };
//     static const ResDialog about = {"CD PLAYER",
//         DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, "MS Sans Serif", 8,
//         0, 0, 188, 72, aboutItems, std::size(aboutItems)};
//     RESOURCES(about) { AddDialogResource("ABOUT", about); }
//
// Where the dialog opens: with DS_ABSALIGN at x, y on the screen; otherwise
// at x, y from the owner's client area -- except that a template leaving
// both at 0 (or with DS_CENTER) is centred over its owner, or on the screen
// when it has none, and always kept on the screen.
struct ResDialogItem {
    int id;
    const char* cls;
    DWORD style;
    int x, y, cx, cy;
    const char* text;
};
struct ResDialog {
    const char* caption;
    DWORD style;
    const char* fontName;  // null: the system font
    int pointSize;
    int x, y, cx, cy;
    const ResDialogItem* items;
    size_t count;
};
// The template and its items are the program's static data; they are used
// where they stand, so they must live as long as the program.
void AddDialogResource(LPCSTR name, const ResDialog& dialog);

// Runs a block of resource declarations when the program starts.
struct ResourceRegistrar {
    explicit ResourceRegistrar(void (*declare)()) { declare(); }
};
#define RESOURCES(tag)                                                        \
    static void DeclareResources_##tag();                                     \
    static ResourceRegistrar resourceRegistrar_##tag(DeclareResources_##tag); \
    static void DeclareResources_##tag()
