// The media control interface with its one driver, cdaudio: command
// decoding, device identifiers, time formats, the completion notification
// and the device log.
//
// Lengths, from the disc's table of contents (drives/drive.h):
//   - a track's length is the distance from its start to the next track's
//     start; the last track's, from its start to the lead-out;
//   - the disc's length is the lead-out minus the first track's start, the
//     sum of the track lengths. It is the same in every time format and on
//     every query, so the player's disc identifier made from it is stable.
// Positions: in TMSF the track holding the position and the offset into it;
// in MSF the absolute place on the disc (the first track starts at
// 00:02:00); in milliseconds the absolute place in ms.
#include <mmsystem.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <strings.h>
#include <thread>
#include <vector>

#include "drives/drive.h"
#include "kernel/kernel.h"
#include "mmsystem/mm.h"

namespace plat::mm {

namespace {

using plat::drives::Drive;
using plat::drives::Fault;
using plat::drives::Mode;
using plat::drives::Toc;

constexpr uint32_t kFps = plat::drives::kFramesPerSecond;

struct OpenDevice {
    bool shareable = false;
    DWORD timeFormat = MCI_FORMAT_MSF;  // the cdaudio device opens in MSF
};

struct State {
    std::map<UINT, OpenDevice> devices;
    // The play request waiting for its notification (one drive, so one at most).
    bool pending = false;
    HWND pendingWindow;
    UINT pendingDevice = 0;
    // NOTIFY lines caused by the command being executed; written after its line.
    bool inCommand = false;
    std::vector<std::pair<uint32_t, std::string>> notifyLines;
    NotifyObserver observer;
    bool endHandlerSet = false;
    // The copy other threads read (WatchCdAudio).
    bool watched = false;
    uint32_t playTo = 0;  // the end of the last play started
};

State& S() {
    static State s;
    return s;
}

const char* NotifyName(WPARAM code) {
    switch (code) {
    case MCI_NOTIFY_SUCCESSFUL: return "SUCCESSFUL";
    case MCI_NOTIFY_SUPERSEDED: return "SUPERSEDED";
    case MCI_NOTIFY_ABORTED: return "ABORTED";
    default: return "FAILURE";
    }
}

void Notify(HWND hwnd, UINT device, WPARAM code) {
    State& s = S();
    LPARAM lParam = MAKELPARAM(device, 0);
    if (hwnd) PostMessage(hwnd, MM_MCINOTIFY, code, lParam);
    if (s.observer) s.observer(hwnd, code, lParam);
    std::string line = std::string("NOTIFY ") + NotifyName(code);
    if (s.inCommand)
        s.notifyLines.emplace_back(plat::Now(), line);
    else
        DevLog(line);
}

// The pending play request ends with `code` (nothing when none is pending).
void EndPending(WPARAM code) {
    State& s = S();
    if (!s.pending) return;
    s.pending = false;
    Notify(s.pendingWindow, s.pendingDevice, code);
}

struct Shared {
    std::mutex mutex;
    CdAudioSnapshot snapshot;
};

Shared& Snapshot() {
    static Shared shared;
    return shared;
}

// The copy is taken from what the drive holds right after a command, when
// mciSendCommand has already brought it up to the clock; so taking it ends
// no play and writes nothing to the device log.
void Publish(Drive* drive) {
    CdAudioSnapshot snap;
    snap.clock = plat::Now();
    if (drive && drive->MediaPresent() && drive->DiscToc().Tracks() > 0) {
        const Toc& toc = drive->DiscToc();
        snap.trackStarts = toc.starts;
        snap.leadOut = toc.leadOut;
        snap.position = drive->Position();
        snap.playTo = S().playTo;
        switch (drive->CurrentMode()) {
        case Mode::Playing: snap.mode = CdAudioSnapshot::Mode::Playing; break;
        case Mode::Paused: snap.mode = CdAudioSnapshot::Mode::Paused; break;
        default: snap.mode = CdAudioSnapshot::Mode::Stopped; break;
        }
    }
    Shared& shared = Snapshot();
    bool changed;
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        // Only what a reader could not have foreseen counts as a change: a
        // play that goes on as it went (a status query) is none.
        const CdAudioSnapshot& was = shared.snapshot;
        const int64_t drift = int64_t(snap.position) - int64_t(was.PositionNow(snap.clock));
        changed = was.mode != snap.mode || was.trackStarts != snap.trackStarts || was.leadOut != snap.leadOut ||
                  was.playTo != snap.playTo || drift > int64_t(kFps) / 4 || drift < -int64_t(kFps) / 4;
        shared.snapshot = std::move(snap);
    }
    if (changed) CdAudioChanged();
}

// A play that ends between commands: the copy stops where the play ended.
void PublishPlayEnd(bool reached) {
    Shared& shared = Snapshot();
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        CdAudioSnapshot& snap = shared.snapshot;
        if (snap.mode != CdAudioSnapshot::Mode::Playing) return;
        snap.position = reached ? snap.playTo : snap.PositionNow(plat::Now());
        snap.clock = plat::Now();
        snap.mode = CdAudioSnapshot::Mode::Stopped;
    }
    CdAudioChanged();
}

