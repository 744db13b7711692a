// The names a disc carries, brought into the programs' code page.
#include "drives/disc_text.h"

#include <cctype>
#include <sstream>

#include "kernel/kernel.h"

namespace plat::drives {

namespace {

// A sheet's argument: the quoted text, or the rest of the line.
std::string Argument(const std::string& args) {
    if (!args.empty() && args.front() == '"') {
        const size_t end = args.find('"', 1);
        return args.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    }
    return args;
}

}  // namespace

bool DiscText::Empty() const {
    if (!title.empty() || !performer.empty()) return false;
    for (const auto& t : trackTitles)
        if (!t.empty()) return false;
    return true;
}

std::string CleanDiscText(const std::string& raw, bool latin1Only) {
    // The text in the code page, a byte at a time: '?' for a character it
    // has not (0), control characters left out (C1 ones too, which the
    // code page's unassigned bytes stand for).
    std::string out;
    auto add = [&](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u == '\t') c = ' ';
        else if (u == 0) c = '?';
        else if (u < 0x20 || u == 0x7F || plat::kernel::AnsiCodePoint(u) - 0x80 < 0x20) return;
        out += c;
    };
    if (!latin1Only && plat::kernel::IsUtf8(raw)) {
        for (size_t i = 0; i < raw.size() && out.size() < kMaxDiscText;) {
            size_t used = 0;
            const char c = plat::kernel::Utf8CharToAnsi(raw.c_str() + i, &used);
            if (used == 0) break;
            i += used;
            add(c);
        }
    } else {
        // ISO 8859-1: the byte is the character; 0x80 to 0x9F are controls.
        for (size_t i = 0; i < raw.size() && out.size() < kMaxDiscText; ++i) {
            const unsigned char u = static_cast<unsigned char>(raw[i]);
            if (u >= 0x80 && u < 0xA0) continue;
            add(static_cast<char>(u));
        }
    }
    const size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

DiscText SheetDiscText(const std::string& sheet) {
    DiscText text;
    std::istringstream in(sheet);
    int track = 0;
    for (std::string line; std::getline(in, line);) {
        const size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos) continue;
        std::string rest = line.substr(i);
        while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
        const size_t space = rest.find_first_of(" \t");
        std::string word = rest.substr(0, space);
        for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::string args = space == std::string::npos ? "" : rest.substr(rest.find_first_not_of(" \t", space));
        if (word == "TRACK") {
            ++track;
        } else if (word == "TITLE") {
            const std::string value = CleanDiscText(Argument(args));
            if (track == 0) {
                text.title = value;
            } else if (track <= 99) {
                if (text.trackTitles.size() < static_cast<size_t>(track)) text.trackTitles.resize(track);
                text.trackTitles[track - 1] = value;
            }
        } else if (word == "PERFORMER" && track == 0) {
            text.performer = CleanDiscText(Argument(args));
        }
    }
    return text;
}

}  // namespace plat::drives
