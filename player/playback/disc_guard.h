// The one rule for dialogs that work on a disc lives here.
//
// The disc poll keeps running while a dialog is open: the disc may be
// taken out, another put in, or the same one loaded again (a reload after
// the Options dialog or the program editor, a failed play) while the
// dialog waits for the user. So every player dialog notes, when it opens,
// the disc it edits: its identifier, which names its section of the
// settings file.
//
//     DiscGuard guard;             // one per dialog, program-wide like its state
//     guard.Note();                // at WM_INITDIALOG
//     ...
//     WriteSettingText(guard.Section(), ...);   // OK: always under the noted disc
//     if (guard.Loaded()) { ... DiscState, the track table, the face ... }
//
// OK stores what the user did under the noted disc's section, whatever is
// in the drive by then; DiscState, the disc's records and the face follow
// only while that disc is the one loaded (a reload of it counts). Nothing
// is written under a disc the dialog was not opened for, and nothing typed
// is dropped. The dialogs keep what they edit in their own working copies,
// never in the loaded disc's records, which a reload rebuilds.
#pragma once

#include <windows.h>

#include <cstdint>

class DiscGuard {
public:
    // Notes the disc loaded now (none when no disc is loaded).
    void Note();
    // A disc was noted.
    bool Noted() const { return noted_; }
    // The noted disc's section name; "" when none was noted.
    LPCSTR Section() const { return noted_ ? discId_ : ""; }
    // The disc loaded now is the noted one (also after it was loaded again).
    bool Loaded() const;
    // Forgets the noted disc.
    void Forget() { noted_ = false; }

private:
    bool noted_ = false;
    char discId_[13] = {};
};

// The closing of the main window frees the disc's records for good: no
// dialog still open counts its disc as loaded afterwards.
void NotePlayerClosed();
