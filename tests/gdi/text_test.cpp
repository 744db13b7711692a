// Fonts and text: the height rule, where text lands, DrawText's layout
// flags and access-letter underlines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "canvas.h"

namespace {

using namespace gditest;

// A positive height sets the whole cell and a negative one the character height without the
// internal leading. The caller has to delete the font; TextCanvas does so for the one it is given.
HFONT Font(int height, int weight = FW_BOLD, BYTE italic = 0, BYTE underline = 0) {
    return CreateFont(height, 0, 0, 0, weight, italic, underline, 0, ANSI_CHARSET, 0, 0,
                      PROOF_QUALITY, 0, nullptr);
}

// A canvas with a font selected (deleted at the end).
struct TextCanvas : Canvas {
    HFONT font;
    HGDIOBJ old;
    TEXTMETRIC tm{};
    // The Canvas base is built first, so dc exists when the font is selected. The metrics are read
    // after that and describe this font, not the DC's default.
    explicit TextCanvas(HFONT f, int w = 240, int h = 120) : Canvas(w, h), font(f) {
        old = SelectObject(dc, font);
        GetTextMetrics(dc, &tm);
    }
    // This runs before the base's destructor, so dc is still there to take the old font back.
    ~TextCanvas() {
        SelectObject(dc, old);
        DeleteObject(font);
    }
    // GetTextExtent packs the width into the low word and the height into the high word.
    int Width(const char* s) { return LOWORD(GetTextExtent(dc, s, int(std::strlen(s)))); }
};

struct HeightCase {
    int height;
    int weight;
};

// googletest finds this by argument lookup and prints a failing case as, say, 17/700 instead of
// raw bytes.
void PrintTo(const HeightCase& c, std::ostream* os) { *os << c.height << "/" << c.weight; }

class HeightRule : public ::testing::TestWithParam<HeightCase> {};

TEST_P(HeightRule, PositiveIsTheCellNegativeIsTheCharacterHeight) {
    auto [height, weight] = GetParam();
    TextCanvas c(Font(height, weight));
    EXPECT_EQ(c.tm.tmAscent + c.tm.tmDescent, c.tm.tmHeight);
    if (height > 0) {
        // A height of 17 must give a cell of exactly 17, while -12 gives a taller cell in which 12
        // is left once the internal leading is taken off.
        EXPECT_EQ(c.tm.tmHeight, height);
    } else {
        EXPECT_EQ(c.tm.tmHeight - c.tm.tmInternalLeading, -height);
    }
    EXPECT_GT(c.tm.tmInternalLeading, 0);
    EXPECT_EQ(c.tm.tmWeight, weight);
    EXPECT_EQ(HIWORD(GetTextExtent(c.dc, "Xy", 2)), c.tm.tmHeight);
    // The glyphs fit their cell: nothing drawn outside it.
    SetBkMode(c.dc, TRANSPARENT);
    // An accented capital reaches high in the cell and the letters after it hang below the
    // baseline, so both edges are tried. The g after the hex escape is no hex digit, so it starts
    // a new character.
    TextOut(c.dc, 10, 10, "\xc9gjpqy|", 7);
    RECT ink = c.Box(kBlack);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 10 + c.tm.tmHeight);
}

INSTANTIATE_TEST_SUITE_P(Table, HeightRule,
                         ::testing::Values(HeightCase{17, FW_BOLD}, HeightCase{-12, FW_BOLD},
                                           HeightCase{-10, FW_BOLD}, HeightCase{12, FW_NORMAL},
                                           HeightCase{-16, FW_NORMAL}, HeightCase{30, FW_BOLD},
                                           HeightCase{-30, FW_NORMAL}),
                         [](const auto& info) {
                             // googletest allows letters, digits and underscores in these names,
                             // so the sign is spelt out: -12 in bold becomes minus12_w700.
                             int h = info.param.height;
                             return std::string(h < 0 ? "minus" : "plus") +
                                    std::to_string(h < 0 ? -h : h) + "_w" +
                                    std::to_string(info.param.weight);
                         });

