// The cue sheet loader: the sheet parsed by libcue, its FILE lines naming
// data relative to the sheet, BINARY and MOTOROLA data read as raw
// sectors, WAVE, FLAC and AIFF data read by libsndfile; the disc measured
// into the table of contents a drive would give for it.
#include <fcntl.h>
#include <libcue.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "drives/image.h"

namespace plat::drives {

namespace {

namespace fs = std::filesystem;

constexpr size_t kSectorBytes = 2352;  // 588 stereo 16-bit frames
// No disc runs longer than 99:59:74; a sheet that would is refused.
constexpr uint64_t kMaxDiscFrames = 100ull * 60 * kFramesPerSecond;

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// ---- The data files -----------------------------------------------------------

class DataFile {
public:
    virtual ~DataFile() = default;
    uint64_t Sectors() const { return sectors_; }
    // Reads `frames` stereo frames from `sample` (counted from the file's
    // start); past its end, silence.
    virtual void Read(uint64_t sample, int16_t* out, size_t frames) = 0;

protected:
    uint64_t sectors_ = 0;
};

// Raw sectors. Audio sectors are 2352 bytes, little-endian (BINARY) or
// big-endian (MOTOROLA); data tracks' sectors have their mode's size, so
// the file is a run of regions, one per track, each with its block size.
class RawFile : public DataFile {
public:
    struct Region {
        uint64_t firstSector;
        uint32_t blockBytes;
        uint64_t firstByte = 0;
    };

    ~RawFile() override {
        if (fd_ >= 0) close(fd_);
    }

    bool Open(const std::string& path, bool bigEndian, std::vector<Region> regions, std::string* error) {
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
        bigEndian_ = bigEndian;
        regions_ = std::move(regions);
        if (regions_.empty() || regions_[0].firstSector != 0) regions_.insert(regions_.begin(), Region{0, kSectorBytes});
        // Each region runs to the next one's first sector; the last takes
        // the rest of the file in whole sectors.
        const uint64_t size = static_cast<uint64_t>(st.st_size);
        uint64_t byte = 0;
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
            sectors_ = 0;
            for (const Region& r : regions_)
                if (r.firstByte <= size) sectors_ = r.firstSector + (size - r.firstByte) / r.blockBytes;
        }
        return true;
    }

    void Read(uint64_t sample, int16_t* out, size_t frames) override {
        std::memset(out, 0, frames * 4);
        while (frames > 0) {
            const uint64_t sector = sample / kSamplesPerFrame;
            if (sector >= sectors_) return;
            auto r = std::upper_bound(regions_.begin(), regions_.end(), sector,
                                      [](uint64_t s, const Region& region) { return s < region.firstSector; }) - 1;
            const uint64_t next = r + 1 != regions_.end() ? std::min(sectors_, (r + 1)->firstSector) : sectors_;
            const size_t n = static_cast<size_t>(std::min<uint64_t>(frames, next * kSamplesPerFrame - sample));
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
        while (done < frames * 4) {
            ssize_t got = pread(fd_, bytes + done, frames * 4 - done, static_cast<off_t>(offset + done));
            if (got <= 0) break;
            done += static_cast<size_t>(got);
        }
        for (size_t i = 0; i < frames * 2; ++i) {
            const uint8_t* b = bytes + 2 * i;
            out[i] = bigEndian_ ? static_cast<int16_t>(b[0] << 8 | b[1]) : static_cast<int16_t>(b[0] | b[1] << 8);
        }
    }

    int fd_ = -1;
    bool bigEndian_ = false;
    std::vector<Region> regions_;
};

// WAVE, FLAC, AIFF: read by libsndfile, CD audio only (44.1 kHz, 16-bit,
// stereo); nothing is resampled.
class SoundFile : public DataFile {
public:
    ~SoundFile() override {
        if (file_) sf_close(file_);
    }

    bool Open(const std::string& path, std::string* error) {
        SF_INFO info{};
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
        frames_ = static_cast<uint64_t>(std::max<sf_count_t>(info.frames, 0));
        // A partial last sector is padded with silence, as a disc would be.
        sectors_ = (frames_ + kSamplesPerFrame - 1) / kSamplesPerFrame;
        return true;
    }

