// Disc images as drives: each kind of image of one small disc gives the
// table of contents the generator laid out, which the tools of others give
// too (libcdio's cd-info for the disc as a BIN/CUE, cdrdao itself for a TOC
// file), and plays the disc's very samples, then silence past its end;
// sheets that cannot be played say why, naming the file and the line.
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>

#include "disc_fixture.h"
#include "drives/drive.h"
#include "drives/image.h"
#include "mm_fixture.h"

namespace drives_test {
namespace {

using mm_test::MciTest;
using testing_support::WriteFile;

struct Kind {
    const char* name;
    // Writes the image into the folder; its path.
    std::function<std::string(const std::string& dir)> write;
    // What another tool says of the same disc: cd-info of its BIN/CUE, or
    // cdrdao of the TOC file (empty: the tool is not installed).
    std::function<std::vector<ToolTrack>(const std::string& dir, const std::string& image)> reference;
    bool dataFirst = false;  // track 1 is a data track
    // Why the drive's path (device:FILE) does not open it; empty: it opens
    // it with the same table of contents and plays the same samples.
    const char* notAsADrive = "";
};

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<ToolTrack> CdInfoOfTheBinCue(const std::string& dir, const std::string&) {
    return CdInfo("-c", dir + "/disc.cue");
}
std::vector<ToolTrack> Cdrdao(const std::string&, const std::string& image) { return CdrdaoToc(image); }

// The layout the generator wrote: three tracks at the fixture's starts.
std::vector<ToolTrack> GeneratorLayout(bool dataFirst) {
    return {{1, kLeadIn, !dataFirst}, {2, kLeadIn + kT2, true}, {3, kLeadIn + kT3, true}, {170, kLeadIn + kEnd, false}};
}

// A TOC file as cdrdao's read-cd writes one: one raw file, big-endian
// (SWAP: little-endian, the BIN of a cue sheet), each track's pregap in the
// track before its START.
std::string WriteTocOverOneBin(const std::string& dir, bool swap) {
    const std::string bin = swap ? "disc.bin" : "data.bin";
    WriteFile(dir + "/" + bin, Sectors(0, kEnd, !swap));
    const std::string file = "FILE \"" + bin + "\" " + (swap ? "SWAP " : "");
    WriteFile(dir + "/disc.toc", "CD_DA\n\n// Track 1\nTRACK AUDIO\nNO COPY\nNO PRE_EMPHASIS\nTWO_CHANNEL_AUDIO\n" + file +
                                     "0 " + Msf(kT2 - kGap) + "\n\n// Track 2\nTRACK AUDIO\n" + file + Msf(kT2 - kGap) +
                                     " " + Msf(kT3 - 20 - kT2 + kGap) + "\nSTART " + Msf(kGap) +
                                     "\n\n// Track 3\nTRACK AUDIO\n" + file + Msf(kT3 - 20) + " " +
                                     Msf(kEnd - kT3 + 20) + "\nSTART 00:00:20\n");
    return dir + "/disc.toc";
}
void PrintTo(const Kind& kind, std::ostream* os) { *os << kind.name; }

std::string WriteBinCue(const std::string& dir) {
    WriteFile(dir + "/disc.bin", Sectors(0, kEnd));
    WriteFile(dir + "/disc.cue", OneFileSheet("disc.bin", "BINARY"));
    return dir + "/disc.cue";
}

// One WAVE file per track, each track's INDEX 00 in its own file.
std::string WritePerTrack(const std::string& dir, const std::string& ext, const std::string& type) {
    WriteFile(dir + "/01.wav", Wav(Sectors(0, kT2 - kGap)));
    WriteFile(dir + "/02.wav", Wav(Sectors(kT2 - kGap, kT3)));
    WriteFile(dir + "/03.wav", Wav(Sectors(kT3, kEnd)));
    if (ext != "wav")
        for (const char* n : {"01", "02", "03"}) {
            const std::string from = dir + "/" + n + ".wav", to = dir + "/" + n + "." + ext;
            EXPECT_EQ(std::system(("sox '" + from + "' '" + to + "'").c_str()), 0);
            std::filesystem::remove(from);
        }
    WriteFile(dir + "/My Rip.cue",
              "PERFORMER \"Nobody\"\nTITLE \"Test\"\n"
              "FILE \"01." + ext + "\" " + type + "\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
              "FILE \"02." + ext + "\" " + type + "\n  TRACK 02 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 " +
              Msf(kGap) + "\nFILE \"03." + ext + "\" " + type + "\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n");
    return dir + "/My Rip.cue";
}

const Kind kKinds[] = {
    {"BinCue", WriteBinCue, CdInfoOfTheBinCue},
    {"Motorola",
     [](const std::string& dir) {
         WriteFile(dir + "/disc.bin", Sectors(0, kEnd, true));
         WriteFile(dir + "/disc.cue", OneFileSheet("disc.bin", "MOTOROLA"));
         return dir + "/disc.cue";
     },
     CdInfoOfTheBinCue},
    {"DataNamedUnlikeTheSheet",
     [](const std::string& dir) {
         std::filesystem::create_directories(dir + "/Data/Sub");
         WriteFile(dir + "/Data/Sub/Track Data.BIN", Sectors(0, kEnd));
         WriteFile(dir + "/album.cue", OneFileSheet("data\\SUB\\track data.bin", "BINARY"));
         WriteBinCue(dir);  // the reference
         return dir + "/album.cue";
     },
     CdInfoOfTheBinCue},
    {"LowerCaseKeywords",
     [](const std::string& dir) {
         WriteBinCue(dir);
         std::string sheet = OneFileSheet("disc.bin", "binary");
         for (const char* word : {"FILE", "TRACK", "INDEX", "AUDIO", "REM"})
             for (size_t at; (at = sheet.find(word)) != std::string::npos;)
                 sheet.replace(at, std::strlen(word), Lower(word));
         WriteFile(dir + "/lower.cue", sheet);
         return dir + "/lower.cue";
     },
     CdInfoOfTheBinCue},
    {"OneWavePerTrack",
     [](const std::string& dir) {
         WriteBinCue(dir);
         return WritePerTrack(dir, "wav", "WAVE");
     },
     CdInfoOfTheBinCue, false, "its data lies in 3 files"},
    {"OneFlacPerTrack",
     [](const std::string& dir) {
         WriteBinCue(dir);
         return WritePerTrack(dir, "flac", "FLAC");
     },
     CdInfoOfTheBinCue, false, "its data lies in 3 files"},
    {"PregapInThePreviousFile",
     [](const std::string& dir) {
         WriteBinCue(dir);
         WriteFile(dir + "/a.wav", Wav(Sectors(0, kT2)));
         WriteFile(dir + "/b.wav", Wav(Sectors(kT2, kT3)));
         WriteFile(dir + "/c.wav", Wav(Sectors(kT3, kEnd)));
         WriteFile(dir + "/rip.cue", "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                     "  TRACK 02 AUDIO\n    INDEX 00 " + Msf(kT2 - kGap) +
                                         "\nFILE \"b.wav\" WAVE\n    INDEX 01 00:00:00\n"
                                         "FILE \"c.wav\" WAVE\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n");
         return dir + "/rip.cue";
     },
     CdInfoOfTheBinCue, false, "its data lies in 3 files"},
    {"OneWaveForTheDisc",
     [](const std::string& dir) {
         WriteBinCue(dir);
         WriteFile(dir + "/whole.wav", Wav(Sectors(0, kEnd)));
         WriteFile(dir + "/whole.cue", OneFileSheet("whole.wav", "WAVE"));
         return dir + "/whole.cue";
     },
     CdInfoOfTheBinCue, false, "its data file is not raw sectors"},
    {"MixedModeDataFirst",
     [](const std::string& dir) {
         WriteFile(dir + "/disc.bin", Sectors(0, kEnd));
         WriteFile(dir + "/disc.cue", OneFileSheet("disc.bin", "BINARY", "MODE1/2352"));
         return dir + "/disc.cue";
     },
     CdInfoOfTheBinCue, true},
    {"TocOverOneBigEndianFile", [](const std::string& dir) { return WriteTocOverOneBin(dir, false); }, Cdrdao},
    {"TocOverTheCueSheetsBin",
     [](const std::string& dir) {
         WriteBinCue(dir);
         return WriteTocOverOneBin(dir, true);
     },
     Cdrdao},
    {"TocOneWavePerTrack",
     [](const std::string& dir) {
         WriteFile(dir + "/01.wav", Wav(Sectors(0, kT2 - kGap)));
         WriteFile(dir + "/02.wav", Wav(Sectors(kT2 - kGap, kT3)));
         WriteFile(dir + "/03.wav", Wav(Sectors(kT3, kEnd)));
         WriteFile(dir + "/rip.toc", "CD_DA\nTRACK AUDIO\nAUDIOFILE \"01.wav\" 0\nTRACK AUDIO\nAUDIOFILE \"02.wav\" 0\n"
                                     "START " + Msf(kGap) + "\nTRACK AUDIO\nAUDIOFILE \"03.wav\" 0\n");
         return dir + "/rip.toc";
     },
     Cdrdao, false, "its data lies in 3 files"},
    {"TocMixedModeDataFirst",
     [](const std::string& dir) {
         WriteFile(dir + "/data.iso", std::string(kT2 * 2048, 'D'));
         WriteFile(dir + "/audio.cdr", Sectors(kT2, kEnd, true));
         WriteFile(dir + "/disc.toc", "CD_ROM\nTRACK MODE1\nDATAFILE \"data.iso\"\nTRACK AUDIO\nFILE \"audio.cdr\" 0 " +
                                          Msf(kT3 - kT2) + "\nTRACK AUDIO\nFILE \"audio.cdr\" " + Msf(kT3 - kT2) + "\n");
         return dir + "/disc.toc";
     },
     Cdrdao, true, "a data track's sectors lie in a file of their own"},
};

class ImageKind : public MciTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(ImageKind, OpensWithTheGeneratorsLayoutAndPlaysItsSamples) {
    const Kind& kind = GetParam();
    const std::string image = kind.write(root.path());
    const std::vector<ToolTrack> layout = GeneratorLayout(kind.dataFirst);
    const std::vector<ToolTrack> tool = kind.reference(root.path(), image);
    if (tool.empty()) {
        // (Only a TOC file's tool may be missing: CdrdaoToc says nothing then.)
        std::cerr << "cdrdao is not installed (scripts/deps.sh installs it): the layout is checked against the "
                     "generator's alone\n";
    } else {
        ASSERT_EQ(tool.size(), layout.size());
        for (size_t i = 0; i < tool.size(); ++i) {
            SCOPED_TRACE("the tool's track " + std::to_string(tool[i].number));
            EXPECT_EQ(tool[i].number, layout[i].number);
            EXPECT_EQ(tool[i].start, layout[i].start);
            if (tool[i].number != 170) {
                EXPECT_EQ(tool[i].audio, layout[i].audio);
            }
        }
    }
    // cdrdao would write the generator's samples for the audio tracks.
    if (image.size() > 4 && image.compare(image.size() - 4, 4, ".toc") == 0 && !kind.dataFirst && !tool.empty()) {
        EXPECT_EQ(FirstDifference(CdrdaoSamples(image), 0, uint64_t(kEnd) * 588), "");
    }

