// Inside the drives: a disc laid out from pieces of data files and
// silence, end to end from the first track's start, as cue sheets
// (cue.cpp) and cdrdao TOC files (toc.cpp) describe one; and the data
// files themselves: raw sectors, and WAVE, FLAC or AIFF read by libsndfile.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "drives/image.h"

namespace plat::drives {

constexpr size_t kSectorBytes = 2352;  // 588 stereo 16-bit frames

class DataFile {
public:
    virtual ~DataFile() = default;
    uint64_t Sectors() const { return sectors_; }  // whole sectors of audio
    uint64_t Samples() const { return samples_; }  // stereo frames it holds
    // Reads `frames` stereo frames from `sample` (counted from the file's
    // start); past its end, silence.
    virtual void Read(uint64_t sample, int16_t* out, size_t frames) = 0;
    // Raw 2352-byte sectors from its first byte: its path and byte order.
    virtual bool Raw(std::string* path, bool* bigEndian) const {
        (void)path, (void)bigEndian;
        return false;
    }

protected:
    uint64_t sectors_ = 0;
    uint64_t samples_ = 0;
};

// Raw sectors. Audio sectors are 2352 bytes, little-endian or big-endian;
// data tracks' sectors have their mode's size, so a file is a run of
// regions, each with its block size, from its first sector on. The file's
// first `skipBytes` are not the disc's.
struct RawRegion {
    uint64_t firstSector;
    uint32_t blockBytes;
    uint64_t firstByte = 0;
};
std::unique_ptr<DataFile> OpenRawFile(const std::string& path, bool bigEndian, std::vector<RawRegion> regions,
                                      uint64_t skipBytes, std::string* error);
// CD audio only (44.1 kHz, 16-bit, stereo); anything else is refused
// naming the file and what it holds. `swap`: each sample's bytes reversed.
std::unique_ptr<DataFile> OpenSoundFile(const std::string& path, bool swap, std::string* error);

// A data file's name as a sheet gives it, relative to the sheet's folder.
// Sheets made on other systems write `\` and may differ in case in any
// part of the path, so each folder and the name are matched as DOS names
// are, without case, where no exact match exists. The path found, or the
// name as given (which does not exist).
std::string FindDataFile(const std::filesystem::path& folder, std::string name);

// No disc runs longer than 99:59:74; an image that would is refused.
constexpr uint64_t kMaxDiscFrames = 100ull * 60 * kFramesPerSecond;

class PiecedImage : public DiscImage {
public:
    int AddFile(std::unique_ptr<DataFile> file);
    const DataFile& File(int index) const { return *files_[index]; }
    // Pieces go end to end from the first track's start; At() is the disc
    // sample where the next one goes.
    void AddData(int file, uint64_t fromSample, uint64_t samples);
    void AddSilence(uint64_t samples);
    // A data track's sectors, not read (silent, as every data track).
    void AddDataTrack(uint64_t samples);
    uint64_t At() const { return at_; }
    Toc& TableOfContents() { return toc_; }

    // Lead-in, gaps, data tracks and all past the last piece: silence.
    void Render(uint64_t first, int16_t* out, size_t frames) override;
    bool OneRawFile(std::string* path, bool* bigEndian, std::string* why) const override;

private:
    struct Piece {
        uint64_t start;  // disc sample
        uint64_t count;
        int file;        // -1: silence, -2: a data track's sectors
        uint64_t from;   // sample in the file
    };
    std::vector<std::unique_ptr<DataFile>> files_;
    std::vector<Piece> pieces_;
    uint64_t at_ = uint64_t(kFirstTrackStart) * kSamplesPerFrame;
};

// A cdrdao TOC file (toc.cpp).
std::unique_ptr<DiscImage> LoadTocFile(const std::string& path, std::string* error);

// The sheet's text: at most kMaxSheetBytes, a UTF-8 byte-order mark taken
// off, no NUL bytes. `kind` names it in messages ("cue sheet", "TOC file").
bool ReadSheetText(const std::string& path, const char* kind, std::string* text, std::string* error);

}  // namespace plat::drives
