// The simulated drive: a disc described by a small text file, with fault
// lines; it plays in silence on the platform clock.
#include <algorithm>
#include <cstdio>
#include <cctype>
#include <sstream>

#include "drives/audio.h"
#include "drives/drive.h"

namespace plat::drives {

namespace {

// 99 tracks and their fault lines fill a few kilobytes.
constexpr size_t kDiscFileLimit = 64 * 1024;

// M:S:F, each one or two digits (no sign, no blank): minutes to 99,
// seconds to 59, frames to 74.
bool ParseLength(const std::string& text, uint32_t* frames) {
    // Reads the three fields in turn; 4:30:00 gives (4 * 60 + 30) * 75 = 20250 frames. *frames may
    // be written even when the result is false, as it is for 0:00:00.
    unsigned field[3] = {0, 0, 0};
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && (at >= text.size() || text[at++] != ':')) return false;
        size_t digits = 0;
        // Goes on to a third digit only so that the check below can refuse it. The limit also
        // keeps a long run of digits from overflowing the field.
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && digits < 3) {
            field[i] = field[i] * 10 + unsigned(text[at++] - '0');
            ++digits;
        }
        if (digits == 0 || digits > 2) return false;
    }
    if (at != text.size()) return false;
    unsigned m = field[0], s = field[1], f = field[2];
    if (s >= 60 || f >= kFramesPerSecond) return false;
    *frames = (m * 60 + s) * kFramesPerSecond + f;
    return *frames > 0;
}

bool ParseTrackNumber(const std::string& text, int* track) {
    // The length and digit checks keep std::stoi from throwing. A zero gets through them and is
    // refused by the range check at the end.
    if (text.empty() || text.size() > 2 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    *track = std::stoi(text);
    return *track >= 1 && *track <= 99;
}

// Keeps the parsed disc for its fault lines, and passes the base class no sample source. The base
// class works from the table of contents that LoadDisc builds.
class SimulatedDrive : public AudioDrive {
public:
    explicit SimulatedDrive(std::string name) : AudioDrive(nullptr), name_(std::move(name)) {}

    std::string Name() const override { return name_; }

    void LoadDisc(const SimDisc& disc) {
        // The old disc goes out first, because Eject clears disc_ and would wipe the new disc if
        // it ran after the copy.
        if (present_) {
            std::string ignored;
            Eject(&ignored);
        }
        disc_ = disc;
        Toc toc;
        // Tracks lie end to end, so each start is the sum of the lengths before it. With the first
        // track at frame 150, lengths of 300 and 450 give starts at 150 and 450 and a lead-out at
        // 900.
        uint32_t at = kFirstTrackStart;
        for (uint32_t length : disc_.lengths) {
            toc.starts.push_back(at);
            toc.audio.push_back(true);
            at += length;
        }
        toc.leadOut = at;
        Load(toc);
        // A drive that was already playing when the program came to it:
        // from the first track to the end of the disc, with nobody waiting.
        if (disc_.playing && toc.Tracks() > 0) AudioDrive::Play(toc.starts[0], toc.leadOut);
    }

    // The base class runs while disc_ still has its fault lines. They are then dropped, so that
    // they do not carry over to the next disc.
    bool Eject(std::string* error) override {
        bool ok = AudioDrive::Eject(error);
        disc_ = SimDisc{};
        return ok;
    }

    // Play faults are listed by track number; for all other faults the track is ignored and the
    // fault applies to the whole disc.
    bool Fails(Fault fault, int track) override {
        if (fault == Fault::Play)
            return std::find(disc_.failPlay.begin(), disc_.failPlay.end(), track) != disc_.failPlay.end();
        return std::find(disc_.faults.begin(), disc_.faults.end(), fault) != disc_.faults.end();
    }

private:
    std::string name_;
    SimDisc disc_;
};

}  // namespace

