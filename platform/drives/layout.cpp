// A disc laid out from pieces of data files and silence, and the data
// files: raw sectors read directly, WAVE, FLAC and AIFF read by libsndfile.
#include "drives/layout.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "kernel/kernel.h"

namespace plat::drives {

namespace {

namespace fs = std::filesystem;

// Maps disc samples to bytes in a file whose sectors may change size along the way. Open works out
// where each region starts in bytes; Read finds the region for a sample and leaves all but the
// 2352-byte ones silent. The descriptor is closed by the destructor, also after an Open that
// failed halfway.
class RawFile : public DataFile {
public:
    ~RawFile() override {
        if (fd_ >= 0) close(fd_);
    }

    bool Open(const std::string& path, bool bigEndian, std::vector<RawRegion> regions, uint64_t skip,
              std::string* error) {
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st{};
        if (fd_ < 0 || fstat(fd_, &st) != 0) {
            *error = path + ": cannot be read (" + std::strerror(errno) + ")";
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            *error = path + ": not a file";
            return false;
        }
        path_ = path;
        skip_ = skip;
        bigEndian_ = bigEndian;
        regions_ = std::move(regions);
        // Read steps back one entry from its search result, so a region must start at sector 0. If
        // the caller gave none, the sectors before its first region are taken as audio.
        if (regions_.empty() || regions_[0].firstSector != 0) regions_.insert(regions_.begin(), RawRegion{0, kSectorBytes});
        // Each region runs to the next one's first sector; the last takes
        // the rest of the file in whole sectors.
        const uint64_t size = static_cast<uint64_t>(st.st_size);
        // With regions of 2352 bytes from sector 0 and 2048 bytes from sector 100, the second
        // starts at byte 235200. A file of 337600 bytes then leaves 102400 bytes for it, which is
        // 50 sectors, so sectors_ becomes 150.
        uint64_t byte = skip;
        for (size_t i = 0; i < regions_.size(); ++i) {
            regions_[i].firstByte = byte;
            if (i + 1 < regions_.size()) {
                byte += (regions_[i + 1].firstSector - regions_[i].firstSector) * regions_[i].blockBytes;
            } else {
                sectors_ = regions_[i].firstSector + (size > byte ? (size - byte) / regions_[i].blockBytes : 0);
            }
        }
        // A sheet whose regions lie past the end of a short file ends the
        // file at the last region that lies in it.
        if (byte > size) {
            // The loop has no break, so the last region that starts within the file decides. In
            // the example above, a file of 117600 bytes holds only part of the first region and
            // gives 50 sectors.
            sectors_ = 0;
            for (const RawRegion& r : regions_)
                if (r.firstByte <= size) sectors_ = r.firstSector + (size - r.firstByte) / r.blockBytes;
        }
        // An audio file alone may end inside a sector: all its samples count.
        samples_ = regions_.size() == 1 ? (size > skip ? (size - skip) / 4 : 0) : sectors_ * kSamplesPerFrame;
        return true;
    }

    bool Raw(std::string* path, bool* bigEndian) const override {
        // Skipped bytes at the front would shift each sector for a reader that starts at the first
        // byte.
        if (skip_ != 0) return false;
        for (const RawRegion& r : regions_)
            if (r.blockBytes != kSectorBytes) return false;
        *path = path_;
        *bigEndian = bigEndian_;
        return true;
    }

