#include "playback/disc_guard.h"

#include <cstring>

#include "playback/disc_state.h"

namespace {
uint32_t discResets;  // how many times the disc's data was reset
}  // namespace

void NoteDiscReset() { ++discResets; }

void DiscGuard::Note() {
    const DiscState& s = discState;
    noted_ = s.discLoaded != 0 && s.discId[0] != '\0';
    resets_ = discResets;
    std::memcpy(discId_, s.discId, sizeof discId_);
    discId_[sizeof discId_ - 1] = '\0';
}

bool DiscGuard::SameDisc() const {
    const DiscState& s = discState;
    return noted_ && resets_ == discResets && s.discLoaded != 0 && s.discId[0] != '\0' &&
           std::strncmp(discId_, s.discId, sizeof discId_) == 0;
}
