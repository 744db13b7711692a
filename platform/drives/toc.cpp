// cdrdao TOC files, read here rather than by libcdio: libcdio's reader
// counts a track's START twice in the lead-out (the disc comes out longer,
// with another identifier), takes WAVE files' headers for samples, plays
// raw files in the wrong byte order (cdrdao's raw audio is big-endian,
// little-endian only with SWAP) and repeats the last sector past the disc's
// end. The disc is laid out as cdrdao lays it out to write it: each track
// its statements' data end to end, padded with silence to a whole sector,
// its START (or PREGAP) the end of its pregap, where the track's INDEX 01
// lies.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <tuple>

#include "drives/image.h"
#include "drives/layout.h"

#include "kernel/kernel.h"

namespace plat::drives {

namespace {

namespace fs = std::filesystem;

// A plain number of at most `most` digits.
bool Digits(const std::string& s, size_t most) {
    // The length cap keeps the std::stoull calls on these strings from overflowing: 12 or 15
    // digits fit in 64 bits, and 12 digits still do after a multiplication by 4. An empty string
    // is refused.
    return !s.empty() && s.size() <= most &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// An Offset's text leaves out its #, and a String's comes without quotes and with its escapes
// resolved. `line` is where the token begins. End is an ordinary token, not a fault.
struct Token {
    enum Kind { End, Word, String, Offset, Symbol } kind = End;
    std::string text;
    int line = 0;
};

// The words, strings ("…" with \" \\ and \ooo escapes), byte offsets
// (#N) and braces of a TOC file; `//` comments run to the line's end.
class Lexer {
public:
    explicit Lexer(const std::string& text) : text_(text) {}

    // False only for a fault, with the reason in `why`. At the end of the text it succeeds with an
    // End token, and does so again on each further call, so callers must test the kind to stop.
    bool Next(Token* t, std::string* why) {
        for (;;) {
            while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) {
                if (text_[at_] == '\n') ++line_;
                ++at_;
            }
            if (text_.compare(at_, 2, "//") != 0) break;
            while (at_ < text_.size() && text_[at_] != '\n') ++at_;
        }
        *t = Token{};
        t->line = line_;
        if (at_ >= text_.size()) return true;
        const char c = text_[at_];
        if (c == '"') {
            t->kind = Token::String;
            for (++at_;; ++at_) {
                if (at_ >= text_.size() || text_[at_] == '\n') {
                    *why = "a string without its closing quote";
                    return false;
                }
                char d = text_[at_];
                if (d == '"') break;
                if (d == '\\' && at_ + 1 < text_.size()) {
                    d = text_[++at_];
                    if (d >= '0' && d <= '7') {
                        // Up to three octal digits make one byte: \101 gives 1 * 64 + 0 * 8 + 1 =
                        // 65, an A. The loop stops past the last digit, so at_ steps back one to
                        // suit the outer loop's own increment.
                        int v = 0;
                        for (int k = 0; k < 3 && at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '7'; ++k)
                            v = v * 8 + (text_[at_++] - '0');
                        --at_;
                        d = static_cast<char>(v);
                    }
                }
                t->text += d;
            }
            ++at_;
            return true;
        }
        if (c == '{' || c == '}' || c == ',') {
            t->kind = Token::Symbol;
            t->text = std::string(1, c);
            ++at_;
            return true;
        }
        // A # only marks the token as an offset and is left out of its text; with nothing after
        // it, it is a fault. A time such as 00:02:00 comes out as a single Word, since colons
        // count as word characters.
        const size_t from = at_ + (c == '#' ? 1 : 0);
        size_t end = from;
        while (end < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[end])) || text_[end] == '_' ||
                                      text_[end] == ':' || text_[end] == '.' || text_[end] == '-'))
            ++end;
        if (end == from) {
            *why = std::string("a character it does not understand (") +
                   (std::isprint(static_cast<unsigned char>(c)) ? std::string(1, c) : "\\x" + Hex(c)) + ")";
            return false;
        }
        t->kind = c == '#' ? Token::Offset : Token::Word;
        t->text = text_.substr(from, end - from);
        at_ = end;
        return true;
    }

