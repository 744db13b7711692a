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

namespace {

struct Shown {
    bool disc = false;
    std::string album, artist;
    std::vector<std::string> titles;
    std::vector<int> order;
    int current = -1;
    BOOL repeat = FALSE;
};

}  // namespace

void PublishMediaInfo(HWND window) {
    const DiscState& s = discState;
    Shown now;
    now.disc = s.discLoaded && s.trackCount > 0 && trackTable;
    if (now.disc) {
        now.album = s.discName;
        now.artist = s.discAuthor;
        for (int32_t n = 1; n <= s.trackCount; ++n) {
            char text[sizeof(TrackRecord)];
            TrackRecordText(n, text, sizeof text);
            // An unnamed track is called as the face's tips call it.
            const char* name = std::strlen(text) > TRACK_PREFIX_LENGTH ? text + TRACK_PREFIX_LENGTH : "";
            now.titles.push_back(*name ? std::string(name) : "Track " + std::to_string(n));
        }
        const int count = PlayOrderCount();
        for (int i = 0; i < count; ++i) now.order.push_back(PlayOrderTrack((uint16_t)i));
        now.current = s.currentTrack > 0 ? (int)s.playIndex : -1;
        now.repeat = s.repeatAtEnd ? TRUE : FALSE;
    }
    std::vector<LPCSTR> titles;
    for (const std::string& t : now.titles) titles.push_back(t.c_str());
    const MEDIACONTROLSINFO info{now.album.c_str(), now.artist.c_str(), (int)titles.size(), titles.data(),
                                 (int)now.order.size(), now.order.data(), now.current, now.repeat};
    SetMediaControlsInfo(window, now.disc ? &info : nullptr);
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