std::function<void()>& Watcher() {
    static std::function<void()> watcher;
    return watcher;
}

Drive* TheDrive() {
    State& s = S();
    Drive* d = plat::drives::Current();
    if (!s.endHandlerSet) {
        s.endHandlerSet = true;
        // A play that reaches its end succeeds; one that breaks off (the
        // disc taken out, an unreadable image) is a failure.
        plat::drives::SetPlayEndHandler([](bool reached) {
            if (S().watched) PublishPlayEnd(reached);
            EndPending(reached ? MCI_NOTIFY_SUCCESSFUL : MCI_NOTIFY_FAILURE);
        });
    }
    return d;
}

HWND CallbackWindow(DWORD dwCallback) { return HWND(static_cast<uint16_t>(LOWORD(dwCallback))); }

// ---- Time formats -------------------------------------------------------------

std::string Two(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02u", v);
    return buf;
}

std::string ShowPosition(DWORD v, DWORD format) {
    switch (format) {
    case MCI_FORMAT_TMSF:
        return Two(MCI_TMSF_TRACK(v)) + ":" + Two(MCI_TMSF_MINUTE(v)) + ":" + Two(MCI_TMSF_SECOND(v)) + ":" +
               Two(MCI_TMSF_FRAME(v));
    case MCI_FORMAT_MSF:
        return Two(MCI_MSF_MINUTE(v)) + ":" + Two(MCI_MSF_SECOND(v)) + ":" + Two(MCI_MSF_FRAME(v));
    default: return std::to_string(v);
    }
}

std::string ShowLength(DWORD v, DWORD format) {
    return ShowPosition(v, format == MCI_FORMAT_TMSF ? MCI_FORMAT_MSF : format);
}

const char* FormatName(DWORD format) {
    switch (format) {
    case MCI_FORMAT_MILLISECONDS: return "MILLISECONDS";
    case MCI_FORMAT_MSF: return "MSF";
    case MCI_FORMAT_TMSF: return "TMSF";
    default: return nullptr;
    }
}

DWORD MsfOf(uint32_t frames) {
    return MCI_MAKE_MSF(frames / (60 * kFps), (frames / kFps) % 60, frames % kFps);
}

DWORD EncodeLength(uint32_t frames, DWORD format) {
    if (format == MCI_FORMAT_MILLISECONDS) return static_cast<DWORD>(uint64_t(frames) * 1000 / kFps);
    return MsfOf(frames);
}

DWORD EncodePosition(uint32_t frame, DWORD format, const Toc& toc) {
    if (format == MCI_FORMAT_MILLISECONDS) return static_cast<DWORD>(uint64_t(frame) * 1000 / kFps);
    if (format == MCI_FORMAT_MSF) return MsfOf(frame);
    int track = toc.TrackAt(frame);
    uint32_t offset = frame > toc.TrackStart(track) ? frame - toc.TrackStart(track) : 0;
    return MCI_MAKE_TMSF(track, offset / (60 * kFps), (offset / kFps) % 60, offset % kFps);
}

// A position given in a request; false when it names no place on the disc.
bool DecodePosition(DWORD v, DWORD format, const Toc& toc, uint32_t* frame) {
    uint64_t f = 0;
    if (format == MCI_FORMAT_MILLISECONDS) {
        f = uint64_t(v) * kFps / 1000;
    } else if (format == MCI_FORMAT_MSF) {
        f = uint64_t(MCI_MSF_MINUTE(v)) * 60 * kFps + uint64_t(MCI_MSF_SECOND(v)) * kFps + MCI_MSF_FRAME(v);
    } else {
        int track = MCI_TMSF_TRACK(v);
        if (track < 1 || track > toc.Tracks()) return false;
        f = toc.TrackStart(track) + uint64_t(MCI_TMSF_MINUTE(v)) * 60 * kFps +
            uint64_t(MCI_TMSF_SECOND(v)) * kFps + MCI_TMSF_FRAME(v);
    }
    *frame = static_cast<uint32_t>(std::min<uint64_t>(f, UINT32_MAX));
    return true;
}