    void Read(uint64_t sample, int16_t* out, size_t frames) override {
        size_t n = sample < frames_ ? static_cast<size_t>(std::min<uint64_t>(frames, frames_ - sample)) : 0;
        size_t got = 0;
        if (n && (at_ == sample || sf_seek(file_, static_cast<sf_count_t>(sample), SEEK_SET) >= 0)) {
            sf_count_t r = sf_readf_short(file_, out, static_cast<sf_count_t>(n));
            got = r > 0 ? static_cast<size_t>(r) : 0;
            at_ = sample + got;
        } else {
            at_ = UINT64_MAX;
        }
        std::memset(out + 2 * got, 0, (frames - got) * 4);
    }

private:
    SNDFILE* file_ = nullptr;
    uint64_t frames_ = 0;
    uint64_t at_ = 0;
};

// ---- The sheet --------------------------------------------------------------------

// What libcue does not tell: each FILE line's name and type in order, and
// which FILE line is in force at each track's INDEX 00 and INDEX 01 (a
// track's INDEX 00 may lie in the file before its own, as rips with one
// file per track often have it; libcue then names the wrong file).
struct SheetFile {
    std::string name;
    std::string type;  // upper case: BINARY, MOTOROLA, WAVE, FLAC, AIFF, MP3
};
struct SheetTrack {
    int file = -1;       // at INDEX 01
    int pregapFile = -1; // at INDEX 00
};

bool ScanFileLines(const std::string& text, std::vector<SheetFile>* files, std::vector<SheetTrack>* tracks) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos) continue;
        std::string rest = line.substr(i);
        while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
        size_t space = rest.find_first_of(" \t");
        std::string word = Lower(rest.substr(0, space));
        std::string args = space == std::string::npos ? "" : rest.substr(rest.find_first_not_of(" \t", space));
        if (word == "file") {
            SheetFile f;
            size_t typeAt = args.find_last_of(" \t");
            if (typeAt == std::string::npos) return false;
            std::string name = args.substr(0, typeAt);
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
            f.name = name;
            f.type = args.substr(typeAt + 1);
            for (char& c : f.type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            files->push_back(f);
        } else if (word == "track") {
            tracks->push_back(SheetTrack{});
        } else if (word == "index" && !tracks->empty() && !files->empty()) {
            int number = std::atoi(args.c_str());
            if (number == 1) tracks->back().file = static_cast<int>(files->size()) - 1;
            if (number == 0) tracks->back().pregapFile = static_cast<int>(files->size()) - 1;
        }
    }
    return true;
}

// A FILE line's name, relative to the sheet's folder; sheets made on other
// systems may write `\` and differ in case, so those are tried too.
std::string ResolveDataFile(const fs::path& folder, std::string name) {
    std::error_code ec;
    fs::path direct = fs::path(name).is_absolute() ? fs::path(name) : folder / name;
    if (fs::exists(direct, ec)) return direct.string();
    std::replace(name.begin(), name.end(), '\\', '/');
    fs::path p = fs::path(name).is_absolute() ? fs::path(name) : folder / name;
    if (fs::exists(p, ec)) return p.string();
    const std::string want = Lower(p.filename().string());
    for (const auto& entry : fs::directory_iterator(p.parent_path(), ec))
        if (Lower(entry.path().filename().string()) == want) return entry.path().string();
    return direct.string();
}

uint32_t BlockBytes(enum TrackMode mode) {
    switch (mode) {
    case MODE_MODE1: case MODE_MODE2_FORM1: return 2048;
    case MODE_MODE2: return 2336;
    case MODE_MODE2_FORM2: return 2324;
    case MODE_MODE2_FORM_MIX: return 2332;
    default: return kSectorBytes;  // audio and the raw data modes
    }
}

std::string TrackName(int n) { return "track " + std::to_string(n); }

struct CueDeleter {
    void operator()(Cd* cd) const { cd_delete(cd); }
};

// A stretch of the disc: sectors of one data file, or silence.
struct Segment {
    uint64_t start;   // absolute frame
    uint64_t count;
    int file;         // -1: silence
    uint64_t fileSector;
};

class CueImage : public DiscImage {
public:
    bool Load(const std::string& path, std::string* error);
    void Render(uint64_t first, int16_t* out, size_t frames) override;

private:
    std::vector<std::unique_ptr<DataFile>> files_;
    std::vector<Segment> segments_;
};

bool ReadSheet(const std::string& path, std::string* text, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    text->assign(kMaxSheetBytes + 1, '\0');
    in.read(text->data(), static_cast<std::streamsize>(text->size()));
    text->resize(static_cast<size_t>(in.gcount()));
    if (text->size() > kMaxSheetBytes) {
        *error = path + ": too large for a cue sheet (more than " + std::to_string(kMaxSheetBytes >> 10) + " KB)";
        return false;
    }
    if (text->compare(0, 3, "\xEF\xBB\xBF") == 0) text->erase(0, 3);  // a UTF-8 byte-order mark
    if (text->find('\0') != std::string::npos) {
        *error = path + ": not a cue sheet (it holds binary data)";
        return false;
    }
    return true;
}

