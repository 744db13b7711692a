#include "library/options_dialog.h"

#include <ctl3d.h>

#include <cstring>
#include <iterator>

#include "library/settings_file.h"
#include "playback/disc_guard.h"
#include "playback/disc_state.h"
#include "show_warning.h"

namespace {

constexpr int NO_ID = -1;
constexpr DWORD TAB = WS_TABSTOP;

// Each radio pair is a group of its own: the first button of a pair, and
// the control after it, start a group.
const ResDialogItem optionsItems[] = {
    {IDC_OPT_STARTUPGROUP, "button", BS_GROUPBOX | WS_GROUP, 4, 8, 76, 38, "Startup"},
    {IDC_OPT_STARTFRAME, "static", SS_GRAYFRAME | WS_DISABLED, 83, 12, 85, 34, ""},
    {NO_ID, "static", SS_WHITEFRAME | WS_DISABLED, 4, 50, 164, 32, ""},
    {IDC_OPT_REPEATGROUP, "button", BS_GROUPBOX | WS_GROUP, 4, 83, 76, 40, "Repeat"},
    {NO_ID, "static", SS_GRAYFRAME | WS_DISABLED, 83, 87, 85, 36, ""},
    {IDC_OPT_SCANLABEL, "static", SS_CENTER | WS_GROUP, 92, 88, 58, 8, "Scanning Time"},
    {IDC_OPT_SCANFRAME, "button", BS_PUSHBUTTON | WS_DISABLED, 99, 98, 36, 21, ""},
    {IDC_OPT_BUTTONFRAME, "static", SS_BLACKFRAME | WS_DISABLED, 0, 130, 172, 20, ""},
    {IDC_OPT_OK, "button", BS_PUSHBUTTON | TAB, 4, 133, 50, 14, "&OK"},
    {IDC_OPT_CANCEL, "button", BS_PUSHBUTTON | TAB, 119, 133, 50, 14, "&Cancel"},
    {IDC_OPT_PLAYNORMAL, "button", BS_AUTORADIOBUTTON | WS_GROUP | TAB, 7, 18, 62, 11, "Play CD Normal"},
    {IDC_OPT_PLAYPROGRAM, "button", BS_AUTORADIOBUTTON | TAB, 7, 30, 64, 10, "Play CD Program"},
    {IDC_OPT_STARTPLAY, "button", BS_AUTOCHECKBOX | WS_GROUP | TAB, 85, 14, 81, 10, "Start  Play at Startup"},
    {IDC_OPT_SAVEPOSITION, "button", BS_AUTOCHECKBOX | TAB, 85, 25, 81, 10, "Save Screen Position"},
    {IDC_OPT_STOPONEXIT, "button", BS_AUTOCHECKBOX | TAB, 85, 35, 77, 10, "Stop Play On Exit"},
    {IDC_OPT_EXCLUDEVOLUME, "button", BS_AUTOCHECKBOX | TAB, 38, 54, 85, 11, "Exclude Volume Control"},
    {IDC_OPT_EXCLUDEPREVIEW, "button", BS_AUTOCHECKBOX | TAB, 8, 68, 81, 10, "Exclude Track Preview"},
    {IDC_OPT_EXCLUDEMINITIPS, "button", BS_AUTOCHECKBOX | TAB, 98, 68, 65, 10, "Exclude Mini Tips"},
    {IDC_OPT_STOPATEND, "button", BS_AUTORADIOBUTTON | WS_GROUP | TAB, 8, 95, 64, 10, "Stop At End"},
    {IDC_OPT_RESTARTATEND, "button", BS_AUTORADIOBUTTON | TAB, 8, 107, 64, 10, "Restart At End"},
    {IDC_OPT_SCANTIME, "edit", WS_BORDER | ES_AUTOHSCROLL | WS_GROUP | TAB, 107, 102, 22, 13, ""},
    {IDC_OPT_SCANBAR, "scrollbar", SBS_VERT | TAB, 135, 98, 10, 21, ""},
};

const ResDialog optionsTemplate = {
    "Options", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, "MS Sans Serif", 8,
    0, 0, 172, 152, optionsItems, std::size(optionsItems)};

// The twenty option words of DiscState, setLocal to windowHeight.
constexpr size_t OPTION_WORDS = 20;
struct OptionWords {
    int16_t words[OPTION_WORDS];
};

int16_t* OptionBlock(DiscState& s) { return &s.setLocal; }
size_t Index(const int16_t& field) { return (size_t)(&field - &discState.setLocal); }

// The working copy, program-wide (one Options dialog at a time); a field
// of the copy is the word at the same place as in DiscState.
OptionWords working;
int16_t& Copy(const int16_t& field) { return working.words[Index(field)]; }

// An option was changed in some Options dialog; never cleared.
int16_t optionsChanged;
// Setting the box's text sends an update notification back; while the
// dialog writes the box itself, that notification is not a user's edit.
bool writingScanBox;
// The disc the dialog was opened for (the dialogs' shared rule).
DiscGuard optionsGuard;
// The dialog while it is open, for a repeat option set from outside it.
HWND openOptions;

struct CheckOption {
    int id;
    const int16_t& field;
};
const CheckOption checkOptions[] = {
    {IDC_OPT_STARTPLAY, discState.startPlayOnStartup},
    {IDC_OPT_SAVEPOSITION, discState.saveWindowPosition},
    {IDC_OPT_STOPONEXIT, discState.stopOnExit},
    {IDC_OPT_EXCLUDEVOLUME, discState.excludeVolumeControl},
    {IDC_OPT_EXCLUDEPREVIEW, discState.excludeTrackPreview},
    {IDC_OPT_EXCLUDEMINITIPS, discState.excludeMiniTips},
};

void ShowScanTime(HWND dialog) {
    const int16_t scan = Copy(discState.scanTime);
    char text[8];
    wsprintf(text, "%d", scan);
    writingScanBox = true;
    SetDlgItemText(dialog, IDC_OPT_SCANTIME, text);
    writingScanBox = false;
    SetScrollPos(GetDlgItem(dialog, IDC_OPT_SCANBAR), SB_CTL, scan, TRUE);
}

// The box's text as a scan time: digits only, 1 to 30; 0 otherwise.
int ReadScanBox(HWND dialog) {
    char text[4] = {};
    GetDlgItemText(dialog, IDC_OPT_SCANTIME, text, sizeof text);
    if (!text[0]) return 0;
    int value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        value = value * 10 + (*p - '0');
    }
    return value >= SCAN_TIME_MIN && value <= SCAN_TIME_MAX ? value : 0;
}

