#include "shell/main_window.h"

#include <ctl3d.h>

#include <algorithm>

#include "library/disc_records.h"
#include "library/settings_file.h"
#include "playback/cd_device.h"
#include "playback/disc_guard.h"
#include "playback/disc_load.h"
#include "playback/disc_state.h"
#include "playback/time_counter.h"
#include "playback/track_grid.h"
#include "playback/transport.h"
#include "show_warning.h"
#include "shell/face_control_table.h"
#include "shell/face_painting.h"
#include "shell/hover_tips.h"
#include "shell/input_routing.h"
#include "shell/media_controls.h"
#include "shell/menus.h"
#include "shell/player_messages.h"
#include "volume/volume_model.h"

HINSTANCE appInstance;
HWND mainWindow;
int16_t isMinimized;
HICON appIcon;
HBITMAP volumeScaleBitmap;
HBITMAP bannerBitmap;
HBITMAP buttonPictures;

namespace {

// The four child scroll bars, in creation order.
constexpr int scrollBarRecords[4] = {FACE_POSITIONBAR, FACE_GRIDBAR, FACE_VOLLEFTBAR,
                                     FACE_VOLRIGHTBAR};

constexpr DWORD MAIN_STYLE = WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

void CreateScrollBars(HWND window) {
    int slot = 0;
    for (int record : scrollBarRecords) {
        FaceControl& r = faceControls[record];
        const DWORD style = WS_CHILD | (record == FACE_GRIDBAR ? SBS_VERT : SBS_HORZ);
        HWND bar = CreateWindow("scrollbar", "", style, r.left, r.top, r.right, r.bottom, window,
                                HMENU((uint16_t)r.command), appInstance, nullptr);
        r.pictureCell = (int16_t)(uint16_t)bar;
        SubclassScrollBar(bar, slot++);
    }
}

void DestroyScrollBars() {
    for (int record : scrollBarRecords) {
        if (HWND bar = FaceChildWindow(record)) DestroyWindow(bar);
        faceControls[record].pictureCell = 0;
    }
}

LRESULT OnCreate(HWND window) {
    DiscState& s = discState;
    s.excludeVolumeControl = ReadSettingInt(OPTIONS_SECTION, "exclude", 0);
    mainWindow = window;
    CreateScrollBars(window);
    ResetDiscState();
    FirstDiscLoad(window);
    appIcon = LoadIcon(appInstance, MAKEINTRESOURCE(124));
    volumeScaleBitmap = LoadBitmap(appInstance, MAKEINTRESOURCE(112));
    bannerBitmap = LoadBitmap(appInstance, MAKEINTRESOURCE(132));
    buttonPictures = LoadBitmap(appInstance, MAKEINTRESOURCE(128));
    s.positionMin = 1;
    SetPositionBarThumb(0, FALSE);
    SetTimer(window, TIMER_DISCPOLL, 3000, nullptr);
    CreateFaceFonts();
    CreatePlayerMenus(window);
    s.currentTrack = -1;
    focusedControl = s.miniLayout ? FACE_MINI_PLAY : FACE_PLAY;
    ShowWindow(window, SW_SHOW);
    return 0;
}

void DeleteIfMade(HGDIOBJ object) {
    if (object) DeleteObject(object);
}

LRESULT OnClose(HWND window) {
    if (mouseCaptured) {
        ReleaseCapture();
        mouseCaptured = 0;
    }
    RestoreDeviceVolume();
    LeavePlayer();
    ForgetPlayerMenus();
    KillTimer(window, TIMER_DISCPOLL);
    KillTimer(window, TIMER_TIMECOUNTER);
    // With no device open there is nothing to close (and nothing to warn
    // about).
    if (deviceId) CloseCdDevice(deviceId);
    deviceId = 0;
    FreeDiscRecords();
    NotePlayerClosed();  // no dialog still open uses the freed records
    DeleteIfMade(faceFont);
    DeleteIfMade(panelFont);
    DeleteIfMade(iconFont);
    DeleteIfMade(volumeScaleBitmap);
    DeleteIfMade(bannerBitmap);
    DeleteIfMade(buttonPictures);
    faceFont = panelFont = iconFont = HFONT();
    volumeScaleBitmap = bannerBitmap = buttonPictures = HBITMAP();
    DestroyScrollBars();
    DestroyWindow(window);
    if (window == mainWindow) PostQuitMessage(0);
    return 0;
}

LRESULT OnWindowPosChanged(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DiscState& s = discState;
    if (!isMinimized) {
        if (const WINDOWPOS* pos = FarPtrTo<WINDOWPOS>(lParam)) {
            s.windowX = (int16_t)pos->x;
            s.windowY = (int16_t)pos->y;
            if (s.saveWindowPosition) {
                WriteSettingInt(OPTIONS_SECTION, "x", s.windowX);
                WriteSettingInt(OPTIONS_SECTION, "y", s.windowY);
            }
        }
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// A saved place is kept while the caption can be reached on the screen; a
// place that leaves it out of reach (a hand-edited one, or a desktop that
// got smaller since) is brought onto the screen along the axis that is
// off, as far as the whole window fits. Reachable means a piece of the
// caption to grab: at least CAPTION_GRAB pixels of its width, and half of
// its height.
constexpr int CAPTION_GRAB = 40;

void BringOntoScreen(int16_t* x, int16_t* y, int width, int height) {
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    if (screenW <= 0 || screenH <= 0) return;
    const int grab = std::min(width, CAPTION_GRAB);
    if (*x + width - grab < 0 || *x + grab > screenW)
        *x = (int16_t)std::clamp((int)*x, 0, std::max(screenW - width, 0));
    if (*y + caption / 2 < 0 || *y + caption / 2 > screenH)
        *y = (int16_t)std::clamp((int)*y, 0, std::max(screenH - height, 0));
}

}  // namespace

void MainWindowSize(bool mini, int* width, int* height) {
    // The client area is exactly 493 x 237 (or 366 x 51): the frame's
    // border lines and the caption are added by the platform's own
    // measure rather than the caption height alone, which would leave the
    // client a border line short.
    RECT r{0, 0, mini ? MINI_CLIENT_WIDTH : FULL_CLIENT_WIDTH,
           mini ? MINI_CLIENT_HEIGHT : FULL_CLIENT_HEIGHT};
    AdjustWindowRect(&r, MAIN_STYLE, FALSE);
    *width = r.right - r.left;
    *height = r.bottom - r.top;
}

int RegisterMainClass() {
    WNDCLASS wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = tamboro::WNDPROC;
    wc.hInstance = appInstance;
    wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(RGB(192, 192, 192));
    wc.lpszClassName = "TAMBORO";
    return RegisterClass(&wc) ? 0 : -1;
}

HWND OpenPlayer(HINSTANCE instance, int* exitCode) {
    DiscState& s = discState;
    appInstance = instance;
    *exitCode = 0;

    if (RegisterMainClass() != 0) {
        ShowWarning(1);
        return HWND();
    }

    const int16_t useScreen = ReadSettingInt(OPTIONS_SECTION, "usescreen", 0);
    const int16_t mini = ReadSettingInt(OPTIONS_SECTION, "miniwindow", 0);
    s.saveWindowPosition = useScreen;
    s.miniLayout = mini ? 1 : 0;
    if (useScreen) {
        s.windowX = ReadSettingInt(OPTIONS_SECTION, "x", 1);
        s.windowY = ReadSettingInt(OPTIONS_SECTION, "y", 1);
    } else {
        s.windowX = 1;
        s.windowY = 1;
    }
    int width, height;
    MainWindowSize(s.miniLayout != 0, &width, &height);
    s.windowWidth = (int16_t)width;
    s.windowHeight = (int16_t)height;
    BringOntoScreen(&s.windowX, &s.windowY, width, height);

    HWND window = CreateWindow("TAMBORO", "Tamboro", MAIN_STYLE, s.windowX, s.windowY, s.windowWidth, s.windowHeight, HWND(),
                               HMENU(), instance, nullptr);
    if (!window) {
        ShowWarning(2);
        *exitCode = 2;
        return HWND();
    }

    // The dialogs get the three-dimensional look.
    Ctl3dRegister(appInstance);
    Ctl3dAutoSubclass(appInstance);

    // Let the window paint itself completely before anything else happens.
    MSG msg;
    while (PeekMessage(&msg, HWND(), 0, 0, PM_NOREMOVE)) {
        if (!GetMessage(&msg, HWND(), 0, 0)) {
            // The quit message stays for the message loop.
            PostQuitMessage((int)msg.wParam);
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }

    // An addition to the face's input: the desktop's media controls reach
    // the face as the media keys (and show what the drive plays).
    RegisterMediaControls(window);
    PublishMediaInfo(window);

    if (s.startPlayOnStartup) SendMessage(window, CMD_PLAY, 0, 0);
    return window;
}

namespace {

// Commands that open a window (a dialog, the help viewer) or change the
// layout under the pointer: a shown tip goes first, so that nothing opens
// under the tip's capture.
bool ClearsTheTip(UINT message) {
    switch (message) {
        case CMD_TRACKNAMES:
        case CMD_VOLUME:
        case CMD_ABOUT:
        case CMD_OPTIONS:
        case CMD_PROGRAM:
        case CMD_HELP:
        case CMD_LIBRARY:
        case CMD_MINIWINDOW:
        case CMD_EXIT:
        case MSG_TOGGLEMINI:
            return true;
        default:
            return false;
    }
}

}  // namespace

namespace tamboro {

LRESULT WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (tipTarget && ClearsTheTip(message)) RemoveTip();
    LRESULT offered;
    if (OfferToCommandHandler(window, message, wParam, lParam, &offered)) return offered;

    switch (message) {
        case WM_CREATE:
            return OnCreate(window);

        case WM_SIZE:
            if (wParam == SIZE_RESTORED && isMinimized) {
                DeleteIfMade(iconFont);
                iconFont = HFONT();
                isMinimized = 0;
                return 0;
            }
            break;

        case WM_PAINT:
            PaintFace(window);
            // What the face now shows of the disc is what the desktop's
            // media controls show.
            PublishMediaInfo(window);
            return 0;

        case WM_CLOSE:
            return OnClose(window);

        case WM_WINDOWPOSCHANGED:
            return OnWindowPosChanged(window, message, wParam, lParam);

        case WM_SYSCOMMAND: {
            LRESULT result;
            if (HandleMenuCommand(window, wParam, lParam, &result)) return result;
            if ((wParam & 0xFFF0) == SC_MINIMIZE) {
                isMinimized = 1;
                // One icon font at a time, however often the command comes.
                if (!iconFont) iconFont = CreateIconFont();
            }
            break;
        }

        case WM_MENUSELECT:
            if (HandleMenuSelect(window, wParam, lParam)) return 0;
            break;

        case WM_KEYDOWN:
            return HandleKeyDown(window, message, wParam, lParam);

        case WM_KEYUP:
            return HandleKeyUp(window, message, wParam, lParam);

        case WM_LBUTTONDOWN:
            return HandleLeftButtonDown(window, message, wParam, lParam);

        case WM_MOUSEMOVE:
            return HandleMouseMove(window, message, wParam, lParam);

        case WM_LBUTTONUP:
            return HandleLeftButtonUp(window, message, wParam, lParam);

        case WM_CANCELMODE:
            CancelMouse(window);
            return 0;

        case WM_TIMER:
            if (wParam == TIMER_DISCPOLL) {
                DiscPollTick(window);
                PublishMediaInfo(window);  // also while minimised
                return 0;
            }
            if (wParam == TIMER_TIMECOUNTER) {
                TimeCounterTick(window);
                return 0;
            }
            break;

        case WM_HSCROLL:
            if (HIWORD(lParam) == (WORD)(uint16_t)FaceChildWindow(FACE_POSITIONBAR)) {
                HandlePositionBarScroll(window, wParam, lParam);
                return 0;
            }
            StepVolumeBar(window, wParam, lParam);
            return 0;

        case WM_VSCROLL:
            HandleGridScroll(window, wParam, lParam);
            return 0;

        case WM_MEDIASEEK:
            return OnMediaSeek(window, lParam);

        case WM_MEDIAVOLUME:
            return OnMediaVolume(window, wParam);

        case WM_MEDIALOOP:
            return OnMediaLoop(window, wParam);

        case MM_MCINOTIFY:
            HandleMciNotify(window, wParam, lParam);
            return 0;

        case MSG_SHOWVOLLEFT:
        case MSG_SHOWVOLRIGHT:
            return DrawVolumeReadout(window, message == MSG_SHOWVOLRIGHT);

        case CMD_VOLUMEUP:
        case CMD_VOLUMEDOWN:
            return StepMiniVolume(window, message, wParam, lParam);

        case MSG_SETFOCUSCONTROL:
            return SetFocusControl(window, (int)(int16_t)LOWORD(lParam));

        case MSG_KEYCOMMAND:
            return HandleKeyCommand(window, wParam, lParam);

        case MSG_TOGGLEMINI:
            return ToggleMiniLayout(window);

        case CMD_PROGRAM:
            return HandleProgramCommand(window);

        default:
            break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace tamboro