// If the file cannot be read, *disc is left as it was. If a line is wrong, it holds what the lines
// before it gave, so use it only when this returns true. A file without track lines is accepted
// and gives a disc with no tracks.
bool ParseSimDisc(const std::string& path, SimDisc* disc, std::string* error) {
    std::string text, why;
    if (!ReadWholeFile(path, kDiscFileLimit, &text, &why)) {
        *error = why + " (the disc file)";
        return false;
    }
    std::istringstream in(text);
    *disc = SimDisc{};
    std::string line;
    int number = 0;
    uint64_t total = 0;
    while (std::getline(in, line)) {
        ++number;
        auto fail = [&](const std::string& why) {
            *error = Printable(path) + ":" + std::to_string(number) + ": " + why;
            return false;
        };
        // The comment is cut off before the line is split, so a # ends the line even in the middle
        // of a word. A carriage return from a DOS file counts as a blank and disappears in the
        // split.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        if (w[0] == "track") {
            uint32_t frames = 0;
            if (w.size() != 2 || !ParseLength(w[1], &frames))
                return fail("expected 'track M:S:F' with a length above 0 (S below 60, F below 75)");
            if (disc->lengths.size() >= 99) return fail("a disc holds at most 99 tracks");
            // The lead-out, total plus the first track's start, may be at most 449999. With the
            // start at 150, the tracks can have 449849 frames between them.
            total += frames;
            // The last address a disc can have is 99:59:74.
            if (total + kFirstTrackStart > uint64_t(99 * 60 + 59) * kFramesPerSecond + 74)
                return fail("the disc would end past 99:59:74");
            disc->lengths.push_back(frames);
        } else if (w[0] == "playing" && w.size() == 1) {
            disc->playing = true;
        } else if (w[0] == "fail" && w.size() == 3 && w[1] == "play") {
            int track = 0;
            if (!ParseTrackNumber(w[2], &track)) return fail("expected 'fail play T' with T from 1 to 99");
            // The track need not exist on the disc, and a line given twice changes nothing, since
            // Fails only looks for a match.
            disc->failPlay.push_back(track);
        } else if (w[0] == "fail" && w.size() == 3 && w[1] == "status") {
            static const std::pair<const char*, Fault> items[] = {
                {"position", Fault::StatusPosition}, {"length", Fault::StatusLength},
                {"mode", Fault::StatusMode},         {"tracks", Fault::StatusTracks},
                {"media", Fault::StatusMedia}};
            auto it = std::find_if(std::begin(items), std::end(items),
                                   [&](const auto& i) { return w[2] == i.first; });
            if (it == std::end(items))
                return fail("expected 'fail status position|length|mode|tracks|media'");
            disc->faults.push_back(it->second);
        } else if (w[0] == "fail" && w.size() == 2) {
            static const std::pair<const char*, Fault> requests[] = {
                {"open", Fault::Open}, {"close", Fault::Close}, {"stop", Fault::Stop},
                {"pause", Fault::Pause}, {"set", Fault::Set}};
            auto it = std::find_if(std::begin(requests), std::end(requests),
                                   [&](const auto& i) { return w[1] == i.first; });
            if (it == std::end(requests))
                return fail("expected 'fail open|close|stop|pause|set', 'fail play T' or 'fail status ITEM'");
            disc->faults.push_back(it->second);
        } else {
            return fail("unknown line '" + Printable(w[0]) + (w.size() > 1 ? " ..." : "") +
                        "' (track, fail, playing)");
        }
    }
    return true;
}

// Without a disc the drive starts out empty, and LoadSimDisc can put one in later.
std::unique_ptr<Drive> MakeSimulatedDrive(const std::string& name, const SimDisc* disc) {
    auto drive = std::make_unique<SimulatedDrive>(name);
    if (disc) drive->LoadDisc(*disc);
    return drive;
}

// The cast is not checked, so the drive must come from MakeSimulatedDrive. IsSimulated tells
// whether it does; with another kind of drive the behaviour is undefined.
void LoadSimDisc(Drive* simulated, const SimDisc& disc) {
    static_cast<SimulatedDrive*>(simulated)->LoadDisc(disc);
}

// A null pointer gives false, as dynamic_cast passes null through.
bool IsSimulated(const Drive* drive) { return dynamic_cast<const SimulatedDrive*>(drive) != nullptr; }

}  // namespace plat::drives
