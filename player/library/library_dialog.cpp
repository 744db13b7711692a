#include "library/library_dialog.h"

#include <ctl3d.h>

#include <cstring>
#include <iterator>
#include <map>

#include "library/disc_records.h"
#include "library/settings_file.h"
#include "library/track_names_dialog.h"
#include "playback/disc_state.h"
#include "shell/main_window.h"
#include "show_warning.h"

namespace {

constexpr UINT STRING_NO_FILE = 19;    // "Unable to open the "tamboro.ini" file."
constexpr UINT STRING_NO_MEMORY = 20;  // "Unable to allocate needed memory."
constexpr int ID_BYTES = 14;           // one identifier: up to 13 characters, then zeros
constexpr int GROWTH = 10;             // entries the blocks start with and grow by
constexpr UINT READ_BLOCK = 1024;
// The longest disc identifier: "%ld" of a 32-bit number.
constexpr int ID_MAX = 11;

const ResDialogItem libraryItems[] = {
    {1143, "static", SS_GRAYFRAME | WS_DISABLED, 74, 5, 47, 11, ""},
    {1142, "static", SS_CENTER | WS_GROUP, 77, 7, 42, 8, "CD Names"},
    {1144, "static", SS_BLACKFRAME | WS_DISABLED, 1, 123, 183, 29, ""},
    {IDC_LIBRARY_LIST, "listbox",
     LBS_NOTIFY | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_TABSTOP, 3, 18, 177, 99, ""},
    {IDC_LIBRARY_OK, "button", BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 130, 40, 14, "&OK"},
    {IDC_LIBRARY_CANCEL, "button", BS_PUSHBUTTON | WS_TABSTOP, 50, 130, 40, 14, "&Cancel"},
    {IDC_LIBRARY_VIEW, "button", BS_PUSHBUTTON | WS_TABSTOP, 95, 130, 40, 14, "&View"},
    {IDC_LIBRARY_REMOVE, "button", BS_PUSHBUTTON | WS_TABSTOP, 140, 130, 40, 14, "&Remove"},
};

const ResDialog libraryTemplate = {
    "Library", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, "MS Sans Serif",
    8, 0, 0, 187, 156, libraryItems, std::size(libraryItems)};

// The library list: identifiers (14 bytes each) and removal marks (one
// word each), entry i of both being entry i of the list box.
HGLOBAL identifiers;
HGLOBAL removalMarks;
int libraryCount;
int capacity;
BOOL libraryOpen;
// When each marked entry was last marked, as the count of the user's
// stores then stood: a section stored after its mark (the disc named
// through the face while the dialog was open) holds what the user did
// last, and OK keeps it.
std::map<int, uint32_t> markedAt;

// Room for one more entry in both blocks; FALSE when they cannot grow.
bool MakeRoom() {
    if (libraryCount < capacity) return true;
    const int wanted = capacity + GROWTH;
    HGLOBAL ids = GlobalReAlloc(identifiers, (DWORD)wanted * ID_BYTES, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!ids) return false;
    identifiers = ids;
    HGLOBAL marks = GlobalReAlloc(removalMarks, (DWORD)wanted * sizeof(uint16_t),
                                  GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!marks) return false;
    removalMarks = marks;
    capacity = wanted;
    return true;
}

// A section header's text names a disc when it is a disc identifier as the
// player writes it: digits only, at most eleven. "OPTIONS", hand-made
// sections and names such as "1-2345" (which is not disc 12345) are no
// discs, so they are neither listed nor ever deleted from here.
bool IsDiscIdentifier(const char* name, int length) {
    if (length < 1 || length > ID_MAX) return false;
    for (int i = 0; i < length; ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

// Appends a disc identifier to the list; FALSE when there is no room.
bool Append(const char* name, int length) {
    if (!MakeRoom()) return false;
    char* ids = (char*)GlobalLock(identifiers);
    if (!ids) return false;
    std::memcpy(ids + (size_t)libraryCount * ID_BYTES, name, (size_t)length);
    GlobalUnlock(identifiers);
    ++libraryCount;  // only an entry filled in full is counted
    return true;
}

// Reads the file in blocks and collects every disc section's name. A header
// is a "[" at the start of the file or of a line (the byte before it, also
// across the border between two blocks, a CR or LF) up to its "]"; one that
// the end of the file cuts off does not count. Returns FALSE after a
// failure to grow the list.
bool ScanFile(HFILE file) {
    char block[READ_BLOCK];
    bool lineStart = true;  // the next byte starts a line
    bool inHeader = false;
    char name[ID_MAX + 2];
    int length = 0;  // of the header text so far (counted past ID_MAX too)
    for (;;) {
        const UINT got = _lread(file, block, READ_BLOCK);
        if (got == (UINT)HFILE_ERROR) break;
        for (UINT i = 0; i < got; ++i) {
            const char c = block[i];
            if (inHeader) {
                if (c == ']') {
                    inHeader = false;
                    if (IsDiscIdentifier(name, length) && !Append(name, length)) return false;
                } else if (c == '\r' || c == '\n') {
                    inHeader = false;  // no "]" on the line: no header
                } else {
                    if (length < ID_MAX + 1) name[length] = c;
                    ++length;
                }
            } else if (c == '[' && lineStart) {
                inHeader = true;
                length = 0;
            }
            lineStart = c == '\r' || c == '\n';
        }
        if (got < READ_BLOCK) break;
    }
    return true;
}

void ListNames(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_LIBRARY_LIST);
    char id[14];
    for (int i = 0; i < libraryCount; ++i) {
        char name[35 + 1];
        ReadSettingText(LibraryIdentifier(i, id), "name", "Untitled", name, sizeof name);
        SendMessage(list, LB_ADDSTRING, 0, FarPtr(name));
    }
    SendMessage(list, LB_SETCURSEL, 0, 0);
}

void Remove(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_LIBRARY_LIST);
    const int sel = (int)SendMessage(list, LB_GETCURSEL, 0, 0);
    if (sel < 0 || sel >= libraryCount) return;
    if (uint16_t* marks = (uint16_t*)GlobalLock(removalMarks)) {
        marks[sel] = 1;
        GlobalUnlock(removalMarks);
    }
    markedAt[sel] = StoreCount();
    SendMessage(list, LB_DELETESTRING, sel, 0);
    SendMessage(list, LB_INSERTSTRING, sel, FarPtr("Deleted"));
    SendMessage(list, LB_SETCURSEL, sel == 0 ? 0 : (WPARAM)-1, 0);
}

void View(HWND dialog) {
    const int sel = (int)SendDlgItemMessage(dialog, IDC_LIBRARY_LIST, LB_GETCURSEL, 0, 0);
    if (sel < 0 || sel >= libraryCount) return;
    char id[14];
    // As the file holds it, also when removed here: nothing is deleted
    // before OK.
    ViewDiscSection(LibraryIdentifier(sel, id));
}

// OK, and the cancel command of Escape and Close: the marked sections go,
// but for one written since its mark. When the loaded disc's section went,
// the face shows what the file now holds for it: no name, no track names.
void DeleteMarked() {
    const uint16_t* marks = (const uint16_t*)GlobalLock(removalMarks);
    if (!marks) return;
    char id[14];
    bool loadedDiscGone = false;
    for (int i = 0; i < libraryCount; ++i) {
        if (marks[i] != 1) continue;
        LibraryIdentifier(i, id);
        const auto mark = markedAt.find(i);
        if (mark != markedAt.end() && LastStoreTo(id) > mark->second) continue;
        WriteSettingText(id, nullptr, nullptr);
        if (discState.discLoaded && lstrcmpi(id, discState.discId) == 0) loadedDiscGone = true;
    }
    GlobalUnlock(removalMarks);
    if (loadedDiscGone && mainWindow) {
        RereadDiscNames();
        InvalidateRect(mainWindow, nullptr, FALSE);
    }
}

}  // namespace

