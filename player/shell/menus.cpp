#include "shell/menus.h"

#include <initializer_list>

#include "library/program_editor.h"
#include "library/settings_file.h"
#include "playback/disc_state.h"
#include "playback/time_counter.h"
#include "playback/track_grid.h"
#include "playback/transport.h"
#include "show_warning.h"
#include "shell/face_control_table.h"
#include "shell/face_painting.h"
#include "shell/input_routing.h"
#include "shell/main_window.h"
#include "shell/player_messages.h"

HMENU menuPlay;
HMENU menuControl;
HMENU menuHelp;
HMENU windowMenu;

namespace {

constexpr int NONE = -1;

// The face button a command's focus goes to in the full and in the mini
// layout, for the menu items and the command letters alike.
struct CommandButton {
    UINT message;
    int full;
    int mini;
};

const CommandButton commandButtons[] = {
    {CMD_PLAY, 11, 28},
    {CMD_PAUSE, 12, 29},
    {CMD_STOP, 13, 30},
    {CMD_FASTFORWARD, 14, 31},
    {CMD_REWIND, 15, 32},
    {CMD_NEXTTRACK, 16, 33},
    {CMD_PREVTRACK, 17, 34},
    {CMD_SCAN, 24, 35},
    {CMD_EXIT, 20, NONE},
    {CMD_TIMEDIRECTION, 25, 40},
    {CMD_OPTIONS, 21, NONE},
    {CMD_VOLUME, 8, NONE},
    {CMD_TRACKNAMES, 0, NONE},
    {CMD_LIBRARY, 22, NONE},
    {CMD_HELP, 18, NONE},
    {CMD_ABOUT, 19, NONE},
    // CMD_PROGRAM and MSG_TOGGLEMINI move no focus.
};

// A menu item or a command letter and the message it sends.
struct Route {
    UINT key;  // the item id, or the letter's virtual-key code
    UINT message;
};

const Route menuRoutes[] = {
    {101, CMD_PLAY},
    {102, CMD_PAUSE},
    {103, CMD_STOP},
    {104, CMD_FASTFORWARD},
    {106, CMD_REWIND},
    {107, CMD_NEXTTRACK},
    {109, CMD_PREVTRACK},
    {110, CMD_SCAN},
    {113, CMD_EXIT},
    {315, CMD_TIMEDIRECTION},
    {122, CMD_OPTIONS},
    {123, CMD_VOLUME},
    {130, CMD_TRACKNAMES},
    {127, CMD_PROGRAM},
    {126, CMD_LIBRARY},
    {125, MSG_TOGGLEMINI},
    {117, CMD_HELP},
    {119, CMD_ABOUT},
};

const Route letterRoutes[] = {
    {'A', CMD_ABOUT},
    {'C', CMD_SCAN},
    {'E', CMD_PREVTRACK},
    {'F', CMD_FASTFORWARD},
    {'G', CMD_PROGRAM},
    {'H', CMD_HELP},
    {'K', CMD_TRACKNAMES},
    {'L', CMD_LIBRARY},
    {'M', MSG_TOGGLEMINI},
    {'N', CMD_NEXTTRACK},
    {'O', CMD_OPTIONS},
    {'P', CMD_PLAY},
    {'R', CMD_REWIND},
    {'S', CMD_STOP},
    {'T', CMD_TIMEDIRECTION},
    {'U', CMD_PAUSE},
    {'V', CMD_VOLUME},
    {'X', CMD_EXIT},
};

template <size_t N>
const Route* Find(const Route (&routes)[N], UINT key) {
    for (const Route& r : routes)
        if (r.key == key) return &r;
    return nullptr;
}

int ButtonOf(const Route& r) {
    for (const CommandButton& b : commandButtons)
        if (b.message == r.message) return discState.miniLayout ? b.mini : b.full;
    return NONE;
}

void HoldDown(int b) {
    FaceControl& r = faceControls[b];
    r.kind = FACE_PANEL;
    r.pressed = 1;
    DrawFaceControl(HDC(), mainWindow, &r, b);
}

// The popup's position in the window menu and its caption.
void InsertPopup(HMENU popup, UINT position, LPCSTR caption) {
    if (windowMenu && popup)
        InsertMenu(windowMenu, position, MF_BYPOSITION | MF_POPUP, (UINT)(uint16_t)popup, caption);
}

}  // namespace