BOOL OnInitDialog(HWND dialog) {
    DiscState& s = discState;
    optionsGuard.Note();
    openOptions = dialog;
    std::memcpy(working.words, OptionBlock(s), sizeof working.words);
    // The disc load brought a hand-edited scan time into 1..30, so the box
    // shows a time its correction accepts and the scan uses.

    if (s.programCount == 0) EnableWindow(GetDlgItem(dialog, IDC_OPT_PLAYPROGRAM), FALSE);
    const int16_t play = Copy(s.playProgram), repeat = Copy(s.repeatAtEnd);
    if (play == 0 || play == 1) CheckDlgButton(dialog, play ? IDC_OPT_PLAYPROGRAM : IDC_OPT_PLAYNORMAL, 1);
    if (repeat == 0 || repeat == 1) CheckDlgButton(dialog, repeat ? IDC_OPT_RESTARTATEND : IDC_OPT_STOPATEND, 1);
    for (const CheckOption& o : checkOptions)
        if (Copy(o.field) == 1) CheckDlgButton(dialog, o.id, 1);

    SetScrollRange(GetDlgItem(dialog, IDC_OPT_SCANBAR), SB_CTL, SCAN_TIME_MIN, SCAN_TIME_MAX, FALSE);
    ShowScanTime(dialog);
    SetFocus(GetDlgItem(dialog, IDC_OPT_OK));
    return 1;
}

void OnScroll(HWND dialog, WPARAM code, LPARAM lParam) {
    uint16_t scan = (uint16_t)Copy(discState.scanTime);
    switch (code) {
        case SB_LINEUP:
        case SB_PAGEUP:
            if (scan >= SCAN_TIME_MAX) return;
            ++scan;
            break;
        case SB_LINEDOWN:
        case SB_PAGEDOWN:
            if (scan <= SCAN_TIME_MIN) return;
            --scan;
            break;
        case SB_THUMBPOSITION:
            scan = LOWORD(lParam);
            break;
        default:
            return;
    }
    Copy(discState.scanTime) = (int16_t)scan;
    optionsChanged = 1;
    ShowScanTime(dialog);
}

void OnScanBoxUpdate(HWND dialog) {
    if (writingScanBox) return;
    const int value = ReadScanBox(dialog);
    int16_t& scan = Copy(discState.scanTime);
    if (value == 0) {
        // Out of range, empty or not a number: the previous time comes back.
        ShowScanTime(dialog);
        return;
    }
    if (value != scan) {
        scan = (int16_t)value;
        optionsChanged = 1;
    }
    SetScrollPos(GetDlgItem(dialog, IDC_OPT_SCANBAR), SB_CTL, scan, TRUE);
}

