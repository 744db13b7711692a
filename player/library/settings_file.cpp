/*
 * Wraps the platform's private-profile calls on one settings file and keeps an in-memory tally of
 * stores per section beside them. The write functions leave that tally alone, so a caller that
 * wants a store counted calls NoteStored itself.
 */
#include "library/settings_file.h"

#include <cctype>
#include <map>
#include <string>

namespace {

uint32_t stores;
std::map<std::string, uint32_t>& LastStores() {
    static std::map<std::string, uint32_t> last;
    return last;
}

// The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values, which
// is undefined. A null section shares the empty name's entry.
std::string SectionKey(LPCSTR section) {
    std::string key = section ? section : "";
    for (char& c : key) c = (char)std::tolower((unsigned char)c);
    return key;
}


}  // namespace

int16_t ReadSettingInt(LPCSTR section, LPCSTR key, int defaultValue) {
    // Keeps the low 16 bits: 65535 in the file comes back as -1.
    return (int16_t)GetPrivateProfileInt(section, key, defaultValue, SETTINGS_FILE);
}

int ReadSettingText(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size) {
    if (size <= 0) return 0;
    buffer[0] = '\0';
    int n = GetPrivateProfileString(section, key, defaultValue, buffer, size, SETTINGS_FILE);
    // Whatever the file holds, the buffer ends with a zero within its size.
    if (n < 0) n = 0;
    if (n > size - 1) n = size - 1;
    buffer[size - 1] = '\0';
    return n;
}

void WriteSettingInt(LPCSTR section, LPCSTR key, int value) {
    char text[16];
    wsprintf(text, "%d", value);
    WritePrivateProfileString(section, key, text, SETTINGS_FILE);
}

void WriteSettingText(LPCSTR section, LPCSTR key, LPCSTR value) {
    WritePrivateProfileString(section, key, value, SETTINGS_FILE);
}

void FormatTrackKey(char key[12], int track) {
    wsprintf(key, "%2d", track);
}

// Incrementing first gives the first store number 1, leaving 0 free to mean none.
void NoteStored(LPCSTR section) { LastStores()[SectionKey(section)] = ++stores; }

uint32_t StoreCount() { return stores; }

uint32_t LastStoreTo(LPCSTR section) {
    const auto it = LastStores().find(SectionKey(section));
    return it == LastStores().end() ? 0 : it->second;
}