private:
    static std::string Hex(char c) {
        static const char digits[] = "0123456789ABCDEF";
        const auto v = static_cast<unsigned char>(c);
        return {digits[v >> 4], digits[v & 15]};
    }

    const std::string& text_;
    size_t at_ = 0;
    int line_ = 1;
};

// A track's mode: its block size in the file, and whether it is audio.
bool TrackMode(const std::string& mode, uint32_t* block, bool* audio) {
    static const std::map<std::string, uint32_t> modes = {
        {"AUDIO", 2352}, {"MODE0", 2336}, {"MODE1", 2048}, {"MODE1_RAW", 2352}, {"MODE2", 2336},
        {"MODE2_FORM1", 2048}, {"MODE2_FORM2", 2324}, {"MODE2_FORM_MIX", 2336}, {"MODE2_RAW", 2352}};
    auto it = modes.find(mode);
    if (it == modes.end()) return false;
    *block = it->second;
    *audio = mode == "AUDIO";
    return true;
}

// Reads the file statement by statement, with tok_ holding the next token not yet used: each
// reading method takes its own tokens and leaves tok_ on the one after. A failure is a false
// return passed straight up, with why_ and line_ set for Fail to turn into the message. The image
// is borrowed and filled as the statements are read, so after a failure it is half built.
class TocReader {
public:
    TocReader(std::string path, const std::string& text, PiecedImage* image)
        : path_(std::move(path)), lexer_(text), image_(image), folder_(fs::path(path_).parent_path()) {}

    bool Read(std::string* error) {
        if (!Advance()) return Fail(error);
        while (tok_.kind != Token::End) {
            if (tok_.kind != Token::Word) {
                why_ = "\"" + tok_.text + "\" where a statement should be";
                return Fail(error);
            }
            if (!Statement()) return Fail(error);
        }
        // The last track has no TRACK after it to close it. This must come before the lead-out is
        // taken, since it adds the padding or the data sectors that move the image's end.
        if (!EndTrack()) return Fail(error);
        Toc& toc = image_->TableOfContents();
        if (toc.starts.empty()) {
            *error = path_ + ": the TOC file lists no tracks";
            return false;
        }
        toc.leadOut = static_cast<uint32_t>(image_->At() / kSamplesPerFrame);
        toc.text = std::move(text_);
        return true;
    }

private:
    bool Fail(std::string* error) {
        *error = path_ + (line_ ? ":" + std::to_string(line_) : std::string()) + ": " + why_;
        return false;
    }
    // A fault of the statement being read (its first line is named).
    bool Bad(const std::string& why) {
        why_ = why;
        line_ = statementLine_;
        return false;
    }

    bool Advance() {
        const bool ok = lexer_.Next(&tok_, &why_);
        line_ = tok_.line;
        return ok;
    }
    bool IsWord(const char* word) const { return tok_.kind == Token::Word && plat::kernel::UpperAscii(tok_.text) == word; }

    bool ExpectString(std::string* s) {
        if (tok_.kind != Token::String) return Bad("a quoted name or text is missing");
        *s = tok_.text;
        return Advance();
    }

