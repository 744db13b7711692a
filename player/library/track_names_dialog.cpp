#include "library/track_names_dialog.h"

#include <ctl3d.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "library/disc_records.h"
#include "library/program_editor.h"
#include "library/settings_file.h"
#include "playback/disc_guard.h"
#include "playback/disc_state.h"
#include "shell/main_window.h"
#include "shell/player_messages.h"
#include "show_warning.h"

namespace {

constexpr DWORD TEXT_LABEL = SS_CENTER;
constexpr DWORD BUTTON = WS_TABSTOP;
constexpr DWORD EDIT = WS_BORDER | WS_TABSTOP;

const ResDialogItem namesItems[] = {
    {1164, "static", TEXT_LABEL | WS_GROUP, 73, 86, 42, 8, "Track Names"},
    {1154, "static", SS_GRAYFRAME, 74, 2, 35, 12, ""},
    {1160, "static", TEXT_LABEL, 77, 4, 30, 8, "Author"},
    {1155, "static", SS_GRAYFRAME, 26, 30, 35, 12, ""},
    {1161, "static", TEXT_LABEL, 28, 32, 30, 8, "Catorgory"},
    {1156, "static", SS_GRAYFRAME, 116, 30, 35, 12, ""},
    {1162, "static", TEXT_LABEL, 118, 32, 30, 8, "Location"},
    {1157, "static", SS_GRAYFRAME, 74, 57, 35, 12, ""},
    {1163, "static", TEXT_LABEL, 77, 59, 30, 8, "CD-Name"},
    {1159, "static", SS_BLACKFRAME, 1, 181, 183, 28, ""},
    {1158, "static", SS_GRAYFRAME, 70, 85, 47, 11, ""},
    {IDC_NAMES_OK, "button", BS_DEFPUSHBUTTON | BUTTON, 5, 188, 40, 14, "&OK"},
    {IDC_NAMES_CANCEL, "button", BS_PUSHBUTTON | BUTTON, 50, 188, 40, 14, "&Cancel"},
    {IDC_NAMES_EDIT, "button", BS_PUSHBUTTON | BUTTON, 95, 188, 40, 14, "&Edit"},
    {IDC_NAMES_PROGRAM, "button", BS_PUSHBUTTON | BUTTON, 140, 188, 40, 14, "&Program"},
    {IDC_NAMES_AUTHOR, "edit", EDIT, 3, 15, 176, 13, ""},
    {IDC_NAMES_CATEGORY, "edit", EDIT, 3, 44, 86, 12, ""},
    {IDC_NAMES_LOCATION, "edit", EDIT, 91, 44, 88, 12, ""},
    {IDC_NAMES_DISCNAME, "edit", EDIT, 3, 70, 176, 13, ""},
    {IDC_NAMES_TRACKS, "listbox",
     LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_TABSTOP, 3, 98,
     177, 79, ""},
};

const ResDialog namesTemplate = {
    "CD-Track Names", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, "MS Sans Serif", 8,
    0, 0, 186, 211, namesItems, std::size(namesItems)};

const ResDialogItem nameItems[] = {
    {1148, "static", SS_BLACKFRAME, 0, 25, 160, 1, ""},
    {IDC_TRACKNAME_EDIT, "edit", WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 9, 6, 144, 13, ""},
    {IDC_TRACKNAME_OK, "button", BS_DEFPUSHBUTTON | BUTTON, 5, 29, 50, 14, "&OK"},
    {IDC_TRACKNAME_CANCEL, "button", BS_PUSHBUTTON | BUTTON, 104, 29, 50, 14, "&Cancel"},
};

const ResDialog nameTemplate = {
    "Track Name", DS_SYSMODAL | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
    "MS Sans Serif", 8, 0, 0, 160, 44, nameItems, std::size(nameItems)};

// The dialogs' state; program-wide, so one Track Names dialog at a time.
BOOL namesOpen;
int16_t viewOnly;          // the dialog shows a library entry
char librarySection[14];   // the section it shows
int16_t trackNamesChanged;
int selectedTrackIndex;
// The disc the dialog was opened for. The track names are edited in the
// dialog's own copy, made at the opening: a reload of the disc under the
// dialog (after the program editor or the Options dialog) rebuilds the
// track table from the file and would drop edits made in it, and Cancel
// has nothing to undo when nothing outside the dialog was touched.
DiscGuard namesGuard;
std::vector<TrackRecord> pendingNames;

// The disc's four texts: control, DiscState field, its size, the key.
struct DiscText {
    int control;
    char* field;
    int limit;
    const char* key;
};

DiscText DiscTexts(int i) {
    DiscState& s = discState;
    const DiscText texts[] = {
        {IDC_NAMES_AUTHOR, s.discAuthor, DISC_TEXT_MAX, "author"},
        {IDC_NAMES_CATEGORY, s.discCategory, DISC_SHORT_MAX, "catogory"},
        {IDC_NAMES_LOCATION, s.discLocation, DISC_SHORT_MAX, "location"},
        {IDC_NAMES_DISCNAME, s.discName, DISC_TEXT_MAX, "name"},
    };
    return texts[i];
}
constexpr int DISC_TEXTS = 4;

// The dialog's copy of track `index` (zero-based); null when it has none.
TrackRecord* PendingRecord(int index) {
    if (index < 0 || (size_t)index >= pendingNames.size()) return nullptr;
    return &pendingNames[(size_t)index];
}

// The name of record `index` with its trailing spaces trimmed.
void TrimmedName(int index, char out[DISC_TEXT_MAX + 1]) {
    out[0] = '\0';
    if (const TrackRecord* r = PendingRecord(index))
        lstrcpyn(out, r->text + TRACK_PREFIX_LENGTH, DISC_TEXT_MAX + 1);
    TrimSpaces(out, FALSE, TRUE);
}

// The copy is made from the track table as it stands at the opening.
void CopyTrackTable() {
    pendingNames.clear();
    for (int32_t n = 1; n <= discState.trackCount; ++n) {
        TrackRecord r{};
        TrackRecordText(n, r.text, sizeof r.text);
        if (!r.text[0]) break;  // no track table
        pendingNames.push_back(r);
    }
}

void FillTrackList(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_NAMES_TRACKS);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (const TrackRecord& r : pendingNames) SendMessage(list, LB_ADDSTRING, 0, FarPtr(r.text));
}

