// The player's string table.
#include <windows.h>

#include <iterator>

namespace {

// Holds the player's error, status and tip texts, each loaded by its number and not by its place
// in the list. The numbers are tied to other code: the status panel's layout starts the status at
// 11, and the hover tips subtract 6 from a face record's index to reach 22 to 34. Gaps such as 6
// and 21 do no harm.
const ResString strings[] = {
    {1, "Error registering window class"},
    {2, "Window creation failed!"},
    {3, "Unable to open CD Audio Device.  Please Make Sure CD is inserted corrected or no other "
        "program is currently playing the CD."},
    {4, "Unable To Continue or  Begin Playing CD"},
    {5, "Tamboro is already running"},
    {7, "Hardware does not have audio adjust ability."},
    {8, "Failure to stop CD player."},
    {9, "Failure to close CD Device."},
    {10, "Only up to 99 entries allowed."},
    // The status texts.
    {11, "Stopped"},
    {12, "Playing"},
    {13, "Paused"},
    {14, "Fast Foward"},
    {15, "Rewinding"},
    {16, "Next Track"},
    {17, "Previous Track"},
    {18, "Scanning"},
    {19, "Unable to open the \"tamboro.ini\" file."},
    {20, "Unable to allocate needed memory."},
    // The mini layout's tips, one for each picture button (record - 6).
    {22, "Play CD"},
    {23, "Pause CD"},
    {24, "Stop CD"},
    {25, "Fast Foward"},
    {26, "Rewind"},
    {27, "Next Track"},
    {28, "Previous Track"},
    {29, "Scan CD"},
    {30, "Mini/Max Screen"},
    {31, "Volume Increase"},
    {32, "Volume Decrease"},
    {33, "Track Names"},
    {34, "Time Display"},
};

}  // namespace

RESOURCES(player_strings) {
    // The count comes from the array itself, so adding a row needs no other change.
    AddStringTable(strings, std::size(strings));
}
