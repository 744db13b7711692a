// The disc image drive: a cue sheet and its raw 2352-byte audio sectors,
// read with libcdio, played through the shared audio path.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "drives/audio.h"
#include "drives/drive.h"
#include "drives/libcdio.h"

namespace plat::drives {

namespace {

constexpr size_t kSectorBytes = 2352;   // 588 stereo 16-bit frames
constexpr uint32_t kReadAhead = 32;     // sectors read at once

class ImageReader {
public:
    ImageReader(CdIo_t* cdio, Toc toc) : cdio_(cdio), toc_(std::move(toc)) {}
    ~ImageReader() { cdio_destroy(cdio_); }

    // Samples straight from the image; data tracks, the lead-in and what
    // cannot be read give silence.
    void Render(uint64_t first, int16_t* out, size_t frames) {
        for (size_t i = 0; i < frames;) {
            const uint64_t sample = first + i;
            const uint32_t sector = static_cast<uint32_t>(sample / kSamplesPerFrame);
            const size_t within = static_cast<size_t>(sample % kSamplesPerFrame);
            const size_t n = std::min(frames - i, kSamplesPerFrame - within);
            const int16_t* data = Sector(sector);
            if (data)
                std::memcpy(out + 2 * i, data + 2 * within, n * 4);
            else
                std::memset(out + 2 * i, 0, n * 4);
            i += n;
        }
    }

private:
    const int16_t* Sector(uint32_t sector) {
        if (sector < toc_.starts.front() || sector >= toc_.leadOut) return nullptr;
        if (!toc_.audio[toc_.TrackAt(sector) - 1]) return nullptr;
        if (sector < cacheFirst_ || sector >= cacheFirst_ + cacheCount_) {
            // Read up to the end of this track (sectors of a data track
            // cannot be read as audio).
            const uint32_t end = std::min(toc_.TrackEnd(toc_.TrackAt(sector)), sector + kReadAhead);
            cache_.resize((end - sector) * kSectorBytes / 2);
            cacheFirst_ = sector;
            cacheCount_ = 0;
            // The image counts sectors from the first track's start (LSN).
            if (cdio_read_audio_sectors(cdio_, cache_.data(), static_cast<lsn_t>(sector) - CDIO_PREGAP_SECTORS,
                                        end - sector) != DRIVER_OP_SUCCESS)
                return nullptr;
            cacheCount_ = end - sector;
        }
        return cache_.data() + (sector - cacheFirst_) * kSectorBytes / 2;
    }

    CdIo_t* cdio_;
    Toc toc_;
    std::vector<int16_t> cache_;
    uint32_t cacheFirst_ = 0, cacheCount_ = 0;
};

class ImageDrive : public AudioDrive {
public:
    ImageDrive(std::string name, const Toc& toc, std::shared_ptr<ImageReader> reader)
        : AudioDrive([reader](uint64_t first, int16_t* out, size_t frames) { reader->Render(first, out, frames); }),
          name_(std::move(name)) {
        Load(toc);
    }
    std::string Name() const override { return name_; }

private:
    std::string name_;
};

}  // namespace

std::unique_ptr<Drive> MakeImageDrive(const std::string& cuePath, std::string* error) {
    InstallCdioLogHandler();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(cuePath, ec)) {
        *error = cuePath + ": no such cue sheet";
        return nullptr;
    }
    CdIo_t* cdio = cdio_open_cue(cuePath.c_str());
    if (!cdio) {
        *error = cuePath + ": cannot read the cue sheet";
        return nullptr;
    }
    Toc toc;
    if (!ReadCdioToc(cdio, &toc)) {
        cdio_destroy(cdio);
        *error = cuePath + (toc.starts.empty() ? ": the cue sheet lists no tracks"
                                               : ": the image's tracks cannot be measured");
        return nullptr;
    }
    auto reader = std::make_shared<ImageReader>(cdio, toc);
    return std::make_unique<ImageDrive>("image:" + cuePath, toc, reader);
}

}  // namespace plat::drives