TEST(Text, StockFontsHaveTheirCells) {
    Canvas c;
    TEXTMETRIC tm;
    GetTextMetrics(c.dc, &tm);  // a new DC has the system font
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    SelectObject(c.dc, GetStockObject(ANSI_VAR_FONT));
    GetTextMetrics(c.dc, &tm);
    EXPECT_EQ(tm.tmHeight, 12);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    char face[40];
    EXPECT_GT(GetTextFace(c.dc, sizeof face, face), 0);
    EXPECT_STREQ(face, "DejaVu Sans");
}

TEST(Text, TextOutPutsTheCellTopLeftAtThePointAndFillsItOpaque) {
    TextCanvas c(Font(-12));
    // The measured advance is also the width of the opaque cell, which the check of cell.right
    // relies on.
    int w = c.Width("H");
    TextOut(c.dc, 20, 10, "H", 1);
    // Opaque: the cell box in the background colour, the ink in the text colour.
    RECT cell = c.Box(kWhite);
    EXPECT_EQ(cell.left, 20);
    EXPECT_EQ(cell.top, 10);
    EXPECT_EQ(cell.right, 20 + w);
    EXPECT_EQ(cell.bottom, 10 + c.tm.tmHeight);
    RECT ink = c.Box(kBlack);
    EXPECT_GE(ink.left, 20);
    EXPECT_LE(ink.left, 22);
    EXPECT_EQ(ink.bottom, 10 + c.tm.tmAscent);  // H stands on the baseline
    EXPECT_GE(ink.top, 10 + c.tm.tmInternalLeading - 1);
    // Because the ink ends at the baseline, this asks for an H at least 7 rows high. The check
    // before it keeps the top from rising more than one row into the internal leading.
    EXPECT_LE(ink.top, 10 + c.tm.tmAscent - 7);

    c.Clear();
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, RGB(255, 0, 0));
    TextOut(c.dc, 20, 10, "H", 1);
    EXPECT_EQ(c.Count(kWhite), 0);
    // The background mode must not move the text: the baseline is where it was in the opaque run.
    EXPECT_EQ(c.Box(0xFF0000).bottom, ink.bottom);
}

TEST(Text, BoldIsWiderAndItalicAndUnderlineChangeTheInk) {
    TextCanvas bold(Font(-12, FW_BOLD)), normal(Font(-12, FW_NORMAL));
    EXPECT_GT(bold.Width("Fast Foward 00:00"), normal.Width("Fast Foward 00:00"));

    TextCanvas plain(Font(-20, FW_NORMAL)), slanted(Font(-20, FW_NORMAL, 1)),
        lined(Font(-20, FW_NORMAL, 0, 1));
    EXPECT_TRUE(slanted.tm.tmItalic);
    for (TextCanvas* t : {&plain, &slanted, &lined}) TextOut(t->dc, 10, 10, "l", 1);
    // The same letter at the same place on canvases of equal size, so any difference in the pixels
    // comes from the slant.
    EXPECT_NE(plain.surface.pixels, slanted.surface.pixels);
    // The underline runs the whole advance below the baseline.
    int below = lined.Count(kBlack, RECT{0, 10 + lined.tm.tmAscent, 240, 120});
    // An l has nothing below the baseline, as the plain canvas confirms with 0, so the black
    // counted here is the underline. It must have at least one pixel per column of the advance.
    EXPECT_GE(below, lined.Width("l"));
    EXPECT_EQ(plain.Count(kBlack, RECT{0, 10 + plain.tm.tmAscent, 240, 120}), 0);
}

