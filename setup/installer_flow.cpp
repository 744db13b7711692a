// The installer's flow: the full-screen window with the product name, the
// dialog STARTUP, the destination's directories, then the copy and the
// Program Manager group, all in order inside the entry point. There is no
// message loop: messages are handled only while a dialog, a message box or
// the DDE exchange waits.
#include <ctl3d.h>
#include <windows.h>

#include <cstring>

#include "setup.h"
#include "show_warning.h"

HINSTANCE appInstance;
HWND setupWindow;
int screenWidth, screenHeight;
char descriptionPath[128];
char sourceDir[128];
char destDir[DESTDIR_BUFFER];
BOOL createGroup;
BOOL copyPanelShown;
HFONT titleFont;

namespace {

const char kMainClass[] = "TAMBOROSETUP";
const char kProductName[] = "Tamboro";
const char kBlankDir[] = "C:\\TAMBORO";      // taken when the user leaves the box blank

bool RegisterMainClass(HINSTANCE instance) {
    WNDCLASS wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = SetupWndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 128));
    wc.lpszClassName = kMainClass;
    return RegisterClass(&wc) != 0;
}

// A directory exists when it can be made the current one. The current
// directory is put back afterwards, so that a walk along a relative path
// keeps testing the path it was given.
bool DirectoryExists(const char* path) {
    char here[PATH_BUFFER];
    if (!_getcwd(here, sizeof here)) return _chdir(path) == 0;
    bool exists = _chdir(path) == 0;
    _chdir(here);
    return exists;
}

void Cleanup() {
    Ctl3dUnregister(appInstance);
    if (titleFont) DeleteObject(titleFont);
    titleFont = HFONT();
    if (setupWindow) DestroyWindow(setupWindow);
    setupWindow = HWND();
}

}  // namespace

void TrimBlanks(char* text) {
    size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) text[--n] = '\0';
    size_t start = 0;
    while (text[start] == ' ' || text[start] == '\t') ++start;
    if (start) std::memmove(text, text + start, n - start + 1);
}

void OnDriveC(char* dir, int size) {
    if (dir[0] && dir[1] == ':') return;
    char was[PATH_BUFFER];
    lstrcpyn(was, dir, sizeof was);
    lstrcpyn(dir, was[0] == '\\' ? "C:" : "C:\\", size);
    int used = lstrlen(dir);
    lstrcpyn(dir + used, was, size - used);
}

bool IsAcceptableDirectory(const char* path) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p)
        if (*p < 0x20 || *p == 0x7F || std::strchr(" ,()[]\"", *p)) return false;
    return true;
}

int MakeDirectories(const char* path) {
    char prefix[PATH_BUFFER];
    size_t length = std::strlen(path);
    if (length + 1 > sizeof prefix) return 0;
    if (DirectoryExists(path)) return 1;
    // Where the walk starts: after "X:\" for a path with a drive, after the
    // leading backslash of a path from the current drive's root, at the
    // first character of a path relative to the current directory.
    size_t i = 0, used = 0;
    if (length >= 2 && path[1] == ':') {
        used = i = length >= 3 ? 3 : 2;
    } else if (path[0] == '\\') {
        used = i = 1;
    }
    std::memcpy(prefix, path, used);
    for (;;) {
        // Doubled backslashes count as one.
        while (path[i] == '\\') ++i;
        if (!path[i]) return 1;
        while (path[i] && path[i] != '\\') prefix[used++] = path[i++];
        prefix[used] = '\0';
        if (!DirectoryExists(prefix) && _mkdir(prefix) != 0 && !DirectoryExists(prefix)) return 0;
        prefix[used++] = '\\';
    }
}