RESOURCES(library) { AddDialogResource(LIBRARY_TEMPLATE, libraryTemplate); }

BOOL LibraryDialogOpen() { return libraryOpen; }
int LibraryCount() { return libraryCount; }

LPCSTR LibraryIdentifier(int i, char out[14]) {
    out[0] = '\0';
    if (i < 0 || i >= libraryCount) return out;
    if (const char* ids = (const char*)GlobalLock(identifiers)) {
        std::memcpy(out, ids + (size_t)i * ID_BYTES, ID_BYTES);
        out[13] = '\0';
        GlobalUnlock(identifiers);
    }
    return out;
}

BOOL ScanLibrary() {
    if (libraryOpen) return FALSE;  // never under an open dialog
    FreeLibraryList();
    char path[144 + 16];
    GetWindowsDirectory(path, 144);
    lstrcat(path, "\\tamboro.ini");
    const HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR) {
        ShowWarning(STRING_NO_FILE);
        return FALSE;
    }
    identifiers = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, GROWTH * ID_BYTES);
    removalMarks = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, GROWTH * sizeof(uint16_t));
    bool ok = identifiers && removalMarks;
    if (ok) {
        capacity = GROWTH;
        ok = ScanFile(file);
    }
    _lclose(file);
    if (!ok) {
        // The list keeps the entries filled before the failure, no more.
        ShowWarning(STRING_NO_MEMORY);
        return FALSE;
    }
    return TRUE;
}

void FreeLibraryList() {
    if (libraryOpen) return;
    if (identifiers) GlobalFree(identifiers);
    if (removalMarks) GlobalFree(removalMarks);
    identifiers = removalMarks = HGLOBAL();
    libraryCount = 0;
    capacity = 0;
}

void RunLibraryDialog() {
    if (libraryOpen) return;
    libraryOpen = TRUE;
    DialogBox(appInstance, LIBRARY_TEMPLATE, HWND(), LibraryDialog);
    libraryOpen = FALSE;
}

BOOL LibraryDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_SYSCOLORCHANGE:
            Ctl3dColorChange();
            return 0;
        case WM_INITDIALOG:
            markedAt.clear();
            ListNames(dialog);
            SetFocus(GetDlgItem(dialog, IDC_LIBRARY_OK));
            return 0;
        case WM_COMMAND:
            switch (wParam) {
                case IDC_LIBRARY_VIEW: View(dialog); break;
                case IDC_LIBRARY_REMOVE: Remove(dialog); break;
                case IDC_LIBRARY_OK:
                case IDCANCEL:
                    DeleteMarked();
                    EndDialog(dialog, 0);
                    break;
                case IDC_LIBRARY_CANCEL: EndDialog(dialog, 0); break;
            }
            return 0;
    }
    return 0;
}
