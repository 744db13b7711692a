// The cue sheet loader: the sheet put in libcue's form and parsed by
// libcue, its FILE lines naming data relative to the sheet (BINARY and
// MOTOROLA raw sectors, WAVE, FLAC and AIFF sound: layout.cpp); the disc
// laid out into the table of contents a drive would give for it.
#include <libcue.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include "drives/image.h"
#include "drives/layout.h"

#include "kernel/kernel.h"

namespace plat::drives {

namespace {

namespace fs = std::filesystem;

// ---- The sheet's lines, before libcue ------------------------------------------
// libcue knows its keywords in upper case only and, on a line it cannot
// read, prints its own messages on stderr and names no line (or a wrong
// one). So the sheet is put in libcue's form first, here: keywords, file
// types, track modes and flags in upper case; lines of no keyword the
// sheet's form has are passed over (blank, so the lines keep their
// numbers); and the lines libcue would refuse are refused here, naming
// the line.

bool IsMsf(const std::string& s) {
    unsigned m = 0, sec = 0, f = 0;
    char tail = 0;
    return std::count(s.begin(), s.end(), ':') == 2 &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == ':'; }) &&
           std::sscanf(s.c_str(), "%u:%u:%u%c", &m, &sec, &f, &tail) == 3 && sec < 60 && f < 75;
}

bool IsNumber(const std::string& s, int max) {
    return !s.empty() && s.size() <= 3 &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); }) && std::stoi(s) <= max;
}

// The words of a line after its keyword; a quoted word is one.
std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        if (i >= s.size()) break;
        size_t end = i;
        if (s[i] == '"') {
            end = s.find('"', i + 1);
            end = end == std::string::npos ? s.size() : end + 1;
        } else {
            while (end < s.size() && s[end] != ' ' && s[end] != '\t') ++end;
        }
        words.push_back(s.substr(i, end - i));
        i = end;
    }
    return words;
}