void OpenForLoadedDisc(HWND dialog) {
    namesGuard.Note();
    for (int i = 0; i < DISC_TEXTS; ++i) {
        const DiscText t = DiscTexts(i);
        SendDlgItemMessage(dialog, t.control, EM_LIMITTEXT, t.limit, 0);
        SetDlgItemText(dialog, t.control, t.field);
    }
    CopyTrackTable();
    FillTrackList(dialog);
    // After the texts, so the change notifications of filling them do not count.
    trackNamesChanged = 0;
    selectedTrackIndex = 0;
    SendDlgItemMessage(dialog, IDC_NAMES_DISCNAME, EM_SETSEL, 0, MAKELPARAM(0, 0xffff));
}

void OpenForLibraryEntry(HWND dialog) {
    const char* keys[] = {"author", "catogory", "location", "name"};
    for (int i = 0; i < DISC_TEXTS; ++i) {
        char text[DISC_TEXT_MAX + 1];
        ReadSettingText(librarySection, keys[i], "", text, sizeof text);
        SetDlgItemText(dialog, DiscTexts(i).control, text);
        SendDlgItemMessage(dialog, DiscTexts(i).control, EM_SETREADONLY, TRUE, 0);
    }
    // The list ends at the first track without a key (or one named "###").
    // The player stores 99 tracks at most, so the list does too.
    HWND list = GetDlgItem(dialog, IDC_NAMES_TRACKS);
    for (int n = 1; n <= PROGRAM_MAX; ++n) {
        char key[12];
        FormatTrackKey(key, n);
        char name[DISC_TEXT_MAX + 1];
        const int length = ReadSettingText(librarySection, key, "###", name, sizeof name);
        if (length == 3 && std::strcmp(name, "###") == 0) break;
        char entry[sizeof(TrackRecord)];
        wsprintf(entry, "(%s) - %s", key, name);
        SendMessage(list, LB_ADDSTRING, 0, FarPtr(entry));
    }
    EnableWindow(GetDlgItem(dialog, IDC_NAMES_EDIT), FALSE);
    EnableWindow(GetDlgItem(dialog, IDC_NAMES_PROGRAM), FALSE);
}

