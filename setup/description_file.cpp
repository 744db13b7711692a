// The description file (SETUP.INF): the caption, the directory offered,
// the count of files and the list. Each read stands alone, so the flow
// reads each where it needs it; ReadDescription reads them all at once
// and checks the list as the copy does.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "setup.h"

namespace {

const char kDefaultDir[] = "C:\\TAMBOR";  // offered when the description file names none

}  // namespace

void ReadCaption(const char* path, char* caption, int size) {
    GetPrivateProfileString("title", "caption", "Setup", caption, size, path);
}

void ReadOfferedDirectory(const char* path, char* dir, int size) {
    GetPrivateProfileString("default.install", "dir", kDefaultDir, dir, size, path);
}

// The count as written, not cut to 16 bits: "65537" is no count of one.
// Blanks around it and text after its digits are passed over as the
// integer reads of settings do; a value without digits is 0, one beyond
// what an int holds is MAX_FILES + 1 (refused all the same).
int ReadFileCount(const char* path) {
    char text[64];
    GetPrivateProfileString("Files", "count", "0", text, sizeof text, path);
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = std::min<long>(value * 10 + (*p - '0'), MAX_FILES + 1);
    return int(negative ? -value : value);
}

// A name longer than 12 characters is refused, not cut.
bool ReadFileName(const char* path, int n, char* name) {
    char key[16], text[64];
    wsprintf(key, "file%d", n);
    GetPrivateProfileString("applications", key, "", text, sizeof text, path);
    if (std::strlen(text) > 12 || !IsPlainFileName(text)) return false;
    std::strcpy(name, text);
    return true;
}

UINT ReadDescription(const char* path, Description* out) {
    ReadCaption(path, out->caption, sizeof out->caption);
    ReadOfferedDirectory(path, out->dir, sizeof out->dir);
    out->count = ReadFileCount(path);
    out->files.clear();
    if (out->count <= 0 || out->count > MAX_FILES) return STR_NO_FILES;
    for (int n = 1; n <= out->count; ++n) {
        char name[13];
        if (!ReadFileName(path, n, name)) return STR_BAD_FILE_NAME;
        out->files.push_back(name);
    }
    return 0;
}