bool CueImage::Load(const std::string& path, std::string* error) {
    std::string text;
    if (!ReadSheet(path, &text, error)) return false;
    std::unique_ptr<Cd, CueDeleter> cd(cue_parse_string(text.c_str()));
    std::vector<SheetFile> sheetFiles;
    std::vector<SheetTrack> sheetTracks;
    if (!cd || !ScanFileLines(text, &sheetFiles, &sheetTracks)) {
        *error = path + ": cannot read the cue sheet (a line it does not understand)";
        return false;
    }
    const int count = cd_get_ntrack(cd.get());
    if (count <= 0) {
        *error = path + ": the cue sheet lists no tracks";
        return false;
    }
    if (count > 99) {
        *error = path + ": the cue sheet lists more than 99 tracks";
        return false;
    }
    if (static_cast<int>(sheetTracks.size()) != count) {
        *error = path + ": cannot read the cue sheet (its TRACK lines)";
        return false;
    }

    struct TrackFacts {
        int file;
        uint64_t index1;         // in its file
        long pregapSilence = 0;  // PREGAP
        long postgapSilence = 0; // POSTGAP
        bool audio;
        uint32_t blockBytes;
        int firstFile;           // where its first index lies
        uint64_t firstIndex;
    };
    std::vector<TrackFacts> tracks;
    for (int n = 1; n <= count; ++n) {
        Track* t = cd_get_track(cd.get(), n);
        const SheetTrack& st = sheetTracks[n - 1];
        const long i1 = t ? track_get_index(t, 1) : -1;
        if (!t || i1 < 0 || st.file < 0) {
            *error = path + ": " + TrackName(n) + " has no INDEX 01";
            return false;
        }
        TrackFacts f{};
        f.file = st.file;
        f.index1 = static_cast<uint64_t>(i1);
        const long i0 = track_get_index(t, 0);
        // libcue reports an INDEX 00 as a pregap too; only PREGAP is silence
        // that the data files do not hold.
        if (i0 < 0 && track_get_zero_pre(t) > 0) f.pregapSilence = track_get_zero_pre(t);
        if (track_get_zero_post(t) > 0) f.postgapSilence = track_get_zero_post(t);
        f.audio = track_get_mode(t) == MODE_AUDIO && !track_is_set_flag(t, FLAG_DATA);
        f.blockBytes = BlockBytes(track_get_mode(t));
        if (i0 >= 0 && st.pregapFile >= 0 && static_cast<uint64_t>(i0) <= (st.pregapFile == st.file ? f.index1 : UINT64_MAX)) {
            f.firstFile = st.pregapFile;
            f.firstIndex = static_cast<uint64_t>(i0);
        } else {
            f.firstFile = f.file;
            f.firstIndex = f.index1;
        }
        tracks.push_back(f);
    }

    // Open the data files, each with the regions its tracks give it.
    const fs::path folder = fs::path(path).parent_path();
    std::vector<uint64_t> base(sheetFiles.size() + 1, 0);
    for (size_t i = 0; i < sheetFiles.size(); ++i) {
        const SheetFile& sf = sheetFiles[i];
        const std::string file = ResolveDataFile(folder, sf.name);
        std::error_code ec;
        if (!fs::exists(file, ec)) {
            *error = path + ": the data file " + file + " is missing";
            return false;
        }
        if (fs::is_directory(file, ec)) {
            *error = path + ": the data file " + file + " is a folder";
            return false;
        }
        std::unique_ptr<DataFile> data;
        if (sf.type == "BINARY" || sf.type == "MOTOROLA") {
            std::vector<RawFile::Region> regions;
            for (const TrackFacts& t : tracks)
                if (t.firstFile == static_cast<int>(i) &&
                    (regions.empty() || t.firstIndex > regions.back().firstSector))
                    regions.push_back({t.firstIndex, t.blockBytes});
            auto raw = std::make_unique<RawFile>();
            if (!raw->Open(file, sf.type == "MOTOROLA", regions, error)) return false;
            data = std::move(raw);
        } else if (sf.type == "WAVE" || sf.type == "FLAC" || sf.type == "AIFF") {
            auto sound = std::make_unique<SoundFile>();
            if (!sound->Open(file, error)) return false;
            data = std::move(sound);
        } else {
            *error = path + ": the data file " + file + " is of type " + sf.type +
                     ", which is not read (BINARY, MOTOROLA, WAVE, FLAC or AIFF)";
            return false;
        }
        base[i + 1] = base[i] + data->Sectors();
        files_.push_back(std::move(data));
    }
    const uint64_t total = base.back();

    // Where each track's INDEX 01 lies in the files laid end to end, in
    // order; a sheet whose tracks go backwards is refused.
    std::vector<uint64_t> at(tracks.size());
    for (size_t k = 0; k < tracks.size(); ++k) {
        const TrackFacts& t = tracks[k];
        if (t.index1 >= files_[t.file]->Sectors()) {
            *error = path + ": " + TrackName(int(k) + 1) + " starts past the end of " + sheetFiles[t.file].name;
            return false;
        }
        at[k] = base[t.file] + t.index1;
        if (k > 0 && at[k] <= at[k - 1]) {
            *error = path + ": " + TrackName(int(k) + 1) + " starts " + (at[k] == at[k - 1] ? "where" : "before") +
                     " " + TrackName(int(k)) + (at[k] == at[k - 1] ? " starts" : "");
            return false;
        }
    }

    // Silence the files do not hold: a PREGAP before its track's INDEX 01,
    // a POSTGAP after its track's last sector.
    std::vector<std::pair<uint64_t, uint64_t>> silences;  // (place in the files, frames)
    for (size_t k = 0; k < tracks.size(); ++k) {
        if (tracks[k].pregapSilence > 0) silences.emplace_back(at[k], tracks[k].pregapSilence);
        if (tracks[k].postgapSilence > 0) {
            uint64_t end = total;
            if (k + 1 < tracks.size()) end = base[tracks[k + 1].firstFile] + tracks[k + 1].firstIndex;
            silences.emplace_back(std::max(end, at[k]), tracks[k].postgapSilence);
        }
    }
    std::stable_sort(silences.begin(), silences.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    // The segments, disc order.
    uint64_t abs = kFirstTrackStart, cur = 0;
    auto addData = [&](uint64_t to) {
        while (cur < to) {
            size_t f = std::upper_bound(base.begin(), base.end(), cur) - base.begin() - 1;
            uint64_t end = std::min(to, base[f + 1]);
            segments_.push_back({abs, end - cur, static_cast<int>(f), cur - base[f]});
            abs += end - cur;
            cur = end;
        }
    };
    size_t next = 0;
    for (size_t k = 0; k <= tracks.size(); ++k) {
        const uint64_t upTo = k < tracks.size() ? at[k] : total;
        while (next < silences.size() && silences[next].first <= upTo) {
            addData(silences[next].first);
            segments_.push_back({abs, silences[next].second, -1, 0});
            abs += silences[next].second;
            ++next;
        }
        addData(upTo);
        if (k < tracks.size()) {
            toc_.starts.push_back(static_cast<uint32_t>(std::min<uint64_t>(abs, UINT32_MAX)));
            toc_.audio.push_back(tracks[k].audio);
        }
        if (abs > kMaxDiscFrames) {
            *error = path + ": the image is longer than a disc can be (99:59:74)";
            return false;
        }
    }
    toc_.leadOut = static_cast<uint32_t>(abs);
    if (toc_.leadOut <= toc_.starts.back()) {
        *error = path + ": " + TrackName(count) + " has no length";
        return false;
    }
    toc_.text = ReadSheetText(text);
    return true;
}

void CueImage::Render(uint64_t first, int16_t* out, size_t frames) {
    size_t i = 0;
    while (i < frames) {
        const uint64_t sample = first + i;
        const uint64_t sector = sample / kSamplesPerFrame;
        auto seg = std::upper_bound(segments_.begin(), segments_.end(), sector,
                                    [](uint64_t s, const Segment& g) { return s < g.start; });
        size_t n;
        if (seg == segments_.begin()) {
            // The lead-in: silence up to the first segment.
            const uint64_t end = segments_.empty() ? UINT64_MAX : segments_.front().start * kSamplesPerFrame;
            n = static_cast<size_t>(std::min<uint64_t>(frames - i, end - sample));
            std::memset(out + 2 * i, 0, n * 4);
        } else {
            const Segment& g = *(seg - 1);
            const uint64_t end = (g.start + g.count) * kSamplesPerFrame;
            if (sample >= end) {  // past the lead-out
                std::memset(out + 2 * i, 0, (frames - i) * 4);
                return;
            }
            // A stretch inside one segment and one track.
            const int track = toc_.TrackAt(static_cast<uint32_t>(sector));
            const uint64_t trackEnd = uint64_t(toc_.TrackEnd(track)) * kSamplesPerFrame;
            n = static_cast<size_t>(std::min<uint64_t>({frames - i, end - sample,
                                                        trackEnd > sample ? trackEnd - sample : end - sample}));
            if (g.file < 0 || !toc_.audio[track - 1])
                std::memset(out + 2 * i, 0, n * 4);
            else
                files_[g.file]->Read(g.fileSector * kSamplesPerFrame + (sample - g.start * kSamplesPerFrame),
                                     out + 2 * i, n);
        }
        i += n;
    }
}

}  // namespace

std::unique_ptr<DiscImage> LoadCueSheet(const std::string& path, std::string* error) {
    auto image = std::make_unique<CueImage>();
    if (!image->Load(path, error)) return nullptr;
    return image;
}

}  // namespace plat::drives
