/*
 * Runs the modal Volume dialog on working copies of the volume settings and carries its result
 * into DiscState, the settings file and the device. The copies are filled from DiscState at
 * WM_INITDIALOG, each control edits the triple on show, and a refresh message files that triple
 * under the scope in force and redraws the controls. Cancel drops the copies; OK writes them out
 * and ends with 0, 1 or 2. The command then levels the two levels on 2, and applies and stores
 * them. The working state is shared by the whole program, so one dialog at a time may use it.
 */
#include "volume/volume_dialog.h"

#include <ctl3d.h>

#include <iterator>

#include "library/settings_file.h"
#include "playback/disc_guard.h"
#include "playback/disc_state.h"
#include "show_warning.h"
#include "shell/face_control_table.h"
#include "volume/volume_model.h"

namespace {

constexpr DWORD TAB_BUTTON = WS_TABSTOP;

// The order of the items is also the tab order. OK is the first tab stop, so it gets the focus
// when the dialog opens.
const ResDialogItem volumeItems[] = {
    {IDC_VOL_SCOPEFRAME, "static", SS_GRAYFRAME, 0, 3, 115, 15, ""},
    {IDC_VOL_MODEGROUP, "button", BS_GROUPBOX | WS_GROUP, 19, 21, 75, 50, "Volume"},
    {IDC_VOL_BUTTONFRAME, "static", SS_BLACKFRAME, 0, 157, 115, 24, ""},
    {IDC_VOL_OK, "button", BS_DEFPUSHBUTTON | TAB_BUTTON, 8, 162, 40, 14, "&OK"},
    {IDC_VOL_CANCEL, "button", BS_PUSHBUTTON | TAB_BUTTON, 68, 162, 40, 14, "&Cancel"},
    {IDC_VOL_SETGLOBAL, "button", BS_AUTOCHECKBOX | TAB_BUTTON, 5, 6, 43, 10, "Set Global"},
    {IDC_VOL_SETLOCAL, "button", BS_AUTOCHECKBOX | TAB_BUTTON, 64, 6, 46, 10, "Set Local"},
    {IDC_VOL_SINGLE, "button", BS_AUTORADIOBUTTON | TAB_BUTTON, 24, 32, 67, 10, "Single Volume"},
    {IDC_VOL_LEFTRIGHT, "button", BS_AUTORADIOBUTTON | TAB_BUTTON, 24, 45, 68, 9, "Left-Right Volume"},
    {IDC_VOL_RIGHTLEFT, "button", BS_AUTORADIOBUTTON | TAB_BUTTON, 24, 57, 68, 10, "Right-Left Volume"},
    {IDC_VOL_LEVEL, "button", BS_PUSHBUTTON | TAB_BUTTON, 32, 75, 51, 11, "Level Volume"},
    {IDC_VOL_LOCK, "button", BS_AUTOCHECKBOX | TAB_BUTTON, 33, 95, 52, 10, "Volume Lock"},
    {IDC_VOL_STARTUP, "button", BS_AUTOCHECKBOX | TAB_BUTTON, 8, 110, 101, 10,
     "Use Current Volume at Startup"},
    {IDC_VOL_SOURCEGROUP, "button", BS_GROUPBOX | WS_GROUP, 6, 123, 105, 29, "Audo Source"},
    {IDC_VOL_CDAUDIO, "button", BS_AUTORADIOBUTTON | TAB_BUTTON, 12, 135, 40, 10, "CD Audio"},
    {IDC_VOL_AUXIN, "button", BS_AUTORADIOBUTTON | TAB_BUTTON, 59, 136, 47, 9, "AUX/Line In"},
};

const ResDialog volumeTemplate = {
    "Volume Control", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, "MS Sans Serif", 8,
    0, 0, 116, 183, volumeItems, std::size(volumeItems)};

// Mode, lock, start-up flag.
struct VolumeTriple {
    // 0 means no coupling mode: no radio button is checked, and the lock and level buttons are
    // disabled.
    int16_t mode;
    int16_t lock;
    int16_t startup;
};

// The dialog's working state, program-wide (one Volume dialog at a time).
VolumeTriple globalTriple, localTriple, currentTriple, shownTriple;
// Both scopes may be on at once; the local one then wins wherever a triple is chosen.
int16_t workingSetGlobal, workingSetLocal;
int16_t workingSource;
// Stays 0 or 1, because OnOk adds it to levelRequested to form the dialog's result.
int16_t changed;
int16_t levelRequested;
// The scopes edited at least once since the program started; never cleared.
int16_t localTouched, globalTouched;
// The disc the dialog was opened for (the dialogs' shared rule).
DiscGuard volumeGuard;

// Gives 0 for a mode without a button, which callers take as nothing to check or uncheck.
int ModeButton(int16_t mode) {
    switch (mode) {
        case VOLMODE_SINGLE: return IDC_VOL_SINGLE;
        case VOLMODE_LEFTRIGHT: return IDC_VOL_LEFTRIGHT;
        case VOLMODE_RIGHTLEFT: return IDC_VOL_RIGHTLEFT;
        default: return 0;
    }
}

// The triple that edits belong to. With both scopes on this is the local one, so the global values
// stay as they were until local is switched off.
VolumeTriple& TargetTriple() {
    if (workingSetLocal) return localTriple;
    if (workingSetGlobal) return globalTriple;
    return currentTriple;
}

// Replaces the values in force, which the volume code reads; the stored local and global copies in
// DiscState are left alone.
void SetEffective(const VolumeTriple& t) {
    DiscState& s = discState;
    s.volControl = t.mode;
    s.volLocked = t.lock;
    s.volStartup = t.startup;
}

// Writes the scope's switch and its triple. The levels are not among them; SaveVolumeLevels stores
// those under the scope DiscState has in force.
void WriteScope(const char* section, const char* switchKey, int16_t switchValue, const VolumeTriple& t) {
    WriteSettingInt(section, switchKey, switchValue);
    WriteSettingInt(section, "control", t.mode);
    WriteSettingInt(section, "volstartup", t.startup);
    WriteSettingInt(section, "vollocked", t.lock);
}

// Redraws the controls from the working state. With `store` 0 it first files the shown triple
// under the scope in force and marks that scope as touched; any other value only displays, as
// needed when the shown triple has just been loaded from a scope.
void Refresh(HWND dialog, WPARAM store) {
    if (store == 0) {
        if (workingSetLocal) localTouched = 1;
        else if (workingSetGlobal) globalTouched = 1;
        TargetTriple() = shownTriple;
    }
    EnableWindow(GetDlgItem(dialog, IDC_VOL_LOCK), shownTriple.mode != 0);
    // Levelling needs a mode and an open lock: with a mode set and lock 1 the lock box is enabled
    // but this button is not.
    EnableWindow(GetDlgItem(dialog, IDC_VOL_LEVEL), shownTriple.mode != 0 && shownTriple.lock == 0);
    CheckDlgButton(dialog, IDC_VOL_SETGLOBAL, workingSetGlobal ? 1 : 0);
    CheckDlgButton(dialog, IDC_VOL_SETLOCAL, workingSetLocal ? 1 : 0);
    if (int id = ModeButton(shownTriple.mode)) CheckDlgButton(dialog, id, 1);
    CheckDlgButton(dialog, IDC_VOL_LOCK, shownTriple.lock ? 1 : 0);
    CheckDlgButton(dialog, IDC_VOL_STARTUP, shownTriple.startup ? 1 : 0);
}

// Must run before shownTriple changes, since the old mode is what finds the button to clear.
// Refresh only checks the new mode's button and never clears another one.
void UncheckMode(HWND dialog) {
    if (int id = ModeButton(shownTriple.mode)) CheckDlgButton(dialog, id, 0);
}

BOOL OnInitDialog(HWND dialog) {
    const DiscState& s = discState;
    // Notes the disc before anything is edited, so that OnOk can tell whether it is still the one
    // loaded.
    volumeGuard.Note();
    changed = 0;
    levelRequested = 0;
    workingSource = s.audioSource;
    globalTriple = {s.globalControl, s.globalVolLocked, s.globalVolStartup};
    localTriple = {s.localControl, s.localVolLocked, s.localVolStartup};
    currentTriple = {s.volControl, s.volLocked, s.volStartup};
    shownTriple = {0, 0, 0};
    workingSetGlobal = s.setGlobal;
    workingSetLocal = s.setLocal;
    shownTriple = workingSetLocal ? localTriple : workingSetGlobal ? globalTriple : currentTriple;
    // The left-right and right-left modes need two separately set channels, so their buttons are
    // disabled on a device without them.
    if (!s.leftChannelSet || !s.rightChannelSeparate) {
        EnableWindow(GetDlgItem(dialog, IDC_VOL_LEFTRIGHT), FALSE);
        EnableWindow(GetDlgItem(dialog, IDC_VOL_RIGHTLEFT), FALSE);
    }
    // Passes 1 so that merely opening the dialog marks no scope as touched.
    SendMessage(dialog, MSG_VOLDLG_REFRESH, 1, 0);
    CheckDlgButton(dialog, workingSource == 1 ? IDC_VOL_CDAUDIO : IDC_VOL_AUXIN, 1);
    return TRUE;
}

// What OK did that the command carries on with: the levels belong to the
// disc the dialog was opened for (they are stored), and a new audio
// source was set up (its levels are shown).
bool levelsOfDialogsDisc;
bool sourceSwitched;

// The local settings go to the section of the disc the dialog was opened
// for, whatever is in the drive now, and DiscState takes them only while
// that disc is loaded (a reload of it counts); the global settings and
// the audio source hold for every disc. The result asks the command to
// apply and store the levels only for the dialog's own disc.
int OnOk() {
    DiscState& s = discState;
    levelsOfDialogsDisc = false;
    sourceSwitched = false;
    if (!changed) return 0;
    // Taken once, so every step below decides for the same disc state.
    const bool loaded = volumeGuard.Loaded();
    if (localTouched) {
        if (loaded) {
            s.setLocal = workingSetLocal;
            if (workingSetLocal) SetEffective(localTriple);
            s.localControl = localTriple.mode;
            s.localVolLocked = localTriple.lock;
            s.localVolStartup = localTriple.startup;
        }
        if (const char* section = volumeGuard.Section(); section[0]) {
            WriteScope(section, "setlocal", workingSetLocal, localTriple);
            NoteStored(section);
        }
        // Comes after setLocal is updated, because SaveVolumeLevels picks the section from the
        // switches in DiscState.
        if (loaded) SaveVolumeLevels();
    }
    if (globalTouched) {
        s.setGlobal = workingSetGlobal;
        // Global values take effect only where the local scope does not override them.
        if (loaded && !workingSetLocal && workingSetGlobal) SetEffective(globalTriple);
        s.globalControl = globalTriple.mode;
        s.globalVolLocked = globalTriple.lock;
        s.globalVolStartup = globalTriple.startup;
        WriteScope(OPTIONS_SECTION, "setglobal", workingSetGlobal, globalTriple);
        if (loaded) SaveVolumeLevels();
    }
    // With neither scope on, the shown values hold for the loaded disc only in DiscState; no
    // section is written for them.
    if (loaded && !workingSetGlobal && !workingSetLocal) SetEffective(shownTriple);
    if (workingSource != s.audioSource) {
        WriteSettingInt(OPTIONS_SECTION, "audiosource", workingSource);
        s.audioSource = workingSource;
        // Comes after the scopes are stored, since setting up the new device's levels reads the
        // switches, the start-up flag and possibly the stored levels.
        if (s.discLoaded) sourceSwitched = SwitchAudioSource(workingSource);
    }
    levelsOfDialogsDisc = loaded;
    if (!loaded) return sourceSwitched ? 1 : 0;
    // Gives 1 for a plain change and 2 with levelling. A levelling request also sets `changed`, so
    // it cannot be lost in the early return above.
    return changed + levelRequested;
}

void OnCommand(HWND dialog, int id, WORD notification) {
    const bool click = notification == BN_CLICKED;
    switch (id) {
        case IDC_VOL_LOCK:
            if (!click) return;
            shownTriple.lock = shownTriple.lock == 0 ? 1 : 0;
            EnableWindow(GetDlgItem(dialog, IDC_VOL_LEVEL), shownTriple.lock == 0);
            changed = 1;
            SendMessage(dialog, MSG_VOLDLG_REFRESH, 0, 0);
            return;
        case IDC_VOL_STARTUP:
            if (!click) return;
            shownTriple.startup = shownTriple.startup == 0 ? 1 : 0;
            changed = 1;
            SendMessage(dialog, MSG_VOLDLG_REFRESH, 0, 0);
            return;
        case IDC_VOL_SINGLE:
        case IDC_VOL_LEFTRIGHT:
        case IDC_VOL_RIGHTLEFT:
            if (!click) return;
            SendMessage(dialog, MSG_VOLDLG_UNCHECKMODE, 0, 0);
            changed = 1;
            if (id == IDC_VOL_SINGLE) {
                // Single mode moves both levels together, so they are made equal first, and the
                // lock is dropped.
                levelRequested = 1;
                shownTriple.mode = VOLMODE_SINGLE;
                shownTriple.lock = 0;
            } else {
                shownTriple.mode = id == IDC_VOL_LEFTRIGHT ? VOLMODE_LEFTRIGHT : VOLMODE_RIGHTLEFT;
            }
            SendMessage(dialog, MSG_VOLDLG_REFRESH, 0, 0);
            return;
        case IDC_VOL_LEVEL:
            changed = 1;
            levelRequested = 1;
            return;
        case IDC_VOL_SETGLOBAL:
            if (!click) return;
            SendMessage(dialog, MSG_VOLDLG_UNCHECKMODE, 0, 0);
            if (workingSetGlobal) {
                // While local is on its triple stays on show, and only the global switch flips.
                // With local off, the view moves between the current and the global triple.
                if (!workingSetLocal) shownTriple = currentTriple;
                workingSetGlobal = 0;
            } else {
                if (!workingSetLocal) shownTriple = globalTriple;
                workingSetGlobal = 1;
            }
            // The refresh must not store here: the shown triple was just loaded, and earlier edits
            // were filed as they were made. That is why the touched flag is set by hand below.
            SendMessage(dialog, MSG_VOLDLG_REFRESH, 1, 0);
            changed = 1;
            globalTouched = 1;
            return;
        case IDC_VOL_SETLOCAL:
            if (!click) return;
            SendMessage(dialog, MSG_VOLDLG_UNCHECKMODE, 0, 0);
            if (workingSetLocal) {
                // Switching local off uncovers the next scope down: global if it is on, else the
                // values that were in force when the dialog opened.
                shownTriple = workingSetGlobal ? globalTriple : currentTriple;
                workingSetLocal = 0;
            } else {
                shownTriple = localTriple;
                workingSetLocal = 1;
            }
            SendMessage(dialog, MSG_VOLDLG_REFRESH, 1, 0);
            changed = 1;
            localTouched = 1;
            return;
        case IDC_VOL_AUXIN:
            // Only a source of 1 becomes 2 here, and only 2 becomes 1 below; another value is
            // kept. OnOk compares the result with DiscState, so going there and back switches
            // nothing.
            if (workingSource == 1) workingSource = 2;
            changed = 1;
            return;
        case IDC_VOL_CDAUDIO:
            if (workingSource == 2) workingSource = 1;
            changed = 1;
            return;
        case IDC_VOL_CANCEL:
            EndDialog(dialog, 0);
            return;
        case IDC_VOL_OK:
            EndDialog(dialog, OnOk());
            return;
        default:
            // The cancel command (Esc, Close) among them: only OK and
            // Cancel end the dialog.
            return;
    }
}

// The levelling request: both levels become the higher one, and the bars
// and readouts follow.
void LevelTheLevels(HWND owner) {
    DiscState& s = discState;
    // The louder side wins: 10 and 18 become 18 and 18.
    if (s.volLeft < s.volRight) s.volLeft = s.volRight;
    else s.volRight = s.volLeft;
    // The scaled values are what ApplyVolume sends, so they must follow the levels before it runs.
    s.scaledLeft = ScaleLevel(s.volLeft);
    s.scaledRight = ScaleLevel(s.volRight);
    if (HWND bar = FaceChildWindow(FACE_VOLLEFTBAR)) SetScrollPos(bar, SB_CTL, s.volLeft, TRUE);
    SendMessage(owner, MSG_SHOWVOLLEFT, 0, 0);
    if (HWND bar = FaceChildWindow(FACE_VOLRIGHTBAR)) SetScrollPos(bar, SB_CTL, s.volRight, TRUE);
    SendMessage(owner, MSG_SHOWVOLRIGHT, 0, 0);
}

}  // namespace

