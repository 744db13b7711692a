// The settings file tamboro.ini in the Windows directory: section OPTIONS
// for the global options and one section per known disc, named by the
// disc identifier. Every value is read or written at the moment it is
// needed through the platform's private-profile functions; nothing is
// cached and the file is never held open.
#pragma once

#include <windows.h>

#include <cstdint>

constexpr const char* SETTINGS_FILE = "tamboro.ini";
constexpr const char* OPTIONS_SECTION = "OPTIONS";

// An integer value ("%d"), or `defaultValue` when the key or section is
// missing. Not range-checked: a hand-edited value is used as it stands,
// taken as the 16-bit word the profile function delivers.
int16_t ReadSettingInt(LPCSTR section, LPCSTR key, int defaultValue);

// A text value, at most size - 1 characters, or `defaultValue` when the
// key is missing; returns the number of characters delivered.
int ReadSettingText(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size);

// Writes "%d" of `value`. Write failures go unnoticed.
void WriteSettingInt(LPCSTR section, LPCSTR key, int value);
// Writes a text value; a null value removes the key, a null key the section.
void WriteSettingText(LPCSTR section, LPCSTR key, LPCSTR value);

// What the user stored into a disc's section with a dialog's OK (its
// names, program, options or volume settings; not the levels that every
// step of a volume bar keeps) is counted, so that the Library can tell
// whether a section was stored since the user marked it: NoteStored after
// such a store, the number of stores so far, and that number as it stood
// at the last store into `section` (0 when none since the program started;
// section names compare without regard to case, as the file's do).
void NoteStored(LPCSTR section);
uint32_t StoreCount();
uint32_t LastStoreTo(LPCSTR section);

// The key of track n's name: n formatted with "%2d" (" 7", "17").
void FormatTrackKey(char key[12], int track);