    void Read(uint64_t sample, int16_t* out, size_t frames) override {
        // Silence is laid down first, so past the end, in data regions and after a short read
        // nothing more needs to be written.
        std::memset(out, 0, frames * 4);
        while (frames > 0) {
            if (sample >= samples_) return;
            const uint64_t sector = sample / kSamplesPerFrame;
            // Finds the last region that starts at or before the sector. This relies on regions_
            // being in rising order of firstSector.
            auto r = std::upper_bound(regions_.begin(), regions_.end(), sector,
                                      [](uint64_t s, const RawRegion& region) { return s < region.firstSector; }) - 1;
            const uint64_t next = r + 1 != regions_.end() ? (r + 1)->firstSector * kSamplesPerFrame : samples_;
            // Stops at the region's border or the end of the samples, whichever comes first, so
            // that one pass deals with a single block size.
            const size_t n = static_cast<size_t>(std::min<uint64_t>(frames, std::min(next, samples_) - sample));
            // Only audio regions are read; a data region stays silent.
            if (r->blockBytes == kSectorBytes)
                ReadAudio(r->firstByte + (sample - r->firstSector * kSamplesPerFrame) * 4, out, n);
            sample += n;
            out += 2 * n;
            frames -= n;
        }
    }

private:
    void ReadAudio(uint64_t offset, int16_t* out, size_t frames) {
        auto* bytes = reinterpret_cast<uint8_t*>(out);
        size_t done = 0;
        // pread may return less than was asked, so the loop goes on until the request is filled.
        // At the end of the file or on an error it stops, and the rest keeps the zeros that Read
        // put there.
        while (done < frames * 4) {
            ssize_t got = pread(fd_, bytes + done, frames * 4 - done, static_cast<off_t>(offset + done));
            if (got <= 0) break;
            done += static_cast<size_t>(got);
        }
        // Builds each value from its two bytes in place, whatever the byte order of the machine.
        // Both bytes are read before the same two are overwritten, so no second buffer is needed.
        for (size_t i = 0; i < frames * 2; ++i) {
            const uint8_t* b = bytes + 2 * i;
            out[i] = bigEndian_ ? static_cast<int16_t>(b[0] << 8 | b[1]) : static_cast<int16_t>(b[0] | b[1] << 8);
        }
    }

    int fd_ = -1;
    std::string path_;
    uint64_t skip_ = 0;
    bool bigEndian_ = false;
    std::vector<RawRegion> regions_;
};

// WAVE, FLAC, AIFF: read by libsndfile, CD audio only (44.1 kHz, 16-bit,
// stereo); nothing is resampled.
class SoundFile : public DataFile {
public:
    ~SoundFile() override {
        if (file_) sf_close(file_);
    }

    bool Open(const std::string& path, bool swap, std::string* error) {
        swap_ = swap;
        SF_INFO info{};
        // The file is kept open for Read and closed by the destructor, also when the format is
        // refused below.
        file_ = sf_open(path.c_str(), SFM_READ, &info);
        if (!file_) {
            *error = path + ": cannot be read as sound (" + sf_strerror(nullptr) + ")";
            return false;
        }
        const int sub = info.format & SF_FORMAT_SUBMASK;
        if (info.samplerate != static_cast<int>(kSampleRate) || info.channels != 2 || sub != SF_FORMAT_PCM_16) {
            std::ostringstream what;
            what << info.samplerate << " Hz, ";
            switch (sub) {
            case SF_FORMAT_PCM_S8: case SF_FORMAT_PCM_U8: what << "8-bit"; break;
            case SF_FORMAT_PCM_16: what << "16-bit"; break;
            case SF_FORMAT_PCM_24: what << "24-bit"; break;
            case SF_FORMAT_PCM_32: what << "32-bit"; break;
            case SF_FORMAT_FLOAT: case SF_FORMAT_DOUBLE: what << "floating-point"; break;
            default: what << "compressed"; break;
            }
            what << ", " << (info.channels == 1 ? std::string("mono") : info.channels == 2 ? std::string("stereo")
                                                                        : std::to_string(info.channels) + " channels");
            *error = path + ": " + what.str() + "; a disc holds CD audio only (44100 Hz, 16-bit, stereo)";
            return false;
        }
        samples_ = static_cast<uint64_t>(std::max<sf_count_t>(info.frames, 0));
        // A partial last sector is padded with silence, as a disc would be.
        sectors_ = (samples_ + kSamplesPerFrame - 1) / kSamplesPerFrame;
        return true;
    }