    // A length or position: MM:SS:FF (sectors), or a plain number of
    // samples (audio) or bytes (data). In bytes of the track's data.
    bool ExpectLength(uint64_t* bytes, bool msfOnly = false) {
        if (tok_.kind != Token::Word) return Bad("a length or position is missing");
        const std::string& s = tok_.text;
        // The unit comes from the track in progress: 00:02:00 is 150 sectors of the track's block
        // size, while a plain 1000 means 1000 samples, so 4000 bytes, in audio and 1000 bytes in
        // data.
        const uint32_t block = audio_ ? uint32_t(kSectorBytes) : block_;
        unsigned m = 0, sec = 0, f = 0;
        // A character read into `tail` means that something follows the frames; sscanf then
        // returns 4 instead of 3, so 00:02:00x is refused.
        char tail = 0;
        if (std::count(s.begin(), s.end(), ':') == 2) {
            if (std::sscanf(s.c_str(), "%u:%u:%u%c", &m, &sec, &f, &tail) != 3 || sec > 59 || f > 74 || m > 999)
                return Bad("\"" + s + "\" is not a time (MM:SS:FF, seconds to 59, frames to 74)");
            *bytes = (uint64_t(m) * 60 * kFramesPerSecond + sec * kFramesPerSecond + f) * block;
        } else {
            if (msfOnly || !Digits(s, 12))
                return Bad("\"" + s + "\" is not a " + (msfOnly ? "time (MM:SS:FF)" : "length (MM:SS:FF or a number)"));
            *bytes = std::stoull(s) * (audio_ ? 4 : 1);
        }
        return Advance();
    }

    // A CD-TEXT block, the disc's (`track` 0) or a track's: the TITLE and
    // PERFORMER of its first language are kept, the rest passed over.
    bool TextBlock(int track) {
        if (tok_.kind != Token::Symbol || tok_.text != "{") return Bad("CD_TEXT without its { … } block");
        // Braces nest, so the block ends when the depth is back at 0 and not at the first closing
        // brace. The body runs once before the test because the opening brace has yet to be
        // counted.
        int depth = 0;
        std::string word;
        bool title = false, performer = false;
        do {
            if (tok_.kind == Token::End) return Bad("a CD_TEXT block without its closing }");
            if (tok_.kind == Token::Symbol && tok_.text == "{") ++depth;
            if (tok_.kind == Token::Symbol && tok_.text == "}") --depth;
            // `word` is the token just before this one, so a string counts only when it directly
            // follows its keyword. The flag then shuts out the same keyword in later language
            // blocks.
            if (tok_.kind == Token::String && word == "TITLE" && !title) {
                title = true;
                if (track == 0) {
                    text_.title = CleanDiscText(tok_.text);
                } else if (track <= 99) {
                    // Grows the list up to this track, so earlier tracks without a title keep an
                    // empty entry and the index stays the track number minus 1.
                    if (text_.trackTitles.size() < size_t(track)) text_.trackTitles.resize(track);
                    text_.trackTitles[track - 1] = CleanDiscText(tok_.text);
                }
            }
            if (tok_.kind == Token::String && word == "PERFORMER" && !performer) {
                performer = true;
                if (track == 0) text_.performer = CleanDiscText(tok_.text);
            }
            word = tok_.kind == Token::Word ? plat::kernel::UpperAscii(tok_.text) : "";
            if (!Advance()) return false;
        } while (depth > 0);
        return true;
    }

