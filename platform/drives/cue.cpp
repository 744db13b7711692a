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
#include "drives/layout.h"

namespace plat::drives {

namespace {

namespace fs = std::filesystem;


std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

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

class CueImage : public PiecedImage {
public:
    bool Load(const std::string& path, std::string* error);
};

bool CueImage::Load(const std::string& path, std::string* error) {
    std::string text;
    if (!ReadSheetText(path, "cue sheet", &text, error)) return false;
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
        const std::string file = FindDataFile(folder, sf.name);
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
            std::vector<RawRegion> regions;
            for (const TrackFacts& t : tracks)
                if (t.firstFile == static_cast<int>(i) &&
                    (regions.empty() || t.firstIndex > regions.back().firstSector))
                    regions.push_back({t.firstIndex, t.blockBytes});
            data = OpenRawFile(file, sf.type == "MOTOROLA", regions, 0, error);
            if (!data) return false;
        } else if (sf.type == "WAVE" || sf.type == "FLAC" || sf.type == "AIFF") {
            data = OpenSoundFile(file, false, error);
            if (!data) return false;
        } else {
            *error = path + ": the data file " + file + " is of type " + sf.type +
                     ", which is not read (BINARY, MOTOROLA, WAVE, FLAC or AIFF)";
            return false;
        }
        base[i + 1] = base[i] + data->Sectors();
        AddFile(std::move(data));
    }
    const uint64_t total = base.back();

    // Where each track's INDEX 01 lies in the files laid end to end, in
    // order; a sheet whose tracks go backwards is refused.
    std::vector<uint64_t> at(tracks.size());
    for (size_t k = 0; k < tracks.size(); ++k) {
        const TrackFacts& t = tracks[k];
        if (t.index1 >= File(t.file).Sectors()) {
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

    // The pieces, disc order.
    uint64_t cur = 0;
    auto addData = [&](uint64_t to) {
        while (cur < to) {
            size_t f = std::upper_bound(base.begin(), base.end(), cur) - base.begin() - 1;
            uint64_t end = std::min(to, base[f + 1]);
            AddData(static_cast<int>(f), (cur - base[f]) * kSamplesPerFrame, (end - cur) * kSamplesPerFrame);
            cur = end;
        }
    };
    size_t next = 0;
    for (size_t k = 0; k <= tracks.size(); ++k) {
        const uint64_t upTo = k < tracks.size() ? at[k] : total;
        while (next < silences.size() && silences[next].first <= upTo) {
            addData(silences[next].first);
            AddSilence(silences[next].second * kSamplesPerFrame);
            ++next;
        }
        addData(upTo);
        const uint64_t abs = At() / kSamplesPerFrame;
        if (k < tracks.size()) {
            toc_.starts.push_back(static_cast<uint32_t>(std::min<uint64_t>(abs, UINT32_MAX)));
            toc_.audio.push_back(tracks[k].audio);
        }
        if (abs > kMaxDiscFrames) {
            *error = path + ": the image is longer than a disc can be (99:59:74)";
            return false;
        }
    }
    toc_.leadOut = static_cast<uint32_t>(At() / kSamplesPerFrame);
    if (toc_.leadOut <= toc_.starts.back()) {
        *error = path + ": " + TrackName(count) + " has no length";
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<DiscImage> LoadCueSheet(const std::string& path, std::string* error) {
    auto image = std::make_unique<CueImage>();
    if (!image->Load(path, error)) return nullptr;
    return image;
}

}  // namespace plat::drives
