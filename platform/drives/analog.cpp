// The real drive played through its analog output (`device-analog`), the
// fallback for a drive whose audio cannot be read digitally: libcdio's
// audio functions make the drive play by itself; the position and the end
// of a play come from its subchannel, polled on status queries and while a
// play runs.
#include <cdio/cdio.h>
#include <cdio/audio.h>
#include <cdio/mmc.h>

#include <memory>

#include "drives/drive.h"
#include "drives/libcdio.h"
#include "kernel/kernel.h"
#include "mmsystem/mm.h"

namespace plat::drives {

namespace {

constexpr uint32_t kPollMs = 250;

class AnalogDrive : public Drive {
public:
    explicit AnalogDrive(std::string path) : path_(std::move(path)) {}
    ~AnalogDrive() override {
        if (poll_) plat::CancelEvent(poll_);
        if (cdio_) cdio_destroy(cdio_);
    }

    bool Open(std::string* error) {
        cdio_ = OpenCdDrive(&path_, error);
        if (!cdio_) return false;
        ReadToc();
        return true;
    }

    std::string Name() const override { return "device-analog:" + path_; }

    void Update() override {
        if (!playing_) return;
        cdio_subchannel_t sub{};
        if (!Subchannel(&sub)) return;
        if (sub.audio_status == CDIO_MMC_READ_SUB_ST_PLAY || sub.audio_status == CDIO_MMC_READ_SUB_ST_PAUSED)
            return;
        // Some drives report no status for a moment after a play starts.
        if (!empty_ && sub.audio_status != CDIO_MMC_READ_SUB_ST_COMPLETED && plat::Now() - startedAt_ < 1000)
            return;
        // The drive stopped on its own: the play reached its end, unless the
        // drive reports an error.
        playing_ = false;
        if (poll_) plat::CancelEvent(poll_);
        poll_ = 0;
        PlayEnded(sub.audio_status != CDIO_MMC_READ_SUB_ST_ERROR);
    }

    bool MediaPresent() override {
        Reopen();
        return present_;
    }

    const Toc& DiscToc() override { return toc_; }

    Mode CurrentMode() override {
        Update();
        if (!MediaPresent()) return Mode::NoDisc;
        cdio_subchannel_t sub{};
        if (!Subchannel(&sub)) return Mode::Stopped;
        if (sub.audio_status == CDIO_MMC_READ_SUB_ST_PLAY) return Mode::Playing;
        if (sub.audio_status == CDIO_MMC_READ_SUB_ST_PAUSED) return Mode::Paused;
        return Mode::Stopped;
    }

    uint32_t Position() override {
        Update();
        cdio_subchannel_t sub{};
        if (Subchannel(&sub) && (sub.audio_status == CDIO_MMC_READ_SUB_ST_PLAY ||
                                 sub.audio_status == CDIO_MMC_READ_SUB_ST_PAUSED))
            held_ = static_cast<uint32_t>(cdio_msf_to_lba(&sub.abs_addr));
        return held_;
    }

    bool Play(uint32_t from, uint32_t to) override {
        if (!cdio_ || !present_) return false;
        // An empty play is not sent to the drive; the next poll ends it.
        if (to > from) {
            msf_t start, end;
            cdio_lba_to_msf(static_cast<lba_t>(from), &start);
            cdio_lba_to_msf(static_cast<lba_t>(to), &end);
            if (cdio_audio_play_msf(cdio_, &start, &end) != DRIVER_OP_SUCCESS) return false;
        }
        held_ = from;
        playing_ = true;
        startedAt_ = plat::Now();
        empty_ = to <= from;
        SchedulePoll();
        return true;
    }

    void Pause() override {
        Position();
        if (cdio_) cdio_audio_pause(cdio_);
    }

    void Stop() override {
        Position();
        playing_ = false;
        if (cdio_) cdio_audio_stop(cdio_);
    }

    void Seek(uint32_t frame) override {
        Stop();
        held_ = frame;
    }

    bool Eject(std::string* error) override {
        bool wasPlaying = playing_;
        playing_ = false;
        if (cdio_ && cdio_eject_media(&cdio_) != DRIVER_OP_SUCCESS) {
            *error = path_ + ": the disc cannot be ejected";
            return false;
        }
        if (cdio_) cdio_destroy(cdio_);
        cdio_ = nullptr;
        present_ = false;
        if (wasPlaying) PlayEnded(false);
        return true;
    }

    void LevelChanged() override {
        if (!cdio_) return;
        uint16_t left = 0xFFFF, right = 0xFFFF;
        plat::mm::CdAudioLevel(&left, &right);
        cdio_audio_volume_t volume{};
        if (cdio_audio_get_volume(cdio_, &volume) != DRIVER_OP_SUCCESS) volume = cdio_audio_volume_t{};
        volume.level[0] = static_cast<uint8_t>(left >> 8);
        volume.level[1] = static_cast<uint8_t>(right >> 8);
        cdio_audio_set_volume(cdio_, &volume);
    }

private:
    bool Subchannel(cdio_subchannel_t* sub) {
        return cdio_ && cdio_audio_read_subchannel(cdio_, sub) == DRIVER_OP_SUCCESS;
    }

    void SchedulePoll() {
        if (poll_) plat::CancelEvent(poll_);
        poll_ = plat::ScheduleAt(plat::Now() + kPollMs, [this] {
            poll_ = 0;
            Update();
            if (playing_) SchedulePoll();
        });
    }

    // A changed disc (or a drive opened again after an eject) has a new
    // table of contents; libcdio keeps the old one per handle.
    void Reopen() {
        if (cdio_ && cdio_get_media_changed(cdio_) != 1 && present_) return;
        if (cdio_) cdio_destroy(cdio_);
        cdio_ = cdio_open(path_.empty() ? nullptr : path_.c_str(), DRIVER_DEVICE);
        ReadToc();
    }

    void ReadToc() {
        toc_ = Toc{};
        present_ = cdio_ && ReadCdioToc(cdio_, &toc_);
        held_ = present_ ? toc_.starts[0] : 0;
    }

    std::string path_;
    CdIo_t* cdio_ = nullptr;
    Toc toc_;
    bool present_ = false;
    bool playing_ = false;
    uint32_t held_ = 0;
    uint32_t startedAt_ = 0;
    bool empty_ = false;
    EventId poll_ = 0;
};

}  // namespace

std::unique_ptr<Drive> MakeAnalogDrive(const std::string& device, std::string* error) {
    InstallCdioLogHandler();
    auto drive = std::make_unique<AnalogDrive>(device);
    if (!drive->Open(error)) return nullptr;
    return drive;
}

}  // namespace plat::drives
