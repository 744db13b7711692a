// The real drive, heard digitally: its audio is read with libcdio's
// paranoia (jitter and error correction) on the drive thread and played
// through the shared audio path, like a disc image; the position is the
// audio consumed. The drive thread also polls for the disc going in and
// out, so no drive access ever holds up the message loop; it only posts
// what it found to the program's thread.
//
// `device:FILE` opens an image file through the same reader (libcdio opens
// images as drives), which is how the tests prove this path without a drive.
// libcdio's own readers of cue sheets and TOC files get too much wrong (its
// cue reader takes the data from the file named like the sheet, whatever
// the FILE line says; its TOC reader is wrong in the ways toc.cpp tells),
// so the image is read by our loader and libcdio is given what it reads
// right: a cue sheet of our making over the image's one file of raw
// sectors, in a private folder. Nero images go to libcdio as they are.
#include <cdio/cdio.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "drives/audio.h"
#include "drives/drive.h"
#include "drives/image.h"
#include "drives/libcdio.h"
#include "kernel/kernel.h"

namespace plat::drives {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPollPeriod = std::chrono::milliseconds(1000);  // the disc poll
constexpr uint32_t kAheadSectors = 8 * kFramesPerSecond;   // read ahead of the feed
constexpr uint32_t kBehindSectors = 6 * kFramesPerSecond;  // kept behind it (the WAV writer lags it by the device buffer, 4 s)
// Read on past a play's end: the next track's start is then at hand when
// the next play goes on from there.
constexpr uint32_t kPastEndSectors = 2 * kFramesPerSecond;
constexpr auto kRenderWait = std::chrono::seconds(10);     // a blocking read waits at most
constexpr auto kEjectWait = std::chrono::seconds(20);
constexpr int kRetries = 5;  // paranoia's re-reads of a bad sector
constexpr size_t kSectorSamples = kSamplesPerFrame * 2;

bool SameToc(const Toc& a, const Toc& b) {
    return a.starts == b.starts && a.audio == b.audio && a.leadOut == b.leadOut;
}

// The drive thread and what it shares with the program's thread. Every
// libcdio call on the drive happens on the drive thread, except the first
// look at the disc when the drive is opened.
class DriveThread {
public:
    DriveThread(std::string path, bool image) : path_(std::move(path)), image_(image) {}
    ~DriveThread() {
        {
            std::lock_guard<std::mutex> lock(m_);
            quit_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        CloseDisc();
    }

    // Opens the drive and reads the disc in it, then starts the thread.
    bool Start(std::string* error, std::function<void()> mediaChanged) {
        mediaChanged_ = std::move(mediaChanged);
        if (image_) {
            if (!PrepareImage(error)) return false;
            cdio_ = OpenCdio();
            if (!cdio_) *error = path_ + ": cannot be opened as a disc image";
        } else {
            cdio_ = OpenCdDrive(&path_, error);
        }
        if (!cdio_) return false;
        ReadDisc();
        thread_ = std::thread([this] { Run(); });
        return true;
    }

    const std::string& Path() const { return path_; }

    // The disc as the drive thread last found it.
    bool Disc(Toc* toc) {
        std::lock_guard<std::mutex> lock(m_);
        *toc = toc_;
        return present_;
    }

    // Whether the disc's audio can be read digitally.
    bool Readable() {
        std::lock_guard<std::mutex> lock(m_);
        return readable_;
    }

    // A play from `from` up to `limit` (absolute frames) is starting.
    void StartReading(uint32_t from, uint32_t limit) {
        std::lock_guard<std::mutex> lock(m_);
        limit_ = limit;
        want_ = from;
        AskLocked(from);
    }

    // Samples from `first` that are read already (never waits).
    uint64_t Ready(uint64_t first) {
        std::lock_guard<std::mutex> lock(m_);
        const uint32_t sector = static_cast<uint32_t>(first / kSamplesPerFrame);
        AskLocked(sector);
        const uint64_t end = uint64_t(bufFirst_ + buf_.size()) * kSamplesPerFrame;
        return sector >= bufFirst_ && first < end ? end - first : 0;
    }

    // Samples from `first`, waiting for the drive thread where needed.
    // What is not audio, or cannot be read in time, is silence.
    void Render(uint64_t first, int16_t* out, size_t frames) {
        std::unique_lock<std::mutex> lock(m_);
        for (size_t i = 0; i < frames;) {
            const uint64_t sample = first + i;
            const uint32_t sector = static_cast<uint32_t>(sample / kSamplesPerFrame);
            const size_t within = static_cast<size_t>(sample % kSamplesPerFrame);
            const size_t n = std::min(frames - i, kSamplesPerFrame - within);
            const int16_t* data = nullptr;
            if (readable_ && Audible(sector)) {
                AskLocked(sector);
                const uint32_t generation = discGeneration_;
                data_.wait_until(lock, Clock::now() + kRenderWait, [&] {
                    return quit_ || generation != discGeneration_ || (sector >= bufFirst_ && sector < bufFirst_ + buf_.size());
                });
                if (sector >= bufFirst_ && sector < bufFirst_ + buf_.size()) data = buf_[sector - bufFirst_].data();
            }
            if (data)
                std::memcpy(out + 2 * i, data + 2 * within, n * 4);
            else
                std::memset(out + 2 * i, 0, n * 4);
            i += n;
        }
    }

    // Opens the tray (on the drive thread); false with *error where the
    // drive does not allow it.
    bool Eject(std::string* error) {
        std::unique_lock<std::mutex> lock(m_);
        ejectAsked_ = true;
        ejectDone_ = false;
        wake_.notify_all();
        data_.wait_until(lock, Clock::now() + kEjectWait, [&] { return ejectDone_ || quit_; });
        if (!ejectDone_ || !ejectOk_) {
            *error = path_ + ": the disc cannot be ejected";
            return false;
        }
        return true;
    }

private:
    CdIo_t* OpenCdio() {
        // An image file through the same reader; otherwise the device.
        if (image_) return nero_ ? cdio_open(path_.c_str(), DRIVER_NRG) : OpenSheet();
        return cdio_open(path_.empty() ? nullptr : path_.c_str(), DRIVER_DEVICE);
    }

    // An image for libcdio: a Nero image as it is; any other the image
    // loader reads, then, for one file of raw sectors laid whole, a cue
    // sheet of ours beside a link named as libcdio wants it.
    bool PrepareImage(std::string* error) {
        if (Extension(path_) == ".nrg") {
            nero_ = true;
            return true;
        }
        auto disc = LoadDiscImage(path_, error);
        if (!disc) return false;
        std::string why;
        if (!disc->OneRawFile(&imageData_, &bigEndian_, &why)) {
            *error = path_ + ": the drive's path reads an image as libcdio reads a drive, from one file of raw "
                             "2352-byte sectors, and " + why + "; image:" + path_ + " plays it";
            return false;
        }
        std::error_code ec;
        imageData_ = std::filesystem::absolute(imageData_, ec).string();
        // The names the image carries, as the image loader read them (our
        // sheet for libcdio carries none).
        imageText_ = disc->DiscToc().text;
        sheet_ = "FILE \"disc.bin\" BINARY\n";
        const Toc& toc = disc->DiscToc();
        for (int t = 1; t <= toc.Tracks(); ++t) {
            const uint32_t at = toc.TrackStart(t) - kFirstTrackStart;
            char line[64];
            std::snprintf(line, sizeof line, "  TRACK %02d %s\n    INDEX 01 %02u:%02u:%02u\n", t,
                          toc.audio[t - 1] ? "AUDIO" : "MODE1/2352", at / 4500, at / 75 % 60, at % 75);
            sheet_ += line;
        }
        return true;
    }

    // Opens our cue sheet with libcdio, in a private folder that is gone
    // again once libcdio holds the data file open.
    CdIo_t* OpenSheet() {
        const char* tmp = std::getenv("TMPDIR");
        std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/tamboro-disc-XXXXXX";
        if (!mkdtemp(folder.data())) return nullptr;
        std::error_code ec;
        std::filesystem::create_symlink(imageData_, folder + "/disc.bin", ec);
        {
            std::ofstream cue(folder + "/disc.cue");
            cue << sheet_;
        }
        CdIo_t* cdio = ec ? nullptr : cdio_open_cue((folder + "/disc.cue").c_str());
        std::filesystem::remove_all(folder, ec);
        return cdio;
    }

    bool Audible(uint32_t sector) const {
        return !toc_.starts.empty() && sector >= toc_.starts.front() && sector < toc_.leadOut &&
               toc_.audio[toc_.TrackAt(sector) - 1];
    }

    // Moves the reading to take in `sector`: within the buffer or just
    // past it, reading goes on; elsewhere it starts again there. (m_ held.)
    void AskLocked(uint32_t sector) {
        const uint32_t end = bufFirst_ + static_cast<uint32_t>(buf_.size());
        if (!reading_ || sector < bufFirst_ || sector > end + kAheadSectors) {
            buf_.clear();
            bufFirst_ = sector;
            seek_ = true;
            ++bufGeneration_;
            want_ = sector;
        }
        reading_ = true;
        want_ = std::max(want_, sector);
        // Keep only what the WAV writer may still ask for.
        while (!buf_.empty() && bufFirst_ + kBehindSectors < want_) {
            buf_.pop_front();
            ++bufFirst_;
        }
        wake_.notify_all();
    }

    // (Drive thread, or Start before it runs.) The disc in the drive now.
    void ReadDisc() {
        CloseReader();
        Toc toc;
        const bool present = cdio_ && ReadCdioToc(cdio_, &toc);
        if (present && !sheet_.empty()) toc.text = imageText_;
        if (present) OpenReader();
        std::lock_guard<std::mutex> lock(m_);
        present_ = present;
        readable_ = present && paranoia_;
        toc_ = present ? toc : Toc{};
        ++discGeneration_;
        reading_ = false;
        buf_.clear();
        data_.notify_all();
    }

    void OpenReader() {
        cdda_ = cdio_cddap_identify_cdio(cdio_, CDDA_MESSAGE_FORGETIT, nullptr);
        if (!cdda_) return;
        // Drives give audio little-endian (an image's raw file may be
        // big-endian); paranoia's guess from the samples' smoothness is
        // wrong on noise-like music.
        cdda_->bigendianp = bigEndian_ ? 1 : 0;
        if (cdio_cddap_open(cdda_) != 0) {
            cdio_cddap_close_no_free_cdio(cdda_);
            cdda_ = nullptr;
            return;
        }
        paranoia_ = cdio_paranoia_init(cdda_);
        cdio_paranoia_modeset(paranoia_, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
    }

    void CloseReader() {
        if (paranoia_) cdio_paranoia_free(paranoia_);
        if (cdda_) cdio_cddap_close_no_free_cdio(cdda_);
        paranoia_ = nullptr;
        cdda_ = nullptr;
    }

    void CloseDisc() {
        CloseReader();
        if (cdio_) cdio_destroy(cdio_);
        cdio_ = nullptr;
    }

    // The disc poll: a disc going in or out, or another disc.
    void Poll() {
        bool present;
        Toc before;
        {
            std::lock_guard<std::mutex> lock(m_);
            present = present_;
            before = toc_;
        }
        if (present && cdio_) {
            const int changed = cdio_get_media_changed(cdio_);
            if (changed == 0 || changed == DRIVER_OP_UNSUPPORTED) return;
        }
        // No disc, or the drive says the disc changed: look again (libcdio
        // keeps a handle's table of contents, so the handle is new).
        CloseDisc();
        cdio_ = OpenCdio();
        ReadDisc();
        Toc after;
        const bool now = Disc(&after);
        if (now != present || !SameToc(before, after)) mediaChanged_();
    }

    void DoEject() {
        // An image file has no tray (libcdio's image drivers give up their
        // data when asked to eject, so they are not asked).
        bool ok = false;
        if (!image_ && cdio_) {
            CloseReader();
            ok = cdio_eject_media(&cdio_) == DRIVER_OP_SUCCESS;  // frees the handle on success
            if (!ok && !cdio_) cdio_ = OpenCdio();
            if (!ok && cdio_) OpenReader();
        }
        std::lock_guard<std::mutex> lock(m_);
        ejectOk_ = ok;
        ejectDone_ = true;
        ejectAsked_ = false;
        readable_ = present_ && paranoia_;
        if (ok) {
            present_ = false;
            readable_ = false;
            toc_ = Toc{};
            ++discGeneration_;
            reading_ = false;
            buf_.clear();
        }
        data_.notify_all();
    }

    void Run() {
        auto nextPoll = Clock::now() + kPollPeriod;
        std::unique_lock<std::mutex> lock(m_);
        while (!quit_) {
            if (ejectAsked_) {
                lock.unlock();
                DoEject();
                lock.lock();
                nextPoll = Clock::now() + kPollPeriod;
                continue;
            }
            const uint32_t end = bufFirst_ + static_cast<uint32_t>(buf_.size());
            const bool read = reading_ && present_ && paranoia_ && end < std::min(limit_ + kPastEndSectors, want_ + kAheadSectors) &&
                              Audible(end);
            if (!read) {
                if (Clock::now() >= nextPoll) {
                    lock.unlock();
                    Poll();
                    lock.lock();
                    nextPoll = Clock::now() + kPollPeriod;
                    continue;
                }
                wake_.wait_until(lock, nextPoll);
                continue;
            }
            const uint32_t generation = bufGeneration_;
            const bool seek = seek_;
            seek_ = false;
            lock.unlock();
            if (seek) cdio_paranoia_seek(paranoia_, static_cast<int32_t>(end) - CDIO_PREGAP_SECTORS, SEEK_SET);
            std::vector<int16_t> sector(kSectorSamples, 0);
            if (const int16_t* got = cdio_paranoia_read_limited(paranoia_, nullptr, kRetries))
                std::memcpy(sector.data(), got, kSectorSamples * 2);
            lock.lock();
            if (generation == bufGeneration_ && end == bufFirst_ + buf_.size()) {
                buf_.push_back(std::move(sector));
                data_.notify_all();
            } else {
                seek_ = true;  // the reading moved meanwhile
            }
        }
    }

    std::string path_;
    const bool image_;
    // An image's view for libcdio: our cue sheet over its data file.
    bool nero_ = false;
    bool bigEndian_ = false;
    std::string imageData_, sheet_;
    DiscText imageText_;  // an image's names (the drive path of an image)
    std::function<void()> mediaChanged_;
    // The drive thread's own.
    CdIo_t* cdio_ = nullptr;
    cdrom_drive_t* cdda_ = nullptr;
    cdrom_paranoia_t* paranoia_ = nullptr;
    std::thread thread_;

    // Shared, under m_.
    std::mutex m_;
    std::condition_variable wake_;  // to the drive thread
    std::condition_variable data_;  // to the program's thread
    bool quit_ = false;
    bool present_ = false;
    bool readable_ = false;  // paranoia reads this disc
    Toc toc_;
    uint32_t discGeneration_ = 0;
    bool reading_ = false;
    bool seek_ = false;
    uint32_t limit_ = 0, want_ = 0;
    uint32_t bufFirst_ = 0;
    uint32_t bufGeneration_ = 0;
    std::deque<std::vector<int16_t>> buf_;
    bool ejectAsked_ = false, ejectDone_ = false, ejectOk_ = false;
};

class DeviceDrive : public AudioDrive {
public:
    explicit DeviceDrive(std::shared_ptr<DriveThread> thread)
        : AudioDrive([thread](uint64_t first, int16_t* out, size_t frames) { thread->Render(first, out, frames); },
                     [thread](uint64_t first) { return thread->Ready(first); }),
          thread_(std::move(thread)) {}

    bool Open(std::string* error) {
        // What the drive thread finds is taken in on the program's thread;
        // the token tells a late post that this drive has gone.
        std::weak_ptr<int> alive = alive_;
        if (!thread_->Start(error, [alive, this] {
                plat::ScheduleAt(0, [alive, this] {
                    if (alive.lock()) TakeDisc();
                });
            }))
            return false;
        TakeDisc();
        return true;
    }

    std::string Name() const override { return "device:" + thread_->Path(); }

    bool Play(uint32_t from, uint32_t to) override {
        if (!present_) return false;
        // A drive that does not give its audio digitally refuses to play
        // (MCI answers a hardware error), once saying what to do instead.
        if (!thread_->Readable()) {
            static bool said = false;
            if (!said)
                std::fprintf(stderr, "%s: %s: the disc's audio cannot be read digitally; "
                                     "TAMBORO_CDROM=device-analog plays it through the drive's analog output\n",
                             plat::ProgramName().c_str(), thread_->Path().c_str());
            said = true;
            return false;
        }
        thread_->StartReading(from, to);
        return AudioDrive::Play(from, to);
    }

    bool Eject(std::string* error) override {
        Update();
        const bool wasPlaying = player_.Active();
        if (!thread_->Eject(error)) return false;
        Unload();
        if (wasPlaying) PlayEnded(false);
        return true;
    }

private:
    // The disc the drive thread found: a disc taken out ends the play in
    // progress (a failure); another disc comes in stopped.
    void TakeDisc() {
        Toc toc;
        const bool present = thread_->Disc(&toc);
        if (present == present_ && (!present || SameToc(toc, toc_))) return;
        Update();
        const bool wasPlaying = player_.Active();
        if (present)
            Load(toc);
        else
            Unload();
        if (wasPlaying) PlayEnded(false);
    }

    std::shared_ptr<DriveThread> thread_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace

std::unique_ptr<Drive> MakeDeviceDrive(const std::string& device, std::string* error) {
    InstallCdioLogHandler();
    struct stat st{};
    const bool image = !device.empty() && stat(device.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    auto drive = std::make_unique<DeviceDrive>(std::make_shared<DriveThread>(device, image));
    if (!drive->Open(error)) return nullptr;
    return drive;
}

bool DeviceDriveExists() {
    InstallCdioLogHandler();
    char** devices = cdio_get_devices(DRIVER_DEVICE);
    bool exists = devices && devices[0];
    if (devices) cdio_free_device_list(devices);
    return exists;
}

}  // namespace plat::drives