    bool Statement() {
        const std::string word = plat::kernel::UpperAscii(tok_.text);  // keywords in any case
        statementLine_ = tok_.line;
        if (!Advance()) return false;
        if (word == "CD_DA" || word == "CD_ROM" || word == "CD_ROM_XA" || word == "CD_I" ||
            word == "COPY" || word == "PRE_EMPHASIS" || word == "TWO_CHANNEL_AUDIO" || word == "FOUR_CHANNEL_AUDIO")
            return true;
        if (word == "NO") {
            if (!IsWord("COPY") && !IsWord("PRE_EMPHASIS")) return Bad("NO without COPY or PRE_EMPHASIS");
            return Advance();
        }
        if (word == "CATALOG" || word == "ISRC") {
            std::string ignored;
            return ExpectString(&ignored);
        }
        if (word == "CD_TEXT") return TextBlock(inTrack_ ? number_ : 0);
        if (word == "TRACK") return Track();
        // The statements above may stand in the disc's header. Those below need a track, whose
        // mode tells how to measure their lengths.
        if (!inTrack_) return Bad(word + " before the first TRACK");
        if (word == "SILENCE") {
            uint64_t bytes = 0;
            if (!ExpectLength(&bytes)) return false;
            return Add(-1, 0, bytes);
        }
        if (word == "ZERO") {
            uint32_t block = 0;
            bool audio = false;
            if (tok_.kind == Token::Word && TrackMode(plat::kernel::UpperAscii(tok_.text), &block, &audio) && !Advance()) return false;
            if ((IsWord("RW") || IsWord("RW_RAW")) && !Advance()) return false;
            uint64_t bytes = 0;
            if (!ExpectLength(&bytes)) return false;
            return Add(-1, 0, bytes);
        }
        if (word == "FILE" || word == "AUDIOFILE") return AudioFile();
        if (word == "DATAFILE") return DataFileStatement();
        if (word == "FIFO") return Bad("FIFO: a TOC file reading from a pipe is not a disc image");
        if (word == "START") {
            if (pregapSet_) return Bad("a second START or PREGAP in track " + std::to_string(number_));
            pregapSet_ = true;
            // Without a time, the pregap is all the data given so far in the track. Two colons
            // tell a time from the next statement's keyword, which has to stay unread for Read.
            uint64_t bytes = length_;
            if (tok_.kind == Token::Word && std::count(tok_.text.begin(), tok_.text.end(), ':') == 2 &&
                !ExpectLength(&bytes, true))
                return false;
            const uint32_t block = audio_ ? uint32_t(kSectorBytes) : block_;
            // Rounds up so that INDEX 01 falls on a sector boundary: one sector and one byte of
            // data give a pregap of 2.
            pregap_ = (bytes + block - 1) / block;
            return true;
        }
        if (word == "PREGAP") {
            if (pregapSet_) return Bad("a second START or PREGAP in track " + std::to_string(number_));
            if (length_ > 0) return Bad("PREGAP after the track's data (it comes first)");
            uint64_t bytes = 0;
            if (!ExpectLength(&bytes, true)) return false;
            pregapSet_ = true;
            const uint32_t block = audio_ ? uint32_t(kSectorBytes) : block_;
            // Unlike START, this statement adds its own silence, so it has to come before any
            // data. The division is exact because only a time is allowed here, and a time is whole
            // sectors.
            pregap_ = bytes / block;
            return Add(-1, 0, bytes);
        }
        if (word == "INDEX") {
            uint64_t ignored = 0;
            return ExpectLength(&ignored, true);
        }
        return Bad("\"" + word + "\", a statement it does not know");
    }

    bool Track() {
        // EndTrack points statementLine_ at the track it closes, so that its faults name that
        // track. The line of this TRACK is put back for the faults that can follow.
        const int line = statementLine_;
        if (!EndTrack()) return false;
        statementLine_ = line;
        if (number_ == 99) return Bad("more than 99 tracks; a disc holds 99 at most");
        const std::string mode = tok_.kind == Token::Word ? plat::kernel::UpperAscii(tok_.text) : "";
        // Writes straight into block_ and audio_, so the preceding track has to be closed by now:
        // EndTrack measures it by the old values.
        if (!TrackMode(mode, &block_, &audio_)) return Bad("TRACK without a mode it knows (AUDIO, MODE1, MODE2 …)");
        if (!Advance()) return false;
        if (IsWord("RW") || IsWord("RW_RAW")) {
            if (audio_) return Bad("sub-channel data in an audio track is not read");
            // Each sector then takes 96 more bytes in the file, so byte lengths have to be divided
            // by the larger block: 2144 for MODE1 instead of 2048.
            block_ += 96;
            if (!Advance()) return false;
        }
        inTrack_ = true;
        ++number_;
        trackLine_ = statementLine_;
        first_ = image_->At();
        length_ = 0;
        pregap_ = 0;
        pregapSet_ = false;
        return true;
    }

