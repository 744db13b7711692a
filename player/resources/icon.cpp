// The player's icon (124), 32 x 32: a compact disc -- a silver disc with a
// black rim, a pale hub round the hole, a bright shine with rainbow edges
// across it and a softer one crossing it -- with a pair of red quavers in
// front. '.' is not in the palette, so it is transparent: the hole and the
// corners show what lies behind the icon.
#include <windows.h>

#include <iterator>

namespace {

const ResPaletteEntry kPalette[] = {
    {'K', RGB(0, 0, 0)},        // rim and outlines
    {'G', RGB(128, 128, 128)},  // edges of the hub and of the hole
    {'L', RGB(192, 192, 192)},  // the silver of the disc
    {'H', RGB(224, 224, 224)},  // the clear hub, the soft part of the shine
    {'W', RGB(255, 255, 255)},  // the bright shine, glints on the notes
    {'C', RGB(0, 255, 255)},    // rainbow edges of the shine
    {'Y', RGB(255, 255, 0)},
    {'R', RGB(255, 0, 0)},      // the notes
};

const char* const kIconRows[] = {
    "..............KKKK..............",
    "..........KKKKLLLLKKKK..........",
    "........KKCCLLLLLLLLLLKK........",
    ".......KHHCCLLLLLLLLLLLLK.......",
    ".....KKWHHHCLLLLLLLLLLLLHKK.....",
    "....KWWWWHHCCLLLLLLLLLLLHHHK....",
    "....KWWWWHHHCLLLLLLLLLLHHHHK....",
    "...KWWWWWWHHCLLLLLLLLLHHHHHHK...",
    "..KHHWWWWWWHHCLLLLLLLHHHHHLLLK..",
    "..KHHHHWWWWHHGGGGGGLLHHHHLLLLK..",
    ".KYYHHHHWWWGGHHHHHHGGHHHLLLLLLK.",
    ".KYYYYHHHHGGHHHHHHHHGGLLLLLLLLK.",
    ".KLLLYYYHHGHHHGGGGHHHGLLLLLLLLK.",
    ".KLLLLLLYGHHHG....GHHHGLLLLLLLK.",
    "KLLLLLLLLGHHG......GHHGLLLLLLLLK",
    "KLLLLLLLLGHHG......GHHGLLLLLLLLK",
    "KLLLLLLLLGHHG......KKKKKKKKKKKLK",
    "KLLLLLLLLGHHG......KRRRRRRRRRKLK",
    ".KLLLLLLLGHHHG....GKRRRRRRRRRKK.",
    ".KLLLLLLLLGHHHGGGGHKRRKKKKKRRKK.",
    ".KLLLLLLLLGGHHHHHHHKRRKLLLKRRKK.",
    ".KLLLLLLHHHGGHHHHHHKRRKLLLKRRKK.",
    "..KLLLLHHHHLLGGGGGGKRRKLLLKRRK..",
    "..KLLLHHHHHLLLLLLKKKRRKLLLKRRK..",
    "...KHHHHHHLLLLLLKKRRRRKKKRRRRK..",
    "....KHHHHLLLLLLLKRWRRRKKRWRRRK..",
    "....KHHHLLLLLLLLKRRRRRKKRRRRRK..",
    ".....KKHLLLLLLLLKKRRRKKKKRRRKK..",
    ".......KLLLLLLLLLKKKKKHHKKKKK...",
    "........KKLLLLLLLLLLCCKK........",
    "..........KKKKLLLLKKKK..........",
    "..............KKKK..............",
};

}  // namespace

RESOURCES(player_icon) {
    AddIconResource(MAKEINTRESOURCE(124), ResPicture{32, 32, kIconRows, kPalette, std::size(kPalette)});
}

