// Atoms: case-insensitive names, use counts, integer atoms, and the global
// table apart from the program's own.
#include "kernel_test.h"

namespace kernel_test {
namespace {

// The string is built from the returned length, so a failed lookup that gives 0 comes back as ""
// whatever the buffer holds. At 300 bytes the buffer outgrows the longest accepted name, 255
// characters.
std::string NameOf(ATOM a, bool global = true) {
    char buf[300];
    UINT n = global ? GlobalGetAtomName(a, buf, sizeof buf) : GetAtomName(a, buf, sizeof buf);
    return std::string(buf, n);
}

TEST_F(KernelTest, StringAtomsAreCountedAndFoundWithoutCase) {
    ATOM app = GlobalAddAtom("PROGMAN");
    ASSERT_GE(app, 0xC000);
    EXPECT_EQ(GlobalAddAtom("progman"), app);
    EXPECT_EQ(GlobalFindAtom("ProgMan"), app);
    EXPECT_EQ(NameOf(app), "PROGMAN");  // as first added
    ATOM topic = GlobalAddAtom("Topic");
    EXPECT_NE(topic, app);

    // Two adds in different case left a count of 2, so the name survives this delete and goes with
    // the next. Zero means success here; a refusal hands the atom back.
    EXPECT_EQ(GlobalDeleteAtom(app), 0);  // one use left
    EXPECT_EQ(GlobalFindAtom("PROGMAN"), app);
    EXPECT_EQ(GlobalDeleteAtom(app), 0);
    EXPECT_EQ(GlobalFindAtom("PROGMAN"), 0);
    EXPECT_EQ(NameOf(app), "");
    EXPECT_EQ(GlobalDeleteAtom(app), app);  // gone: refused

    // Room for three characters and the terminator: "Topic" is cut to "Top", and the count leaves
    // the terminator out.
    char small[4];
    EXPECT_EQ(GlobalGetAtomName(topic, small, sizeof small), 3u);
    EXPECT_STREQ(small, "Top");

    EXPECT_EQ(GlobalAddAtom(std::string(256, 'n').c_str()), 0);
    EXPECT_EQ(GlobalAddAtom(""), 0);
    EXPECT_NE(GlobalAddAtom(std::string(255, 'n').c_str()), 0);
}

TEST_F(KernelTest, IntegerAtomsAreTheirOwnValue) {
    EXPECT_EQ(GlobalAddAtom("#123"), 123);
    EXPECT_EQ(GlobalAddAtom(MAKEINTATOM(456)), 456);
    EXPECT_EQ(GlobalFindAtom("#123"), 123);
    EXPECT_EQ(NameOf(123), "#123");
    EXPECT_EQ(GlobalDeleteAtom(123), 0);
    // Zero and 0xC000 lie just outside the integer range on either side; both are refused rather
    // than stored as strings.
    EXPECT_EQ(GlobalAddAtom("#0"), 0);
    EXPECT_EQ(GlobalAddAtom("#49152"), 0);  // 0xC000: not an integer atom
    EXPECT_GE(GlobalAddAtom("#12x"), 0xC000);  // not digits only: a string atom
}

TEST_F(KernelTest, LocalAtomsAreApartFromGlobalOnes) {
    ATOM g = GlobalAddAtom("shared");
    EXPECT_EQ(FindAtom("shared"), 0);
    ATOM l = AddAtom("Mine");
    EXPECT_EQ(FindAtom("MINE"), l);
    EXPECT_EQ(GlobalFindAtom("mine"), 0);
    EXPECT_EQ(NameOf(l, false), "Mine");
    EXPECT_EQ(DeleteAtom(l), 0);
    EXPECT_EQ(FindAtom("Mine"), 0);
    EXPECT_EQ(GlobalFindAtom("shared"), g);
}

}  // namespace
}  // namespace kernel_test