    const std::string wav = root.File("played.wav");
    setenv("TAMBORO_AUDIO", wav.c_str(), 1);
    UseDrive("image:" + image);
    device = Open();
    ASSERT_NE(device, 0u);
    ExpectTocAs(*this, layout);

    // Every audio track played whole, at full level: the WAV is the disc's samples.
    const int first = kind.dataFirst ? kT2 : 0;
    if (kind.dataFirst) {
        EXPECT_EQ(PlayWhole(*this, 0, kT2), static_cast<DWORD>(MCIERR_HARDWARE));
        EXPECT_EQ(PlayWhole(*this, 10, 20), static_cast<DWORD>(MCIERR_HARDWARE));
    }
    ExpectPlaysTheDisc(*this, wav, first);

    // Across the lead-out: the last samples, then silence only.
    std::string error;
    auto disc = plat::drives::LoadDiscImage(image, &error);
    ASSERT_NE(disc, nullptr) << error;
    std::vector<int16_t> across(2 * 2000);
    disc->Render(uint64_t(kLeadIn + kEnd) * 588 - 1000, across.data(), 2000);
    const std::string bytes(reinterpret_cast<const char*>(across.data()), across.size() * 2);
    EXPECT_EQ(FirstDifference(bytes.substr(0, 4000), uint64_t(kEnd) * 588 - 1000, 1000), "");
    EXPECT_EQ(bytes.substr(4000), std::string(4000, '\0')) << "past the disc's end";

