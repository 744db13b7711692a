// The loaded disc's records from its section of the settings file: the
// disc's texts (into DiscState), the track table (one 59-byte TrackRecord
// per track) and the program array (100 16-bit track numbers, the used ones
// followed by 0). Both blocks are moveable global memory, locked only while
// a function works on them, made by LoadDiscRecords and freed by
// FreeDiscRecords (the disc reset and the closing of the main window).
#pragma once

#include <windows.h>

#include <cstdint>

// "(" + "%2d" of the track + ") - " then the name, zero-padded.
struct TrackRecord {
    char text[59];
};
static_assert(sizeof(TrackRecord) == 59, "a track record is 59 bytes");

constexpr int TRACK_PREFIX_LENGTH = 7;  // the name starts at byte 7
constexpr int PROGRAM_SLOTS = 100;      // entries in the program array
constexpr int PROGRAM_MAX = 99;         // used entries at most; one 0 always follows

extern HGLOBAL trackTable;    // null while no disc is loaded or allocation failed
extern HGLOBAL programArray;  // likewise

// Fills discName, discAuthor, discCategory, discLocation, the track table,
// the program array and programCount from the disc section named discId.
// `window` owns the error boxes of a failed allocation. Needs discId and
// trackCount set; builds a block only when it does not exist yet.
void LoadDiscRecords(HWND window);

// Reads the disc's name, author, category, location and its track names
// again from the file into DiscState and the track table, as the load
// does (after its section was deleted, the face shows what the file holds
// now). Nothing without a track table.
void RereadDiscNames();

// Frees both blocks if they exist and forgets their handles.
void FreeDiscRecords();

// Parses a stored program text into `entries` (PROGRAM_SLOTS words, zeroed
// past the last used entry) and returns the number of entries. The text is
// taken two characters at a time; each pair (or the lone last character)
// reads as a decimal number, and 0 ends the program. An entry that names
// no track of the disc (below 1 or above `trackCount`) ends it too, so the
// transport never plays a track the disc does not have.
int ParseProgramText(const char* text, int32_t trackCount, uint16_t entries[PROGRAM_SLOTS]);

// The program entry at `index`, or 0 when there is none (no program array,
// an index past the array, or the end of the program).
uint16_t ProgramEntry(uint32_t index);

// Copies the text of the record of `track` (prefix and name) into `out`;
// an empty text when the track table is missing or the track is not on the
// disc.
void TrackRecordText(int32_t track, char* out, int size);