    void Read(uint64_t sample, int16_t* out, size_t frames) override {
        size_t n = sample < samples_ ? static_cast<size_t>(std::min<uint64_t>(frames, samples_ - sample)) : 0;
        size_t got = 0;
        // at_ is where libsndfile stands, so reading straight on needs no seek. It starts at 0,
        // the position of a newly opened file.
        if (n && (at_ == sample || sf_seek(file_, static_cast<sf_count_t>(sample), SEEK_SET) >= 0)) {
            sf_count_t r = sf_readf_short(file_, out, static_cast<sf_count_t>(n));
            got = r > 0 ? static_cast<size_t>(r) : 0;
            at_ = sample + got;
        } else {
            // No position equals this value, so the next read that has samples to fetch must seek
            // first, whatever a failed seek left behind.
            at_ = UINT64_MAX;
        }
        // Only the samples just read are swapped, for example 0x1234 to 0x3412. The silence below
        // needs no swapping.
        if (swap_)
            for (size_t i = 0; i < 2 * got; ++i) {
                const uint16_t v = static_cast<uint16_t>(out[i]);
                out[i] = static_cast<int16_t>(v << 8 | v >> 8);
            }
        std::memset(out + 2 * got, 0, (frames - got) * 4);
    }

private:
    SNDFILE* file_ = nullptr;
    uint64_t at_ = 0;
    bool swap_ = false;
};

}  // namespace

std::unique_ptr<DataFile> OpenRawFile(const std::string& path, bool bigEndian, std::vector<RawRegion> regions,
                                      uint64_t skipBytes, std::string* error) {
    auto raw = std::make_unique<RawFile>();
    if (!raw->Open(path, bigEndian, std::move(regions), skipBytes, error)) return nullptr;
    return raw;
}

std::unique_ptr<DataFile> OpenSoundFile(const std::string& path, bool swap, std::string* error) {
    auto sound = std::make_unique<SoundFile>();
    if (!sound->Open(path, swap, error)) return nullptr;
    return sound;
}

// Tries the name exactly as given before changing anything, since a backslash is a legal character
// in a file name here. Only then are backslashes turned into slashes and the path walked part by
// part, so `Music\TRACK.BIN` can find `music/track.bin`.
std::string FindDataFile(const fs::path& folder, std::string name) {
    std::error_code ec;
    const fs::path direct = fs::path(name).is_absolute() ? fs::path(name) : folder / name;
    if (fs::exists(direct, ec)) return direct.string();
    std::replace(name.begin(), name.end(), '\\', '/');
    const fs::path given(name);
    fs::path found = given.is_absolute() ? given.root_path() : folder;
    for (const fs::path& part : given.relative_path()) {
        const std::string p = part.string();
        if (p.empty() || p == ".") continue;
        // An exact match wins over one that differs in case. A parent step is appended without a
        // look at the folder, as a directory listing does not include it.
        if (p == ".." || fs::exists(found / part, ec)) {
            found /= part;
            continue;
        }
        const std::string want = plat::kernel::LowerAscii(p);
        bool matched = false;
        // Takes the first entry that matches, in whatever order the system lists them. A folder
        // that cannot be opened gives no entries, and the name as given is returned.
        for (const auto& entry : fs::directory_iterator(found, ec))
            if (plat::kernel::LowerAscii(entry.path().filename().string()) == want) {
                found = entry.path();
                matched = true;
                break;
            }
        if (!matched) return direct.string();
    }
    return found.string();
}

// The index returned is what AddData takes as its file. The image owns the file from here on.
int PiecedImage::AddFile(std::unique_ptr<DataFile> file) {
    files_.push_back(std::move(file));
    return static_cast<int>(files_.size()) - 1;
}

// Each of the three Add methods appends at at_ and moves it on, so the pieces lie without gaps and
// in rising order, which the search in Render needs.
void PiecedImage::AddData(int file, uint64_t fromSample, uint64_t samples) {
    if (samples == 0) return;
    pieces_.push_back({at_, samples, file, fromSample});
    at_ += samples;
}

void PiecedImage::AddSilence(uint64_t samples) {
    // An empty silence must leave no piece, because OneRawFile would refuse the disc for it.
    if (samples == 0) return;
    pieces_.push_back({at_, samples, -1, 0});
    at_ += samples;
}

void PiecedImage::AddDataTrack(uint64_t samples) {
    if (samples == 0) return;
    pieces_.push_back({at_, samples, -2, 0});
    at_ += samples;
}

// Fills the request in stretches that each lie in one piece and one track. A piece may run across
// several tracks, and a track may consist of several pieces, so both borders are checked.
void PiecedImage::Render(uint64_t first, int16_t* out, size_t frames) {
    const uint64_t end = at_;
    size_t i = 0;
    while (i < frames) {
        const uint64_t sample = first + i;
        // Gives the first piece that starts after the sample; the one before it holds the sample,
        // unless there is none.
        auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), sample,
                                      [](uint64_t s, const Piece& p) { return s < p.start; });
        if (piece == pieces_.begin() || sample >= end || toc_.starts.empty()) {
            // The lead-in up to the first piece, or past the last: silence.
            const uint64_t to = piece == pieces_.begin() && !pieces_.empty() ? pieces_.front().start : UINT64_MAX;
            // With the first piece at sample 88200, a request from 88000 gets 200 silent frames
            // here, and the next pass goes on inside the piece.
            const size_t n = static_cast<size_t>(std::min<uint64_t>(frames - i, to - sample));
            std::memset(out + 2 * i, 0, n * 4);
            i += n;
            continue;
        }
        const Piece& p = *(piece - 1);
        // A stretch inside one piece and one track.
        const int track = toc_.TrackAt(static_cast<uint32_t>(sample / kSamplesPerFrame));
        const uint64_t trackEnd = uint64_t(toc_.TrackEnd(track)) * kSamplesPerFrame;
        const uint64_t pieceEnd = p.start + p.count;
        // If the track does not end after the sample, only the piece's end counts. Otherwise the
        // unsigned difference could be zero, and the loop would not move on, or wrap round to a
        // huge number.
        const size_t n = static_cast<size_t>(
            std::min<uint64_t>({frames - i, pieceEnd - sample, trackEnd > sample ? trackEnd - sample : pieceEnd - sample}));
        // A data track stays silent even where its sectors come from a file piece, so its bytes
        // are never played as sound.
        if (p.file < 0 || !toc_.audio[track - 1])
            std::memset(out + 2 * i, 0, n * 4);
        else
            files_[p.file]->Read(p.from + (sample - p.start), out + 2 * i, n);
        i += n;
    }
}

