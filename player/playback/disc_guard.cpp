/*
 * Copies the loaded disc's identifier and later compares it with the one in discState, so a
 * swapped disc fails the test and a reloaded one passes.
 */
#include "playback/disc_guard.h"

#include <cstring>

#include "playback/disc_state.h"

namespace {
// Shared by all guards, and nothing here clears it.
bool playerClosed;
}  // namespace

void NotePlayerClosed() { playerClosed = true; }

void DiscGuard::Note() {
    const DiscState& s = discState;
    noted_ = s.discLoaded != 0 && s.discId[0] != '\0';
    std::memcpy(discId_, s.discId, sizeof discId_);
    discId_[sizeof discId_ - 1] = '\0';
    if (!noted_) discId_[0] = '\0';
}

bool DiscGuard::Loaded() const {
    const DiscState& s = discState;
    return noted_ && !playerClosed && s.discLoaded != 0 && s.discId[0] != '\0' &&
           std::strncmp(discId_, s.discId, sizeof discId_) == 0;
}