TEST(Text, AnsiBytesAreTheirCodePagesCharacters) {
    TextCanvas a(Font(-16)), b(Font(-16)), missing(Font(-16));
    TextOut(a.dc, 10, 10, "\xe9", 1);  // e acute
    TextOut(b.dc, 10, 10, "e", 1);
    // A control character serves as the reference for a byte without a letter of its own.
    TextOut(missing.dc, 10, 10, "\x01", 1);
    EXPECT_NE(a.surface.pixels, b.surface.pixels);
    EXPECT_NE(a.surface.pixels, missing.surface.pixels);
    // The accent sits above the e's body.
    EXPECT_LT(a.Box(kBlack).top, b.Box(kBlack).top);
    // Code page 1252 above 0x7F: 0x80 is the euro sign and 0x8C the OE
    // ligature, not control characters (which 0x81, undefined, stays).
    TextCanvas euro(Font(-16)), oe(Font(-16)), undefined(Font(-16));
    TextOut(euro.dc, 10, 10, "\x80", 1);
    TextOut(oe.dc, 10, 10, "\x8c", 1);
    TextOut(undefined.dc, 10, 10, "\x81", 1);
    // Comparing with the undefined byte shows that the euro sign has its own glyph; the last check
    // shows that the two characters are not drawn alike.
    EXPECT_NE(euro.surface.pixels, undefined.surface.pixels);
    EXPECT_NE(oe.surface.pixels, undefined.surface.pixels);
    EXPECT_NE(euro.surface.pixels, oe.surface.pixels);
}

