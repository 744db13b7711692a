// Bitmaps, memory DCs, BitBlt/StretchBlt and icons.
#include <gtest/gtest.h>

#include "canvas.h"
#include "test_support.h"

namespace {

using namespace gditest;

// A colour bitmap in a memory DC, painted red with a blue 2 x 2 corner.
struct MemoryBitmap {
    HDC screen, mem;
    HBITMAP bitmap;
    // What the new memory DC held before `bitmap` went in; the destructor needs it to get the
    // bitmap out again.
    HGDIOBJ old;
    MemoryBitmap(HDC compatible, int w, int h) {
        screen = compatible;
        mem = CreateCompatibleDC(compatible);
        // Made to match `compatible` and not `mem`: a fresh memory DC holds a 1 x 1 monochrome
        // bitmap, so a bitmap compatible with it would be monochrome and could not hold red and
        // blue.
        bitmap = CreateCompatibleBitmap(compatible, w, h);
        old = SelectObject(mem, bitmap);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
        RECT all{0, 0, w, h}, corner{0, 0, 2, 2};
        FillRect(mem, &all, red);
        // Painted after the red because the two overlap: a 20 x 10 bitmap ends up with 196 red
        // pixels and 4 blue ones.
        FillRect(mem, &corner, blue);
        DeleteObject(red);
        DeleteObject(blue);
    }
    ~MemoryBitmap() {
        // A bitmap cannot be deleted while a DC has it selected, so the old one goes back first.
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(bitmap);
    }
};

TEST(BitBlt, CopiesFromAMemoryDCAndClipsToTheDestination) {
    Canvas c;
    MemoryBitmap m(c.dc, 20, 10);
    EXPECT_TRUE(BitBlt(c.dc, 50, 40, 20, 10, m.mem, 0, 0, SRCCOPY));
    EXPECT_EQ(c.Count(0xFF0000), 200 - 4);
    EXPECT_EQ(c.Count(0x0000FF), 4);
    EXPECT_EQ(c.At(50, 40), 0x0000FFu);
    EXPECT_EQ(c.At(69, 49), 0xFF0000u);
    EXPECT_EQ(c.At(70, 49), kMarker);

    // From an offset in the source, and clipped by the destination's clip.
    c.Clear();
    // Only the columns 100 to 104 of the next copy lie inside this clip, 5 of its 20.
    IntersectClipRect(c.dc, 0, 0, 105, 200);
    // Destination (100, 0) takes source (1, 1), the last blue pixel on the diagonal, and (101, 0)
    // takes (2, 1), which is red. The tenth row would come from source row 10, which the bitmap
    // does not have.
    BitBlt(c.dc, 100, 0, 20, 10, m.mem, 1, 1, SRCCOPY);
    EXPECT_EQ(c.At(100, 0), 0x0000FFu);
    EXPECT_EQ(c.At(101, 0), 0xFF0000u);
    EXPECT_EQ(c.Count(0xFF0000) + c.Count(0x0000FF), 5 * 9);  // source rows 1..9 only

    // And back: the surface into the bitmap.
    SelectClipRgn(c.dc, HRGN());
    SetPixel(c.dc, 0, 0, RGB(9, 9, 9));
    BitBlt(m.mem, 5, 5, 1, 1, c.dc, 0, 0, SRCCOPY);
    // Equal channels give the same number as a COLORREF and as a surface pixel, so this checks the
    // copy and not the channel order.
    EXPECT_EQ(GetPixel(m.mem, 5, 5), RGB(9, 9, 9));
    EXPECT_EQ(plat::gdi::BitmapSurface(m.bitmap)->At(5, 5), 0x090909u);
}

TEST(BitBlt, RasterOperationsCombineSourceDestinationAndPattern) {
    Canvas c;
    MemoryBitmap m(c.dc, 4, 4);
    struct Case {
        DWORD rop;
        // With kMarker at 0x123456, SRCPAINT gives 0xFF3456, SRCAND 0x120000 and SRCINVERT
        // 0xED3456. Under the white brush PATINVERT gives the same 0xEDCBA9 as DSTINVERT.
        uint32_t want;  // for a red source over kMarker
    } cases[] = {
        {SRCCOPY, 0xFF0000},
        {SRCPAINT, 0xFF0000 | kMarker},
        {SRCAND, 0xFF0000 & kMarker},
        {SRCINVERT, 0xFF0000 ^ kMarker},
        {NOTSRCCOPY, 0x00FFFF},
        {DSTINVERT, kMarker ^ 0xFFFFFF},
        {BLACKNESS, 0},
        {WHITENESS, 0xFFFFFF},
        {PATCOPY, 0xFFFFFF},  // the default white brush
        {PATINVERT, kMarker ^ 0xFFFFFF},
    };
    for (const Case& k : cases) {
        // Operations that read the destination need kMarker there again, not the result of the
        // case before.
        c.Clear();
        BitBlt(c.dc, 10, 10, 4, 4, m.mem, 0, 0, k.rop);
        // (13, 13) takes source pixel (3, 3), outside the blue corner and so red; (14, 14) is the
        // first pixel diagonally past the 4 x 4 block.
        EXPECT_EQ(c.At(13, 13), k.want) << std::hex << k.rop;
        EXPECT_EQ(c.At(14, 14), kMarker);
    }
}

TEST(BitBlt, MonochromeBitmapsTakeTheTextAndBackgroundColours) {
    Canvas c;
    // 8 x 2: first row alternating (1 = white), second all black.
    const uint8_t bits[] = {0xAA, 0x00, 0x00, 0x00};
    // Each row is padded to 16 bits, so the rows start at bytes 0 and 2. The highest bit is the
    // leftmost pixel: 0xAA is 10101010, which makes the even columns white.
    HBITMAP mono = CreateBitmap(8, 2, 1, 1, bits);
    HDC mem = CreateCompatibleDC(c.dc);
    HGDIOBJ old = SelectObject(mem, mono);
    // The colours belong on the destination DC here, since that is the DC whose colours replace
    // the black and white of a monochrome source.
    SetTextColor(c.dc, RGB(0, 255, 0));
    SetBkColor(c.dc, RGB(255, 0, 255));
    BitBlt(c.dc, 0, 0, 8, 2, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(c.At(0, 0), 0xFF00FFu);  // white → background colour
    EXPECT_EQ(c.At(1, 0), 0x00FF00u);  // black → text colour
    EXPECT_EQ(c.Count(0x00FF00, RECT{0, 1, 8, 2}), 8);

    // A colour source into a monochrome bitmap: the source's background
    // colour becomes white, anything else black.
    SetBkColor(c.dc, RGB(255, 0, 0));
    SetPixel(c.dc, 20, 0, RGB(255, 0, 0));
    SetPixel(c.dc, 21, 0, RGB(10, 10, 10));
    BitBlt(mem, 0, 0, 2, 1, c.dc, 20, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(mem, 1, 0), RGB(0, 0, 0));
    // A monochrome DC makes monochrome compatible bitmaps.
    BITMAP bm;
    // "Compatible" follows the bitmap selected into `mem`, so this must come before `old` goes
    // back in.
    HBITMAP made = CreateCompatibleBitmap(mem, 3, 3);
    GetObject(made, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    SelectObject(mem, old);
    DeleteObject(made);
    DeleteObject(mono);
    DeleteDC(mem);
}

TEST(StretchBlt, ScalesByNearestPixelAndMirrors) {
    Canvas c;
    MemoryBitmap m(c.dc, 4, 4);  // blue 2 x 2 in the top-left corner
    // Each source pixel becomes a 4 x 4 block, so the blue corner grows to 8 x 8, or 64 pixels.
    StretchBlt(c.dc, 0, 0, 16, 16, m.mem, 0, 0, 4, 4, SRCCOPY);
    EXPECT_EQ(c.Count(0x0000FF), 64);
    RECT blue = c.Box(0x0000FF);
    EXPECT_EQ(blue.right, 8);
    EXPECT_EQ(blue.bottom, 8);

    c.Clear();
    // A source width of -4 from x = 3 reads the columns 3, 2, 1, 0. The blue columns 1 and 0
    // therefore land on destination columns 2 and 3, and the box's exclusive right edge is 4.
    StretchBlt(c.dc, 0, 0, 4, 4, m.mem, 3, 0, -4, 4, SRCCOPY);  // mirrored left to right
    EXPECT_EQ(c.Box(0x0000FF).left, 2);
    EXPECT_EQ(c.Box(0x0000FF).right, 4);
}

TEST(Bitmaps, LoadBitmapReadsThePictureResource) {
    // The '.' has no entry in the palette, and the checks below leave its pixel, (1, 1), out.
    static const char* const rows[] = {"RRG", "G.R"};
    static const ResPaletteEntry pal[] = {{'R', RGB(255, 0, 0)}, {'G', RGB(0, 128, 0)}};
    AddBitmapResource(MAKEINTRESOURCE(4242), ResPicture{3, 2, rows, pal, 2});
    HBITMAP b = LoadBitmap(HINSTANCE(1), MAKEINTRESOURCE(4242));
    ASSERT_TRUE(b);
    BITMAP bm;
    EXPECT_EQ(GetObject(b, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 2);
    const plat::gdi::Surface* s = plat::gdi::BitmapSurface(b);
    // Surface pixels are 0xRRGGBB, while a COLORREF keeps red in its low byte: RGB(255, 0, 0) is
    // 0x0000FF as a number but reads 0xFF0000 here.
    EXPECT_EQ(s->At(0, 0), 0xFF0000u);
    EXPECT_EQ(s->At(2, 0), 0x008000u);
    EXPECT_EQ(s->At(2, 1), 0xFF0000u);
    EXPECT_FALSE(LoadBitmap(HINSTANCE(1), MAKEINTRESOURCE(4243)));
    EXPECT_TRUE(DeleteObject(b));
}

TEST(Icons, DrawIconLeavesTransparentPixelsAlone) {
    static const char* const rows[] = {"K..K", ".WW.", ".WW.", "K..K"};
    static const ResPaletteEntry pal[] = {{'K', RGB(0, 0, 0)}, {'W', RGB(255, 255, 255)}};
    AddIconResource(MAKEINTRESOURCE(124), ResPicture{4, 4, rows, pal, 2});
    HICON icon = LoadIcon(HINSTANCE(1), MAKEINTRESOURCE(124));
    ASSERT_TRUE(icon);
    EXPECT_EQ(LoadIcon(HINSTANCE(1), MAKEINTRESOURCE(124)), icon);  // shared
    Canvas c;
    EXPECT_TRUE(DrawIcon(c.dc, 10, 10, icon));
    EXPECT_EQ(c.At(10, 10), kBlack);
    EXPECT_EQ(c.At(11, 10), kMarker);
    EXPECT_EQ(c.At(11, 11), kWhite);
    EXPECT_EQ(c.Count(kBlack), 4);
    EXPECT_EQ(c.Count(kWhite), 4);
    // The picture has 16 pixels, of which the 4 corners and the 4 in the middle are drawn; the
    // other 8 must still hold the marker.
    EXPECT_EQ(c.Count(kMarker), 200 * 120 - 8);
    // Clipped like everything else.
    c.Clear();
    // Keeps the icon's columns 0 and 1: two black corners and two white pixels.
    IntersectClipRect(c.dc, 0, 0, 12, 200);
    DrawIcon(c.dc, 10, 10, icon);
    EXPECT_EQ(c.Count(kBlack) + c.Count(kWhite), 4);
    EXPECT_TRUE(DestroyIcon(icon));
}

TEST(Icons, StandardIconsAreDrawn) {
    struct Case {
        LPCSTR name;
        uint32_t mainColour;
    } cases[] = {
        {IDI_APPLICATION, 0x000080}, {IDI_HAND, 0xFF0000},     {IDI_QUESTION, 0x0000FF},
        {IDI_EXCLAMATION, 0xFFFF00}, {IDI_ASTERISK, 0x0000FF},
    };
    for (const Case& k : cases) {
        HICON icon = LoadIcon(HINSTANCE(), k.name);
        ASSERT_TRUE(icon);
        // A 32 x 32 icon at (4, 4) leaves a margin of 4 pixels on each side, where anything drawn
        // too far out would show up in the box below.
        Canvas c(40, 40);
        DrawIcon(c.dc, 4, 4, icon);
        // The name is a number cast to a pointer, so it is printed as a number; streamed as a
        // string it would be read as an address.
        EXPECT_GT(c.Count(k.mainColour), 30) << uintptr_t(k.name);
        RECT drawn = c.Drawn();
        EXPECT_GE(drawn.left, 4);
        EXPECT_LE(drawn.right, 36);
        EXPECT_GT(c.Count(kMarker, RECT{4, 4, 36, 36}), 0);  // transparent corners
    }
    EXPECT_FALSE(LoadIcon(HINSTANCE(), MAKEINTRESOURCE(1)));

    // All five on the face grey, for people to look at.
    Canvas sheet(5 * 40 + 8, 48);
    HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
    RECT all{0, 0, sheet.surface.width, 48};
    FillRect(sheet.dc, &all, grey);
    DeleteObject(grey);
    // The icons start at x = 8, 48, 88, 128 and 168, so the last one ends at 200 and leaves the
    // same gap of 8 before the sheet's edge at 208.
    for (int i = 0; i < 5; ++i) DrawIcon(sheet.dc, 8 + i * 40, 8, LoadIcon(HINSTANCE(), cases[i].name));
    EXPECT_TRUE(WritePng(sheet.surface, testing_support::ScreenshotPath("gdi_icons.png"), 4));
}

}  // namespace
