#include "library/settings_file.h"

int16_t ReadSettingInt(LPCSTR section, LPCSTR key, int defaultValue) {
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