RESOURCES(volume) { AddDialogResource(VOLUME_TEMPLATE, volumeTemplate); }

BOOL VolumeDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SYSCOLORCHANGE:
            Ctl3dColorChange();
            return 0;
        case WM_INITDIALOG:
            return OnInitDialog(dialog);
        case MSG_VOLDLG_REFRESH:
            Refresh(dialog, wParam);
            return TRUE;
        case MSG_VOLDLG_UNCHECKMODE:
            UncheckMode(dialog);
            return TRUE;
        case WM_COMMAND:
            // In 16-bit Windows wParam is the control's identifier and the high word of lParam the
            // notification code.
            OnCommand(dialog, (int)wParam, HIWORD(lParam));
            return TRUE;
    }
    return FALSE;
}

void RunVolumeDialog(HWND owner) {
    DiscState& s = discState;
    // Returns only once the dialog has ended, with the value given to EndDialog.
    const int r = DialogBox(appInstance, VOLUME_TEMPLATE, owner, VolumeDialog);
    // A new audio source whose device has no volume control takes nothing:
    // the bars and the readouts are left to the repaint, which shows none.
    if (r > 0 && !s.volumeSupported) {
        InvalidateRect(owner, nullptr, FALSE);
        return;
    }
    // Levelling comes before ApplyVolume, so the device gets the equal levels and the save below
    // stores them.
    if (r >= 2) LevelTheLevels(owner);
    if (r == 0) return;
    ApplyVolume();
    if (levelsOfDialogsDisc) SaveVolumeLevels();
    // The new source's levels, set up as a disc load sets them, on the bars.
    if (sourceSwitched && r < 2) {
        SendMessage(owner, MSG_SHOWVOLLEFT, 0, 0);
        SendMessage(owner, MSG_SHOWVOLRIGHT, 0, 0);
    }
}