// Writes the edited texts and every track's name to the section of the
// disc the dialog was opened for, whatever is in the drive now; the
// loaded disc's texts and track table take them only when that disc is
// the one loaded.
void StoreEdits(HWND dialog) {
    const char* section = namesGuard.Section();
    if (!section[0]) return;
    const bool loaded = namesGuard.Loaded();
    for (int i = 0; i < DISC_TEXTS; ++i) {
        const DiscText t = DiscTexts(i);
        char text[DISC_TEXT_MAX + 1] = "";
        GetDlgItemText(dialog, t.control, text, t.limit + 1);
        TrimSpaces(text, TRUE, TRUE);
        if (t.control == IDC_NAMES_DISCNAME) {
            if (!text[0]) lstrcpy(text, "Untitled");
            WriteSettingText(section, t.key, text);
        } else {
            // A cleared author, category or location is cleared in the file
            // too; skipping the write would bring the old text back at the
            // next load.
            WriteSettingText(section, t.key, text[0] ? text : nullptr);
        }
        if (loaded) lstrcpyn(t.field, text, t.limit + 1);
    }
    for (size_t i = 0; i < pendingNames.size(); ++i) {
        char key[12];
        FormatTrackKey(key, (int)i + 1);
        WriteSettingText(section, key, pendingNames[i].text + TRACK_PREFIX_LENGTH);
    }
    if (loaded && trackTable) {
        if (TrackRecord* table = (TrackRecord*)GlobalLock(trackTable)) {
            const size_t count = std::min(pendingNames.size(), (size_t)discState.trackCount);
            for (size_t i = 0; i < count; ++i) table[i] = pendingNames[i];
            GlobalUnlock(trackTable);
        }
    }
    NoteStored(section);
    trackNamesChanged = 0;  // the file holds what the dialog shows
}

void EditTrack(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_NAMES_TRACKS);
    const int index = selectedTrackIndex;
    if (viewOnly || !PendingRecord(index)) return;
    char before[DISC_TEXT_MAX + 1];
    TrimmedName(index, before);
    DialogBoxParam(appInstance, TRACKNAME_TEMPLATE, HWND(), TrackNameDialog, index);
    // The names dialog may have ended (Escape) while the Track Name dialog
    // was open from it (a double click, then the Program button's editor).
    if (!IsWindow(list)) return;
    char after[DISC_TEXT_MAX + 1];
    TrimmedName(index, after);
    if (std::strcmp(before, after) != 0) {
        SendMessage(list, LB_DELETESTRING, index, 0);
        SendMessage(list, LB_INSERTSTRING, index, FarPtr(PendingRecord(index)->text));
        SendMessage(list, LB_SETCURSEL, index, 0);
        trackNamesChanged = 1;
    }
    SetFocus(list);
}

// The program editor shows the names as this dialog has them, edits not
// yet stored included; nothing is written before this dialog's OK, so
// Cancel afterwards undoes them, whatever the editor did (its result may
// reload the disc underneath: the dialog's copy stays as it is).
void OpenProgramEditor() {
    if (viewOnly) return;
    if (namesGuard.Loaded()) OfferTrackNames(pendingNames.data(), (int)pendingNames.size());
    SendMessage(mainWindow, CMD_PROGRAM, 0, 0);
    OfferTrackNames(nullptr, 0);
}

void OnListNotification(HWND dialog, int code) {
    if (viewOnly) return;
    HWND list = GetDlgItem(dialog, IDC_NAMES_TRACKS);
    switch (code) {
        case LBN_SETFOCUS: {
            // Without scrolling: a click into a scrolled list picks the
            // entry under the mouse.
            const LRESULT top = SendMessage(list, LB_GETTOPINDEX, 0, 0);
            SendMessage(list, LB_SETCURSEL, selectedTrackIndex, 0);
            SendMessage(list, LB_SETTOPINDEX, top, 0);
            break;
        }
        case LBN_KILLFOCUS: SendMessage(list, LB_SETCURSEL, (WPARAM)-1, 0); break;
        case LBN_DBLCLK: EditTrack(dialog); break;
        case LBN_SELCHANGE: {
            const LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
            if (sel >= 0) selectedTrackIndex = (int)sel;
            break;
        }
    }
}

// The dialog ends: it leaves the screen at once, and the player may open
// a names dialog again at once. Its run returns only when a dialog opened
// from it with no owner (the program editor) has closed; until then the
// ended dialog's window stays hidden and nothing of it is used again, so
// a new names dialog, opened meanwhile from the face, takes the dialogs'
// state over (it opens and ends above the ended one's run, which only
// clears that state when it returns).
void EndNames(HWND dialog, int result) {
    EndDialog(dialog, result);
    namesOpen = FALSE;
}

