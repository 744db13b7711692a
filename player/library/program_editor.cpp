#include "library/program_editor.h"

#include <ctl3d.h>

#include <cstdio>
#include <iterator>

#include "library/disc_records.h"
#include "library/settings_file.h"
#include "playback/disc_guard.h"
#include "playback/disc_state.h"
#include "show_warning.h"

namespace {

constexpr UINT STRING_TOO_MANY = 10;  // "Only up to 99 entries allowed."
constexpr DWORD LIST = LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT | WS_BORDER |
                       WS_TABSTOP;

const ResDialogItem programItems[] = {
    {1151, "static", SS_GRAYFRAME, 47, 4, 34, 12, ""},
    {-1, "static", SS_LEFT, 53, 6, 25, 8, "Normal"},
    {1152, "static", SS_GRAYFRAME, 175, 4, 34, 12, ""},
    {-1, "static", SS_LEFT, 179, 6, 28, 8, "Program"},
    {1153, "static", SS_BLACKFRAME, 0, 98, 268, 27, ""},
    {IDC_PROGRAM_OK, "button", BS_DEFPUSHBUTTON | WS_TABSTOP, 3, 105, 50, 14, "OK"},
    {IDC_PROGRAM_CANCEL, "button", BS_PUSHBUTTON | WS_TABSTOP, 56, 105, 50, 14, "Cancel"},
    {IDC_PROGRAM_ADD, "button", BS_PUSHBUTTON | WS_TABSTOP, 109, 105, 50, 14, "Add Selection"},
    {IDC_PROGRAM_DEL, "button", BS_PUSHBUTTON | WS_TABSTOP, 162, 105, 50, 14, "Del Selection"},
    {IDC_PROGRAM_DELPROGRAM, "button", BS_PUSHBUTTON | WS_TABSTOP, 215, 105, 50, 14,
     "Del Program"},
    {IDC_PROGRAM_TRACKS, "listbox", LIST, 4, 20, 128, 72, ""},
    {IDC_PROGRAM_ENTRIES, "listbox", LIST, 136, 20, 128, 72, ""},
};

const ResDialog programTemplate = {
    "CD Program", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, "MS Sans Serif", 8,
    0, 0, 268, 125, programItems, std::size(programItems)};

// The editor's state; program-wide, so one editor at a time.
BOOL editorOpen;
int normalSelection;
int programSelection;  // -1: none
int16_t programChanged;
int16_t programDeleted;
// The disc the editor was opened for. Apart from its opening, the editor
// works on its list boxes alone; OK stores under that disc's section, and
// the program array follows only while that disc is loaded.
DiscGuard programGuard;
// Names offered for the tracks (see OfferTrackNames).
const TrackRecord* offeredNames;
int offeredCount;

// The text of track n's entry: the offered name, else the track table's.
void EntryText(int32_t n, char* out, int size) {
    if (offeredNames && n >= 1 && n <= offeredCount) lstrcpyn(out, offeredNames[n - 1].text, size);
    else TrackRecordText(n, out, size);
}

LRESULT Send(HWND dialog, int list, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendDlgItemMessage(dialog, list, message, wParam, lParam);
}

// Shows the remembered selection when a list gains the focus, without
// scrolling it: a click into a scrolled list picks the entry under the
// mouse, not one of the page that showing the selection would scroll to.
void ShowSelection(HWND dialog, int list, int selection) {
    const LRESULT top = Send(dialog, list, LB_GETTOPINDEX);
    Send(dialog, list, LB_SETCURSEL, selection);
    Send(dialog, list, LB_SETTOPINDEX, top);
}

void Open(HWND dialog) {
    const DiscState& s = discState;
    programDeleted = 0;
    char text[sizeof(TrackRecord)];
    for (int32_t n = 1; n <= s.trackCount; ++n) {
        EntryText(n, text, sizeof text);
        if (!text[0]) break;  // no track table
        Send(dialog, IDC_PROGRAM_TRACKS, LB_ADDSTRING, 0, FarPtr(text));
    }
    for (int j = 0; j < s.programCount; ++j) {
        EntryText(ProgramEntry(j), text, sizeof text);
        if (text[0]) Send(dialog, IDC_PROGRAM_ENTRIES, LB_ADDSTRING, 0, FarPtr(text));
    }
    normalSelection = 0;
    Send(dialog, IDC_PROGRAM_TRACKS, LB_SETCURSEL, 0);
    if (Send(dialog, IDC_PROGRAM_ENTRIES, LB_GETCOUNT) > 0) {
        programSelection = 0;
        Send(dialog, IDC_PROGRAM_ENTRIES, LB_SETCURSEL, 0);
    } else {
        programSelection = -1;
    }
    programChanged = 0;
}

// Adds the selected track below the program's selected entry. Several
// additions in a row land directly below it, each above the one before.
void AddSelection(HWND dialog) {
    if (Send(dialog, IDC_PROGRAM_ENTRIES, LB_GETCOUNT) >= PROGRAM_MAX) {
        ShowWarning(STRING_TOO_MANY);
        return;
    }
    // The text comes from the track list, which holds every record's text.
    char text[sizeof(TrackRecord) + 1];
    if (Send(dialog, IDC_PROGRAM_TRACKS, LB_GETTEXTLEN, normalSelection) >= (LRESULT)sizeof text ||
        Send(dialog, IDC_PROGRAM_TRACKS, LB_GETTEXT, normalSelection, FarPtr(text)) < 0)
        return;  // no track selected (a disc without a track table)
    Send(dialog, IDC_PROGRAM_ENTRIES, LB_INSERTSTRING, programSelection + 1, FarPtr(text));
    programChanged = 1;
    if (Send(dialog, IDC_PROGRAM_ENTRIES, LB_GETCOUNT) == 1) {
        programSelection = 0;
        Send(dialog, IDC_PROGRAM_ENTRIES, LB_SETCURSEL, 0);
    }
}

void DeleteSelection(HWND dialog) {
    if (programSelection >= 0) Send(dialog, IDC_PROGRAM_ENTRIES, LB_DELETESTRING, programSelection);
    programChanged = 1;
    const int count = (int)Send(dialog, IDC_PROGRAM_ENTRIES, LB_GETCOUNT);
    if (programSelection > count - 1) programSelection = count - 1;
    if (programSelection >= 0) Send(dialog, IDC_PROGRAM_ENTRIES, LB_SETCURSEL, programSelection);
}

void DeleteProgram(HWND dialog) {
    Send(dialog, IDC_PROGRAM_ENTRIES, LB_RESETCONTENT);
    programSelection = -1;
    programDeleted = 1;
}

// The track number of a list entry: characters 1 and 2 of "( 7) - ...".
int EntryTrack(const char* text) {
    char digits[3] = {text[1] == ' ' ? '0' : text[1], text[2], '\0'};
    int n = 0;
    for (int i = 0; i < 2 && digits[i] >= '0' && digits[i] <= '9'; ++i) n = n * 10 + digits[i] - '0';
    return n;
}

// OK, and the cancel command of Escape and Close, which store like OK.
// The program goes to the section of the disc the editor was opened for,
// whatever is in the drive now. The program array, the play order and the
// result follow only while that disc is loaded (also after it was loaded
// again underneath); for a disc no longer loaded the file alone takes the
// program, its next load reads it, and the player has nothing to redo.
int Store(HWND dialog) {
    DiscState& s = discState;
    const char* section = programGuard.Section();
    if (!section[0]) return PROGRAM_CANCELLED;
    const bool loaded = programGuard.Loaded();
    // A paused disc counts as in play: its entry is the one that resumes.
    const bool inProgramPlay = loaded &&
        (s.isPlaying == 1 || s.transportMode == TRANSPORT_PAUSED) && s.playProgram == 1;
    bool found = false;
    if (programChanged) {
        const int n = (int)Send(dialog, IDC_PROGRAM_ENTRIES, LB_GETCOUNT);
        if (n > 0) {
            uint16_t* entries =
                loaded && programArray ? (uint16_t*)GlobalLock(programArray) : nullptr;
            char programText[2 * PROGRAM_MAX + 1] = "";
            for (int j = 0; j < n && j < PROGRAM_MAX; ++j) {
                char text[sizeof(TrackRecord) + 1] = "";
                if (Send(dialog, IDC_PROGRAM_ENTRIES, LB_GETTEXTLEN, j) < (LRESULT)sizeof text)
                    Send(dialog, IDC_PROGRAM_ENTRIES, LB_GETTEXT, j, FarPtr(text));
                const int track = EntryTrack(text);
                if (entries) entries[j] = (uint16_t)track;
                if (inProgramPlay && track == s.currentTrack) {
                    s.playIndex = (uint16_t)j;  // with repeats, the last one wins
                    found = true;
                }
                std::snprintf(programText + 2 * j, 3, "%02d", track);
            }
            if (entries) {
                for (int j = n; j < PROGRAM_SLOTS; ++j) entries[j] = 0;
                GlobalUnlock(programArray);
            }
            // Without a program array (its allocation failed at the load)
            // the disc has no program in memory; the file gets it, and the
            // next load reads it.
            if (loaded) s.programCount = entries ? (int16_t)n : 0;
            WriteSettingText(section, "program", programText);
            NoteStored(section);
        } else {
            // Emptied: the same as Del Program, when there was a program
            // (in the file, for a disc no longer loaded).
            char stored[2 * PROGRAM_MAX + 2] = "";
            const bool hadProgram =
                loaded ? s.programCount != 0
                       : ReadSettingText(section, "program", "", stored, sizeof stored) > 0;
            if (hadProgram) {
                programChanged = 0;
                programDeleted = 1;
            }
        }
    }
    if (programDeleted && !programChanged) {
        WriteSettingInt(section, "startup", 0);
        WriteSettingText(section, "program", nullptr);
        NoteStored(section);
        if (!loaded) return PROGRAM_CANCELLED;
        s.programCount = 0;
        if (uint16_t* entries = programArray ? (uint16_t*)GlobalLock(programArray) : nullptr) {
            for (int j = 0; j < PROGRAM_SLOTS; ++j) entries[j] = 0;
            GlobalUnlock(programArray);
        }
        s.playProgram = 0;
        return PROGRAM_DELETED;
    }
    if (!loaded) return PROGRAM_CANCELLED;
    return programChanged && inProgramPlay && !found ? PROGRAM_TRACKGONE : PROGRAM_STORED;
}

void OnTrackList(HWND dialog, int code) {
    switch (code) {
        case LBN_SETFOCUS: ShowSelection(dialog, IDC_PROGRAM_TRACKS, normalSelection); break;
        case LBN_KILLFOCUS: Send(dialog, IDC_PROGRAM_TRACKS, LB_SETCURSEL, (WPARAM)-1); break;
        case LBN_DBLCLK: AddSelection(dialog); break;
        case LBN_SELCHANGE: {
            const int sel = (int)Send(dialog, IDC_PROGRAM_TRACKS, LB_GETCURSEL);
            if (sel >= 0) normalSelection = sel;
            break;
        }
    }
}

// Losing the focus changes nothing: the program list keeps showing where
// the next addition goes.
void OnProgramList(HWND dialog, int code) {
    switch (code) {
        case LBN_SETFOCUS:
            if (programSelection >= 0) ShowSelection(dialog, IDC_PROGRAM_ENTRIES, programSelection);
            break;
        case LBN_DBLCLK: DeleteSelection(dialog); break;
        case LBN_SELCHANGE: {
            const int sel = (int)Send(dialog, IDC_PROGRAM_ENTRIES, LB_GETCURSEL);
            if (sel >= 0) programSelection = sel;
            break;
        }
    }
}

}  // namespace

