// The names a disc carries, brought into the programs' code page.
#include "drives/disc_text.h"

#include <cctype>
#include <cstdint>
#include <sstream>

namespace plat::drives {

namespace {

// Code points U+0080..U+009F of the 1252 bytes 0x80..0x9F; 0 where the
// byte is unassigned.
constexpr uint16_t kHigh1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The 1252 byte of a code point, or '?' when it has none. Control
// characters give 0 (dropped).
char To1252(uint32_t cp) {
    if (cp < 0x20 || cp == 0x7F) return 0;
    if (cp < 0x80) return static_cast<char>(cp);
    if (cp >= 0xA0 && cp <= 0xFF) return static_cast<char>(cp);
    if (cp >= 0x80 && cp < 0xA0) return 0;  // C1 controls
    for (int i = 0; i < 32; ++i)
        if (kHigh1252[i] == cp) return static_cast<char>(0x80 + i);
    return '?';
}

// Decodes `raw` as UTF-8 into code points; false at the first invalid
// sequence (overlong forms and surrogates included).
bool DecodeUtf8(const std::string& raw, std::vector<uint32_t>* out) {
    for (size_t i = 0; i < raw.size();) {
        const unsigned char c = raw[i];
        int extra;
        uint32_t cp;
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else return false;
        if (i + extra >= raw.size()) return false;  // cut short
        for (int k = 1; k <= extra; ++k) {
            const unsigned char d = raw[i + k];
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        out->push_back(cp);
        i += extra + 1;
    }
    return true;
}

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
    std::vector<uint32_t> points;
    if (latin1Only || !DecodeUtf8(raw, &points)) {
        points.clear();
        for (unsigned char c : raw) points.push_back(c);
    }
    std::string out;
    for (uint32_t cp : points) {
        if (cp == '\t') cp = ' ';
        if (const char c = To1252(cp)) out += c;
        if (out.size() >= kMaxDiscText) break;
    }
    const size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

DiscText ReadSheetText(const std::string& sheet) {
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