    // The drive's path (device:FILE): the same disc, the same samples, or
    // the reason why not.
    auto drive = plat::drives::MakeDeviceDrive(image, &error);
    if (*kind.notAsADrive) {
        EXPECT_EQ(drive, nullptr);
        EXPECT_NE(error.find(std::string("from one file of raw 2352-byte sectors, and ") + kind.notAsADrive),
                  std::string::npos) << error;
        return;
    }
    ASSERT_NE(drive, nullptr) << error;
    const plat::drives::Toc& toc = drive->DiscToc();
    ASSERT_EQ(toc.Tracks(), 3);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(toc.TrackStart(n), layout[n - 1].start) << n;
        EXPECT_EQ(toc.audio[n - 1], layout[n - 1].audio) << n;
    }
    EXPECT_EQ(toc.leadOut, layout.back().start);
    const size_t before = testing_support::ReadFile(wav).size();
    ASSERT_TRUE(drive->Play(kLeadIn + first, kLeadIn + kEnd));
    while (drive->CurrentMode() == plat::drives::Mode::Playing) AdvanceTo(plat::Now() + 200);
    EXPECT_EQ(FirstDifference(testing_support::ReadFile(wav).substr(before), uint64_t(first) * 588,
                              uint64_t(kEnd - first) * 588), "");
}

INSTANTIATE_TEST_SUITE_P(Images, ImageKind, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// A play from an audio track that runs into a data track ends where the
// data track begins, and succeeds; as on every drive.
TEST_F(MciTest, APlayIntoADataTrackEndsWhereTheDataBegins) {
    WriteFile(root.File("disc.bin"), Sectors(0, kEnd));
    std::string sheet = OneFileSheet("disc.bin", "BINARY");
    sheet.replace(sheet.rfind("TRACK 03 AUDIO"), 14, "TRACK 03 MODE1/2352");
    WriteFile(root.File("disc.cue"), sheet);
    UseDrive("image:" + root.File("disc.cue"));
    device = Open();
    SetFormat(MCI_FORMAT_TMSF);
    ASSERT_EQ(Play(MCI_FROM | MCI_NOTIFY, MCI_MAKE_TMSF(2, 0, 3, 0), 0), 0u);
    AdvanceTo(1000);
    ASSERT_EQ(mm_test::Received().size(), 1u);
    EXPECT_EQ(mm_test::Received()[0].code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(Status(MCI_STATUS_POSITION), MCI_MAKE_TMSF(3, 0, 0, 0));
    EXPECT_EQ(Play(MCI_FROM | MCI_NOTIFY, MCI_MAKE_TMSF(3, 0, 0, 0), 0), static_cast<DWORD>(MCIERR_HARDWARE));
    EXPECT_EQ(mm_test::Received().size(), 1u);
}

// PREGAP and POSTGAP are silence the files do not hold: the disc made from
// the sheet has them, so the table of contents counts them and they play
// as silence.
TEST_F(MciTest, PregapAndPostgapAreSilenceOnTheDisc) {
    WriteFile(root.File("disc.bin"), Sectors(0, kEnd));
    WriteFile(root.File("disc.cue"), "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                     "    POSTGAP 00:00:20\n  TRACK 02 AUDIO\n    PREGAP 00:01:00\n    INDEX 01 " +
                                         Msf(kT2) + "\n  TRACK 03 AUDIO\n    INDEX 01 " + Msf(kT3) + "\n");
    const std::string wav = root.File("played.wav");
    setenv("TAMBORO_AUDIO", wav.c_str(), 1);
    UseDrive("image:" + root.File("disc.cue"));
    device = Open();
    EXPECT_EQ(Status(MCI_STATUS_POSITION, 2), MCI_MAKE_MSF(0, 5, 20));  // 150 + 150 + 20 + 75
    EXPECT_EQ(Status(MCI_STATUS_LENGTH, 1), MCI_MAKE_MSF(0, 3, 20));
    EXPECT_EQ(Status(MCI_STATUS_LENGTH), MCI_MAKE_MSF(0, 7, 67));  // 497 + 95 frames
    ASSERT_EQ(PlayWhole(*this, kT2 - 10, kT2 + 95 + 10), 0u);
    std::string played = testing_support::ReadFile(wav).substr(44);
    const std::string expected = Sectors(kT2 - 10, kT2) + std::string(95 * 2352, '\0') + Sectors(kT2, kT2 + 10);
    EXPECT_TRUE(played == expected);
}

// Sheets that make no disc: the message names the file at fault.
TEST(ImageLoader, WhatIsNotADiscSaysWhy) {
    testing_support::TempRoot root;
    const std::string d = root.path();
    WriteFile(d + "/disc.bin", Sectors(0, kEnd));
    WriteFile(d + "/48k.wav", Wav(Sectors(0, 20), 48000));
    WriteFile(d + "/mono.wav", Wav(Sectors(0, 20), 44100, 1));
    WriteFile(d + "/24.wav", Wav(Sectors(0, 20), 44100, 2, 24));
    std::filesystem::create_directory(d + "/folder");
    struct Case {
        const char* file;
        std::string text;  // empty: the file is written elsewhere
        std::string message;
    } cases[] = {
        {"missing.cue", "FILE \"gone.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n",
         "the data file " + d + "/gone.bin is missing"},
        {"48k.cue", "FILE \"48k.wav\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n",
         d + "/48k.wav: 48000 Hz, 16-bit, stereo; a disc holds CD audio only (44100 Hz, 16-bit, stereo)"},
        {"mono.cue", "FILE \"mono.wav\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n", d + "/mono.wav: 44100 Hz, 16-bit, mono"},
        {"24.cue", "FILE \"24.wav\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n", d + "/24.wav: 44100 Hz, 24-bit, stereo"},
        {"backwards.cue",
         "FILE \"disc.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:03:00\n TRACK 02 AUDIO\n  INDEX 01 00:01:00\n",
         "backwards.cue: track 2 starts before track 1"},
        {"same.cue", "FILE \"disc.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:01:00\n TRACK 02 AUDIO\n  INDEX 01 00:01:00\n",
         "same.cue: track 2 starts where track 1 starts"},
        {"past.cue", "FILE \"disc.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 10:00:00\n",
         "past.cue: track 2 starts past the end of disc.bin"},
        {"mp3.cue", "FILE \"disc.bin\" MP3\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n", "is of type MP3, which is not read"},
        {"garbage.cue", "this is not a cue sheet\n", "garbage.cue: not a cue sheet"},
        {"index.cue", "FILE \"disc.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00\n",
         "index.cue:3: INDEX without its number and time (MM:SS:FF): \"INDEX 01 00:00\""},
        {"mode.cue", "FILE \"disc.bin\" BINARY\n TRACK 01 VIDEO\n  INDEX 01 00:00:00\n",
         "mode.cue:2: a track mode it does not know"},
        // A misspelt TRACK: its INDEX lines would move the track before.
        {"twice.cue",
         "FILE \"disc.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRAKC 02 AUDIO\n  INDEX 01 00:04:00\n",
         "twice.cue:5: INDEX 01 a second time in track 1: \"INDEX 01 00:04:00\""},
        {"order.cue",
         "FILE \"disc.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n  INDEX 00 00:01:00\n",
         "order.cue:4: INDEX 00 after INDEX 01 in track 1"},
        // A misspelt INDEX: the track has no start.
        {"start.cue",
         "FILE \"disc.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDX 01 00:04:00\n",
         "start.cue:4: track 2 has no INDEX 01"},
        {"early.cue", "FILE \"disc.bin\" BINARY\n  INDEX 01 00:00:00\n TRACK 01 AUDIO\n",
         "early.cue:2: INDEX before the first TRACK"},
        {"many.cue", [] {
             std::string t = "FILE \"disc.bin\" BINARY\n";
             for (int n = 1; n <= 100; ++n)
                 t += " TRACK " + std::to_string(n) + " AUDIO\n  INDEX 01 00:00:" + std::to_string(n % 75) + "\n";
             return t;
         }(), "many.cue:200: more than 99 tracks; a disc holds 99 at most"},
        {"empty.cue", "REM nothing\n", "empty.cue: cannot read the cue sheet"},
        {"nul.cue", std::string("FILE \"disc.bin\" BINARY\n\0\n", 25), "nul.cue: not a cue sheet"},
        {"huge.cue", "REM " + std::string(plat::drives::kMaxSheetBytes, 'x') + "\n", "huge.cue: too large for a cue sheet"},
        {"list.m3u", "01.wav\n02.wav\n", "list.m3u: a playlist is not a disc"},
        {"song.wav", "", "song.wav: an audio file is not a disc"},
        {"folder", "", "folder: a folder is not a disc"},
        {"none.cue", "", "none.cue: no such disc image"},
        {"disc.bin", "", "disc.bin: the data of a disc image"},
        {"flac.toc", "CD_DA\nTRACK AUDIO\nFILE \"a.flac\" 0\n", "a.flac: a TOC file's audio is raw samples or WAVE"},
        {"gone.toc", "CD_DA\nTRACK AUDIO\nAUDIOFILE \"gone.wav\" 0\n",
         "gone.toc:3: the data file " + d + "/gone.wav is missing"},
        {"past.toc", "CD_DA\nTRACK AUDIO\nFILE \"disc.bin\" 0 20:00:00\n", "past.toc:3: the part of disc.bin it names runs past"},
        {"start.toc", "CD_DA\nTRACK AUDIO\nFILE \"disc.bin\" 0 00:01:00\nSTART 00:01:00\n",
         "start.toc:2: track 1 has no length after its pregap"},
        {"word.toc", "CD_DA\nTRACK AUDIO\n\nFROB 3\n", "word.toc:4: \"FROB\", a statement it does not know"},
        {"fifo.toc", "TRACK AUDIO\nFIFO \"/tmp/f\" 1000\n", "fifo.toc:2: FIFO: a TOC file reading from a pipe"},
        {"none.toc", "CD_DA // nothing\n", "none.toc: the TOC file lists no tracks"},
        {"quote.toc", "TRACK AUDIO\nFILE \"disc.bin 0\n", "quote.toc:2: a string without its closing quote"},
        {"many.toc", [] {
             std::string t;
             for (int n = 0; n < 100; ++n) t += "TRACK AUDIO\nFILE \"disc.bin\" 0 00:00:01\n";
             return t;
         }(), "many.toc:199: more than 99 tracks"},
    };
    WriteFile(d + "/a.flac", "fLaC");
    WriteFile(d + "/song.wav", Wav(Sectors(0, 10)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (!c.text.empty()) WriteFile(d + "/" + c.file, c.text);
        std::string error;
        // The message is ours alone: no library prints on the terminal.
        testing::internal::CaptureStderr();
        EXPECT_EQ(plat::drives::LoadDiscImage(d + "/" + c.file, &error), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// A TOC file's silence, PREGAP, START without a time and lengths in
// samples: laid out and played as cdrdao would write them, a track padded
// with silence to a whole sector.
TEST_F(MciTest, ATocFilesSilenceAndSampleLengthsAreCdrdaos) {
    WriteFile(root.File("data.bin"), Sectors(0, 100, true));
    WriteFile(root.File("cut.toc"), "CD_DA\nTRACK AUDIO\nPREGAP 00:00:10\nFILE \"data.bin\" 0 1000\n"
                                    "TRACK AUDIO\nSILENCE 00:00:05\nSTART\nFILE \"data.bin\" 1000 00:01:00\n");
    // Track 1: 10 sectors of pregap, 1000 samples and 176 of padding; track
    // 2: 5 sectors of pregap, 75 of data.
    const std::vector<ToolTrack> expected = {
        {1, kLeadIn + 10, true}, {2, kLeadIn + 12 + 5, true}, {170, kLeadIn + 12 + 80, false}};
    const std::vector<ToolTrack> cdrdao = CdrdaoToc(root.File("cut.toc"));
    if (cdrdao.empty()) GTEST_SKIP() << "cdrdao is not installed (scripts/deps.sh installs it)";
    ASSERT_EQ(cdrdao.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(cdrdao[i].start, expected[i].start) << i;

    const std::string wav = root.File("played.wav");
    setenv("TAMBORO_AUDIO", wav.c_str(), 1);
    UseDrive("image:" + root.File("cut.toc"));
    device = Open();
    ExpectTocAs(*this, expected);
    // A play from track 1 (at its INDEX 01) to the end: as cdrdao's
    // show-data has the disc from there.
    ASSERT_EQ(PlayWhole(*this, 0, 92), 0u);
    const std::string played = testing_support::ReadFile(wav).substr(44);
    const std::string cdrdaoSamples = CdrdaoSamples(root.File("cut.toc"));
    ASSERT_EQ(cdrdaoSamples.size(), 92u * 2352);
    EXPECT_TRUE(played == cdrdaoSamples.substr(10 * 2352)) << "the samples differ from cdrdao's";
    EXPECT_EQ(FirstDifference(played.substr(0, 4000), 0, 1000), "");
    EXPECT_TRUE(played.substr(4000, 176 * 4 + 5 * 2352) == std::string(176 * 4 + 5 * 2352, '\0'));
    EXPECT_EQ(FirstDifference(played.substr(7 * 2352), 1000, 75 * 588), "");
}

// A sheet with a UTF-8 byte-order mark and Windows line ends still reads.
TEST(ImageLoader, AByteOrderMarkAndCrLfLineEnds) {
    testing_support::TempRoot root;
    WriteFile(root.File("disc.bin"), Sectors(0, kEnd));
    // CR LF as written on Windows; CR alone, as old Macintosh programs wrote it.
    for (const char* ends : {"\r\n", "\r"}) {
        SCOPED_TRACE(std::string(ends) == "\r" ? "CR" : "CR LF");
        std::string sheet = "\xEF\xBB\xBF" + OneFileSheet("disc.bin", "BINARY");
        for (size_t at = 0; (at = sheet.find('\n', at)) != std::string::npos; at += std::strlen(ends))
            sheet.replace(at, 1, ends);
        WriteFile(root.File("disc.cue"), sheet);
        std::string error;
        auto image = plat::drives::LoadDiscImage(root.File("disc.cue"), &error);
        ASSERT_NE(image, nullptr) << error;
        EXPECT_EQ(image->DiscToc().Tracks(), 3);
        EXPECT_EQ(image->DiscToc().leadOut, uint32_t(kLeadIn + kEnd));
    }
}

// The message reaches the user: TAMBORO_CDROM with an unusable image stops
// the program naming the missing data file.
TEST_F(MciTest, AMissingDataFileStopsTheProgramNamingIt) {
    WriteFile(root.File("rip.cue"), "FILE \"Track 01.wav\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n");
    UseDrive("image:" + root.File("rip.cue"));
    EXPECT_EXIT(Open(), ::testing::ExitedWithCode(2), "the data file .*Track 01.wav is missing");
}

}  // namespace
}  // namespace drives_test
