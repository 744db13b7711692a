// Hand-written settings files, odd ones included, read through the
// profile functions.
#include "kernel_test.h"

namespace kernel_test {
namespace {

using testing_support::WriteFile;

// Settings files are written byte for byte and then queried through the profile functions, so
// parsing is tested apart from the code that writes such files. The first test runs a table of
// file contents, each with one lookup made twice, as text and as a number. The second holds one
// very long value and reads it with buffers of several sizes.
struct FileCase {
    const char* what;
    // A std::string built with an explicit length keeps the bytes after a zero; from a plain
    // literal the content would end at the first one.
    std::string content;
    const char* section;
    const char* key;
    std::string expected;  // GetPrivateProfileString with default "DEF"
    // The default comes back for a missing key and also for an empty value, while text without
    // leading digits gives 0: "k=" reads 77, "k=abc" reads 0.
    UINT number;           // GetPrivateProfileInt with default 77
};

TEST_F(KernelTest, HandWrittenFilesReadAsTheInterfaceReadsThem) {
    const std::string longValue(70000, 'L');
    // In the wrapping case the number keeps its low 16 bits: 70000 - 65536 = 4464.
    const std::vector<FileCase> cases = {
        {"plain", "[S]\r\nk=5\r\n", "S", "k", "5", 5},
        {"blanks around key and value", "[S]\r\n  k \t=  12  \r\n", "S", "k", "12", 12},
        {"section name in other case and blanks", "[ Options ]\r\nUseScreen=1\r\n", "OPTIONS", "usescreen", "1", 1},
        {"missing key", "[S]\r\nother=1\r\n", "S", "k", "DEF", 77},
        {"missing section", "[T]\r\nk=1\r\n", "S", "k", "DEF", 77},
        {"empty file", "", "S", "k", "DEF", 77},
        {"empty value gives the default number", "[S]\r\nk=\r\n", "S", "k", "", 77},
        {"leading digits", "[S]\r\nk=12abc\r\n", "S", "k", "12abc", 12},
        {"no digits", "[S]\r\nk=abc\r\n", "S", "k", "abc", 0},
        {"out of 16-bit range wraps", "[S]\r\nk=70000\r\n", "S", "k", "70000", 70000 & 0xFFFF},
        {"negative", "[S]\r\nk=-5\r\n", "S", "k", "-5", static_cast<UINT>(-5)},
        {"a line without '=' is no entry", "[S]\r\nk\r\nk2=3\r\n", "S", "k", "DEF", 77},
        {"first of duplicate keys", "[S]\r\nk=1\r\nK=2\r\n", "S", "k", "1", 1},
        {"first of duplicate sections", "[S]\r\nk=1\r\n[s]\r\nk=2\r\nj=3\r\n", "S", "k", "1", 1},
        {"a later duplicate section is not searched", "[S]\r\nk=1\r\n[s]\r\nj=3\r\n", "S", "j", "DEF", 77},
        {"no final line end", "[S]\r\nk=last", "S", "k", "last", 0},
        {"LF line ends", "[S]\nk=4\n", "S", "k", "4", 4},
        {"CR line ends", "[S]\rk=6\r", "S", "k", "6", 6},
        {"header not at the start of its line", "[S]\r\nk=1\r\n [T]\r\nj=2\r\n", "S", "j", "2", 2},
        {"header without ']'", "[S\r\nk=8\r\n", "S", "k", "8", 8},
        {"comment line", "[S]\r\n;k=1\r\n", "S", "k", "DEF", 77},
        {"entries before any section", "k=1\r\n[S]\r\n", "S", "k", "DEF", 77},
        {"binary bytes around", std::string("[S]\r\n\x01\x02\xff=\xfe\r\n\x00\x00\r\nk=9\r\n", 21), "S", "k", "9", 9},
        {"a zero byte ends the value", std::string("[S]\r\nk=ab\0cd\r\n", 14), "S", "k", "ab", 0},
        {"a byte-order mark", "\xEF\xBB\xBF[S]\r\nk=5\r\n", "S", "k", "5", 5},
        {"a 70000-byte line before", "[S]\r\nlong=" + longValue + "\r\nk=3\r\n", "S", "k", "3", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(WinFile("case.ini"), c.content);
        WritePrivateProfileString(nullptr, nullptr, nullptr, "case.ini");  // not the previous case's parse
        EXPECT_EQ(Get(c.section, c.key, "DEF", "case.ini"), c.expected);
        // No case stores 77, so that result can only be the default.
        EXPECT_EQ(GetPrivateProfileInt(c.section, c.key, 77, "case.ini"), c.number);
    }
}

TEST_F(KernelTest, LongValuesAreCutToTheBuffer) {
    const std::string longValue(70000, 'L');
    WriteFile(WinFile("tamboro.ini"), "[S]\r\nlong=" + longValue + "\r\n");
    // Room for 35 characters and the closing zero, which the returned count leaves out.
    char buf[36];
    EXPECT_EQ(GetPrivateProfileString("S", "long", "", buf, sizeof buf, "tamboro.ini"), 35);
    EXPECT_EQ(std::string(buf), std::string(35, 'L'));
    // The default is cut like a stored value: size 6 leaves five characters and the zero.
    EXPECT_EQ(GetPrivateProfileString("S", "missing", "a default too long", buf, 6, "tamboro.ini"), 5);
    EXPECT_STREQ(buf, "a def");
    EXPECT_EQ(GetPrivateProfileString("S", "long", "", buf, 1, "tamboro.ini"), 0);
    EXPECT_STREQ(buf, "");
    // The earlier short reads must not have shortened the stored value.
    EXPECT_EQ(Get("S", "long", "", "tamboro.ini", 80000), longValue);
}

}  // namespace
}  // namespace kernel_test
