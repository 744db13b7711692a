// Inside the drives: a disc image measured into a table of contents, and
// its samples. Cue sheets are read by cue.cpp (libcue for the sheet,
// libsndfile for WAVE and FLAC data, raw sectors for BINARY and MOTOROLA);
// cdrdao TOC files by toc.cpp, Nero images by libcdio (image.cpp).
//
// An image's table of contents is the one a drive gives for the same disc:
// the first track at frame 150 (00:02:00), each track where its INDEX 01
// lies, pregap silence (PREGAP, POSTGAP) counted where a disc holds it,
// the lead-out after the last sector, so the disc identifier of an image
// equals that of the disc it was made from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "drives/drive.h"

namespace plat::drives {

class DiscImage {
public:
    virtual ~DiscImage() = default;
    const Toc& DiscToc() const { return toc_; }
    // Fills `frames` stereo frames from disc sample `first` (absolute frame
    // × 588). The lead-in, gaps, data tracks and what cannot be read give
    // silence.
    virtual void Render(uint64_t first, int16_t* out, size_t frames) = 0;

    // Whether the disc is one file of raw 2352-byte sectors, laid whole
    // from the first track's start (what libcdio reads as a drive, given a
    // cue sheet): its path and byte order, or in *why what it is instead.
    virtual bool OneRawFile(std::string* path, bool* bigEndian, std::string* why) const {
        (void)path, (void)bigEndian;
        *why = "it is not made of raw sectors";
        return false;
    }

protected:
    Toc toc_;
};

// The loader: a cue sheet, a cdrdao TOC file or a Nero image at `path`.
// Null with a message naming the file (and, where it is one, the data
// file or the line) in *error. A folder, a playlist or a bare audio or
// data file is not a disc, and says so.
std::unique_ptr<DiscImage> LoadDiscImage(const std::string& path, std::string* error);

// The cue sheet alone (LoadDiscImage picks it for every other name).
std::unique_ptr<DiscImage> LoadCueSheet(const std::string& path, std::string* error);

// A file name's extension in lower case, with its dot ("" without one):
// what kind of file an image or a file it names is taken for.
std::string Extension(const std::string& path);

// The largest text file read as a cue sheet or TOC file.
constexpr size_t kMaxSheetBytes = 1 << 20;

}  // namespace plat::drives