// The path and byte order may already be filled in when a later check refuses the disc, so they
// count only if this returns true.
bool PiecedImage::OneRawFile(std::string* path, bool* bigEndian, std::string* why) const {
    const uint64_t first = uint64_t(kFirstTrackStart) * kSamplesPerFrame;
    if (files_.size() > 1) {
        *why = "its data lies in " + std::to_string(files_.size()) + " files";
        return false;
    }
    if (files_.empty() || !files_[0]->Raw(path, bigEndian)) {
        *why = files_.empty() ? "it holds no data file" : "its data file is not raw sectors of 2352 bytes";
        return false;
    }
    for (const Piece& p : pieces_)
        if (p.file == -2) {
            *why = "a data track's sectors lie in a file of their own";
            return false;
        } else if (p.file < 0) {
            *why = "it holds silence that is not in its data file (a PREGAP, POSTGAP or SILENCE)";
            return false;
        } else if (p.from != p.start - first) {
            *why = "it plays its data file out of order or in part";
            return false;
        }
    // The checks above leave only the end open: the pieces must also reach the file's last whole
    // sector, and not beyond it.
    if (at_ - first != files_[0]->Sectors() * kSamplesPerFrame) {
        *why = "it plays its data file in part";
        return false;
    }
    return true;
}

bool ReadSheetText(const std::string& path, const char* kind, std::string* text, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    // One byte more than the limit is asked for, so that a file of exactly the limit can be told
    // from a larger one without its size being known.
    text->assign(kMaxSheetBytes + 1, '\0');
    in.read(text->data(), static_cast<std::streamsize>(text->size()));
    // A file shorter than the buffer puts the stream in a failed state, which is normal here;
    // gcount() still gives the bytes that arrived.
    text->resize(static_cast<size_t>(in.gcount()));
    if (text->size() > kMaxSheetBytes) {
        *error = path + ": too large for a " + kind + " (more than " + std::to_string(kMaxSheetBytes >> 10) + " KB)";
        return false;
    }
    if (text->compare(0, 3, "\xEF\xBB\xBF") == 0) text->erase(0, 3);  // a UTF-8 byte-order mark
    // This also turns away sheets saved as UTF-16, where each ASCII character brings a zero byte.
    if (text->find('\0') != std::string::npos) {
        *error = path + ": not a " + kind + " (it holds binary data)";
        return false;
    }
    return true;
}

}  // namespace plat::drives
