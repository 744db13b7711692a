// Declared resources: names by number or text without case, and LoadString.
#include <cstring>

#include "kernel_test.h"

namespace kernel_test {
namespace {

// Id 2 is left out on purpose, so that a lookup between two declared ids can be seen to fail.
const ResString kStrings[] = {
    {1, "Error registering window class"},
    {19, "Unable to open the \"tamboro.ini\" file."},
};
// The tests register this table with a count of 2 or of 1, and tell the resulting menus apart by
// their number of items.
const ResMenuItem kMenu[] = {
    {MF_STRING, 101, "&Play"},
    {MF_STRING | MF_END, 113, "E&xit"},
};
// Each character is a pixel, looked up by its key in kPalette: "ab" over "ba" is black, white,
// then white, black.
const char* const kRows[] = {"ab", "ba"};
const ResPaletteEntry kPalette[] = {{'a', RGB(0, 0, 0)}, {'b', RGB(255, 255, 255)}};

TEST_F(KernelTest, LoadStringCopiesAtMostSizeMinusOneCharacters) {
    AddStringTable(kStrings, std::size(kStrings));
    char buf[64];
    EXPECT_EQ(LoadString(HINSTANCE(), 1, buf, sizeof buf), 30);
    EXPECT_STREQ(buf, "Error registering window class");
    // The size counts the terminator: 6 leaves room for the five letters of "Error", and the
    // result counts only those letters.
    EXPECT_EQ(LoadString(HINSTANCE(), 1, buf, 6), 5);
    EXPECT_STREQ(buf, "Error");
    // Old text in the buffer shows that a missing id empties it and does not merely return 0.
    std::strcpy(buf, "stale");
    EXPECT_EQ(LoadString(HINSTANCE(), 2, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(LoadString(HINSTANCE(), 19, buf, 0), 0);
}

TEST_F(KernelTest, ResourcesAreFoundByNumberOrByTextWithoutCase) {
    AddMenuResource("CDPLAY", kMenu, std::size(kMenu));
    AddMenuResource(MAKEINTRESOURCE(112), kMenu, 1);
    const ResPicture picture{2, 2, kRows, kPalette, std::size(kPalette)};
    AddBitmapResource("Face", picture);
    AddIconResource(MAKEINTRESOURCE(7), picture);

    const plat::MenuResource* menu = plat::FindMenuResource("cdplay");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->items.size(), 2u);
    EXPECT_EQ(menu->items[1].id, 113u);
    ASSERT_NE(plat::FindMenuResource("#112"), nullptr);
    EXPECT_EQ(plat::FindMenuResource("#112")->items.size(), 1u);
    EXPECT_EQ(plat::FindMenuResource(MAKEINTRESOURCE(113)), nullptr);
    EXPECT_EQ(plat::FindBitmapResource("FACE")->width, 2);
    EXPECT_EQ(plat::FindBitmapResource("Faces"), nullptr);
    EXPECT_NE(plat::FindIconResource(MAKEINTRESOURCE(7)), nullptr);
    EXPECT_EQ(plat::FindIconResource("Face"), nullptr);  // icons apart from bitmaps

    EXPECT_TRUE(plat::SameResourceName("CdPlay", "CDPLAY"));
    EXPECT_TRUE(plat::SameResourceName(MAKEINTRESOURCE(112), "#112"));
    EXPECT_FALSE(plat::SameResourceName(MAKEINTRESOURCE(112), MAKEINTRESOURCE(113)));
    // Only a leading # makes text a number; "112" alone is an ordinary name.
    EXPECT_FALSE(plat::SameResourceName("112", MAKEINTRESOURCE(112)));

    // Declared again: the later one counts, at the same address.
    AddMenuResource("cdplay", kMenu, 1);
    // The pointer taken before the second declaration must stay valid, while its item count drops
    // from 2 to 1.
    EXPECT_EQ(plat::FindMenuResource("CDPLAY"), menu);
    EXPECT_EQ(menu->items.size(), 1u);
}

}  // namespace
}  // namespace kernel_test
