// WinHelp over help files that cannot be shown: missing, empty, binary,
// cut off; each opens the viewer on a page saying what is wrong and
// answers FALSE, while a file cut off after a topic still shows it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "json_lite.h"
#include "kernel/kernel.h"
#include "test_support.h"
#include "user/user.h"

namespace {

const char kGood[] =
    ".title Mine\n"
    ".topic START Start here\n"
    "First line joined to the second. See {the other|OTHER}.\n"
    "\n"
    ".topic OTHER The other page\n"
    "Text of the other page.\n";

struct FileCase {
    const char* name;
    bool write;          // false: no such file
    std::string bytes;
    BOOL answer;
    const char* topic;   // the topic the viewer shows
};

std::ostream& operator<<(std::ostream& o, const FileCase& c) { return o << c.name; }

std::string Good() { return kGood; }

std::string Binary() {
    // The start of a compiled help file, and bytes of every value.
    std::string b("\x3F\x5F\x03\x00\x10\x00\x00\x00", 8);
    for (int i = 0; i < 512; ++i) b += char((i * 37) & 0xFF);
    return b;
}

std::string ControlNoise() {
    // No NUL, but mostly control characters, with a topic line inside.
    std::string b;
    for (int i = 0; i < 200; ++i) b += char(1 + i % 8);
    return b + "\n.topic X Looks like one\n" + b;
}

const json_lite::Value* Page(const std::vector<json_lite::Value>& dump) {
    for (const auto& w : dump)
        if (w["class"].s == "TamboroHelpPage") return &w;
    return nullptr;
}

}  // namespace

TEST(HelpFiles, WhatCannotBeShownIsSaidAndAnsweredFalse) {
    testing_support::TempRoot root;
    plat::host::StartHeadless();
    const std::string good = Good();
    const FileCase cases[] = {
        {"missing", false, "", FALSE, "NOFILE"},
        {"empty", true, "", FALSE, "NOTHELP"},
        {"blank lines", true, "\n\r\n   \n", FALSE, "NOTHELP"},
        {"binary", true, Binary(), FALSE, "NOTHELP"},
        {"a NUL in text", true, good.substr(0, 40) + std::string(1, '\0') + good.substr(40), FALSE, "NOTHELP"},
        {"control characters", true, ControlNoise(), FALSE, "NOTHELP"},
        {"cut before its first topic", true, good.substr(0, good.find(".topic") + 4), FALSE, "NOTHELP"},
        {"cut inside the first topic", true, good.substr(0, good.find("See {the")), TRUE, "START"},
        {"cut inside a link", true, good.substr(0, good.find("other|") + 3), TRUE, "START"},
        {"cut inside the second topic", true, good.substr(0, good.size() - 8), TRUE, "START"},
        {"whole", true, good, TRUE, "START"},
        {"whole with DOS line ends and end mark", true,
         [&] {
             std::string d;
             for (char ch : good) d += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
             return d + "\x1A";
         }(),
         TRUE, "START"},
    };
    int n = 0;
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c);
        // A new name each time: the viewer keeps a file it has loaded.
        std::string name = "CASE" + std::to_string(n++) + ".HLP";
        if (c.write) testing_support::WriteFile(plat::WindowsDirHost() + "/" + name, c.bytes);
        EXPECT_EQ(WinHelp(HWND(), name.c_str(), HELP_CONTENTS, 0), c.answer);
        plat::host::RunUntilIdle();
        HWND frame = FindWindow("MS_WINHELP", nullptr);
        ASSERT_TRUE(frame) << "the viewer opens to say it";
        EXPECT_TRUE(IsWindowVisible(frame));
        auto dump = json_lite::ParseLines(plat::user::DumpWindows());
        const json_lite::Value* page = Page(dump);
        ASSERT_TRUE(page);
        EXPECT_EQ((*page)["topic"].s, c.topic);
        EXPECT_EQ((*page)["helpFile"].s, name);
        char caption[64];
        GetWindowText(frame, caption, sizeof caption);
        EXPECT_STREQ(caption, c.answer ? "Mine" : "Help");
        // Asked again, the same answer: a bad file is not kept as loaded.
        EXPECT_EQ(WinHelp(HWND(), name.c_str(), HELP_CONTEXT, 1), c.answer);
    }
    // The page says what is wrong, in words.
    testing_support::WriteFile(plat::WindowsDirHost() + "/BAD.HLP", Binary());
    WinHelp(HWND(), "bad.hlp", HELP_CONTENTS, 0);
    plat::host::RunUntilIdle();
    plat::host::Screenshot(testing_support::ScreenshotPath("help_not_a_help_file.png"));
    auto dump = json_lite::ParseLines(plat::user::DumpWindows());
    EXPECT_EQ((*Page(dump))["title"].s, "Not a help file");
    WinHelp(HWND(), nullptr, HELP_QUIT, 0);
    plat::host::RunUntilIdle();
    EXPECT_FALSE(FindWindow("MS_WINHELP", nullptr));
}
