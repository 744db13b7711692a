// Resources declared in C++.
//
// A program describes its string table, menus, bitmaps and icons (and later
// its dialogs) in its own sources and hands them to the platform before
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

// Runs a block of resource declarations when the program starts.
struct ResourceRegistrar {
    explicit ResourceRegistrar(void (*declare)()) { declare(); }
};
#define RESOURCES(tag)                                                        \
    static void DeclareResources_##tag();                                     \
    static ResourceRegistrar resourceRegistrar_##tag(DeclareResources_##tag); \
    static void DeclareResources_##tag()
