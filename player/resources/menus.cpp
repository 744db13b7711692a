// The player's three menus. Each is the item list of one popup; the main
// window puts the popups into its window menu under captions of its own, so
// no caption is declared here. The tab in each text separates the item from
// its command letter, and the spaces after the tab are part of the text.
#include <windows.h>

#include <iterator>

namespace {

const ResMenuItem kCdPlay[] = {
    {MF_STRING, 101, "&Play\t     P"},
    {MF_STRING, 102, "Pa&use\t     U"},
    {MF_STRING, 103, "&Stop\t     S"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, 104, "&Fast Foward\t     F"},
    {MF_STRING, 106, "&Rewind\t     R"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, 107, "&Next Song\t     N"},
    {MF_STRING, 109, "Pr&evious Track\t     E"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, 110, "S&can CD\t     C"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, 113, "E&xit\t     X"},
    {MF_SEPARATOR, 0, nullptr},
    // The time mode the item switches to; the main window rewrites this
    // text at creation and on every switch.
    {MF_STRING | MF_END, 315, "Elaspsed Time\t    T"},
};

const ResMenuItem kControl[] = {
    {MF_STRING, 122, "&Options\t     O"},
    {MF_STRING, 123, "Vo&lume\t     V"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, 130, "Track Names\t     K"},
    {MF_STRING, 127, "Pro&gram\t     G"},
    {MF_STRING, 126, "&Library\t     L"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, 125, "&Mini Window\t     M"},
};

const ResMenuItem kHelper[] = {
    {MF_STRING, 117, "&Tamboro &Help\t      H"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, 119, "&About Tamboro\t      A"},
};

}  // namespace

RESOURCES(player_menus) {
    AddMenuResource("CDPLAY", kCdPlay, std::size(kCdPlay));
    AddMenuResource("CONTROL", kControl, std::size(kControl));
    AddMenuResource("HELPER", kHelper, std::size(kHelper));
}