    // Ends the track in progress: padded to a whole sector, its INDEX 01
    // after its pregap.
    bool EndTrack() {
        if (!inTrack_) return true;
        inTrack_ = false;
        statementLine_ = trackLine_;
        const std::string name = "track " + std::to_string(number_);
        const uint32_t block = audio_ ? uint32_t(kSectorBytes) : block_;
        // Rounds up to whole sectors: in MODE1, 2049 bytes take 2. The pregap is part of this
        // count, so at least one sector must remain beyond it for INDEX 01 to point at.
        const uint64_t sectors = (length_ + block - 1) / block;
        if (sectors <= pregap_)
            return Bad(name + (sectors == 0 ? " has no data" : " has no length after its pregap (START)"));
        const uint64_t end = first_ + sectors * kSamplesPerFrame;
        // An audio track's data is already in the image and less than a sector is missing. A data
        // track has only been counted so far, so the whole of it is added here at once.
        if (audio_)
            image_->AddSilence(end - image_->At());  // the padding to a whole sector
        else
            image_->AddDataTrack(end - image_->At());
        Toc& toc = image_->TableOfContents();
        // The listed start is INDEX 01, not the first sector: a track laid from sector 1000 with a
        // pregap of 150 is listed at 1150.
        toc.starts.push_back(static_cast<uint32_t>(first_ / kSamplesPerFrame + pregap_));
        toc.audio.push_back(audio_);
        if (end / kSamplesPerFrame > kMaxDiscFrames) return Bad("the disc is longer than a disc can be (99:59:74)");
        return true;
    }

    // Data of `bytes` added to the track: from `file` at `fromSample`, or
    // silence (-1). Only audio tracks lay their data out as samples.
    bool Add(int file, uint64_t fromSample, uint64_t bytes) {
        length_ += bytes;
        if (length_ > kMaxDiscFrames * kSectorBytes) return Bad("the disc is longer than a disc can be (99:59:74)");
        if (!audio_) return true;
        if (file < 0)
            image_->AddSilence(bytes / 4);
        else
            image_->AddData(file, fromSample, bytes / 4);
        return true;
    }

    bool FindFile(const std::string& name, std::string* found) {
        if (name == "-") return Bad("a TOC file reading from its standard input is not a disc image");
        *found = FindDataFile(folder_, name);
        std::error_code ec;
        if (!fs::exists(*found, ec)) return Bad("the data file " + *found + " is missing");
        if (fs::is_directory(*found, ec)) return Bad("the data file " + *found + " is a folder");
        return true;
    }

    bool AudioFile() {
        std::string name, file;
        if (!ExpectString(&name)) return false;
        bool swap = false;
        if (IsWord("SWAP")) {
            swap = true;
            if (!Advance()) return false;
        }
        uint64_t offset = 0;
        if (!OptionalOffset(&offset)) return false;
        if (!FindFile(name, &file)) return false;
        // As cdrdao has it: a name ending in .wav is a WAVE file, every
        // other a raw one. Compressed sound would play as noise.
        const std::string ext = Extension(file);
        const bool wave = ext == ".wav";
        static const char* const sounds[] = {".flac", ".aiff", ".aif", ".mp3", ".ogg", ".opus", ".m4a", ".wv", ".ape"};
        if (std::find(std::begin(sounds), std::end(sounds), ext) != std::end(sounds))
            return Bad(file + ": a TOC file's audio is raw samples or WAVE (.wav), not " + ext.substr(1) + " data");
        if (wave && offset) return Bad("a byte offset (#" + std::to_string(offset) + ") into a WAVE file");
        int index = 0;
        // Several tracks may be cut from one file. The key holds everything that changes how its
        // samples are read, so a file is opened once for each such combination and its index in
        // the image is used again.
        const auto key = std::make_tuple(file, swap, offset);
        auto it = opened_.find(key);
        if (it != opened_.end()) {
            index = it->second;
        } else {
            std::string why;
            std::unique_ptr<DataFile> data = wave ? OpenSoundFile(file, swap, &why)
                                                  : OpenRawFile(file, !swap, {}, offset, &why);
            if (!data) return Bad(why);
            index = image_->AddFile(std::move(data));
            opened_.emplace(key, index);
        }
        const uint64_t available = image_->File(index).Samples();
        uint64_t start = 0, length = 0;
        // ExpectLength measures by audio_, so the flag is switched on for the two positions and
        // put back before any return, as the track itself may be a data track. The results are
        // bytes, and the division by 4 below makes them samples.
        const bool wasAudio = audio_;
        audio_ = true;  // the positions of a FILE are samples
        // The start is required and the length optional: a leading digit marks it, which none of
        // the statement keywords has.
        const bool ok = ExpectLength(&start) && (!IsMsfOrNumber() || ExpectLength(&length));
        audio_ = wasAudio;
        if (!ok) return false;
        start /= 4;
        length /= 4;
        if (start > available) return Bad("the part of " + name + " it names starts past the file's end");
        // A length of 0 means the same as none, the rest of the file: 1000 samples read from 400
        // on give 600.
        if (length == 0) length = available - start;
        if (start + length > available) return Bad("the part of " + name + " it names runs past the file's end");
        return Add(index, start, length * 4);
    }