// False with the line's number and what is wrong with it.
bool NormaliseSheet(const std::string& text, std::string* out, int* lineNumber, std::string* why) {
    static const char* const keywords[] = {"CATALOG", "CDTEXTFILE", "FILE", "FLAGS", "TRACK", "INDEX", "PREGAP",
                                           "POSTGAP", "ISRC", "TITLE", "PERFORMER", "SONGWRITER", "COMPOSER",
                                           "ARRANGER", "MESSAGE", "DISC_ID", "GENRE", "TOC_INFO1", "TOC_INFO2",
                                           "UPC_EAN", "SIZE_INFO", "REM"};
    static const char* const modes[] = {"AUDIO", "CDG", "MODE1/2048", "MODE1/2352", "MODE2/2336",
                                        "MODE2/2352", "CDI/2336", "CDI/2352"};
    out->clear();
    int tracks = 0;
    bool any = false;
    // Lines end in LF, CR LF, or CR alone (old Macintosh programs).
    std::string lines;
    lines.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') lines += text[i];
        else if (i + 1 == text.size() || text[i + 1] != '\n') lines += '\n';
    }
    // The track being read: its TRACK line and the last INDEX number in it.
    // INDEX numbers only go up within a track, and each track has an INDEX
    // 01: a misspelt TRACK or INDEX line (skipped as a word it does not
    // know) would otherwise move a track's start or merge two tracks.
    int trackLine = 0, lastIndex = -1;
    bool hasStart = false;
    auto started = [&] {
        if (tracks == 0 || hasStart) return true;
        *lineNumber = trackLine;
        *why = "track " + std::to_string(tracks) + " has no INDEX 01";
        return false;
    };
    std::istringstream in(lines);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        *lineNumber = ++n;
        const size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos) {
            *out += "\n";
            continue;
        }
        const size_t end = std::min(line.find_first_of(" \t", at), line.size());
        const std::string word = plat::kernel::UpperAscii(line.substr(at, end - at));
        const std::string rest = line.substr(end);
        if (std::find(std::begin(keywords), std::end(keywords), word) == std::end(keywords)) {
            *out += "\n";
            continue;
        }
        any = true;
        std::vector<std::string> args = Words(rest);
        std::string shown = "\"" + line.substr(at) + "\"";
        if (word == "FILE") {
            if (args.size() < 2) return (*why = "FILE without a name and a type: " + shown, false);
            args.back() = plat::kernel::UpperAscii(args.back());
        } else if (word == "TRACK") {
            if (!started()) return false;
            trackLine = n;
            lastIndex = -1;
            hasStart = false;
            if (++tracks > 99) return (*why = "more than 99 tracks; a disc holds 99 at most", false);
            if (args.size() != 2 || !IsNumber(args[0], 99))
                return (*why = "TRACK without its number and mode: " + shown, false);
            args[1] = plat::kernel::UpperAscii(args[1]);
            if (std::find(std::begin(modes), std::end(modes), args[1]) == std::end(modes))
                return (*why = "a track mode it does not know: " + shown, false);
        } else if (word == "INDEX") {
            if (args.size() != 2 || !IsNumber(args[0], 99) || !IsMsf(args[1]))
                return (*why = "INDEX without its number and time (MM:SS:FF): " + shown, false);
            if (tracks == 0) return (*why = "INDEX before the first TRACK: " + shown, false);
            const int number = std::stoi(args[0]);
            char names[32];
            std::snprintf(names, sizeof names, "INDEX %02d", number);
            const std::string in = " in track " + std::to_string(tracks) + ": " + shown;
            if (number == lastIndex) return (*why = names + std::string(" a second time") + in, false);
            if (number < lastIndex) {
                char before[32];
                std::snprintf(before, sizeof before, "INDEX %02d", lastIndex);
                return (*why = names + std::string(" after ") + before + in, false);
            }
            lastIndex = number;
            hasStart = hasStart || number == 1;
        } else if (word == "PREGAP" || word == "POSTGAP") {
            if (args.size() != 1 || !IsMsf(args[0])) return (*why = word + " without its time (MM:SS:FF): " + shown, false);
        } else if (word == "FLAGS") {
            for (std::string& a : args) a = plat::kernel::UpperAscii(a);
        } else {
            // Texts and remarks go to libcue as they stand.
            *out += line.substr(0, at) + word + rest + "\n";
            continue;
        }
        std::string rebuilt = line.substr(0, at) + word;
        for (const std::string& a : args) rebuilt += " " + a;
        *out += rebuilt + "\n";
    }
    if (!started()) return false;
    *lineNumber = 0;
    if (!any) return (*why = "not a cue sheet (no line of it is one)", false);
    return true;
}

// libcue's parse, its messages on stderr kept from the user's terminal
// (stderr is the process's: for the parse's few moments, another thread's
// message would be lost with libcue's; the drives print none then).
Cd* ParseQuietly(const std::string& text) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* captured = open_memstream(&buffer, &size);
    FILE* saved = stderr;
    if (captured) stderr = captured;
    Cd* cd = cue_parse_string(text.c_str());
    if (captured) {
        stderr = saved;
        std::fclose(captured);
    }
    std::free(buffer);
    return cd;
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
        std::string word = plat::kernel::LowerAscii(rest.substr(0, space));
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
    std::string raw, text, why;
    if (!ReadSheetText(path, "cue sheet", &raw, error)) return false;
    int line = 0;
    if (!NormaliseSheet(raw, &text, &line, &why)) {
        *error = path + (line ? ":" + std::to_string(line) : std::string()) + ": " + why;
        return false;
    }
    std::unique_ptr<Cd, CueDeleter> cd(ParseQuietly(text));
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
    toc_.text = SheetDiscText(text);
    return true;
}

}  // namespace

std::unique_ptr<DiscImage> LoadCueSheet(const std::string& path, std::string* error) {
    auto image = std::make_unique<CueImage>();
    if (!image->Load(path, error)) return nullptr;
    return image;
}

}  // namespace plat::drives
