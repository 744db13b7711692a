// wsprintf with the 16-bit rules, the lstr* and Ansi* helpers, and the
// code page of the programs' text against the C library's own table.
#include <iconv.h>

#include <cstring>
#include <functional>

#include "kernel_test.h"

namespace kernel_test {
namespace {

// One row of the table: the call is kept as a function because a variadic argument list cannot
// itself be stored.
struct Format {
    const char* expected;
    std::function<int(char*)> print;
};

// The lambda captures nothing, so the arguments must be constants or literals, not locals of the
// test.
#define CASE(expected, ...) Format{expected, [](char* b) { return wsprintf(b, __VA_ARGS__); }}

TEST_F(KernelTest, WsprintfFollowsTheSixteenBitFormatRules) {
    // Without l an integer argument is cut to its low 16 bits: 40000 is read as 40000 - 65536 =
    // -25536, and -1 under %u as 65535. With l all 32 bits count, so 100000 stays whole. An
    // unknown conversion or a lone % at the end is copied as it stands.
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
        // The filler leaves no zero byte behind, so a missing terminator makes the comparison
        // fail.
        std::memset(buf, 'x', sizeof buf);
        int n = c.print(buf);
        EXPECT_STREQ(buf, c.expected);
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected))) << c.expected;
    }
}

TEST_F(KernelTest, WsprintfWritesAtMost1024Characters) {
    std::string big(3000, 'z');
    // The buffer could hold all 3000 characters, so ignoring the limit would show as a longer
    // string and not as an overrun.
    std::vector<char> buf(4000, 'x');
    EXPECT_EQ(wsprintf(buf.data(), "%s", big.c_str()), 1024);
    EXPECT_EQ(std::strlen(buf.data()), 1024u);
}

TEST_F(KernelTest, StringHelpers) {
    char buf[16];
    EXPECT_STREQ(lstrcpyn(buf, "Abbey Road", 6), "Abbey");
    EXPECT_STREQ(lstrcpyn(buf, "ab", 16), "ab");
    // Both calls return their destination, which is what lets them be nested.
    EXPECT_STREQ(lstrcat(lstrcpy(buf, "C:\\"), "TAMBORO"), "C:\\TAMBORO");
    EXPECT_EQ(lstrlen(buf), 10);
    EXPECT_EQ(lstrlen(nullptr), 0);
    EXPECT_EQ(lstrcmp("abc", "abc"), 0);
    EXPECT_LT(lstrcmp("abc", "abd"), 0);
    EXPECT_GT(lstrcmp("abcd", "abc"), 0);
    EXPECT_EQ(lstrcmpi("Tamboro.INI", "tamboro.ini"), 0);
    // In plain byte order 'a' (0x61) comes after 'B' (0x42), so a negative result shows that case
    // is folded before ordering.
    EXPECT_LT(lstrcmpi("apple", "BANANA"), 0);

    // A writable array, because the conversion happens in place.
    char text[] = "caf\xe9 \xfe x\xf7";
    EXPECT_STREQ(AnsiUpper(text), "CAF\xc9 \xde X\xf7");  // the division sign has no case
    EXPECT_STREQ(AnsiLower(text), "caf\xe9 \xfe x\xf7");
    // A value this small is the character itself and not an address: it is converted and handed
    // back in the pointer, with nothing dereferenced.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(AnsiUpper(reinterpret_cast<LPSTR>(uintptr_t('q')))), uintptr_t('Q'));
}

// The C library's CP1252 is the reference; the five bytes it leaves
// undefined stand for the control characters of the same number.
TEST_F(KernelTest, TheCodePageIsCp1252BothWays) {
    iconv_t cd = iconv_open("UTF-8", "CP1252");
    ASSERT_NE(cd, (iconv_t)-1) << "the C library has no CP1252";
    // Zero is left out because Utf8CharToAnsi answers 0 for a character it cannot convert.
    for (int b = 1; b < 256; ++b) {
        std::string ansi(1, char(b));
        char in[1] = {char(b)}, out[8];
        char* ip = in;
        char* op = out;
        size_t il = 1, ol = sizeof out;
        std::string expected;
        if (iconv(cd, &ip, &il, &op, &ol) != (size_t)-1) {
            // iconv lowers ol by what it wrote: 0x80 becomes the three bytes E2 82 AC, ol falls
            // from 8 to 5, and 8 - 5 = 3 are kept.
            expected.assign(out, sizeof out - ol);
        } else {
            // The undefined bytes all lie between 0x80 and 0x9F, where the UTF-8 form is C2
            // followed by the byte itself: 0x81 gives C2 81.
            expected = {char(0xC2), char(b)};
            // The descriptor serves every byte, so its state is reset after a failure.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        std::string utf8 = plat::kernel::AnsiToUtf8(ansi);
        EXPECT_EQ(utf8, expected) << std::hex << b;
        std::string back;
        EXPECT_TRUE(plat::kernel::Utf8ToAnsi(utf8, &back)) << std::hex << b;
        EXPECT_EQ(back, ansi) << std::hex << b;
        size_t used = 0;
        // Without the cast, bytes from 0x80 up would compare as negative numbers where char is
        // signed.
        EXPECT_EQ((unsigned char)plat::kernel::Utf8CharToAnsi(utf8.c_str(), &used), b);
        EXPECT_EQ(used, utf8.size());
    }
    iconv_close(cd);
    // What the code page cannot show, and what is no UTF-8: refused, and a
    // host name of that kind stays as its bytes.
    for (const char* text : {"\xE6\x97\xA5", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "caf\xE9", "\xF0\x9F\x8E\xB5"}) {
        std::string ansi = "untouched";
        // C3 alone is cut short, C0 AF is an overlong form and ED A0 80 a surrogate; a refusal
        // must also leave the output as it was.
        EXPECT_FALSE(plat::kernel::Utf8ToAnsi(text, &ansi)) << text;
        EXPECT_EQ(ansi, "untouched");
        EXPECT_EQ(plat::kernel::HostNameToAnsi(text), text);
    }
    EXPECT_EQ(plat::kernel::HostNameToAnsi("Caf\xC3\xA9 \xE2\x82\xAC"), "Caf\xE9 \x80");
    size_t used = 0;
    // The x after the three-byte character shows that the step ends exactly at the next one.
    EXPECT_EQ(plat::kernel::Utf8CharToAnsi("\xE6\x97\xA5x", &used), 0);
    EXPECT_EQ(used, 3u) << "a character the code page lacks is stepped over whole";
}

}  // namespace
}  // namespace kernel_test
