// The installer's program-wide state and routines.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// ---- Strings of the installer's table ------------------------------------
constexpr UINT STR_CLASS_FAILED = 1;      // also: no description file
constexpr UINT STR_WINDOW_FAILED = 2;
constexpr UINT STR_NO_DIRECTORY = 4;
constexpr UINT STR_NO_FILES = 5;
constexpr UINT STR_NO_STARTUP_DIR = 6;
constexpr UINT STR_CANNOT_COPY = 7;       // a source or a copy cannot be opened, read or written
constexpr UINT STR_INSTALLED = 9;
constexpr UINT STR_BAD_DIRECTORY = 10;    // the typed directory holds characters refused
constexpr UINT STR_NO_PROGMAN = 11;       // no Program Manager answered
constexpr UINT STR_GROUP_REFUSED = 12;    // Program Manager refused a command
constexpr UINT STR_ALREADY_RUNNING = 13;
constexpr UINT STR_BAD_FILE_NAME = 14;    // the description file names a file that is no plain name
constexpr UINT STR_DEST_IS_SOURCE = 15;
constexpr UINT STR_CANNOT_WRITE = 16;     // a copy cannot be made or written (names it, "%s")

// ---- Dialog STARTUP --------------------------------------------------------
#define STARTUP_TEMPLATE "STARTUP"
constexpr int IDC_CONTINUE = 3;
constexpr int IDC_CANCEL_SETUP = 4;
constexpr int IDC_DESTDIR = 200;
constexpr int IDC_CREATE_GROUP = 1124;

// ---- State -----------------------------------------------------------------
// destDir holds at most 127 typed characters, the "C:\" put before a
// directory typed without its drive, and the backslash appended.
constexpr int DESTDIR_CHARS = 127;
constexpr int DESTDIR_BUFFER = DESTDIR_CHARS + 5;
constexpr int PATH_BUFFER = 260;  // a directory and a file name

extern HINSTANCE appInstance;
extern HWND setupWindow;
extern int screenWidth, screenHeight;
extern char descriptionPath[128];
extern char sourceDir[128];
extern char destDir[DESTDIR_BUFFER];
extern BOOL createGroup;
extern BOOL copyPanelShown;
extern HFONT titleFont;

// ---- The flow (installer_flow.cpp) -----------------------------------------
int RunInstaller(HINSTANCE instance, HINSTANCE previous);
// The main window procedure ("WNDPROC" is the interface's type of it, so the name
// is its own).
LRESULT CALLBACK SetupWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK StartupDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void TrimBlanks(char* text);
// The directory typed as the destination, on drive C: unless it names a
// drive ("TAMBORO" is C:\TAMBORO, "\APPS" C:\APPS).
void OnDriveC(char* dir, int size);
int MakeDirectories(const char* path);
// True when a typed directory can stand in a command to Program Manager:
// no ',', '(', ')', '[', ']', '"', blank or control character.
bool IsAcceptableDirectory(const char* path);

// ---- The copy (file_copy.cpp) ----------------------------------------------
void DrawCopyPanel(HDC dc);
int CopyFiles();
// True for a plain DOS file name: 1 to 8 characters, optionally a dot and
// 1 to 3 more, none of them a separator, a wildcard, a blank or a control
// character.
bool IsPlainFileName(const char* name);

// ---- The description file (description_file.cpp) ---------------------------
// Each read takes the description file's DOS path. A file name is at most
// 12 characters and a plain file name (IsPlainFileName); false otherwise.
constexpr int MAX_FILES = 999;
void ReadCaption(const char* path, char* caption, int size);
void ReadOfferedDirectory(const char* path, char* dir, int size);
int ReadFileCount(const char* path);
bool ReadFileName(const char* path, int n, char* name);  // name: 13 bytes
// The whole file at once: 0, or the string that says what is wrong with the
// list (STR_NO_FILES for a count outside 1 to MAX_FILES, STR_BAD_FILE_NAME),
// with the names read up to there.
struct Description {
    char caption[70];
    char dir[DESTDIR_CHARS + 1];
    int count;
    std::vector<std::string> files;
};
UINT ReadDescription(const char* path, Description* out);

// ---- Program Manager (dde_client.cpp) --------------------------------------
HWND CreateDdeWindow(HINSTANCE instance, HINSTANCE previous);
HWND DdeConnect(LPCSTR application, LPCSTR topic);
HWND DdeInitiate(ATOM application, ATOM topic);
WORD DdeExecute(HWND server, LPCSTR command);
WORD DdeWaitReply(HWND server);
LRESULT CALLBACK DdeClientWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Asks Program Manager for the group and the player's item; 0 when both
// were acknowledged positively, else the string that says what failed.
UINT CreateProgmanGroup();
// How long one wait for Program Manager's answer may last.
constexpr UINT DDE_WAIT_MS = 10000;
