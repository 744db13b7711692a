// The desktop's media controls: the `org.mpris.MediaPlayer2` service of a
// program that asks for it (RegisterMediaControls), on the session bus,
// through sd-bus.
//
// The bus is served on a thread of its own, which never calls program code:
// a request becomes the media key's down and up, handed to the program's
// thread (plat::ScheduleAt), so the program takes it as it takes the
// keyboard's key. What the service shows comes from the cdaudio device's
// copy of what it knows (mm::CdAudioState), never from a call to the device.
// No session bus (a bare console, CI): the thread ends at once and the
// program never knows.
#include <windows.h>

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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

struct Service {
    std::mutex mutex;      // the window and its caption: a later call may offer another
    HWND window;
    std::string identity;  // the window's caption
    std::string name;      // the program's name on the bus ("tamboro")
    std::atomic<bool> stop{false};
    std::thread thread;
    ~Service() {
        stop = true;
        if (thread.joinable()) thread.join();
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
};

Shown Show() {
    const CdAudioSnapshot snap = plat::mm::CdAudioState();
    Shown shown;
    if (snap.mode == CdAudioSnapshot::Mode::Playing) shown.status = "Playing";
    if (snap.mode == CdAudioSnapshot::Mode::Paused) shown.status = "Paused";
    shown.position = snap.PositionNow(plat::Now());
    shown.track = snap.TrackAt(shown.position, &shown.trackStart, &shown.trackLength);
    return shown;
}

int64_t Microseconds(uint32_t frames) { return int64_t(frames) * 1000000 / kFps; }

int GetTrue(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "b", 1);
}
int GetFalse(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "b", 0);
}
int GetOne(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "d", 1.0);
}
int GetNone(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "as", 0);
}
int GetIdentity(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* data, sd_bus_error*) {
    Service* s = static_cast<Service*>(data);
    std::lock_guard<std::mutex> lock(s->mutex);
    return sd_bus_message_append(reply, "s", s->identity.c_str());
}
int GetStatus(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "s", Show().status);
}
int GetPosition(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    const Shown shown = Show();
    return sd_bus_message_append(reply, "x", Microseconds(shown.position - shown.trackStart));
}
int GetMetadata(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* data, sd_bus_error*) {
    const Shown shown = Show();
    int r = sd_bus_message_open_container(reply, 'a', "{sv}");
    if (r < 0) return r;
    if (shown.track == 0) {
        r = sd_bus_message_append(reply, "{sv}", "mpris:trackid", "o", kNoTrack);
    } else {
        const std::string id = "/" + static_cast<Service*>(data)->name + "/track/" + std::to_string(shown.track);
        r = sd_bus_message_append(reply, "{sv}{sv}{sv}", "mpris:trackid", "o", id.c_str(), "xesam:trackNumber", "i",
                                  shown.track, "mpris:length", "x", Microseconds(shown.trackLength));
    }
    if (r < 0) return r;
    return sd_bus_message_close_container(reply);
}

// ---- What it does -------------------------------------------------------------

// On the program's thread, `act` runs as soon as the program waits for input.
void OnProgramThread(std::function<void()> act) { plat::ScheduleAt(plat::Now(), std::move(act)); }

HWND WindowOf(void* data) {
    Service* s = static_cast<Service*>(data);
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->window;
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

constexpr uint64_t kConst = SD_BUS_VTABLE_PROPERTY_CONST;
constexpr uint64_t kChanges = SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE;

const sd_bus_vtable kRootTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Raise", "", "", OnRaise, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Quit", "", "", OnQuit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("CanQuit", "b", GetTrue, 0, kConst),
    SD_BUS_PROPERTY("CanRaise", "b", GetTrue, 0, kConst),
    SD_BUS_PROPERTY("HasTrackList", "b", GetFalse, 0, kConst),
    SD_BUS_PROPERTY("Identity", "s", GetIdentity, 0, kConst),
    SD_BUS_PROPERTY("SupportedUriSchemes", "as", GetNone, 0, kConst),
    SD_BUS_PROPERTY("SupportedMimeTypes", "as", GetNone, 0, kConst),
    SD_BUS_VTABLE_END,
};