TEST(DrawText, CentresOnOneLineAndReturnsTheHeight) {
    TextCanvas c(Font(17));
    RECT r{5, 20, 71, 46};
    int w = c.Width("Play");
    // A length of -1 means the text ends at its null. The result is the height of the text, one
    // cell of 17, not that of the rectangle.
    EXPECT_EQ(DrawText(c.dc, "Play", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER), 17);
    RECT cell = c.Drawn();  // the opaque cell box
    EXPECT_EQ(cell.left, (5 + 71 - w) / 2);
    // (20 + 46 - 17) / 2 is 24.5 and comes out as 24, so an odd leftover pixel goes below the
    // text.
    EXPECT_EQ(cell.top, (20 + 46 - 17) / 2);
    EXPECT_EQ(cell.right, cell.left + w);
    EXPECT_EQ(cell.bottom, cell.top + 17);

    c.Clear();
    SetBkMode(c.dc, TRANSPARENT);
    DrawText(c.dc, "Play", -1, &r, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
    RECT ink = c.Box(kBlack);
    EXPECT_LE(ink.right, 71);
    // The cell ends exactly at 71, but a glyph may leave a little space at its right side, so the
    // ink gets two pixels of tolerance.
    EXPECT_GE(ink.right, 71 - 2);
    EXPECT_LE(ink.bottom, 46);
    EXPECT_GT(ink.bottom, 46 - 17 / 2);
}

TEST(DrawText, AmpersandUnderlinesTheNextLetter) {
    TextCanvas with(Font(17)), without(Font(17));
    RECT r{10, 10, 200, 40};
    DrawText(with.dc, "&Play", -1, &r, DT_SINGLELINE);
    DrawText(without.dc, "Play", -1, &r, DT_SINGLELINE);
    int wP = with.Width("P");
    // Only the underline differs, and it lies under the P, below the baseline.
    RECT diff{240, 120, 0, 0};
    // diff starts inside out, left at the full width and right at 0, so the first differing pixel
    // sets all four edges.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 240; ++x)
            if (with.At(x, y) != without.At(x, y)) {
                EXPECT_EQ(with.At(x, y), kBlack);
                diff.left = std::min(diff.left, x);
                diff.right = std::max(diff.right, x + 1);
                diff.top = std::min(diff.top, y);
                diff.bottom = std::max(diff.bottom, y + 1);
            }
    EXPECT_EQ(diff.left, 10);
    // The underline takes the P's whole advance, not just its ink.
    EXPECT_EQ(diff.right, 10 + wP);
    EXPECT_GE(diff.top, 10 + with.tm.tmAscent);
    EXPECT_LE(diff.bottom, 10 + with.tm.tmHeight);

    // "&&" is one literal '&'; DT_NOPREFIX shows the '&' as it is.
    RECT m{0, 0, 0, 0};
    DrawText(with.dc, "A&&B", -1, &m, DT_SINGLELINE | DT_CALCRECT);
    // DT_CALCRECT writes the measured size into m without drawing, so a doubled ampersand shows up
    // as the width of a single one.
    EXPECT_EQ(m.right, with.Width("A&B"));
    // Cleared again, since the call before left its own result in m.
    m = RECT{0, 0, 0, 0};
    DrawText(with.dc, "&Play", -1, &m, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(m.right, with.Width("&Play"));
}

TEST(DrawText, CalcRectMeasuresAndWordBreakWraps) {
    TextCanvas c(Font(-12, FW_NORMAL));
    int h = c.tm.tmHeight;
    RECT r{10, 10, 0, 0};
    EXPECT_EQ(DrawText(c.dc, "Previous Track", -1, &r, DT_SINGLELINE | DT_CALCRECT), h);
    // The measured width is added to the rectangle's left edge, so right is a coordinate and not a
    // width.
    EXPECT_EQ(r.right, 10 + c.Width("Previous Track"));
    EXPECT_EQ(r.bottom, 10 + h);
    EXPECT_EQ(c.Count(kMarker), 240 * 120);  // measuring draws nothing

    // Wrapping at the width of "one two": three lines, the widest first.
    int limit = c.Width("one two") + 2;
    RECT w{0, 0, limit, 0};
    // The lines are "one two", "three" and "four". The rectangle then shrinks from limit to the
    // widest line.
    EXPECT_EQ(DrawText(c.dc, "one two three four", -1, &w, DT_WORDBREAK | DT_CALCRECT), 3 * h);
    EXPECT_EQ(w.right, c.Width("one two"));
    EXPECT_EQ(w.bottom, 3 * h);
    // Line breaks in the text, and a word wider than the box on its own line.
    RECT n{0, 0, 30, 0};
    // The line feed ends "a", and the long word leaves no room for "b", which makes three lines.
    // The word is not split, so the right edge grows past 30.
    EXPECT_EQ(DrawText(c.dc, "a\nextraordinarily b", -1, &n, DT_WORDBREAK | DT_CALCRECT), 3 * h);
    EXPECT_EQ(n.right, c.Width("extraordinarily"));

    // Drawn, the lines stack one cell apart and stay inside the rectangle.
    SetBkMode(c.dc, TRANSPARENT);
    RECT box{20, 10, 20 + limit, 100};
    EXPECT_EQ(DrawText(c.dc, "one two three four", -1, &box, DT_WORDBREAK), 3 * h);
    RECT ink = c.Box(kBlack);
    EXPECT_GE(ink.left, 20);
    EXPECT_LE(ink.right, 20 + limit);
    EXPECT_GT(ink.bottom, 10 + 2 * h);
    EXPECT_LE(ink.bottom, 10 + 3 * h);
    // The height alone would not show an empty line, so each cell-high band must contain ink.
    for (int line = 0; line < 3; ++line)
        EXPECT_GT(c.Count(kBlack, RECT{0, 10 + line * h, 240, 10 + (line + 1) * h}), 0) << line;
}

TEST(DrawText, ClipsToTheRectangleUnlessNoClipAndExpandsTabs) {
    TextCanvas c(Font(-12));
    SetBkMode(c.dc, TRANSPARENT);
    RECT r{10, 10, 30, 40};
    DrawText(c.dc, "WWWWWWWW", -1, &r, DT_SINGLELINE);
    // The eight letters are far wider than the 20 pixels of r, so the right edge tests the clip;
    // with DT_NOCLIP the same text has to pass it.
    EXPECT_LE(c.Box(kBlack).right, 30);
    c.Clear();
    DrawText(c.dc, "WWWWWWWW", -1, &r, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(c.Box(kBlack).right, 30);

    c.Clear();
    RECT t{0, 0, 240, 40};
    DrawText(c.dc, "a\tb", -1, &t, DT_SINGLELINE | DT_EXPANDTABS);
    // The first tab stop is 8 average character widths from the left edge of t. The b must leave
    // ink just after it, and the space between the a and the stop must stay empty.
    int tab = 8 * c.tm.tmAveCharWidth;
    EXPECT_GT(c.Count(kBlack, RECT{tab, 0, tab + 20, 40}), 0);
    EXPECT_EQ(c.Count(kBlack, RECT{c.Width("a") + 1, 0, tab - 1, 40}), 0);
}

}  // namespace