    // A "#bytes" after a file's name: where its samples start (0 without).
    bool OptionalOffset(uint64_t* offset) {
        if (tok_.kind != Token::Offset) return true;
        if (!Digits(tok_.text, 15)) return Bad("\"#" + tok_.text + "\" is not a byte offset");
        *offset = std::stoull(tok_.text);
        return Advance();
    }

    bool IsMsfOrNumber() const {
        return tok_.kind == Token::Word && !tok_.text.empty() &&
               std::isdigit(static_cast<unsigned char>(tok_.text[0]));
    }

    bool DataFileStatement() {
        std::string name, file;
        if (!ExpectString(&name)) return false;
        uint64_t offset = 0;
        if (!OptionalOffset(&offset)) return false;
        if (!FindFile(name, &file)) return false;
        uint64_t bytes = 0;
        if (IsMsfOrNumber()) {
            if (!ExpectLength(&bytes)) return false;
        } else {
            std::error_code ec;
            const uint64_t size = fs::file_size(file, ec);
            // Only the size of a data file counts here; its contents are not read. An unreadable
            // size, or an offset at or past the end, gives 0 bytes instead of wrapping below zero,
            // and a track with nothing else then fails in EndTrack.
            bytes = !ec && size > offset ? size - offset : 0;
        }
        return Add(-1, 0, bytes);
    }

    std::string path_;
    Lexer lexer_;
    PiecedImage* image_;
    fs::path folder_;
    Token tok_;
    int line_ = 0;
    int statementLine_ = 0;
    std::string why_;
    std::map<std::tuple<std::string, bool, uint64_t>, int> opened_;
    DiscText text_;  // the disc's names, from its CD_TEXT blocks

    // The track in progress.
    bool inTrack_ = false;
    int number_ = 0;
    int trackLine_ = 0;
    bool audio_ = true;
    uint32_t block_ = kSectorBytes;
    uint64_t first_ = 0;   // disc sample of its first sector (its pregap's start)
    uint64_t length_ = 0;  // bytes of data so far
    uint64_t pregap_ = 0;  // sectors
    bool pregapSet_ = false;
};

}  // namespace

// Returns null on failure, with the reason in `error`, and the half-built image is freed with its
// owner. `text` has to live as long as the reader, whose lexer keeps a reference to it and not a
// copy.
std::unique_ptr<DiscImage> LoadTocFile(const std::string& path, std::string* error) {
    std::string text;
    if (!ReadSheetText(path, "TOC file", &text, error)) return nullptr;
    auto image = std::make_unique<PiecedImage>();
    TocReader reader(path, text, image.get());
    if (!reader.Read(error)) return nullptr;
    return image;
}

}  // namespace plat::drives