// The global options of the working copy: in force whatever disc is
// loaded.
int16_t* const globalOptions[] = {
    &discState.excludeTrackPreview, &discState.excludeMiniTips, &discState.excludeVolumeControl,
    &discState.startPlayOnStartup,  &discState.saveWindowPosition,
};

// The disc's keys go to the section of the disc the dialog was opened
// for, whatever is in the drive now; DiscState takes the whole copy back
// only while that disc is loaded (a reload of it counts), and otherwise
// only the global options, which hold for every disc.
int OnOk() {
    DiscState& s = discState;
    if (!optionsChanged) return 0;
    const char* O = OPTIONS_SECTION;
    WriteSettingInt(O, "notracks", Copy(s.excludeTrackPreview));
    WriteSettingInt(O, "nomini", Copy(s.excludeMiniTips));
    WriteSettingInt(O, "exclude", Copy(s.excludeVolumeControl));
    WriteSettingInt(O, "startplay", Copy(s.startPlayOnStartup));
    WriteSettingInt(O, "usescreen", Copy(s.saveWindowPosition));
    if (const char* D = optionsGuard.Section(); D[0]) {
        WriteSettingInt(D, "startup", Copy(s.playProgram));
        WriteSettingInt(D, "repeat", Copy(s.repeatAtEnd));
        WriteSettingInt(D, "stopplay", Copy(s.stopOnExit));
        WriteSettingInt(D, "control", Copy(s.localControl));
        WriteSettingInt(D, "scantime", Copy(s.scanTime));
        NoteStored(D);
    }

    const bool loaded = optionsGuard.Loaded();
    int result = loaded && Copy(s.playProgram) != s.playProgram ? 1 : 0;
    if (Copy(s.excludeVolumeControl) != s.excludeVolumeControl) result = result == 1 ? 3 : 2;
    if (loaded) {
        std::memcpy(OptionBlock(s), working.words, sizeof working.words);
    } else {
        for (int16_t* field : globalOptions) *field = Copy(*field);
    }
    return result;
}

void OnCommand(HWND dialog, int id, WORD notification) {
    const bool click = notification == BN_CLICKED;
    switch (id) {
        case IDC_OPT_PLAYNORMAL:
        case IDC_OPT_PLAYPROGRAM:
            if (!click) return;
            Copy(discState.playProgram) = id == IDC_OPT_PLAYPROGRAM ? 1 : 0;
            optionsChanged = 1;
            return;
        case IDC_OPT_STOPATEND:
        case IDC_OPT_RESTARTATEND:
            if (!click) return;
            Copy(discState.repeatAtEnd) = id == IDC_OPT_RESTARTATEND ? 1 : 0;
            optionsChanged = 1;
            return;
        case IDC_OPT_SCANTIME:
            if (notification == EN_UPDATE) OnScanBoxUpdate(dialog);
            return;
        case IDC_OPT_CANCEL:
            EndDialog(dialog, 0);
            return;
        case IDC_OPT_OK:
        case IDCANCEL:  // Escape and Close store as OK does
            EndDialog(dialog, OnOk());
            return;
        default:
            break;
    }
    for (const CheckOption& o : checkOptions) {
        if (o.id != id || !click) continue;
        int16_t& field = Copy(o.field);
        field = field == 1 ? 0 : 1;
        optionsChanged = 1;
    }
}

}  // namespace

RESOURCES(options) { AddDialogResource(OPTIONS_TEMPLATE, optionsTemplate); }

BOOL OptionsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SYSCOLORCHANGE:
            Ctl3dColorChange();
            return 0;
        case WM_INITDIALOG:
            return OnInitDialog(dialog);
        case WM_VSCROLL:
            OnScroll(dialog, wParam, lParam);
            return 0;
        case WM_COMMAND:
            OnCommand(dialog, (int)wParam, HIWORD(lParam));
            return 0;
    }
    return 0;
}

int RunOptionsDialog(HWND owner) {
    const int result = DialogBox(appInstance, OPTIONS_TEMPLATE, owner, OptionsDialog);
    openOptions = nullptr;
    return result;
}

void NoteRepeatSetElsewhere() {
    // Only a dialog on the loaded disc holds this disc's repeat option; the
    // value is already stored, so it is no change of the dialog's own.
    if (!openOptions || !IsWindow(openOptions) || !optionsGuard.Loaded()) return;
    const int16_t repeat = discState.repeatAtEnd;
    Copy(discState.repeatAtEnd) = repeat;
    CheckRadioButton(openOptions, IDC_OPT_STOPATEND, IDC_OPT_RESTARTATEND,
                     repeat ? IDC_OPT_RESTARTATEND : IDC_OPT_STOPATEND);
}