// ---- Commands ---------------------------------------------------------------------

struct Call {
    std::string text;   // the log line: command and flags
    DWORD answer = 0;   // what the log shows on success
    enum { Result, DeviceId, Position, Length, Number, Text } show = Result;
    std::string textAnswer;  // MCI_INFO's
    DWORD format = MCI_FORMAT_MSF;
    HWND notifyWindow;  // non-play commands with MCI_NOTIFY
    bool notifyNow = false;
};

void Flag(Call& c, const std::string& word) { c.text += " " + word; }

void TailFlags(Call& c, DWORD flags, DWORD known) {
    if (flags & MCI_NOTIFY) Flag(c, "NOTIFY");
    if (flags & MCI_WAIT) Flag(c, "WAIT");
    DWORD unknown = flags & ~(known | MCI_NOTIFY | MCI_WAIT);
    if (unknown) {
        char buf[24];
        std::snprintf(buf, sizeof buf, "FLAGS=0x%x", static_cast<unsigned>(unknown));
        Flag(c, buf);
    }
}

template <class P>
P* Parms(DWORD_PTR p) {
    return reinterpret_cast<P*>(p);
}

DWORD Open(DWORD flags, DWORD_PTR p, Call& c) {
    auto* parms = Parms<MCI_OPEN_PARMS>(p);
    const DWORD known = MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID | MCI_OPEN_SHAREABLE | MCI_OPEN_ALIAS | MCI_OPEN_ELEMENT;
    bool cdaudio = false;
    if (parms && (flags & MCI_OPEN_TYPE_ID)) {
        UINT type = LOWORD(reinterpret_cast<uintptr_t>(parms->lpstrDeviceType));
        Flag(c, "TYPE_ID=" + std::to_string(type));
        cdaudio = type == MCI_DEVTYPE_CD_AUDIO;
    } else if (parms && (flags & MCI_OPEN_TYPE)) {
        const char* type = parms->lpstrDeviceType ? parms->lpstrDeviceType : "";
        Flag(c, std::string("TYPE=") + type);
        cdaudio = strcasecmp(type, "cdaudio") == 0;
    }
    if (parms && (flags & MCI_OPEN_ELEMENT))
        Flag(c, std::string("ELEMENT=") + (parms->lpstrElementName ? parms->lpstrElementName : ""));
    if (parms && (flags & MCI_OPEN_ALIAS))
        Flag(c, std::string("ALIAS=") + (parms->lpstrAlias ? parms->lpstrAlias : ""));
    const bool shareable = flags & MCI_OPEN_SHAREABLE;
    if (shareable) Flag(c, "SHAREABLE");
    TailFlags(c, flags, known);

    if (!parms) return MCIERR_NULL_PARAMETER_BLOCK;
    if (!(flags & (MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID))) return MCIERR_DEVICE_TYPE_REQUIRED;
    if (!cdaudio) return MCIERR_INVALID_DEVICE_NAME;
    // (mciSendCommand has brought the drive up to the clock.)
    if (TheDrive()->Fails(Fault::Open)) return MCIERR_HARDWARE;
    State& s = S();
    for (auto& [id, dev] : s.devices) {
        if (!dev.shareable) return MCIERR_DEVICE_OPEN;
        if (!shareable) return MCIERR_MUST_USE_SHAREABLE;
    }
    UINT id = 1;
    while (s.devices.count(id)) ++id;
    s.devices[id] = OpenDevice{shareable, MCI_FORMAT_MSF};
    parms->wDeviceID = id;
    c.show = Call::DeviceId;
    c.answer = id;
    if (flags & MCI_NOTIFY) {
        c.notifyWindow = CallbackWindow(parms->dwCallback);
        c.notifyNow = true;
    }
    return 0;
}