// No Seek or SetPosition: the program takes no such key (CanSeek is false).
const sd_bus_vtable kPlayerTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("PlayPause", "", "", OnTransport, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Play", "", "", OnTransport, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Pause", "", "", OnTransport, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Stop", "", "", OnTransport, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Next", "", "", OnTransport, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Previous", "", "", OnTransport, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("PlaybackStatus", "s", GetStatus, 0, kChanges),
    SD_BUS_PROPERTY("Metadata", "a{sv}", GetMetadata, 0, kChanges),
    SD_BUS_PROPERTY("Position", "x", GetPosition, 0, 0),
    SD_BUS_PROPERTY("Rate", "d", GetOne, 0, kConst),
    SD_BUS_PROPERTY("MinimumRate", "d", GetOne, 0, kConst),
    SD_BUS_PROPERTY("MaximumRate", "d", GetOne, 0, kConst),
    SD_BUS_PROPERTY("CanGoNext", "b", GetTrue, 0, kConst),
    SD_BUS_PROPERTY("CanGoPrevious", "b", GetTrue, 0, kConst),
    SD_BUS_PROPERTY("CanPlay", "b", GetTrue, 0, kConst),
    SD_BUS_PROPERTY("CanPause", "b", GetTrue, 0, kConst),
    SD_BUS_PROPERTY("CanSeek", "b", GetFalse, 0, kConst),
    SD_BUS_PROPERTY("CanControl", "b", GetTrue, 0, kConst),
    SD_BUS_VTABLE_END,
};

// ---- The bus thread -------------------------------------------------------------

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

void Serve(Service* s) {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return;  // no session bus: no service
    bool ok = sd_bus_add_object_vtable(bus, nullptr, kPath, kRoot, kRootTable, s) >= 0 &&
              sd_bus_add_object_vtable(bus, nullptr, kPath, kPlayer, kPlayerTable, s) >= 0;
    NameRequest request{std::string(kRoot) + "." + s->name};
    ok = ok && sd_bus_request_name_async(bus, nullptr, request.name.c_str(), 0, OnNameReply, &request) >= 0;
    std::string lastStatus = Show().status;
    int lastTrack = Show().track;
    while (ok && !s->stop) {
        int r = sd_bus_process(bus, nullptr);
        if (r < 0) break;  // the bus went away: the service with it
        if (r > 0) continue;
        const Shown shown = Show();
        if (shown.status != lastStatus || shown.track != lastTrack) {
            lastStatus = shown.status;
            lastTrack = shown.track;
            sd_bus_emit_properties_changed(bus, kPath, kPlayer, "PlaybackStatus", "Metadata", nullptr);
        }
        // Woken by a request, or after a tenth of a second to look for
        // changes and for the end of the program.
        if (sd_bus_wait(bus, 100000) < 0) break;
    }
    // Closed without flushing: a bus that has stopped reading would keep
    // the program from ending.
    sd_bus_close_unref(bus);
}

}  // namespace

BOOL RegisterMediaControls(HWND hwnd) {
    if (!IsWindow(hwnd)) return FALSE;
    // The device's copy is made before the service, so it outlives it.
    plat::mm::WatchCdAudio();
    char caption[256] = "";
    GetWindowText(hwnd, caption, sizeof caption);
    std::unique_ptr<Service>& service = TheService();
    if (service) {
        // Another main window in place of the first (the first one closed).
        std::lock_guard<std::mutex> lock(service->mutex);
        service->window = hwnd;
        service->identity = caption;
        return TRUE;
    }
    auto s = std::make_unique<Service>();
    s->window = hwnd;
    s->identity = caption;
    s->name = BusElement(plat::ProgramName());
    s->thread = std::thread(Serve, s.get());
    service = std::move(s);
    return TRUE;
}
