// The copy of the listed files and its panel: the source and destination
// paths and a bar with the percentage of all bytes copied, drawn straight
// onto the main window while the copy runs (no message is dispatched
// meanwhile; the platform shows what is drawn).
//
// Before anything is copied the whole list is checked: a count from 1 to
// 999, every name a plain file name (so no name reaches outside the disk or
// the destination), no destination that is a file of the disk, its own
// source or another (creating it would empty that file: the files
// themselves are compared, however a link reaches them). Every read and write is checked; a failure ends the
// copy with the warning for the disk's file that cannot be read, or the
// one naming the destination's file that cannot be written.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "draw_frame.h"
#include "setup.h"
#include "show_warning.h"

namespace {

RECT copyPanelRect, progressBarRect, fillRect;
int fromValueX, toValueX;
DWORD bytesCopied, totalBytes;
int shownPercent = -1;

// The copy goes through one buffer far larger than a sector, so a large
// file copies at the disk's pace rather than at that of a system call and
// a redraw per 512 bytes; the bar is redrawn only when it or its
// percentage changes.
constexpr UINT kBlock = 0x8000;
char copyBuffer[kBlock];

constexpr UINT kReadFailed = 0xFFFF;
constexpr UINT kSharingViolation = 32;
const COLORREF kPanelGrey = RGB(192, 192, 192);
const char kFromLabel[] = "Copying From :";
const char kToLabel[] = "Copying To :";

// The name of file `n` of the list; false when it is no plain file name.
bool ListedName(int n, char* name) { return ReadFileName(descriptionPath, n, name); }

void Join(char* out, const char* dir, const char* name) {
    std::strcpy(out, dir);
    std::strcat(out, name);
}

// True when `to` is `from` by its DOS path.
bool SameDosPath(const char* from, const char* to) {
    OFSTRUCT ia{}, ib{};
    return OpenFile(from, &ia, OF_PARSE) != HFILE_ERROR && OpenFile(to, &ib, OF_PARSE) != HFILE_ERROR &&
           lstrcmpi(ia.szPathName, ib.szPathName) == 0;
}

// True when a destination of the list is one of the disk's files, its own
// source, another listed one (a link in the destination to the disk's
// second file would be emptied by the copy of the first) or the
// description file: with those held against writing, a destination that
// cannot then be opened exclusively is one of them, whatever path or link
// reached it. The sources are held a batch at a time, so a long list never
// runs out of handles.
bool DestinationIsOnDisk(int count) {
    constexpr int kHeldAtOnce = 64;
    OFSTRUCT descriptionInfo{};
    const HFILE description = OpenFile(descriptionPath, &descriptionInfo, OF_READ | OF_SHARE_DENY_WRITE);
    bool found = false;
    for (int first = 1; first <= count && !found; first += kHeldAtOnce) {
        HFILE held[kHeldAtOnce];
        int holding = 0;
        char name[13], path[PATH_BUFFER];
        OFSTRUCT info{};
        for (int n = first; n < first + kHeldAtOnce && n <= count; ++n) {
            ListedName(n, name);
            Join(path, sourceDir, name);
            HFILE source = OpenFile(path, &info, OF_READ | OF_SHARE_DENY_WRITE);
            if (source != HFILE_ERROR) held[holding++] = source;  // else reported when its turn comes
        }
        for (int n = 1; n <= count && !found; ++n) {
            ListedName(n, name);
            Join(path, destDir, name);
            HFILE probe = OpenFile(path, &info, OF_READ | OF_SHARE_EXCLUSIVE);
            found = probe == HFILE_ERROR && info.nErrCode == kSharingViolation;
            if (probe != HFILE_ERROR) _lclose(probe);
        }
        while (holding) _lclose(held[--holding]);
    }
    if (description != HFILE_ERROR) _lclose(description);
    return found;
}

DWORD SizeOf(const char* path) {
    OFSTRUCT info{};
    HFILE f = OpenFile(path, &info, OF_READ);
    if (f == HFILE_ERROR) return 0;  // reported when its turn comes
    LONG size = _llseek(f, 0, 2);
    _lclose(f);
    return size > 0 ? DWORD(size) : 0;
}

// Checks the whole list and adds up its sizes; 0 or the string that says
// what is wrong.
UINT CheckList(int count) {
    if (count <= 0 || count > MAX_FILES) return STR_NO_FILES;
    // The installer copies once per run, so its count starts here: the
    // bar is of this copy's bytes, also when the copy is run again (the
    // benchmark's rounds).
    totalBytes = 0;
    bytesCopied = 0;
    for (int n = 1; n <= count; ++n) {
        char name[13], from[PATH_BUFFER], to[PATH_BUFFER];
        if (!ListedName(n, name)) return STR_BAD_FILE_NAME;
        Join(from, sourceDir, name);
        Join(to, destDir, name);
        if (SameDosPath(from, to)) return STR_DEST_IS_SOURCE;
        totalBytes += SizeOf(from);
    }
    return DestinationIsOnDisk(count) ? STR_DEST_IS_SOURCE : 0;
}

void DrawPaths(const char* from, const char* to, COLORREF text) {
    HDC dc = GetDC(setupWindow);
    SetBkColor(dc, kPanelGrey);
    SetTextColor(dc, text);
    TextOut(dc, fromValueX + 7, copyPanelRect.top + 17, from, (int)std::strlen(from));
    TextOut(dc, toValueX + 7, copyPanelRect.top + 67, to, (int)std::strlen(to));
    ReleaseDC(setupWindow, dc);
}

// The bar and its percentage for the bytes copied so far. A total of zero
// bytes (every file empty) shows the bar full at 100 %; so does a file that
// grew since it was measured. The whole step (the stale part erased, the
// fill, the percentage) is drawn on one context, so the screen, shown when
// a context is released, never has the bar without its percentage.
void DrawProgress() {
    double ratio = totalBytes ? std::min(1.0, double(bytesCopied) / double(totalBytes)) : 1.0;
    int right = progressBarRect.left + int((progressBarRect.right - progressBarRect.left + 1) * ratio);
    int percent = int(100 * ratio);
    if (right == fillRect.right && percent == shownPercent) return;
    HDC dc = GetDC(setupWindow);
    RECT stale = {fillRect.right, progressBarRect.top, progressBarRect.right, progressBarRect.bottom};
    if (stale.right - stale.left > 4) DrawFrame(HWND(), &stale, 2, FRAME_SUNKEN, dc, 255, FRAME_INSTALLER);
    fillRect = progressBarRect;
    fillRect.right = right;
    if (fillRect.right > fillRect.left) DrawFrame(HWND(), &fillRect, 2, FRAME_RAISED, dc, 192, FRAME_INSTALLER);
    char text[8];
    wsprintf(text, "%d%%", percent);
    SetTextColor(dc, RGB(0, 255, 0));
    SetBkMode(dc, TRANSPARENT);
    RECT bar = progressBarRect;
    DrawText(dc, text, -1, &bar, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ReleaseDC(setupWindow, dc);
    shownPercent = percent;
}

enum class Copied { kOk, kSourceFailed, kDestFailed };

// Copies one file with its date and time. The source is held against
// writing while it is copied, so no path to it can be emptied meanwhile.
Copied CopyOne(const char* from, const char* to) {
    OFSTRUCT info{};
    HFILE source = OpenFile(from, &info, OF_READ | OF_SHARE_DENY_WRITE);
    if (source == HFILE_ERROR) return Copied::kSourceFailed;
    unsigned date = 0, time = 0;
    if (_dos_getftime(source, &date, &time) != 0) {
        _lclose(source);
        return Copied::kSourceFailed;
    }
    HFILE dest = OpenFile(to, &info, OF_CREATE | OF_WRITE);
    if (dest == HFILE_ERROR) {
        _lclose(source);
        return Copied::kDestFailed;
    }
    DrawPaths(from, to, RGB(0, 0, 255));
    Copied result = Copied::kOk;
    UINT got;
    do {
        got = _lread(source, copyBuffer, kBlock);
        if (got == kReadFailed) {
            result = Copied::kSourceFailed;
            break;
        }
        if (got && _lwrite(dest, copyBuffer, got) != got) {
            result = Copied::kDestFailed;
            break;
        }
        bytesCopied += got;
        DrawProgress();
    } while (got == kBlock);
    // The date last: every write would move it again.
    if (result == Copied::kOk && _dos_setftime(dest, date, time) != 0) result = Copied::kDestFailed;
    _lclose(source);
    if (_lclose(dest) != 0 && result == Copied::kOk) result = Copied::kDestFailed;
    return result;
}

// The warning for a copy that cannot be written, naming it: the disk is
// fine, the destination is full, read-only or holds a file in use.
void WarnCannotWrite(const char* to) {
    char format[128], text[PATH_BUFFER + 128];
    if (LoadString(appInstance, STR_CANNOT_WRITE, format, sizeof format) <= 0) format[0] = '\0';
    wsprintf(text, format, to);
    MessageBeep((UINT)-1);
    MessageBox(HWND(), text, nullptr, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

bool IsPlainFileName(const char* name) {
    int base = 0, ext = -1;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        if (*p == '.') {
            if (ext >= 0) return false;  // a second dot, ".." among them
            ext = 0;
            continue;
        }
        if (*p <= ' ' || *p == 0x7F || std::strchr("\\/:*?\"<>|+,;=[]", *p)) return false;
        if (ext >= 0) ++ext;
        else ++base;
    }
    return base >= 1 && base <= 8 && (ext == -1 || (ext >= 1 && ext <= 3));
}

void DrawCopyPanel(HDC dc) {
    double w = screenWidth * 0.7;
    int left = int((screenWidth - w) * 0.5);
    int right = left + int(w);
    double h = screenHeight * 0.3;
    int top = int((screenHeight - h) * 0.5);
    int bottom = top + int(h);
    copyPanelRect = RECT{left, top, right, bottom};
    DrawFrame(HWND(), &copyPanelRect, 2, FRAME_RAISED, dc, 192, FRAME_INSTALLER);

    SetBkColor(dc, kPanelGrey);
    TextOut(dc, left + 7, top + 17, kFromLabel, (int)std::strlen(kFromLabel));
    TextOut(dc, left + 7, top + 67, kToLabel, (int)std::strlen(kToLabel));
    fromValueX = left + 7 + LOWORD(GetTextExtent(dc, kFromLabel, (int)std::strlen(kFromLabel)));
    toValueX = left + 7 + LOWORD(GetTextExtent(dc, kToLabel, (int)std::strlen(kToLabel)));

    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, white);
    MoveTo(dc, left + 3, bottom - 56);
    LineTo(dc, right - 3, bottom - 56);
    SelectObject(dc, black);
    MoveTo(dc, left + 3, bottom - 57);
    LineTo(dc, right - 3, bottom - 57);
    SelectObject(dc, old);
    DeleteObject(white);
    DeleteObject(black);

    progressBarRect = RECT{left + 10, bottom - 43, right - 10, bottom - 14};
    DrawFrame(setupWindow, &progressBarRect, 2, FRAME_SUNKEN, HDC(), 255, FRAME_INSTALLER);
    fillRect = progressBarRect;
    fillRect.right = progressBarRect.left;
    shownPercent = -1;
}

int CopyFiles() {
    int count = ReadFileCount(descriptionPath);
    if (UINT problem = CheckList(count)) {
        ShowWarning(problem);
        return 0;
    }
    char previousFrom[PATH_BUFFER] = "", previousTo[PATH_BUFFER] = "";
    for (int n = 1; n <= count; ++n) {
        char name[13], from[PATH_BUFFER], to[PATH_BUFFER];
        ListedName(n, name);
        if (n > 1) DrawPaths(previousFrom, previousTo, kPanelGrey);
        Join(from, sourceDir, name);
        Join(to, destDir, name);
        Copied result = CopyOne(from, to);
        if (result != Copied::kOk) {
            if (result == Copied::kDestFailed) WarnCannotWrite(to);
            else ShowWarning(STR_CANNOT_COPY);
            return 0;
        }
        std::strcpy(previousFrom, from);
        std::strcpy(previousTo, to);
    }
    copyPanelShown = 0;
    return 1;
}