DWORD Status(OpenDevice& dev, DWORD flags, DWORD_PTR p, Call& c) {
    auto* parms = Parms<MCI_STATUS_PARMS>(p);
    const DWORD known = MCI_STATUS_ITEM | MCI_TRACK;
    DWORD item = parms ? parms->dwItem : 0;
    if (flags & MCI_STATUS_ITEM) {
        switch (item) {
        case MCI_STATUS_LENGTH: Flag(c, "LENGTH"); break;
        case MCI_STATUS_POSITION: Flag(c, "POSITION"); break;
        case MCI_STATUS_NUMBER_OF_TRACKS: Flag(c, "NUMBER_OF_TRACKS"); break;
        case MCI_STATUS_MODE: Flag(c, "MODE"); break;
        case MCI_STATUS_MEDIA_PRESENT: Flag(c, "MEDIA_PRESENT"); break;
        case MCI_STATUS_TIME_FORMAT: Flag(c, "TIME_FORMAT"); break;
        case MCI_STATUS_READY: Flag(c, "READY"); break;
        case MCI_STATUS_CURRENT_TRACK: Flag(c, "CURRENT_TRACK"); break;
        case MCI_CDA_STATUS_TYPE_TRACK: Flag(c, "TYPE_TRACK"); break;
        default: Flag(c, "ITEM=" + std::to_string(item)); break;
        }
    }
    const bool perTrack = flags & MCI_TRACK;
    const int track = parms ? static_cast<int>(parms->dwTrack) : 0;
    if (perTrack && parms) Flag(c, "TRACK=" + std::to_string(parms->dwTrack));
    TailFlags(c, flags, known);
    if (!parms) return MCIERR_NULL_PARAMETER_BLOCK;
    if (!(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;

    Drive* drive = TheDrive();
    const bool present = drive->MediaPresent();
    const Toc& toc = drive->DiscToc();
    c.format = dev.timeFormat;
    c.show = Call::Number;
    if (perTrack && present && (track < 1 || track > toc.Tracks()) &&
        (item == MCI_STATUS_LENGTH || item == MCI_STATUS_POSITION || item == MCI_CDA_STATUS_TYPE_TRACK))
        return MCIERR_OUTOFRANGE;
    DWORD answer = 0;
    switch (item) {
    case MCI_STATUS_MEDIA_PRESENT:
        if (drive->Fails(Fault::StatusMedia)) return MCIERR_HARDWARE;
        answer = present ? TRUE : FALSE;
        break;
    case MCI_STATUS_READY: answer = present ? TRUE : FALSE; break;
    case MCI_STATUS_TIME_FORMAT: answer = dev.timeFormat; break;
    case MCI_STATUS_MODE: {
        if (drive->Fails(Fault::StatusMode)) return MCIERR_HARDWARE;
        switch (drive->CurrentMode()) {
        case Mode::NoDisc: answer = MCI_MODE_OPEN; break;
        case Mode::Stopped: answer = MCI_MODE_STOP; break;
        case Mode::Playing: answer = MCI_MODE_PLAY; break;
        case Mode::Paused: answer = MCI_MODE_PAUSE; break;
        }
        break;
    }
    case MCI_STATUS_NUMBER_OF_TRACKS:
        if (!present) return MCIERR_DEVICE_NOT_READY;
        if (drive->Fails(Fault::StatusTracks)) return MCIERR_HARDWARE;
        answer = static_cast<DWORD>(toc.Tracks());
        break;
    case MCI_STATUS_LENGTH:
        if (!present) return MCIERR_DEVICE_NOT_READY;
        if (drive->Fails(Fault::StatusLength)) return MCIERR_HARDWARE;
        c.show = Call::Length;
        if (perTrack)
            answer = EncodeLength(toc.TrackEnd(track) - toc.TrackStart(track), dev.timeFormat);
        else
            answer = EncodeLength(toc.Tracks() ? toc.leadOut - toc.starts[0] : 0, dev.timeFormat);
        break;
    case MCI_STATUS_POSITION:
        if (!present) return MCIERR_DEVICE_NOT_READY;
        if (drive->Fails(Fault::StatusPosition)) return MCIERR_HARDWARE;
        if (toc.Tracks() == 0) return MCIERR_HARDWARE;  // a disc without tracks has no place to be
        c.show = Call::Position;
        answer = EncodePosition(perTrack ? toc.TrackStart(track) : drive->Position(), dev.timeFormat, toc);
        break;
    case MCI_STATUS_CURRENT_TRACK:
        if (!present) return MCIERR_DEVICE_NOT_READY;
        if (toc.Tracks() == 0) return MCIERR_HARDWARE;
        answer = static_cast<DWORD>(toc.TrackAt(drive->Position()));
        break;
    case MCI_CDA_STATUS_TYPE_TRACK:
        if (!present) return MCIERR_DEVICE_NOT_READY;
        if (!perTrack) return MCIERR_MISSING_PARAMETER;
        answer = toc.audio[track - 1] ? MCI_CDA_TRACK_AUDIO : MCI_CDA_TRACK_OTHER;
        break;
    default: return MCIERR_UNSUPPORTED_FUNCTION;
    }
    parms->dwReturn = answer;
    c.answer = answer;
    return 0;
}

DWORD Set(OpenDevice& dev, DWORD flags, DWORD_PTR p, Call& c) {
    auto* parms = Parms<MCI_SET_PARMS>(p);
    const DWORD known = MCI_SET_TIME_FORMAT | MCI_SET_DOOR_OPEN | MCI_SET_DOOR_CLOSED;
    if ((flags & MCI_SET_TIME_FORMAT) && parms) {
        const char* name = FormatName(parms->dwTimeFormat);
        Flag(c, std::string("TIME_FORMAT=") + (name ? name : std::to_string(parms->dwTimeFormat)));
    }
    if (flags & MCI_SET_DOOR_OPEN) Flag(c, "DOOR_OPEN");
    if (flags & MCI_SET_DOOR_CLOSED) Flag(c, "DOOR_CLOSED");
    TailFlags(c, flags, known);
    if (flags & ~(known | MCI_NOTIFY | MCI_WAIT)) return MCIERR_UNSUPPORTED_FUNCTION;
    if (!(flags & known)) return MCIERR_MISSING_PARAMETER;
    if ((flags & MCI_SET_TIME_FORMAT) && !parms) return MCIERR_NULL_PARAMETER_BLOCK;
    if ((flags & MCI_SET_DOOR_OPEN) && (flags & MCI_SET_DOOR_CLOSED)) return MCIERR_FLAGS_NOT_COMPATIBLE;
    Drive* drive = TheDrive();
    if (drive->Fails(Fault::Set)) return MCIERR_HARDWARE;
    if (flags & MCI_SET_TIME_FORMAT) {
        if (!FormatName(parms->dwTimeFormat)) return MCIERR_BAD_TIME_FORMAT;
        dev.timeFormat = parms->dwTimeFormat;
    }
    if (flags & MCI_SET_DOOR_OPEN) {
        // The tray opens: the disc is out, as with the script's `eject`.
        std::string error;
        if (!drive->Eject(&error)) return MCIERR_HARDWARE;
    }
    // Closing the tray: the disc that is in stays in (there is no tray to
    // shut on the simulated and built-in drives).
    return 0;
}

// Blocks until the play in progress ends (MCI_WAIT). Under virtual time the
// clock moves to the play's end, as the program was busy waiting. (Every
// query of the drive brings it up to the clock, so CurrentMode sees the end.)
void WaitForPlay(Drive* drive, uint32_t to) {
    while (drive->CurrentMode() == Mode::Playing) {
        if (plat::IsVirtualTime()) {
            uint32_t pos = drive->Position();
            uint32_t ms = pos < to ? static_cast<uint32_t>((uint64_t(to - pos) * 1000 + kFps - 1) / kFps) : 1;
            plat::AdvanceClock(plat::Now() + ms);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

DWORD Play(UINT id, OpenDevice& dev, DWORD flags, DWORD_PTR p, Call& c) {
    auto* parms = Parms<MCI_PLAY_PARMS>(p);
    const DWORD known = MCI_FROM | MCI_TO;
    if ((flags & MCI_FROM) && parms) Flag(c, "FROM=" + ShowPosition(parms->dwFrom, dev.timeFormat));
    if ((flags & MCI_TO) && parms) Flag(c, "TO=" + ShowPosition(parms->dwTo, dev.timeFormat));
    TailFlags(c, flags, known);
    if ((flags & (MCI_FROM | MCI_TO)) && !parms) return MCIERR_NULL_PARAMETER_BLOCK;
    Drive* drive = TheDrive();
    if (!drive->MediaPresent()) return MCIERR_DEVICE_NOT_READY;
    const Toc& toc = drive->DiscToc();
    if (toc.Tracks() == 0) return MCIERR_HARDWARE;
    uint32_t from = drive->Position(), to = toc.leadOut;
    if ((flags & MCI_FROM) && (!DecodePosition(parms->dwFrom, dev.timeFormat, toc, &from) || from > toc.leadOut))
        return MCIERR_OUTOFRANGE;
    // An end past the last track stops at the end of the disc.
    if ((flags & MCI_TO)) {
        if (!DecodePosition(parms->dwTo, dev.timeFormat, toc, &to)) return MCIERR_OUTOFRANGE;
        to = std::min(to, toc.leadOut);
    }
    from = std::max(from, toc.starts[0]);
    if (to < from) return MCIERR_OUTOFRANGE;
    // A data track cannot be played, on any kind of drive: a play starting
    // in one is refused as a real drive refuses it; a play running into one
    // ends where it begins.
    const int first = toc.TrackAt(from);
    if (!toc.audio[first - 1] && from < toc.leadOut) return MCIERR_HARDWARE;
    for (int t = first + 1; t <= toc.Tracks(); ++t)
        if (!toc.audio[t - 1]) {
            to = std::min(to, toc.TrackStart(t));
            break;
        }
    if (drive->Fails(Fault::Play, first)) return MCIERR_HARDWARE;
    // A later play supersedes the one waiting for its notification.
    EndPending(MCI_NOTIFY_SUPERSEDED);
    if (!drive->Play(from, to)) return MCIERR_HARDWARE;
    S().playTo = to;
    if (flags & MCI_NOTIFY) {
        State& s = S();
        s.pending = true;
        s.pendingWindow = CallbackWindow(parms ? parms->dwCallback : 0);
        s.pendingDevice = id;
    }
    if (flags & MCI_WAIT) WaitForPlay(drive, to);
    return 0;
}

DWORD Seek(OpenDevice& dev, DWORD flags, DWORD_PTR p, Call& c) {
    auto* parms = Parms<MCI_SEEK_PARMS>(p);
    const DWORD known = MCI_TO | MCI_SEEK_TO_START | MCI_SEEK_TO_END;
    if ((flags & MCI_TO) && parms) Flag(c, "TO=" + ShowPosition(parms->dwTo, dev.timeFormat));
    if (flags & MCI_SEEK_TO_START) Flag(c, "TO_START");
    if (flags & MCI_SEEK_TO_END) Flag(c, "TO_END");
    TailFlags(c, flags, known);
    int targets = !!(flags & MCI_TO) + !!(flags & MCI_SEEK_TO_START) + !!(flags & MCI_SEEK_TO_END);
    if (targets == 0) return MCIERR_MISSING_PARAMETER;
    if (targets > 1) return MCIERR_FLAGS_NOT_COMPATIBLE;
    if ((flags & MCI_TO) && !parms) return MCIERR_NULL_PARAMETER_BLOCK;
    Drive* drive = TheDrive();
    if (!drive->MediaPresent()) return MCIERR_DEVICE_NOT_READY;
    const Toc& toc = drive->DiscToc();
    if (toc.Tracks() == 0) return MCIERR_HARDWARE;
    uint32_t to = toc.starts[0];
    if (flags & MCI_SEEK_TO_END) to = toc.leadOut;
    if ((flags & MCI_TO) && (!DecodePosition(parms->dwTo, dev.timeFormat, toc, &to) || to > toc.leadOut))
        return MCIERR_OUTOFRANGE;
    EndPending(MCI_NOTIFY_ABORTED);
    drive->Seek(std::max(to, toc.starts[0]));
    return 0;
}

// The disc's names (an addition: MCI_CDA_INFO_TITLE, _PERFORMER).
DWORD Info(DWORD flags, DWORD_PTR p, Call& c) {
    auto* parms = Parms<MCI_CDA_INFO_PARMS>(p);
    const DWORD what = flags & (MCI_CDA_INFO_TITLE | MCI_CDA_INFO_PERFORMER);
    if (flags & MCI_CDA_INFO_TITLE) Flag(c, "TITLE");
    if (flags & MCI_CDA_INFO_PERFORMER) Flag(c, "PERFORMER");
    const bool perTrack = flags & MCI_TRACK;
    if (perTrack && parms) Flag(c, "TRACK=" + std::to_string(parms->dwTrack));
    TailFlags(c, flags, MCI_CDA_INFO_TITLE | MCI_CDA_INFO_PERFORMER | MCI_TRACK);
    if (!parms) return MCIERR_NULL_PARAMETER_BLOCK;
    if (what == 0) return MCIERR_UNSUPPORTED_FUNCTION;
    if (what == (MCI_CDA_INFO_TITLE | MCI_CDA_INFO_PERFORMER) || (perTrack && what == MCI_CDA_INFO_PERFORMER))
        return MCIERR_FLAGS_NOT_COMPATIBLE;
    if (!parms->lpstrReturn || parms->dwRetSize == 0) return MCIERR_PARAM_OVERFLOW;
    Drive* drive = TheDrive();
    if (!drive->MediaPresent()) return MCIERR_DEVICE_NOT_READY;
    const Toc& toc = drive->DiscToc();
    const int track = static_cast<int>(parms->dwTrack);
    if (perTrack && (track < 1 || track > toc.Tracks())) return MCIERR_OUTOFRANGE;
    const plat::drives::DiscText& names = toc.text;
    std::string text = !perTrack ? (what == MCI_CDA_INFO_TITLE ? names.title : names.performer)
                       : static_cast<size_t>(track) <= names.trackTitles.size() ? names.trackTitles[track - 1]
                                                                                : std::string();
    const bool fits = text.size() < parms->dwRetSize;
    if (!fits) text.resize(parms->dwRetSize - 1);
    std::memcpy(parms->lpstrReturn, text.c_str(), text.size() + 1);
    c.show = Call::Text;
    c.textAnswer = text;
    return fits ? 0 : MCIERR_PARAM_OVERFLOW;
}

const char* CommandName(UINT message) {
    switch (message) {
    case MCI_OPEN: return "OPEN";
    case MCI_CLOSE: return "CLOSE";
    case MCI_PLAY: return "PLAY";
    case MCI_SEEK: return "SEEK";
    case MCI_STOP: return "STOP";
    case MCI_PAUSE: return "PAUSE";
    case MCI_SET: return "SET";
    case MCI_STATUS: return "STATUS";
    case MCI_INFO: return "INFO";
    default: return nullptr;
    }
}

DWORD Execute(UINT wDeviceID, UINT uMessage, DWORD flags, DWORD_PTR p, Call& c) {
    State& s = S();
    if (uMessage == MCI_OPEN) return Open(flags, p, c);

    if (uMessage == MCI_CLOSE && wDeviceID == MCI_ALL_DEVICE_ID) {
        TailFlags(c, flags, 0);
        if (!s.devices.empty() && TheDrive()->Fails(Fault::Close)) return MCIERR_HARDWARE;
        EndPending(MCI_NOTIFY_ABORTED);
        s.devices.clear();
        return 0;
    }
    auto it = s.devices.find(wDeviceID);
    if (it == s.devices.end()) {
        TailFlags(c, flags, flags & ~(MCI_NOTIFY | MCI_WAIT));
        return MCIERR_INVALID_DEVICE_ID;
    }
    OpenDevice& dev = it->second;
    if (flags & MCI_NOTIFY && p) c.notifyWindow = CallbackWindow(Parms<MCI_GENERIC_PARMS>(p)->dwCallback);
    c.notifyNow = (flags & MCI_NOTIFY) && uMessage != MCI_PLAY;
    Drive* drive = TheDrive();

    switch (uMessage) {
    case MCI_CLOSE:
        TailFlags(c, flags, 0);
        if (drive->Fails(Fault::Close)) return MCIERR_HARDWARE;
        // The drive is not stopped: a disc left playing plays on after its
        // program has gone. Only the notification waiting on this device
        // is given up.
        if (s.pending && s.pendingDevice == wDeviceID) EndPending(MCI_NOTIFY_ABORTED);
        s.devices.erase(it);
        return 0;
    case MCI_STOP:
        TailFlags(c, flags, 0);
        if (drive->Fails(Fault::Stop)) return MCIERR_HARDWARE;
        // A stop or a pause keeps the play from reaching its end: ABORTED.
        EndPending(MCI_NOTIFY_ABORTED);
        drive->Stop();
        return 0;
    case MCI_PAUSE:
        TailFlags(c, flags, 0);
        if (!drive->MediaPresent()) return MCIERR_DEVICE_NOT_READY;
        if (drive->Fails(Fault::Pause)) return MCIERR_HARDWARE;
        EndPending(MCI_NOTIFY_ABORTED);
        drive->Pause();
        return 0;
    case MCI_SET: return Set(dev, flags, p, c);
    case MCI_STATUS: return Status(dev, flags, p, c);
    case MCI_PLAY: return Play(wDeviceID, dev, flags, p, c);
    case MCI_SEEK: return Seek(dev, flags, p, c);
    case MCI_INFO: return Info(flags, p, c);
    default:
        TailFlags(c, flags, flags & ~(MCI_NOTIFY | MCI_WAIT));
        return MCIERR_UNRECOGNIZED_COMMAND;
    }
}

}  // namespace

void SetNotifyObserver(NotifyObserver observer) { S().observer = std::move(observer); }

uint32_t CdAudioSnapshot::PositionNow(uint32_t now) const {
    if (mode != Mode::Playing || now <= clock) return position;
    uint64_t moved = uint64_t(now - clock) * kFps / 1000;
    return static_cast<uint32_t>(std::min<uint64_t>(uint64_t(position) + moved, std::max(playTo, position)));
}

int CdAudioSnapshot::TrackAt(uint32_t frame, uint32_t* start, uint32_t* length) const {
    *start = *length = 0;
    if (mode == Mode::NoDisc || trackStarts.empty()) return 0;
    size_t track = 1;
    while (track < trackStarts.size() && frame >= trackStarts[track]) ++track;
    *start = trackStarts[track - 1];
    const uint32_t end = track < trackStarts.size() ? trackStarts[track] : leadOut;
    *length = end > *start ? end - *start : 0;
    return static_cast<int>(track);
}

void WatchCdAudio() {
    Snapshot();  // made before the first reader
    S().watched = true;
    if (!S().devices.empty()) Publish(plat::drives::Current());
}

void SetCdAudioWatcher(std::function<void()> changed) { Watcher() = std::move(changed); }

void CdAudioChanged() {
    if (Watcher()) Watcher()();
}

CdAudioSnapshot CdAudioState() {
    Shared& shared = Snapshot();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.snapshot;
}

}  // namespace plat::mm

DWORD mciSendCommand(UINT wDeviceID, UINT uMessage, DWORD dwParam1, DWORD_PTR dwParam2) {
    using namespace plat::mm;
    State& s = S();
    // Whatever the drive finished before this call is reported first.
    if (uMessage == MCI_OPEN || s.devices.count(wDeviceID) || wDeviceID == MCI_ALL_DEVICE_ID)
        TheDrive()->Update();

    // The line carries the clock of the call (a play with MCI_WAIT returns later).
    const uint32_t clock = plat::Now();
    Call c;
    const char* name = CommandName(uMessage);
    if (name) {
        c.text = name;
    } else {
        char buf[24];
        std::snprintf(buf, sizeof buf, "COMMAND=0x%04x", static_cast<unsigned>(uMessage));
        c.text = buf;
    }
    s.inCommand = true;
    DWORD result = Execute(wDeviceID, uMessage, dwParam1, dwParam2, c);
    if (result == 0 && c.notifyNow) Notify(c.notifyWindow, wDeviceID == 0 ? c.answer : wDeviceID, MCI_NOTIFY_SUCCESSFUL);
    if (s.watched) Publish(s.devices.empty() ? nullptr : TheDrive());
    s.inCommand = false;

    std::string shown;
    if (result != 0) {
        shown = std::to_string(result);
    } else {
        switch (c.show) {
        case Call::Result: shown = "0"; break;
        case Call::DeviceId:
        case Call::Number: shown = std::to_string(c.answer); break;
        case Call::Position: shown = ShowPosition(c.answer, c.format); break;
        case Call::Length: shown = ShowLength(c.answer, c.format); break;
        case Call::Text: shown = "\"" + plat::Printable(c.textAnswer) + "\""; break;
        }
    }
    DevLog(c.text + " -> " + shown, clock);
    for (const auto& [when, line] : s.notifyLines) DevLog(line, when);
    s.notifyLines.clear();
    return result;
}

BOOL mciGetErrorString(DWORD dwError, LPSTR lpstrBuffer, UINT uLength) {
    static const std::pair<DWORD, const char*> texts[] = {
        {0, "The specified command was carried out."},
        {MCIERR_INVALID_DEVICE_ID, "Invalid MCI device ID. Use the ID returned when opening the MCI device."},
        {MCIERR_UNRECOGNIZED_COMMAND, "The driver cannot recognize the specified command."},
        {MCIERR_HARDWARE, "The specified device is not ready or there is a problem with its disc."},
        {MCIERR_INVALID_DEVICE_NAME, "The specified device is not open or is not recognized by MCI."},
        {MCIERR_DEVICE_OPEN, "The device is already open and cannot be shared."},
        {MCIERR_MISSING_PARAMETER, "The specified command requires a parameter."},
        {MCIERR_UNSUPPORTED_FUNCTION, "The MCI device cannot use the specified command."},
        {MCIERR_DEVICE_NOT_READY, "The device is not ready: there is no disc in the drive."},
        {MCIERR_OUTOFRANGE, "The specified parameter is out of range for the specified command."},
        {MCIERR_FLAGS_NOT_COMPATIBLE, "The specified parameters cannot be used together."},
        {MCIERR_DEVICE_TYPE_REQUIRED, "The device type must be given to open this device."},
        {MCIERR_MUST_USE_SHAREABLE, "The device is already in use. Open it as shareable."},
        {MCIERR_BAD_TIME_FORMAT, "The specified time format is not supported by this device."},
        {MCIERR_NULL_PARAMETER_BLOCK, "A null parameter block was passed to MCI."},
    };
    const char* text = nullptr;
    for (const auto& [code, t] : texts)
        if (code == dwError) text = t;
    if (lpstrBuffer && uLength) {
        std::snprintf(lpstrBuffer, uLength, "%s", text ? text : "");
    }
    return text ? TRUE : FALSE;
}
