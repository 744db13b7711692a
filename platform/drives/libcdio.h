// Inside the drives: what the disc image and the real drive share of
// libcdio. Only image.cpp, device.cpp and analog.cpp include this; libcdio goes no
// further.
#pragma once

#include <cdio/cdio.h>

#include <string>

#include "drives/drive.h"

namespace plat::drives {

// libcdio's messages go to stderr only for errors, and never end the
// process (its own handler exits on an error).
void InstallCdioLogHandler();

// Opens the real drive at *path (empty: the default drive, whose name is
// then put in *path). Null with *error naming the drive.
CdIo_t* OpenCdDrive(std::string* path, std::string* error);

// The table of contents of a drive or a cue sheet, tracks numbered from 1
// whatever number the disc gives its first. False when the disc lists no
// tracks (toc->starts empty) or its lead-out does not lie past the last
// track's start (the tracks cannot be measured).
bool ReadCdioToc(CdIo_t* cdio, Toc* toc);

}  // namespace plat::drives