// OK, and the cancel command of Escape and Close, which store like OK.
void OnOk(HWND dialog) {
    if (!viewOnly && trackNamesChanged) StoreEdits(dialog);
    EndNames(dialog, 1);
}

}  // namespace

RESOURCES(track_names) {
    AddDialogResource(TRACKNAMES_TEMPLATE, namesTemplate);
    AddDialogResource(TRACKNAME_TEMPLATE, nameTemplate);
}

void TrimSpaces(LPSTR text, BOOL leading, BOOL trailing) {
    if (leading && text[0] == ' ') {
        int n = 0;
        while (text[n] == ' ') ++n;
        std::memmove(text, text + n, std::strlen(text + n) + 1);
    }
    if (trailing) {
        for (int i = (int)std::strlen(text) - 1; i >= 0 && text[i] == ' '; --i) text[i] = '\0';
    }
}

BOOL TrackNamesDialogOpen() { return namesOpen; }

int RunTrackNamesDialog(HWND owner) {
    if (namesOpen) return 0;
    namesOpen = TRUE;
    const int result = DialogBox(appInstance, TRACKNAMES_TEMPLATE, owner, TrackNamesDialog);
    namesGuard.Forget();
    pendingNames.clear();
    namesOpen = FALSE;
    return result > 0 ? result : 0;
}

void ViewDiscSection(LPCSTR section) {
    if (namesOpen) return;
    namesOpen = TRUE;
    viewOnly = 1;
    lstrcpyn(librarySection, section, sizeof librarySection);
    DialogBox(appInstance, TRACKNAMES_TEMPLATE, HWND(), TrackNamesDialog);
    viewOnly = 0;
    namesOpen = FALSE;
}

BOOL TrackNamesDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SYSCOLORCHANGE:
            Ctl3dColorChange();
            return 0;
        case WM_INITDIALOG:
            if (viewOnly) OpenForLibraryEntry(dialog);
            else OpenForLoadedDisc(dialog);
            SetFocus(GetDlgItem(dialog, IDC_NAMES_OK));
            return 0;
        case WM_COMMAND: {
            const int code = (int16_t)HIWORD(lParam);
            switch (wParam) {
                case IDC_NAMES_AUTHOR:
                case IDC_NAMES_CATEGORY:
                case IDC_NAMES_LOCATION:
                case IDC_NAMES_DISCNAME:
                    if (code == EN_CHANGE) trackNamesChanged = 1;
                    break;
                case IDC_NAMES_TRACKS: OnListNotification(dialog, code); break;
                case IDC_NAMES_EDIT:
                    EditTrack(dialog);
                    break;
                case IDC_NAMES_PROGRAM: OpenProgramEditor(); break;
                case IDC_NAMES_OK:
                case IDCANCEL: OnOk(dialog); break;
                // Nothing outside the dialog was changed: nothing to undo.
                case IDC_NAMES_CANCEL: EndNames(dialog, 0); break;
            }
            return 0;
        }
    }
    return 0;
}

BOOL TrackNameDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    static int editedIndex;
    switch (message) {
        case WM_SYSCOLORCHANGE:
            Ctl3dColorChange();
            return 0;
        case WM_INITDIALOG: {
            editedIndex = (int)lParam;
            HWND edit = GetDlgItem(dialog, IDC_TRACKNAME_EDIT);
            SendMessage(edit, EM_LIMITTEXT, DISC_TEXT_MAX, 0);
            if (const TrackRecord* r = PendingRecord(editedIndex))
                SetWindowText(edit, r->text + TRACK_PREFIX_LENGTH);
            SetFocus(edit);
            SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 0xffff));
            return 0;
        }
        case WM_COMMAND:
            if (wParam == IDC_TRACKNAME_OK || wParam == IDCANCEL) {
                // Into the names dialog's copy; the file and the disc's
                // records get it with that dialog's OK.
                TrackRecord* r = PendingRecord(editedIndex);
                if (!r) {
                    EndDialog(dialog, 0);
                    return 0;
                }
                char* name = r->text + TRACK_PREFIX_LENGTH;
                std::memset(name, 0, sizeof(TrackRecord) - TRACK_PREFIX_LENGTH);
                GetDlgItemText(dialog, IDC_TRACKNAME_EDIT, name, DISC_TEXT_MAX + 1);
                EndDialog(dialog, 1);
            } else if (wParam == IDC_TRACKNAME_CANCEL) {
                EndDialog(dialog, 0);
            }
            return 0;
    }
    return 0;
}
