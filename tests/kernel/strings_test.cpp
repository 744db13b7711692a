// wsprintf with the 16-bit rules, and the lstr* and Ansi* helpers.
#include <cstring>
#include <functional>

#include "kernel_test.h"

namespace kernel_test {
namespace {

struct Format {
    const char* expected;
    std::function<int(char*)> print;
};

#define CASE(expected, ...) Format{expected, [](char* b) { return wsprintf(b, __VA_ARGS__); }}

TEST_F(KernelTest, WsprintfFollowsTheSixteenBitFormatRules) {
    const std::vector<Format> cases = {
        CASE("5", "%d", 5),
        CASE("-5", "%d", -5),
        CASE("-25536", "%d", 40000),  // a 16-bit int
        CASE("65535", "%u", -1),
        CASE("ffff", "%x", -1),
        CASE("ABC", "%X", 0xABC),
        CASE("0xff", "%#x", 255),
        CASE("100000", "%ld", 100000),
        CASE("-100000", "%li", -100000),
        CASE("4294967295", "%lu", -1),
        CASE("12345678", "%lx", 0x12345678),
        CASE("   42|", "%5d|", 42),
        CASE("42   |", "%-5d|", 42),
        CASE("00042", "%05d", 42),
        CASE("-0042", "%05d", -42),
        CASE(" 1", "%2d", 1),  // a track key
        CASE("12", "%2d", 12),
        CASE("05", "%02d", 5),  // a program entry
        CASE("007", "%.3d", 7),
        CASE("(12) - ", "(%2d) - ", 12),
        CASE("A", "%c", 'A'),
        CASE("50%", "%d%%", 50),
        CASE("abc", "%s", "abc"),
        CASE("[       abc]", "[%10s]", "abc"),
        CASE("[abc       ]", "[%-10s]", "abc"),
        CASE("ab", "%.2s", "abcdef"),
        CASE("(null)", "%s", static_cast<const char*>(nullptr)),
        CASE("[CreateGroup(Tamboro)]", "[CreateGroup(%s)]", "Tamboro"),
        CASE("%q", "%q"),
        CASE("end%", "end%"),
    };
    for (const auto& c : cases) {
        char buf[64];
        std::memset(buf, 'x', sizeof buf);
        int n = c.print(buf);
        EXPECT_STREQ(buf, c.expected);
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected))) << c.expected;
    }
}

TEST_F(KernelTest, WsprintfWritesAtMost1024Characters) {
    std::string big(3000, 'z');
    std::vector<char> buf(4000, 'x');
    EXPECT_EQ(wsprintf(buf.data(), "%s", big.c_str()), 1024);
    EXPECT_EQ(std::strlen(buf.data()), 1024u);
}

TEST_F(KernelTest, StringHelpers) {
    char buf[16];
    EXPECT_STREQ(lstrcpyn(buf, "Abbey Road", 6), "Abbey");
    EXPECT_STREQ(lstrcpyn(buf, "ab", 16), "ab");
    EXPECT_STREQ(lstrcat(lstrcpy(buf, "C:\\"), "TAMBORO"), "C:\\TAMBORO");
    EXPECT_EQ(lstrlen(buf), 10);
    EXPECT_EQ(lstrlen(nullptr), 0);
    EXPECT_EQ(lstrcmp("abc", "abc"), 0);
    EXPECT_LT(lstrcmp("abc", "abd"), 0);
    EXPECT_GT(lstrcmp("abcd", "abc"), 0);
    EXPECT_EQ(lstrcmpi("Tamboro.INI", "tamboro.ini"), 0);
    EXPECT_LT(lstrcmpi("apple", "BANANA"), 0);

    char text[] = "caf\xe9 \xfe x\xf7";
    EXPECT_STREQ(AnsiUpper(text), "CAF\xc9 \xde X\xf7");  // the division sign has no case
    EXPECT_STREQ(AnsiLower(text), "caf\xe9 \xfe x\xf7");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(AnsiUpper(reinterpret_cast<LPSTR>(uintptr_t('q')))), uintptr_t('Q'));
}

}  // namespace
}  // namespace kernel_test