LRESULT CALLBACK SetupWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            titleFont = CreateFont(-54, 36, 0, 0, 900, TRUE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, nullptr);
            ShowWindow(hwnd, SW_SHOW);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            HGDIOBJ oldFont = SelectObject(dc, titleFont);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, RGB(255, 255, 255));
            TextOut(dc, 9, 9, kProductName, (int)std::strlen(kProductName));
            SetTextColor(dc, RGB(0, 0, 0));
            TextOut(dc, 7, 7, kProductName, (int)std::strlen(kProductName));
            SetBkMode(dc, OPAQUE);
            SelectObject(dc, oldFont);
            if (copyPanelShown) DrawCopyPanel(dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_CLOSE:
            DestroyWindow(hwnd);
            if (hwnd == setupWindow) PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

BOOL CALLBACK StartupDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            RECT r;
            GetWindowRect(dialog, &r);
            MoveWindow(dialog, (r.left + screenWidth - r.right) / 2, (r.top + screenHeight - r.bottom) / 2,
                       r.right - r.left, r.bottom - r.top, TRUE);
            ReadOfferedDirectory(descriptionPath, destDir, DESTDIR_CHARS + 1);
            // 127 characters: everything the box takes fits destDir with the
            // backslash appended, so nothing typed is cut.
            SendDlgItemMessage(dialog, IDC_DESTDIR, EM_LIMITTEXT, DESTDIR_CHARS, 0);
            SetDlgItemText(dialog, IDC_DESTDIR, destDir);
            SetFocus(GetDlgItem(dialog, IDC_DESTDIR));
            SendDlgItemMessage(dialog, IDC_DESTDIR, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
            return FALSE;
        }
        case WM_COMMAND:
            switch (wParam) {
                case IDCANCEL:
                case IDC_CANCEL_SETUP:
                    EndDialog(dialog, 0);
                    break;
                case IDC_CONTINUE: {
                    GetDlgItemText(dialog, IDC_DESTDIR, destDir, DESTDIR_CHARS + 1);
                    TrimBlanks(destDir);
                    if (!destDir[0]) std::strcpy(destDir, kBlankDir);
                    // The destination is a directory of C:, whatever the
                    // current drive: only a typed drive reaches another one.
                    OnDriveC(destDir, DESTDIR_BUFFER - 1);
                    // The directory becomes part of Program Manager's commands
                    // and of the player's path: characters that would end an
                    // argument there are refused here, and the user types again.
                    if (!IsAcceptableDirectory(destDir)) {
                        ShowWarning(STR_BAD_DIRECTORY);
                        SetFocus(GetDlgItem(dialog, IDC_DESTDIR));
                        SendDlgItemMessage(dialog, IDC_DESTDIR, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
                        break;
                    }
                    // A directory typed with its backslash gets no second one.
                    size_t n = std::strlen(destDir);
                    if (destDir[n - 1] != '\\') std::strcpy(destDir + n, "\\");
                    EndDialog(dialog, 1);
                    break;
                }
                case IDC_CREATE_GROUP:
                    // Follows the check box, however it was changed.
                    createGroup = IsDlgButtonChecked(dialog, IDC_CREATE_GROUP) ? 1 : 0;
                    break;
            }
            return 0;
        case WM_SYSCOLORCHANGE:
            Ctl3dColorChange();
            return 0;
    }
    return 0;
}

int RunInstaller(HINSTANCE instance, HINSTANCE previous) {
    appInstance = instance;
    if (previous) {
        ShowWarning(STR_ALREADY_RUNNING);
        return 0;
    }
    OFSTRUCT found{};
    if (OpenFile("setup.inf", &found, OF_EXIST) == HFILE_ERROR || !RegisterMainClass(instance)) {
        ShowWarning(STR_CLASS_FAILED);
        return -1;
    }
    if (!CreateDdeWindow(instance, previous)) return -1;
    std::strncpy(descriptionPath, found.szPathName, sizeof descriptionPath - 1);
    screenWidth = GetSystemMetrics(SM_CXSCREEN);
    screenHeight = GetSystemMetrics(SM_CYSCREEN);
    char caption[70];
    ReadCaption(descriptionPath, caption, sizeof caption);
    setupWindow = CreateWindow(kMainClass, caption, WS_CAPTION | WS_CLIPCHILDREN, 0, 0, screenWidth,
                               screenHeight, HWND(), HMENU(), instance, nullptr);
    if (!setupWindow) {
        ShowWarning(STR_WINDOW_FAILED);
        return 2;
    }
    Ctl3dRegister(instance);
    Ctl3dAutoSubclass(instance);

    if (DialogBox(instance, STARTUP_TEMPLATE, setupWindow, StartupDialog) != 1) {
        Cleanup();
        return 1;
    }
    if (!MakeDirectories(destDir)) {
        ShowWarning(STR_NO_DIRECTORY);
        Cleanup();
        return 1;
    }
    char* lastBackslash = std::strrchr(descriptionPath, '\\');
    if (!lastBackslash) {
        ShowWarning(STR_NO_STARTUP_DIR);
        Cleanup();
        return 1;
    }
    size_t dirLength = size_t(lastBackslash - descriptionPath) + 1;
    std::memcpy(sourceDir, descriptionPath, dirLength);
    sourceDir[dirLength] = '\0';

    copyPanelShown = 1;
    HDC dc = GetDC(setupWindow);
    DrawCopyPanel(dc);
    ReleaseDC(setupWindow, dc);
    if (!CopyFiles()) {
        Cleanup();
        return 1;
    }
    // A group that could not be made is reported instead of the success:
    // the files are there, the menu entry is not.
    UINT failure = createGroup ? CreateProgmanGroup() : 0;
    if (failure) {
        ShowWarning(failure);
    } else {
        char text[128];
        LoadString(appInstance, STR_INSTALLED, text, sizeof text);
        MessageBox(HWND(), text, "Install OK", MB_OK);
    }
    Cleanup();
    return 1;
}
