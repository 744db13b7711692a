#include "shell/media_controls.h"

#include <cstring>
#include <string>
#include <vector>

#include "library/disc_records.h"
#include "library/options_dialog.h"
#include "library/settings_file.h"
#include "playback/disc_state.h"
#include "playback/time_counter.h"
#include "playback/track_grid.h"
#include "playback/transport.h"
#include "volume/volume_model.h"

void PublishMediaInfo(HWND window) {
    const DiscState& s = discState;
    if (!s.discLoaded || s.trackCount <= 0 || !trackTable) {
        SetMediaControlsInfo(window, nullptr);
        return;
    }
    std::vector<std::string> names;
    for (int32_t n = 1; n <= s.trackCount; ++n) {
        char text[sizeof(TrackRecord)];
        TrackRecordText(n, text, sizeof text);
        // An unnamed track is called as the face's tips call it.
        const char* name = std::strlen(text) > TRACK_PREFIX_LENGTH ? text + TRACK_PREFIX_LENGTH : "";
        names.push_back(*name ? std::string(name) : "Track " + std::to_string(n));
    }
    std::vector<LPCSTR> titles;
    for (const std::string& t : names) titles.push_back(t.c_str());
    std::vector<int> order;
    const int count = PlayOrderCount();
    for (int i = 0; i < count; ++i) order.push_back(PlayOrderTrack((uint16_t)i));
    const MEDIACONTROLSINFO info{s.discName, s.discAuthor, (int)titles.size(), titles.data(),
                                 (int)order.size(), order.data(), s.currentTrack > 0 ? (int)s.playIndex : -1,
                                 s.repeatAtEnd ? TRUE : FALSE};
    SetMediaControlsInfo(window, &info);
}

LRESULT OnMediaSeek(HWND window, LPARAM seconds) {
    (void)window;
    if (seconds >= 0 && seconds <= 0x7FFF) SeekWithinTrack((int)seconds);
    return 0;
}

LRESULT OnMediaLoop(HWND window, WPARAM repeat) {
    DiscState& s = discState;
    // Without a disc there is no disc's option to set.
    if (!s.discLoaded || !s.discId[0]) return 0;
    const int16_t value = repeat ? 1 : 0;
    if (s.repeatAtEnd == value) return 0;
    s.repeatAtEnd = value;
    // The disc's own setting, as the Options dialog's OK writes it, so
    // that the disc repeats (or not) the next time too.
    WriteSettingInt(s.discId, "repeat", value);
    NoteStored(s.discId);
    NoteRepeatSetElsewhere();
    PublishMediaInfo(window);
    return 0;
}

LRESULT OnMediaVolume(HWND window, WPARAM level) {
    SetVolumeLevel(window, (uint16_t)level);
    return 0;
}