RESOURCES(program_editor) { AddDialogResource(PROGRAM_TEMPLATE, programTemplate); }

BOOL ProgramEditorOpen() { return editorOpen; }

void OfferTrackNames(const TrackRecord* names, int count) {
    offeredNames = names;
    offeredCount = names ? count : 0;
}

int RunProgramDialog() {
    if (editorOpen) return PROGRAM_CANCELLED;
    editorOpen = TRUE;
    programGuard.Note();
    const int result = DialogBox(appInstance, PROGRAM_TEMPLATE, HWND(), ProgramDialog);
    programGuard.Forget();
    editorOpen = FALSE;
    return result > 0 ? result : PROGRAM_CANCELLED;
}

BOOL ProgramDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SYSCOLORCHANGE:
            Ctl3dColorChange();
            return 0;
        case WM_INITDIALOG:
            Open(dialog);
            return TRUE;
        case WM_COMMAND: {
            const int code = (int16_t)HIWORD(lParam);
            switch (wParam) {
                case IDC_PROGRAM_TRACKS: OnTrackList(dialog, code); break;
                case IDC_PROGRAM_ENTRIES: OnProgramList(dialog, code); break;
                case IDC_PROGRAM_ADD: AddSelection(dialog); break;
                case IDC_PROGRAM_DEL: DeleteSelection(dialog); break;
                case IDC_PROGRAM_DELPROGRAM: DeleteProgram(dialog); break;
                case IDC_PROGRAM_CANCEL: EndDialog(dialog, PROGRAM_CANCELLED); break;
                case IDC_PROGRAM_OK:
                case IDCANCEL: EndDialog(dialog, Store(dialog)); break;
            }
            return 0;
        }
    }
    return 0;
}
