// Inside the platform: the CD drive behind the cdaudio driver.
#pragma once

#include <string>

namespace plat::drives {

// The automation script's `insert FILE` and `eject`: put a simulated disc
// (a disc file as TAMBORO_CDROM=sim:FILE reads) into the drive, or take
// the disc out. Return false with a message in *error when that cannot be
// done (for example a disc file that cannot be parsed).
bool Insert(const std::string& discFile, std::string* error);
bool Eject(std::string* error);

}  // namespace plat::drives
