#include "library/disc_records.h"

#include <cstring>

#include "library/settings_file.h"
#include "playback/cd_device.h"
#include "playback/disc_state.h"

HGLOBAL trackTable;
HGLOBAL programArray;

namespace {

// A number as the program text writes it: leading spaces and tabs, an
// optional sign, then digits up to the first character that is not one;
// no digit gives 0.
int ReadNumber(const char* p, int length) {
    int i = 0;
    while (i < length && (p[i] == ' ' || p[i] == '\t')) ++i;
    bool negative = false;
    if (i < length && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
    int value = 0;
    while (i < length && p[i] >= '0' && p[i] <= '9') value = value * 10 + (p[i++] - '0');
    return negative ? -value : value;
}

void ErrorBox(HWND window, LPCSTR text) {
    MessageBox(window, text, "Error", MB_OK | MB_ICONSTOP);
}

// The file holds the disc's names once the user stored them: the names
// dialog's OK always writes `name`, and from then on every name comes from
// the file (an empty `name` included). Until then the disc's own names
// (its CD-TEXT) are in force, also when its section was made by other
// stores (a program, the options, the volume settings), which would
// otherwise take away names the user saw and never changed; where the
// disc carries no text, the file's own read stands, as for any disc.
bool FileHoldsNames() {
    // Two reads with different defaults agree only when the key exists.
    char a[4], b[4];
    ReadSettingText(discState.discId, "name", "#a", a, sizeof a);
    ReadSettingText(discState.discId, "name", "#b", b, sizeof b);
    return std::strcmp(a, b) == 0;
}

// The disc's own text (`track` 0: the disc's), else the file's `key` read
// with `fallback` as its default; the number of characters delivered.
int ReadName(bool fromFile, DWORD what, DWORD track, LPCSTR key, LPCSTR fallback, LPSTR out,
             int size) {
    if (!fromFile && QueryCdText(deviceId, what, track, out, size) && out[0]) return lstrlen(out);
    return ReadSettingText(discState.discId, key, fallback, out, size);
}

// The disc's name and author.
int ReadDiscTexts(bool fromFile) {
    DiscState& s = discState;
    ReadName(fromFile, MCI_CDA_INFO_PERFORMER, 0, "author", "", s.discAuthor, DISC_TEXT_MAX + 1);
    return ReadName(fromFile, MCI_CDA_INFO_TITLE, 0, "name", "Untitled", s.discName,
                    DISC_TEXT_MAX + 1);
}

void LoadTrackTable(int nameLength, bool fromFile) {
    DiscState& s = discState;
    LPSTR table = (LPSTR)GlobalLock(trackTable);
    if (!table) return;
    for (int32_t n = 1; n <= s.trackCount; ++n) {
        TrackRecord* record = reinterpret_cast<TrackRecord*>(table) + (n - 1);
        char number[12];
        FormatTrackKey(number, n);
        // The prefix is seven characters for tracks 1 to 99.
        char prefix[24];
        wsprintf(prefix, "(%s) - ", number);
        lstrcpyn(record->text, prefix, TRACK_PREFIX_LENGTH + 1);
        if (nameLength > 0 || !fromFile)
            ReadName(fromFile, MCI_CDA_INFO_TITLE, (DWORD)n, number, "",
                     record->text + TRACK_PREFIX_LENGTH, DISC_TEXT_MAX + 1);
    }
    GlobalUnlock(trackTable);
}

}  // namespace

int ParseProgramText(const char* text, int32_t trackCount, uint16_t entries[PROGRAM_SLOTS]) {
    std::memset(entries, 0, PROGRAM_SLOTS * sizeof(uint16_t));
    const int length = (int)std::strlen(text);
    int count = 0;
    for (int at = 0; at < length && count < PROGRAM_MAX; at += 2) {
        const int track = ReadNumber(text + at, length - at >= 2 ? 2 : 1);
        if (track == 0) break;
        if (track < 1 || track > trackCount) break;
        entries[count++] = (uint16_t)track;
    }
    return count;
}

void LoadDiscRecords(HWND window) {
    DiscState& s = discState;

    if (!trackTable) {
        const DWORD bytes = (DWORD)(s.trackCount > 0 ? s.trackCount : 0) * sizeof(TrackRecord);
        trackTable = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
        if (!trackTable) {
            ErrorBox(window, "Can't Allocate Needed Memory For Track Data");
            return;  // the program array is not built either
        }
        const bool fromFile = FileHoldsNames();
        const int nameLength = ReadDiscTexts(fromFile);
        ReadSettingText(s.discId, "catogory", "", s.discCategory, DISC_SHORT_MAX + 1);
        ReadSettingText(s.discId, "location", "", s.discLocation, DISC_SHORT_MAX + 1);
        // A section holding an empty name keeps its track names unread.
        LoadTrackTable(nameLength, fromFile);
    }

    if (!programArray) {
        programArray = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, PROGRAM_SLOTS * sizeof(uint16_t));
        if (!programArray) {
            ErrorBox(window, "Can't Allocate Needed Memory For Program Data");
            return;
        }
        char text[200];
        s.programCount = 0;
        if (ReadSettingText(s.discId, "program", "", text, sizeof text) == 0) return;
        uint16_t* entries = (uint16_t*)GlobalLock(programArray);
        if (!entries) return;
        s.programCount = (int16_t)ParseProgramText(text, s.trackCount, entries);
        GlobalUnlock(programArray);
    }
}

void FreeDiscRecords() {
    if (trackTable) {
        GlobalFree(trackTable);
        trackTable = HGLOBAL();
    }
    if (programArray) {
        GlobalFree(programArray);
        programArray = HGLOBAL();
    }
}

void RereadDiscNames() {
    DiscState& s = discState;
    if (!trackTable) return;
    const bool fromFile = FileHoldsNames();
    const int nameLength = ReadDiscTexts(fromFile);
    ReadSettingText(s.discId, "catogory", "", s.discCategory, DISC_SHORT_MAX + 1);
    ReadSettingText(s.discId, "location", "", s.discLocation, DISC_SHORT_MAX + 1);
    if (LPSTR table = (LPSTR)GlobalLock(trackTable)) {
        std::memset(table, 0, (size_t)s.trackCount * sizeof(TrackRecord));
        GlobalUnlock(trackTable);
    }
    LoadTrackTable(nameLength, fromFile);
}

uint16_t ProgramEntry(uint32_t index) {
    if (!programArray || index >= PROGRAM_SLOTS) return 0;
    const uint16_t* entries = (const uint16_t*)GlobalLock(programArray);
    if (!entries) return 0;
    const uint16_t entry = entries[index];
    GlobalUnlock(programArray);
    return entry;
}

void TrackRecordText(int32_t track, char* out, int size) {
    if (size <= 0) return;
    out[0] = '\0';
    if (!trackTable || track < 1 || track > discState.trackCount) return;
    const TrackRecord* table = (const TrackRecord*)GlobalLock(trackTable);
    if (!table) return;
    lstrcpyn(out, table[track - 1].text, size);
    GlobalUnlock(trackTable);
}
