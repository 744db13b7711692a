// The desktop's media controls: the `org.mpris.MediaPlayer2` service of a
// program that asks for it (RegisterMediaControls), on the session bus,
// through sd-bus.
//
// The bus is served on a thread of its own, which never calls program code
// and never waits on the bus: a request becomes the media key's down and
// up (or a WM_MEDIASEEK / WM_MEDIAVOLUME / WM_MEDIALOOP message), handed to the program's
// thread (plat::ScheduleAt), so the program takes it as it takes the
// keyboard's key. What the service shows comes from the cdaudio device's
// copy of what it knows (mm::CdAudioState), never from a call to the
// device, and from what the program last said it shows of the disc
// (SetMediaControlsInfo). No session bus yet, or one that went away: the
// thread tries again every few seconds, and the program never knows.
#include <windows.h>

#include <systemd/sd-bus.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kernel/kernel.h"
#include "mmsystem/mm.h"
#include "user/user.h"

namespace {

using plat::mm::CdAudioSnapshot;

constexpr const char* kPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRoot = "org.mpris.MediaPlayer2";
constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";
constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
constexpr uint32_t kFps = 75;
// How long the thread waits before it looks for a session bus again.
constexpr auto kRetry = std::chrono::seconds(2);

// What the program shows of the disc, in UTF-8.
struct DiscShown {
    bool disc = false;
    std::string album, artist;
    std::vector<std::string> titles;
    std::vector<int> order;
    int current = -1;
    bool repeat = false;
};

struct Service {
    std::mutex mutex;      // everything below but the thread and the flag
    HWND window;
    std::string identity;  // the window's caption, UTF-8
    std::string name;      // the program's name on the bus ("tamboro")
    DiscShown shown;
    uint64_t version = 0;  // moves on with every change of `shown`
    std::atomic<bool> stop{false};
    // Written to wake the bus thread: something it shows changed, or the
    // program ends. Between those the thread sleeps.
    int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    std::thread thread;
    void Wake() {
        const uint64_t one = 1;
        if (wake >= 0 && write(wake, &one, sizeof one) < 0) {
        }  // full: it is awake already
    }
    ~Service() {
        stop = true;
        Wake();
        if (thread.joinable()) thread.join();
        if (wake >= 0) close(wake);
    }
};

std::unique_ptr<Service>& TheService() {
    static std::unique_ptr<Service> service;
    return service;
}

// The program's base name as one element of a bus name: letters, digits
// and '_', not starting with a digit.
std::string BusElement(std::string program) {
    if (size_t dot = program.rfind('.'); dot != std::string::npos) program.resize(dot);
    std::string out;
    for (char ch : program) out += std::isalnum((unsigned char)ch) ? (char)std::tolower((unsigned char)ch) : '_';
    if (out.empty() || std::isdigit((unsigned char)out[0])) out = "_" + out;
    return out;
}

// ---- What the service shows -------------------------------------------------

struct Shown {
    const char* status = "Stopped";
    int track = 0;              // 0: no disc
    uint32_t trackStart = 0;    // frames
    uint32_t trackLength = 0;
    uint32_t position = 0;      // absolute frame
    bool disc = false;
    bool canNext = false, canPrevious = false;
    bool repeat = false;
    std::string title, album, artist;
    std::string identity;
    double volume = 1.0;
    uint64_t version = 0;
    // A track shows while the drive plays or pauses in it.
    bool TrackShown() const { return track != 0 && std::string(status) != "Stopped"; }
};

Shown Show(Service* s) {
    const CdAudioSnapshot snap = plat::mm::CdAudioState();
    Shown shown;
    if (snap.mode == CdAudioSnapshot::Mode::Playing) shown.status = "Playing";
    if (snap.mode == CdAudioSnapshot::Mode::Paused) shown.status = "Paused";
    shown.position = snap.PositionNow(plat::Now());
    shown.track = snap.TrackAt(shown.position, &shown.trackStart, &shown.trackLength);
    uint16_t left, right;
    plat::mm::CdAudioLevel(&left, &right);
    shown.volume = std::max(left, right) / 65535.0;

    std::lock_guard<std::mutex> lock(s->mutex);
    const DiscShown& d = s->shown;
    shown.version = s->version;
    shown.identity = s->identity;
    shown.disc = d.disc && snap.mode != CdAudioSnapshot::Mode::NoDisc;
    shown.repeat = d.repeat;
    if (!shown.disc) return shown;
    shown.album = d.album;
    shown.artist = d.artist;
    if (shown.track >= 1 && shown.track <= (int)d.titles.size()) shown.title = d.titles[shown.track - 1];
    // Next and Previous step from the entry in play, and the program takes
    // them only while the drive plays it (stopped, paused, fast forwarding
    // or rewinding -- the drive is paused then -- it refuses them); nothing
    // past either end of the play order unless it starts again (Previous
    // on its first entry then plays that entry anew). The entry is the one
    // the program last named if the drive plays its track, else the first
    // entry of the track the drive plays: the program hands its state over
    // at its repaints and disc polls, the drive's is read now.
    const int count = (int)d.order.size();
    int entry = -1;
    if (snap.mode == CdAudioSnapshot::Mode::Playing && shown.track >= 1) {
        if (d.current >= 0 && d.current < count && d.order[d.current] == shown.track)
            entry = d.current;
        else
            for (int i = 0; i < count && entry < 0; ++i)
                if (d.order[i] == shown.track) entry = i;
    }
    shown.canNext = entry >= 0 && (d.repeat || entry < count - 1);
    shown.canPrevious = entry >= 0 && (d.repeat || entry > 0);
    return shown;
}

// The program's text (code page 1252) as the bus carries it (UTF-8).
std::string Utf8(const char* text) { return plat::kernel::AnsiToUtf8(text); }

int64_t Microseconds(uint32_t frames) { return int64_t(frames) * 1000000 / kFps; }

std::string TrackId(Service* s, int track) { return "/" + s->name + "/track/" + std::to_string(track); }

Service* Of(void* data) { return static_cast<Service*>(data); }

#define PROPERTY_GETTER(name) \
    int name(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* data, sd_bus_error*)

PROPERTY_GETTER(GetTrue) { (void)data; return sd_bus_message_append(reply, "b", 1); }
PROPERTY_GETTER(GetFalse) { (void)data; return sd_bus_message_append(reply, "b", 0); }
PROPERTY_GETTER(GetOne) { (void)data; return sd_bus_message_append(reply, "d", 1.0); }
PROPERTY_GETTER(GetNone) { (void)data; return sd_bus_message_append(reply, "as", 0); }
PROPERTY_GETTER(GetIdentity) {
    std::lock_guard<std::mutex> lock(Of(data)->mutex);
    return sd_bus_message_append(reply, "s", Of(data)->identity.c_str());
}
// The desktop entry the program is installed with (share/applications/
// tamboro.desktop), so that desktops show its name and icon beside the
// controls: named after the program, as the bus name is.
PROPERTY_GETTER(GetDesktopEntry) { return sd_bus_message_append(reply, "s", Of(data)->name.c_str()); }
PROPERTY_GETTER(GetStatus) { return sd_bus_message_append(reply, "s", Show(Of(data)).status); }
PROPERTY_GETTER(GetPosition) {
    const Shown shown = Show(Of(data));
    return sd_bus_message_append(reply, "x", shown.TrackShown() ? Microseconds(shown.position - shown.trackStart) : 0);
}
PROPERTY_GETTER(GetCanPlay) { return sd_bus_message_append(reply, "b", Show(Of(data)).disc); }
PROPERTY_GETTER(GetCanNext) { return sd_bus_message_append(reply, "b", Show(Of(data)).canNext); }
PROPERTY_GETTER(GetCanPrevious) { return sd_bus_message_append(reply, "b", Show(Of(data)).canPrevious); }
PROPERTY_GETTER(GetCanSeek) { return sd_bus_message_append(reply, "b", Show(Of(data)).TrackShown()); }
PROPERTY_GETTER(GetLoop) { return sd_bus_message_append(reply, "s", Show(Of(data)).repeat ? "Playlist" : "None"); }
PROPERTY_GETTER(GetVolume) { return sd_bus_message_append(reply, "d", Show(Of(data)).volume); }
PROPERTY_GETTER(GetMetadata) {
    Service* s = Of(data);
    const Shown shown = Show(s);
    int r = sd_bus_message_open_container(reply, 'a', "{sv}");
    if (r < 0) return r;
    if (!shown.TrackShown()) {
        r = sd_bus_message_append(reply, "{sv}", "mpris:trackid", "o", kNoTrack);
    } else {
        const std::string id = TrackId(s, shown.track);
        r = sd_bus_message_append(reply, "{sv}{sv}{sv}", "mpris:trackid", "o", id.c_str(), "xesam:trackNumber", "i",
                                  shown.track, "mpris:length", "x", Microseconds(shown.trackLength));
        if (r >= 0 && !shown.title.empty()) r = sd_bus_message_append(reply, "{sv}", "xesam:title", "s", shown.title.c_str());
    }
    if (r >= 0 && shown.disc) r = sd_bus_message_append(reply, "{sv}", "xesam:album", "s", shown.album.c_str());
    if (r >= 0 && shown.disc && !shown.artist.empty()) {
        r = sd_bus_message_open_container(reply, 'e', "sv");
        if (r >= 0) r = sd_bus_message_append(reply, "s", "xesam:artist");
        if (r >= 0) r = sd_bus_message_open_container(reply, 'v', "as");
        if (r >= 0) r = sd_bus_message_append(reply, "as", 1, shown.artist.c_str());
        if (r >= 0) r = sd_bus_message_close_container(reply);
        if (r >= 0) r = sd_bus_message_close_container(reply);
    }
    if (r < 0) return r;
    return sd_bus_message_close_container(reply);
}

// ---- What it does -------------------------------------------------------------

// On the program's thread, `act` runs as soon as the program waits for input.
void OnProgramThread(std::function<void()> act) { plat::ScheduleAt(plat::Now(), std::move(act)); }

HWND WindowOf(void* data) {
    std::lock_guard<std::mutex> lock(Of(data)->mutex);
    return Of(data)->window;
}

void PressKey(UINT key) {
    OnProgramThread([key] {
        plat::user::Key(key, true, 0);
        plat::user::Key(key, false, 0);
    });
}

int OnRaise(sd_bus_message* m, void* data, sd_bus_error*) {
    HWND window = WindowOf(data);
    OnProgramThread([window] {
        if (!IsWindow(window)) return;
        if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
        BringWindowToTop(window);
        SetActiveWindow(window);
    });
    return sd_bus_reply_method_return(m, "");
}

int OnQuit(sd_bus_message* m, void* data, sd_bus_error*) {
    HWND window = WindowOf(data);
    OnProgramThread([window] {
        if (IsWindow(window)) PostMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    return sd_bus_reply_method_return(m, "");
}

// The transport requests, as the media keys. Play presses play/pause only
// when the drive is not playing, Pause only when it is: decided on the
// program's thread, just before the key, from what the drive holds then.
int OnTransport(sd_bus_message* m, void*, sd_bus_error*) {
    enum When { Always, NotPlaying, Playing };
    struct Request {
        const char* member;
        UINT key;
        When when;
    };
    static const Request kRequests[] = {
        {"PlayPause", VK_MEDIA_PLAY_PAUSE, Always}, {"Play", VK_MEDIA_PLAY_PAUSE, NotPlaying},
        {"Pause", VK_MEDIA_PLAY_PAUSE, Playing},    {"Stop", VK_MEDIA_STOP, Always},
        {"Next", VK_MEDIA_NEXT_TRACK, Always},      {"Previous", VK_MEDIA_PREV_TRACK, Always},
    };
    const std::string member = sd_bus_message_get_member(m);
    for (const Request& r : kRequests) {
        if (member != r.member) continue;
        const UINT key = r.key;
        const When when = r.when;
        OnProgramThread([key, when] {
            const bool playing = plat::mm::CdAudioState().mode == CdAudioSnapshot::Mode::Playing;
            if ((when == NotPlaying && playing) || (when == Playing && !playing)) return;
            plat::user::Key(key, true, 0);
            plat::user::Key(key, false, 0);
        });
    }
    return sd_bus_reply_method_return(m, "");
}

// A place in the track shown, in microseconds: the program is asked to go
// there as its position control would (it ignores what that control
// ignores); past the track's end is the next track, before its start the
// start.
void SeekTo(Service* s, const Shown& shown, int64_t microseconds) {
    if (!shown.TrackShown()) return;
    if (microseconds > Microseconds(shown.trackLength)) {
        if (shown.canNext) PressKey(VK_MEDIA_NEXT_TRACK);
        return;
    }
    const LPARAM seconds = (LPARAM)(std::max<int64_t>(microseconds, 0) / 1000000);
    HWND window = WindowOf(s);
    OnProgramThread([window, seconds] {
        if (IsWindow(window)) PostMessage(window, WM_MEDIASEEK, 0, seconds);
    });
}

int OnSeek(sd_bus_message* m, void* data, sd_bus_error*) {
    int64_t offset = 0;
    int r = sd_bus_message_read(m, "x", &offset);
    if (r < 0) return r;
    const Shown shown = Show(Of(data));
    SeekTo(Of(data), shown, Microseconds(shown.position - shown.trackStart) + offset);
    return sd_bus_reply_method_return(m, "");
}

int OnSetPosition(sd_bus_message* m, void* data, sd_bus_error*) {
    const char* track = nullptr;
    int64_t position = 0;
    int r = sd_bus_message_read(m, "ox", &track, &position);
    if (r < 0) return r;
    const Shown shown = Show(Of(data));
    // A request about another track than the one shown, or outside the
    // track, is ignored.
    if (shown.TrackShown() && TrackId(Of(data), shown.track) == track && position >= 0 &&
        position <= Microseconds(shown.trackLength))
        SeekTo(Of(data), shown, position);
    return sd_bus_reply_method_return(m, "");
}

// The service opens nothing itself: the disc comes from the drive.
int OnOpenUri(sd_bus_message* m, void*, sd_bus_error* error) {
    (void)m;
    return sd_bus_error_set(error, SD_BUS_ERROR_NOT_SUPPORTED, "The player plays the disc in its drive only.");
}

int SetVolume(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* data, sd_bus_error*) {
    double volume = 0;
    int r = sd_bus_message_read(value, "d", &volume);
    if (r < 0) return r;
    const WPARAM level = (WPARAM)(std::clamp(volume, 0.0, 1.0) * 65535.0 + 0.5);
    HWND window = WindowOf(data);
    OnProgramThread([window, level] {
        if (IsWindow(window)) PostMessage(window, WM_MEDIAVOLUME, level, 0);
    });
    return 0;
}

// The play order starts again at its end, or stops there: the whole
// order or nothing, so a loop of one track is not offered.
int SetLoop(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* data, sd_bus_error* error) {
    const char* status = nullptr;
    int r = sd_bus_message_read(value, "s", &status);
    if (r < 0) return r;
    const std::string asked = status;
    if (asked != "Playlist" && asked != "None") {
        if (asked == "Track")
            return sd_bus_error_set(error, SD_BUS_ERROR_NOT_SUPPORTED,
                                    "The player repeats the whole play order or nothing.");
        return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "No loop status '%s'.", status);
    }
    const WPARAM repeat = asked == "Playlist" ? 1 : 0;
    HWND window = WindowOf(data);
    OnProgramThread([window, repeat] {
        if (IsWindow(window)) PostMessage(window, WM_MEDIALOOP, repeat, 0);
    });
    return 0;
}

constexpr uint64_t kConst = SD_BUS_VTABLE_PROPERTY_CONST;
constexpr uint64_t kChanges = SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE;

const sd_bus_vtable kRootTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Raise", "", "", OnRaise, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Quit", "", "", OnQuit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("CanQuit", "b", GetTrue, 0, kConst),
    SD_BUS_PROPERTY("CanRaise", "b", GetTrue, 0, kConst),
    SD_BUS_PROPERTY("HasTrackList", "b", GetFalse, 0, kConst),
    SD_BUS_PROPERTY("Identity", "s", GetIdentity, 0, kChanges),
    SD_BUS_PROPERTY("DesktopEntry", "s", GetDesktopEntry, 0, kConst),
    SD_BUS_PROPERTY("SupportedUriSchemes", "as", GetNone, 0, kConst),
    SD_BUS_PROPERTY("SupportedMimeTypes", "as", GetNone, 0, kConst),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable kPlayerTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("PlayPause", "", "", OnTransport, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Play", "", "", OnTransport, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Pause", "", "", OnTransport, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Stop", "", "", OnTransport, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Next", "", "", OnTransport, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Previous", "", "", OnTransport, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Seek", "x", "", OnSeek, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetPosition", "ox", "", OnSetPosition, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("OpenUri", "s", "", OnOpenUri, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("Seeked", "x", 0),
    SD_BUS_PROPERTY("PlaybackStatus", "s", GetStatus, 0, kChanges),
    SD_BUS_WRITABLE_PROPERTY("LoopStatus", "s", GetLoop, SetLoop, 0, kChanges | SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("Metadata", "a{sv}", GetMetadata, 0, kChanges),
    SD_BUS_WRITABLE_PROPERTY("Volume", "d", GetVolume, SetVolume, 0, kChanges | SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("Position", "x", GetPosition, 0, 0),
    SD_BUS_PROPERTY("Rate", "d", GetOne, 0, kConst),
    SD_BUS_PROPERTY("MinimumRate", "d", GetOne, 0, kConst),
    SD_BUS_PROPERTY("MaximumRate", "d", GetOne, 0, kConst),
    SD_BUS_PROPERTY("CanGoNext", "b", GetCanNext, 0, kChanges),
    SD_BUS_PROPERTY("CanGoPrevious", "b", GetCanPrevious, 0, kChanges),
    SD_BUS_PROPERTY("CanPlay", "b", GetCanPlay, 0, kChanges),
    SD_BUS_PROPERTY("CanPause", "b", GetCanPlay, 0, kChanges),
    SD_BUS_PROPERTY("CanSeek", "b", GetCanSeek, 0, kChanges),
    SD_BUS_PROPERTY("CanControl", "b", GetTrue, 0, kConst),
    SD_BUS_VTABLE_END,
};

// ---- The bus thread -------------------------------------------------------------

// What the last look showed, to tell the desktop what changed.
struct Watch {
    Shown last;
    uint32_t lastClock = 0;
    bool first = true;

    // Tells what changed since the last look; the milliseconds until the
    // playing track ends (when the shown track changes by itself), else -1.
    int Look(sd_bus* bus, Service* s) {
        const Shown now = Show(s);
        const uint32_t clock = plat::Now();
        int until = -1;
        if (std::string(now.status) == "Playing" && now.track != 0) {
            const uint32_t end = now.trackStart + now.trackLength;
            until = end > now.position ? int((end - now.position) * 1000 / kFps) + 20 : 20;
        }
        if (first) {
            first = false;
            last = now;
            lastClock = clock;
            return until;
        }
        std::vector<const char*> player, root;
        if (std::string(now.status) != last.status) player.push_back("PlaybackStatus");
        if (std::string(now.status) != last.status || now.track != last.track || now.version != last.version ||
            now.disc != last.disc)
            player.push_back("Metadata");
        if (now.canNext != last.canNext) player.push_back("CanGoNext");
        if (now.canPrevious != last.canPrevious) player.push_back("CanGoPrevious");
        if (now.disc != last.disc) player.insert(player.end(), {"CanPlay", "CanPause"});
        if (now.TrackShown() != last.TrackShown()) player.push_back("CanSeek");
        if (now.repeat != last.repeat) player.push_back("LoopStatus");
        if (now.volume != last.volume) player.push_back("Volume");
        if (now.identity != last.identity) root.push_back("Identity");
        if (!player.empty()) {
            player.push_back(nullptr);
            sd_bus_emit_properties_changed_strv(bus, kPath, kPlayer, const_cast<char**>(player.data()));
        }
        if (!root.empty()) {
            root.push_back(nullptr);
            sd_bus_emit_properties_changed_strv(bus, kPath, kRoot, const_cast<char**>(root.data()));
        }
        // A jump within the same track (a seek, the end of a fast forward)
        // is told with Seeked: more than a second away from where the play
        // would be by now.
        if (now.TrackShown() && last.TrackShown() && now.track == last.track) {
            int64_t expected = last.position;
            if (std::string(last.status) == "Playing") expected += int64_t(clock - lastClock) * kFps / 1000;
            const int64_t moved = int64_t(now.position) - expected;
            if (moved > int64_t(kFps) || moved < -int64_t(kFps))
                sd_bus_emit_signal(bus, kPath, kPlayer, "Seeked", "x", Microseconds(now.position - now.trackStart));
        }
        last = now;
        lastClock = clock;
        return until;
    }
};

// The answer to a request for the service's name. Taken by another copy of
// the program: a second request, for the name with the process id. The
// requests wait for nothing, so a bus that is slow to answer (or never
// does) holds up neither this thread's end nor the program's.
struct NameRequest {
    std::string name;
    bool second = false;
};

int OnNameReply(sd_bus_message* m, void* data, sd_bus_error*) {
    auto* request = static_cast<NameRequest*>(data);
    uint32_t answer = 0;
    const bool owner = !sd_bus_message_is_method_error(m, nullptr) && sd_bus_message_read(m, "u", &answer) >= 0 &&
                       (answer == 1 || answer == 4);  // the primary owner, or already it
    if (owner || request->second) return 0;
    request->second = true;
    request->name += ".instance" + std::to_string(getpid());
    sd_bus_request_name_async(sd_bus_message_get_bus(m), nullptr, request->name.c_str(), 0, OnNameReply, request);
    return 0;
}

// One session with the bus: until it goes away or the program ends.
void ServeOnce(Service* s) {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return;  // no session bus (yet)
    bool ok = sd_bus_add_object_vtable(bus, nullptr, kPath, kRoot, kRootTable, s) >= 0 &&
              sd_bus_add_object_vtable(bus, nullptr, kPath, kPlayer, kPlayerTable, s) >= 0;
    NameRequest request{std::string(kRoot) + "." + s->name};
    ok = ok && sd_bus_request_name_async(bus, nullptr, request.name.c_str(), 0, OnNameReply, &request) >= 0;
    Watch watch;
    while (ok && !s->stop) {
        int r = sd_bus_process(bus, nullptr);
        if (r < 0) break;  // the bus went away
        if (r > 0) continue;
        const int untilChange = watch.Look(bus, s);
        // Woken by a request, a change the program made, the track a play
        // reaches next, or the end of the program; nothing else.
        uint64_t usec = UINT64_MAX;
        sd_bus_get_timeout(bus, &usec);
        int timeout = untilChange;
        if (usec != UINT64_MAX) {
            timespec ts{};
            clock_gettime(CLOCK_MONOTONIC, &ts);  // the bus's timeouts are on this clock
            const uint64_t now = uint64_t(ts.tv_sec) * 1000000 + uint64_t(ts.tv_nsec) / 1000;
            const int busMs = usec > now ? int(std::min<uint64_t>((usec - now + 999) / 1000, 60000)) : 0;
            timeout = timeout < 0 ? busMs : std::min(timeout, busMs);
        }
        pollfd fds[2] = {{sd_bus_get_fd(bus), short(sd_bus_get_events(bus)), 0}, {s->wake, POLLIN, 0}};
        if (poll(fds, 2, timeout) < 0 && errno != EINTR) break;
        if (fds[1].revents & POLLIN) {
            uint64_t count;
            if (read(s->wake, &count, sizeof count) < 0) {
            }
        }
    }
    // Closed without flushing: a bus that stopped answering must not hold
    // the end of the program.
    sd_bus_close_unref(bus);
}

void Serve(Service* s) {
    while (!s->stop) {
        ServeOnce(s);
        // No bus, or it went away: looked for again after a while, unless
        // the program ends first (what else wakes the thread meanwhile
        // waits for the bus).
        const auto until = std::chrono::steady_clock::now() + kRetry;
        while (!s->stop) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd wake{s->wake, POLLIN, 0};
            if (poll(&wake, 1, int(left.count()) + 1) > 0) {
                uint64_t count;
                if (read(s->wake, &count, sizeof count) < 0) {
                }
            }
        }
    }
}

std::string CaptionOf(HWND hwnd) {
    char caption[256] = "";
    GetWindowText(hwnd, caption, sizeof caption);
    return Utf8(caption);
}

}  // namespace

BOOL RegisterMediaControls(HWND hwnd) {
    if (!IsWindow(hwnd)) return FALSE;
    // The device's copy is made before the service, so it outlives it.
    plat::mm::WatchCdAudio();
    std::unique_ptr<Service>& service = TheService();
    if (service) {
        // Another main window in place of the first (the first one closed).
        std::lock_guard<std::mutex> lock(service->mutex);
        service->window = hwnd;
        service->identity = CaptionOf(hwnd);
        service->shown = DiscShown{};
        ++service->version;
        return TRUE;
    }
    auto s = std::make_unique<Service>();
    s->window = hwnd;
    s->identity = CaptionOf(hwnd);
    s->name = BusElement(plat::ProgramName());
    s->thread = std::thread(Serve, s.get());
    service = std::move(s);
    // A caption changed later is the service's new name for the program.
    plat::user::SetCaptionWatcher([](HWND window) {
        Service* s = TheService().get();
        if (!s) return;
        const std::string caption = CaptionOf(window);
        std::lock_guard<std::mutex> lock(s->mutex);
        if (window != s->window) return;
        s->identity = caption;
        s->Wake();
    });
    // What the drive does, and the level, wake the bus thread to tell it.
    plat::mm::SetCdAudioWatcher([] {
        if (Service* s = TheService().get()) s->Wake();
    });
    return TRUE;
}

BOOL SetMediaControlsInfo(HWND hwnd, const MEDIACONTROLSINFO* info) {
    Service* s = TheService().get();
    if (!s) return FALSE;
    DiscShown shown;
    if (info) {
        shown.disc = true;
        shown.album = Utf8(info->album ? info->album : "");
        shown.artist = Utf8(info->artist ? info->artist : "");
        for (int i = 0; i < info->titleCount && info->titles; ++i)
            shown.titles.push_back(Utf8(info->titles[i] ? info->titles[i] : ""));
        if (info->order && info->orderCount > 0) shown.order.assign(info->order, info->order + info->orderCount);
        shown.current = info->current;
        shown.repeat = info->repeat != FALSE;
    }
    std::lock_guard<std::mutex> lock(s->mutex);
    if (hwnd != s->window) return FALSE;
    const DiscShown& old = s->shown;
    if (old.disc != shown.disc || old.album != shown.album || old.artist != shown.artist ||
        old.titles != shown.titles || old.order != shown.order || old.current != shown.current ||
        old.repeat != shown.repeat) {
        s->shown = std::move(shown);
        ++s->version;
        s->Wake();
    }
    return TRUE;
}