void CreatePlayerMenus(HWND window) {
    menuPlay = LoadMenu(appInstance, "CDPLAY");
    menuControl = LoadMenu(appInstance, "CONTROL");
    menuHelp = LoadMenu(appInstance, "HELPER");
    windowMenu = GetSystemMenu(window, FALSE);
    InsertPopup(menuPlay, 6, "CD Pla&y");
    InsertPopup(menuControl, 7, "&Control");
    InsertPopup(menuHelp, 8, "&HELP");
    if (windowMenu) InsertMenu(windowMenu, 9, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    if (discState.miniLayout && menuControl)
        CheckMenuItem(menuControl, ITEM_MINIWINDOW, MF_BYCOMMAND | MF_CHECKED);
    // Four spaces after the tab here, five after each switch: the texts as
    // they have always been.
    if (!discState.showRemainingTime && menuPlay)
        ModifyMenu(menuPlay, ITEM_TIMEDIRECTION, MF_BYCOMMAND | MF_STRING, ITEM_TIMEDIRECTION,
                   "Remaining Time\t    T");
}

void ForgetPlayerMenus() {
    // Inserted into the window menu, the popups are freed with it when the
    // window is destroyed; one that never got there is freed here, so each
    // is freed exactly once.
    for (HMENU* m : {&menuPlay, &menuControl, &menuHelp}) {
        if (*m && !windowMenu) DestroyMenu(*m);
        *m = HMENU();
    }
    windowMenu = HMENU();
}

bool HandleMenuCommand(HWND window, WPARAM item, LPARAM lParam, LRESULT* result) {
    const Route* route = Find(menuRoutes, item);
    if (!route) return false;
    if (item == ITEM_MINIWINDOW && isMinimized) {
        *result = DefWindowProc(window, WM_SYSCOMMAND, item, lParam);
        return true;
    }
    const int b = ButtonOf(*route);
    if (b == NONE) {
        SendMessage(window, route->message, 0, 0);
    } else if (!SendFromControl(b)) {
        RestoreFocus();
    }
    *result = 0;
    return true;
}

bool HandleMenuSelect(HWND window, WPARAM wParam, LPARAM lParam) {
    (void)window;
    if (!menuControl || HMENU((uint16_t)wParam) != menuControl ||
        !(LOWORD(lParam) & MF_POPUP) || LOWORD(lParam) == 0xFFFF)
        return false;
    const DiscState& s = discState;
    EnableMenuItem(menuControl, 1,
                   MF_BYPOSITION | (s.excludeVolumeControl ? MF_GRAYED | MF_DISABLED : MF_ENABLED));
    EnableMenuItem(menuControl, 7,
                   MF_BYPOSITION | (s.miniLayout ? MF_GRAYED | MF_DISABLED : MF_ENABLED));
    return true;
}

// The command letters whose key is down, and the button each one's key-down
// pressed (NONE when it pressed none).
//
// Two letters held together are two presses of their own: each letter's
// release sends its command, so both commands are sent, in the order the
// keys come up (press P, press S, release P, release S plays and then
// stops). Each release lets go of exactly the button its key-down pressed,
// even when a layout switch came in between, and the ring ends on the
// button of the last command sent, as after two clicks.
namespace {

struct HeldLetter {
    bool down = false;
    int button = NONE;
};

HeldLetter heldLetters[26];

HeldLetter* HeldOf(WPARAM key) {
    return key >= 'A' && key <= 'Z' ? &heldLetters[key - 'A'] : nullptr;
}

// The media keys (of the keyboard, and of the desktop's media controls) act
// as the letters do: play/pause is P while the player is stopped and U
// while it plays or is paused, stop is S, next N, previous E. A media key's
// release goes to the letter its press chose, whatever the press did.
WPARAM mediaLetters[4];

bool IsMediaKey(WPARAM key) { return key >= VK_MEDIA_NEXT_TRACK && key <= VK_MEDIA_PLAY_PAUSE; }

WPARAM LetterOfMediaKey(WPARAM key, bool press) {
    WPARAM& chosen = mediaLetters[key - VK_MEDIA_NEXT_TRACK];
    if (press && !chosen) {
        const DiscState& d = discState;
        switch (key) {
            case VK_MEDIA_PLAY_PAUSE:
                chosen = (!d.isPlaying && d.transportMode != TRANSPORT_PAUSED) ? 'P' : 'U';
                break;
            case VK_MEDIA_STOP: chosen = 'S'; break;
            case VK_MEDIA_NEXT_TRACK: chosen = 'N'; break;
            default: chosen = 'E'; break;
        }
    }
    return chosen;
}

// Lets go of the button a letter pressed: raised again, and drawn so where
// the present layout shows it.
void LetGo(int b) {
    FaceControl& r = faceControls[b];
    r.kind = FACE_BUTTON;
    r.pressed = 0;
    const bool shown = discState.miniLayout ? b >= MINI_FIRST : b < FULL_COUNT;
    if (shown) DrawFaceControl(HDC(), mainWindow, &r, b);
}

}  // namespace

bool AnyLetterDown() {
    for (const HeldLetter& held : heldLetters)
        if (held.down) return true;
    return false;
}

namespace {

// The key whose state says whether a letter is still held: the media key
// whose press chose the letter, or the letter's own.
int SourceKey(WPARAM letter) {
    for (int j = 0; j < 4; ++j)
        if (mediaLetters[j] == letter) return VK_MEDIA_NEXT_TRACK + j;
    return (int)letter;
}

}  // namespace

void LetGoOfLettersUpElsewhere() {
    for (int i = 0; i < 26; ++i) {
        HeldLetter& held = heldLetters[i];
        if (!held.down || (GetKeyState(SourceKey('A' + i)) & 0x8000)) continue;
        held.down = false;
        if (held.button != NONE) LetGo(held.button);
        held.button = NONE;
    }
    letterKeyDown = AnyLetterDown() ? 1 : 0;
}

bool IsLetterDown(WPARAM key) {
    if (IsMediaKey(key)) {
        key = mediaLetters[key - VK_MEDIA_NEXT_TRACK];
        if (!key) return false;
    }
    const HeldLetter* held = HeldOf(key);
    return held && held->down;
}

LRESULT HandleKeyCommand(HWND window, WPARAM key, LPARAM phase) {
    if (IsMediaKey(key)) {
        const WPARAM letter = LetterOfMediaKey(key, phase == 0);
        if (!letter) return 0;
        if (phase != 0) mediaLetters[key - VK_MEDIA_NEXT_TRACK] = 0;
        return HandleKeyCommand(window, letter, phase);
    }
    const Route* route = Find(letterRoutes, key);
    if (!route || (key == 'V' && discState.excludeVolumeControl)) return 0;
    const int b = ButtonOf(*route);
    HeldLetter& held = *HeldOf(key);

    if (phase == 0) {
        // Key repeat finds the letter already down and changes nothing.
        if (held.down) return 1;
        held.down = true;
        held.button = NONE;
        if (b != NONE && faceControls[b].kind == FACE_BUTTON) {
            HoldDown(b);
            held.button = b;
        }
        return 1;
    }
    if (!held.down && b != NONE) {
        // The key-down was not seen: the button is held until the letter's
        // next release.
        HoldDown(b);
        held.down = true;
        held.button = b;
        return 1;
    }
    held.down = false;
    if (held.button != NONE) LetGo(held.button);
    held.button = NONE;
    if (b == NONE) {
        SendMessage(window, route->message, 0, 0);
        LetGoOfLettersUpElsewhere();
    } else if (!SendFromControl(b)) {
        RestoreFocus();
        // A refused Next or Previous says "Stopped" only where the player
        // is stopped; paused, fast-forwarding or rewinding, the status
        // keeps the mode's text.
        const DiscState& d = discState;
        if ((b == 16 || b == 17) && !d.isPlaying && d.transportMode == TRANSPORT_NORMAL)
            ShowStatus(window, HDC(), 11);
    }
    return 1;
}

LRESULT ToggleMiniLayout(HWND window) {
    DiscState& s = discState;
    // A scroll bar that holds the keyboard focus gives it back first: the
    // bars are hidden in the mini layout, and the full layout starts with
    // the focus on the title button.
    if (IsScrollBarRecord(focusedControl)) SetFocus(window);
    int width, height;
    if (s.miniLayout) {
        if (menuControl) CheckMenuItem(menuControl, ITEM_MINIWINDOW, MF_BYCOMMAND | MF_UNCHECKED);
        s.miniLayout = 0;
        MainWindowSize(false, &width, &height);
        s.windowWidth = (int16_t)width;
        s.windowHeight = (int16_t)height;
        MoveWindow(window, s.windowX, s.windowY, s.windowWidth, s.windowHeight, TRUE);
        InvalidateRect(window, nullptr, TRUE);
        focusedControl = previousFocus = FACE_TITLE;
    } else {
        if (menuControl) CheckMenuItem(menuControl, ITEM_MINIWINDOW, MF_BYCOMMAND | MF_CHECKED);
        s.miniLayout = 1;
        MainWindowSize(true, &width, &height);
        s.windowWidth = (int16_t)width;
        s.windowHeight = (int16_t)height;
        for (int record : {FACE_POSITIONBAR, FACE_VOLLEFTBAR, FACE_VOLRIGHTBAR, FACE_GRIDBAR})
            if (HWND bar = FaceChildWindow(record)) ShowWindow(bar, SW_HIDE);
        barsShown = 0;
        gridBarShown = 0;
        MoveWindow(window, s.windowX, s.windowY, s.windowWidth, s.windowHeight, TRUE);
        InvalidateRect(window, nullptr, FALSE);
        focusedControl = previousFocus = FACE_MINI_PLAY;
    }
    WriteSettingInt(OPTIONS_SECTION, "miniwindow", s.miniLayout);
    return 1;
}

LRESULT HandleProgramCommand(HWND window) {
    // One editor at a time: its state is program-wide.
    if (!discState.discLoaded || ProgramEditorOpen()) return 0;
    ActAfterProgramDialog(window, RunProgramDialog());
    return 1;
}
