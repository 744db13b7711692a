// Inside the drives: the names a disc carries (its CD-TEXT, or the TITLE
// and PERFORMER lines of a cue sheet), in the programs' code page.
#pragma once

#include <string>
#include <vector>

namespace plat::drives {

// Every text is already in Windows-1252, cleaned of control characters
// and cut to kMaxDiscText characters; empty where the disc names nothing.
struct DiscText {
    std::string title;      // the disc's
    std::string performer;  // the disc's
    std::vector<std::string> trackTitles;  // track n at [n - 1]; may be shorter than the disc
    bool Empty() const;
};

// Longer texts than any the programs keep are cut here already.
constexpr size_t kMaxDiscText = 80;

// Text from outside (a sheet, a disc) into the programs' code page:
// UTF-8 where the bytes are valid UTF-8, else ISO 8859-1 (`latin1Only`
// takes them as ISO 8859-1 whatever they look like, as CD-TEXT is); a
// character 1252 cannot show becomes '?', control characters go, blanks
// at either end go, and the text is cut to kMaxDiscText characters.
std::string CleanDiscText(const std::string& raw, bool latin1Only = false);

// The TITLE and PERFORMER lines of a cue sheet (any case): before the
// first TRACK line the disc's, after it the track's own (only TITLE).
DiscText SheetDiscText(const std::string& sheet);

}  // namespace plat::drives
