// Program Manager's items show the icon of the program they start: AddItem
// names the program file and the icon's index, the icon is read from that
// file with ExtractIcon and written into the icon theme under
// $XDG_DATA_HOME, and the item's desktop entry names it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gdi/gdi.h"
#include "host/host.h"
#include "kernel/kernel.h"
#include "shell/desktop_entries.h"
#include "test_support.h"

using testing_support::ReadFile;
using testing_support::TempRoot;
using testing_support::WriteFile;
namespace fs = std::filesystem;

namespace {

const std::string kPlayer = std::string(TAMBORO_BUILD_DIR) + "/player/tamboro";
const char* const kSizes[] = {"16", "22", "24", "32", "48", "64", "128", "256"};

struct Desktop {
    TempRoot root;
    std::string data = root.File("data");
    Desktop() {
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        setenv("XDG_CONFIG_HOME", root.File("config").c_str(), 1);
    }
    std::string Icon(const std::string& name, const std::string& size = "32") const {
        return data + "/icons/hicolor/" + size + "x" + size + "/apps/" + name + ".png";
    }
    std::string Entry(const std::string& name) const { return data + "/applications/" + name + ".desktop"; }
};

bool Progman(const std::string& commands) {
    std::string group;
    return plat::shell::ExecuteProgmanCommands(commands, &group);
}

plat::gdi::Surface Png(const std::string& path) {
    plat::gdi::Surface s;
    std::string error;
    EXPECT_TRUE(plat::host::ReadPng(path, &s, &error)) << error;
    return s;
}

TEST(ProgramManagerIcons, AnItemShowsTheIconOfItsProgram) {
    Desktop d;
    const std::string player = plat::DosPath(kPlayer);
    ASSERT_FALSE(player.empty());
    ASSERT_TRUE(Progman("[CreateGroup(Tamboro)][AddItem(" + player + ",Tamboro)]"));
    const std::string entry = ReadFile(d.Entry("tamboro-tamboro--tamboro"));
    EXPECT_NE(entry.find("\nIcon=tamboro-tamboro--tamboro\n"), std::string::npos) << entry;
    for (const char* size : kSizes) EXPECT_TRUE(fs::exists(d.Icon("tamboro-tamboro--tamboro", size))) << size;

    // The picture is the player's own, as the build drew it for the theme
    // from the icon resource (read here through the program file instead).
    plat::gdi::Surface got = Png(d.Icon("tamboro-tamboro--tamboro", "256"));
    plat::gdi::Surface want =
        Png(std::string(TAMBORO_BUILD_DIR) + "/dist/share/icons/hicolor/256x256/apps/tamboro.png");
    EXPECT_EQ(got.width, 256);
    EXPECT_TRUE(got.pixels == want.pixels);

    // Deleting the item takes its icons too.
    ASSERT_TRUE(Progman("[ShowGroup(Tamboro)][DeleteItem(Tamboro)]"));
    for (const char* size : kSizes) EXPECT_FALSE(fs::exists(d.Icon("tamboro-tamboro--tamboro", size))) << size;
}

// A file that carries no such icon leaves the item without one (the
// desktop shows its own); the item itself is made as ever.
TEST(ProgramManagerIcons, NoIconWhereTheFileHasNone) {
    Desktop d;
    WriteFile(d.root.File("notes.txt"), "no program\n");
    // The player cut short: its section table is gone.
    std::string head = ReadFile(kPlayer).substr(0, 64 * 1024);
    WriteFile(d.root.File("short.exe"), head);
    const std::string player = plat::DosPath(kPlayer);
    struct {
        const char* name;
        std::string command;
    } cases[] = {
        {"second", "[AddItem(" + player + ",Second," + player + ",1)]"},
        {"shell", "[AddItem(" + plat::DosPath("/bin/sh") + ",Shell)]"},
        {"text", "[AddItem(" + player + ",Text," + plat::DosPath(d.root.File("notes.txt")) + ",0)]"},
        {"cut", "[AddItem(" + player + ",Cut," + plat::DosPath(d.root.File("short.exe")) + ")]"},
        {"badindex", "[AddItem(" + player + ",BadIndex," + player + ",first)]"},
    };
    ASSERT_TRUE(Progman("[CreateGroup(G)]"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Progman("[ShowGroup(G)]" + c.command));
        const std::string entry = ReadFile(d.Entry(std::string("tamboro-g--") + c.name));
        EXPECT_NE(entry.find("\nExec="), std::string::npos) << entry;
        EXPECT_EQ(entry.find("\nIcon="), std::string::npos) << entry;
        EXPECT_FALSE(fs::exists(d.Icon(std::string("tamboro-g--") + c.name)));
    }
    // The player's table spoiled: a count past what the section holds, an
    // icon larger than any icon. Nothing is read, nothing is made of it.
    std::string bytes = ReadFile(kPlayer);
    const size_t table = bytes.find(std::string("TICN\x01\0\0\0\x20\0\0\0\x20\0\0\0", 16));
    ASSERT_NE(table, std::string::npos);
    std::string many = bytes, wide = bytes;
    many.replace(table + 4, 4, "\xff\xff\xff\x7f");
    wide.replace(table + 8, 4, std::string("\0\0\x01\0", 4));
    WriteFile(d.root.File("many.exe"), many);
    WriteFile(d.root.File("wide.exe"), wide);
    for (const char* file : {"many.exe", "wide.exe"}) {
        SCOPED_TRACE(file);
        const std::string dos = plat::DosPath(d.root.File(file));
        EXPECT_EQ(uint16_t(ExtractIcon(HINSTANCE(), dos.c_str(), UINT(-1))), 0);
        EXPECT_EQ(uint16_t(ExtractIcon(HINSTANCE(), dos.c_str(), 0)), 0);
    }

    // How many icons each file holds.
    EXPECT_EQ(uint16_t(ExtractIcon(HINSTANCE(), player.c_str(), UINT(-1))), 1);
    EXPECT_EQ(uint16_t(ExtractIcon(HINSTANCE(), plat::DosPath("/bin/sh").c_str(), UINT(-1))), 0);
}

}  // namespace
