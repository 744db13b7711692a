// The one rule for dialogs that work on the loaded disc lives here.
//
// The disc poll keeps running while a dialog is open, and any reset of the
// disc (taken out, another disc, a reload, a failed play, the player
// closing) frees the track table and the program array and empties the
// disc identifier under it. A dialog therefore notes the disc it was
// opened for and asks, before it touches the disc's data or writes to its
// section, whether that disc is still the one it noted:
//
//     DiscGuard guard;             // one per dialog, program-wide like its state
//     guard.Note();                // at WM_INITDIALOG
//     ...
//     if (!guard.SameDisc()) { EndDialog(dialog, 0); return 0; }  // OK acts as Cancel
//
// After a reset the answer is "no" for good, even when the same disc is
// loaded again: nothing the dialog gathered from the old load is used, and
// nothing is written under another or an empty identifier. A dialog that
// caused a reload of its own disc and has read the new load's data again
// may Note() once more.
#pragma once

#include <cstdint>

class DiscGuard {
public:
    // Notes the disc loaded now (none when no disc is loaded).
    void Note();
    // The noted disc is still loaded and has not been reset since.
    bool SameDisc() const;
    // Forgets the noted disc: SameDisc() answers no until the next Note().
    void Forget() { noted_ = false; }

private:
    bool noted_ = false;
    uint32_t resets_ = 0;
    char discId_[13] = {};
};

// Every reset of the disc's data calls this (ResetDiscState, and the close
// of the main window, which frees the records).
void NoteDiscReset();
