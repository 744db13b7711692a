// The disc image drive and the image loader: what kind of file is named,
// cue sheets (cue.cpp), cdrdao TOC files (toc.cpp) and Nero images
// (libcdio), all played through the shared audio path.
#include "drives/image.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "drives/audio.h"
#include "drives/drive.h"
#include "drives/layout.h"
#include "drives/libcdio.h"

namespace plat::drives {

namespace {

// Turns the path of a disc image into a drive. MakeImageDrive passes the path to LoadDiscImage,
// which turns down what is not a regular file or has an unsuitable extension, then hands it to one
// of three loaders. A loader returns a DiscImage with its table of contents filled in, or null
// with a message. ImageDrive gives that table to its base class, along with a callback that asks
// the image for samples by absolute disc position. A Nero image answers from a small cache of
// sectors, filled through a libcdio handle that the image owns.
constexpr uint32_t kReadAhead = 32;     // sectors read at once

// An image libcdio opens as a drive (a TOC file, a Nero image).
class CdioImage : public DiscImage {
public:
    CdioImage(CdIo_t* cdio, Toc toc) : cdio_(cdio) { toc_ = std::move(toc); }
    ~CdioImage() override { cdio_destroy(cdio_); }

    // Works sector by sector: sample 1000 lies in sector 1 at offset 412, so the first pass copies
    // at most 176 frames and the next starts on a sector border. A frame is two int16_t values,
    // hence the 2 * in the offsets and the 4 bytes in the sizes.
    void Render(uint64_t first, int16_t* out, size_t frames) override {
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
    // Null means silence to Render. The pointer leads into cache_, so it holds only until the next
    // call, which may refill or resize the vector.
    const int16_t* Sector(uint32_t sector) {
        if (sector < toc_.starts.front() || sector >= toc_.leadOut) return nullptr;
        if (!toc_.audio[toc_.TrackAt(sector) - 1]) return nullptr;
        if (sector < cacheFirst_ || sector >= cacheFirst_ + cacheCount_) {
            // Read up to the end of this track (sectors of a data track
            // cannot be read as audio).
            const uint32_t end = std::min(toc_.TrackEnd(toc_.TrackAt(sector)), sector + kReadAhead);
            cache_.resize((end - sector) * kSectorBytes / 2);
            cacheFirst_ = sector;
            // The cache counts as empty until the read succeeds, so a failed read cannot leave
            // stale samples to be taken for this sector.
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
    std::vector<int16_t> cache_;
    uint32_t cacheFirst_ = 0, cacheCount_ = 0;
};

std::unique_ptr<DiscImage> LoadNeroImage(const std::string& path, std::string* error) {
    // Must come before the open, since libcdio's default handler would end the process on an
    // error.
    InstallCdioLogHandler();
    const std::string absolute = std::filesystem::absolute(path).string();
    CdIo_t* cdio = cdio_open_nrg(absolute.c_str());
    if (!cdio) {
        *error = path + ": cannot read the Nero image";
        return nullptr;
    }
    Toc toc;
    if (!ReadCdioToc(cdio, &toc)) {
        cdio_destroy(cdio);
        *error = path + (toc.starts.empty() ? ": the image lists no tracks" : ": the image's tracks cannot be measured");
        return nullptr;
    }
    std::vector<int16_t> sector(kSectorBytes / 2);
    // Tries the first sector of each audio track now, because Render would later turn an
    // unreadable track into silence without a message. The handle passes to CdioImage only at the
    // end, so each failure before that destroys it here.
    for (int t = 1; t <= toc.Tracks(); ++t)
        if (toc.audio[t - 1] &&
            cdio_read_audio_sectors(cdio, sector.data(), static_cast<lsn_t>(toc.TrackStart(t)) - CDIO_PREGAP_SECTORS,
                                    1) != DRIVER_OP_SUCCESS) {
            cdio_destroy(cdio);
            *error = path + ": track " + std::to_string(t) + " cannot be read";
            return nullptr;
        }
    return std::make_unique<CdioImage>(cdio, std::move(toc));
}

class ImageDrive : public AudioDrive {
public:
    // The callback holds its own shared_ptr, which keeps the image alive for as long as the base
    // class can ask for samples.
    ImageDrive(std::string name, std::shared_ptr<DiscImage> image)
        : AudioDrive([image](uint64_t first, int16_t* out, size_t frames) { image->Render(first, out, frames); }),
          name_(std::move(name)) {
        Load(image->DiscToc());
    }
    std::string Name() const override { return name_; }

private:
    std::string name_;
};

}  // namespace

std::string Extension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // The cast matters: std::tolower is undefined for negative values, which a plain char can have
    // in a non-ASCII name.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::unique_ptr<DiscImage> LoadDiscImage(const std::string& path, std::string* error) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) {
        *error = path + ": no such disc image";
        return nullptr;
    }
    const std::string ext = Extension(path);
    if (S_ISDIR(st.st_mode)) {
        *error = path + ": a folder is not a disc; name its cue sheet (image:FOLDER/NAME.cue)";
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = path + ": not a file";
        return nullptr;
    }
    static const char* const playlists[] = {".m3u", ".m3u8", ".pls", ".xspf", ".wpl", ".asx"};
    static const char* const sounds[] = {".wav", ".flac", ".aiff", ".aif", ".mp3", ".ogg", ".opus"};
    static const char* const data[] = {".bin", ".img", ".raw", ".iso"};
    auto in = [&](const auto& list) { return std::find(std::begin(list), std::end(list), ext) != std::end(list); };
    if (in(playlists)) {
        *error = path + ": a playlist is not a disc; name a cue sheet, TOC file or Nero image";
        return nullptr;
    }
    if (in(sounds)) {
        *error = path + ": an audio file is not a disc; name the cue sheet that lists it";
        return nullptr;
    }
    if (in(data)) {
        *error = path + ": the data of a disc image; name its cue sheet or TOC file";
        return nullptr;
    }
    if (ext == ".nrg") return LoadNeroImage(path, error);
    if (ext == ".toc") return LoadTocFile(path, error);
    // An unknown or absent extension ends up here too, so a sheet need not be called .cue.
    return LoadCueSheet(path, error);
}

std::unique_ptr<Drive> MakeImageDrive(const std::string& path, std::string* error) {
    std::shared_ptr<DiscImage> image = LoadDiscImage(path, error);
    if (!image) return nullptr;
    return std::make_unique<ImageDrive>("image:" + path, std::move(image));
}

}  // namespace plat::drives
