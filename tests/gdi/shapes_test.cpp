// Lines, rectangles, fills and clipping, checked pixel by pixel; and the
// three-dimensional frame the player's face is built from.
#include <gtest/gtest.h>

#include "canvas.h"
#include "test_support.h"

namespace {

using namespace gditest;

// Selects a new object and deletes it (after putting the old one back) at
// the end of the scope.
struct Use {
    // The members are initialised in this order, so old receives the selection that o replaces.
    HDC dc;
    HGDIOBJ obj, old;
    Use(HDC d, HGDIOBJ o) : dc(d), obj(o), old(SelectObject(d, o)) {}
    // The old object goes back first, because GDI does not properly delete a pen or brush that is
    // still selected. A Use declared after its Canvas is destroyed before it, so dc is still valid
    // here.
    ~Use() {
        SelectObject(dc, old);
        DeleteObject(obj);
    }
};

TEST(Rectangle, OnePixelPenCoversLeftToRightMinusOne) {
    Canvas c;
    // A COLORREF holds red in its low byte, while the surface is compared as 0xRRGGBB, so this
    // blue is looked for as 0x0000FF below. The outline comes from the pen a new DC starts with,
    // black and one pixel wide.
    Use brush(c.dc, CreateSolidBrush(RGB(0, 0, 255)));
    Rectangle(c.dc, 10, 20, 30, 35);
    EXPECT_EQ(c.Box(kBlack).left, 10);
    EXPECT_EQ(c.Box(kBlack).top, 20);
    EXPECT_EQ(c.Box(kBlack).right, 30);   // last column 29
    EXPECT_EQ(c.Box(kBlack).bottom, 35);  // last row 34
    // Outline one pixel all round, the brush inside it.
    EXPECT_EQ(c.Count(kBlack), 2 * 20 + 2 * 13);
    // The box is 20 by 15, which leaves 18 by 13 for the brush inside a one-pixel outline. The
    // count above gives the corners to the two rows, so each column adds 13: 66 + 234 makes the
    // full 300 pixels.
    EXPECT_EQ(c.Count(0x0000FF), 18 * 13);
    EXPECT_EQ(c.At(11, 21), 0x0000FFu);
    EXPECT_EQ(c.At(28, 33), 0x0000FFu);
    EXPECT_EQ(c.At(30, 25), kMarker);
}

TEST(Rectangle, TwoPixelPenStaysInsideAndCentredPenGrowsForOddWidths) {
    Canvas c;
    Use pen(c.dc, CreatePen(PS_SOLID, 2, RGB(255, 0, 0)));
    Rectangle(c.dc, 10, 10, 30, 30);
    // An even width does not push the outline outwards. The two-pixel pen covers columns 10-11 and
    // 28-29, so the outer box is the same as with a one-pixel pen.
    RECT red = c.Box(0xFF0000);
    EXPECT_EQ(red.left, 10);
    EXPECT_EQ(red.top, 10);
    EXPECT_EQ(red.right, 30);
    EXPECT_EQ(red.bottom, 30);
    // Two columns and two rows on each side; white (the default brush) inside.
    EXPECT_EQ(c.At(11, 20), 0xFF0000u);
    EXPECT_EQ(c.At(28, 20), 0xFF0000u);
    EXPECT_EQ(c.At(12, 20), kWhite);
    EXPECT_EQ(c.At(27, 27), kWhite);
    EXPECT_EQ(c.At(20, 28), 0xFF0000u);
    // 20 less two pixels on either side leaves columns and rows 12 to 27, 16 of each.
    EXPECT_EQ(c.Count(kWhite), 16 * 16);

    Canvas d;
    Use pen3(d.dc, CreatePen(PS_SOLID, 3, RGB(255, 0, 0)));
    Rectangle(d.dc, 10, 10, 30, 30);
    // An odd pen is centred on the one-pixel outline. Around column 10 it covers 9 to 11 and
    // around column 29 it covers 28 to 30, which makes the exclusive right edge 31.
    RECT r3 = d.Box(0xFF0000);
    EXPECT_EQ(r3.left, 9);  // one pixel each side of the 1-pixel outline
    EXPECT_EQ(r3.right, 31);
    EXPECT_EQ(d.At(11, 20), 0xFF0000u);
    EXPECT_EQ(d.At(12, 20), kWhite);

    Canvas e;
    // PS_INSIDEFRAME moves the same three-pixel pen inwards until it fits the rectangle: columns
    // 10 to 12 on the left, so the brush starts at 13 and not at 12.
    Use inside(e.dc, CreatePen(PS_INSIDEFRAME, 3, RGB(255, 0, 0)));
    Rectangle(e.dc, 10, 10, 30, 30);
    EXPECT_EQ(e.Box(0xFF0000).left, 10);
    EXPECT_EQ(e.Box(0xFF0000).right, 30);
    EXPECT_EQ(e.At(12, 20), 0xFF0000u);
    EXPECT_EQ(e.At(13, 20), kWhite);
}

TEST(Rectangle, NullPenFillsOnePixelLessAndNullBrushLeavesTheInside) {
    Canvas c;
    // Stock objects need no deleting, so a plain SelectObject does here instead of Use.
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    Rectangle(c.dc, 10, 10, 20, 20);
    // The fill covers 10 to 18 in both directions. Row and column 19, where the outline would run,
    // stay untouched, so a full 10 by 10 fill with this pen needs 21 as the right and bottom
    // edges.
    EXPECT_EQ(c.Count(kWhite), 9 * 9);
    EXPECT_EQ(c.Box(kWhite).right, 19);

    Canvas d;
    SelectObject(d.dc, GetStockObject(NULL_BRUSH));
    Rectangle(d.dc, 10, 10, 20, 20);
    // Two rows of 10 and two columns of 8 between them make 36. The marker still at the centre
    // shows that the null brush painted nothing.
    EXPECT_EQ(d.Count(kBlack), 36);
    EXPECT_EQ(d.At(15, 15), kMarker);
}

TEST(Lines, LineToLeavesOutTheEndPointAndMovesThePosition) {
    Canvas c;
    MoveTo(c.dc, 10, 10);
    LineTo(c.dc, 20, 10);
    EXPECT_EQ(c.Count(kBlack), 10);
    EXPECT_EQ(c.At(10, 10), kBlack);
    EXPECT_EQ(c.At(19, 10), kBlack);
    EXPECT_EQ(c.At(20, 10), kMarker);
    // The position moves to the end point even though that pixel was not drawn. x is in the low
    // word and y in the high word.
    EXPECT_EQ(GetCurrentPosition(c.dc), DWORD(MAKELONG(20, 10)));
    // Going on from there draws the corner exactly once.
    LineTo(c.dc, 20, 15);
    // The second line starts on the pixel the first one left out and draws rows 10 to 14, so the
    // total is 10 + 5.
    EXPECT_EQ(c.At(20, 10), kBlack);
    EXPECT_EQ(c.At(20, 15), kMarker);
    EXPECT_EQ(c.Count(kBlack), 15);
    // Leftwards and upwards too.
    MoveTo(c.dc, 50, 50);
    LineTo(c.dc, 45, 50);
    // The rule goes by direction, not by the smaller coordinate: from 50 the line draws 50 down to
    // 46, and the left end is the one left out.
    EXPECT_EQ(c.At(50, 50), kBlack);
    EXPECT_EQ(c.At(45, 50), kMarker);
    EXPECT_EQ(c.At(46, 50), kBlack);
}

TEST(Lines, DiagonalAndShallowLinesTakeOnePixelPerStep) {
    Canvas c;
    MoveTo(c.dc, 10, 10);
    LineTo(c.dc, 15, 15);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c.At(10 + i, 10 + i), kBlack) << i;
    EXPECT_EQ(c.At(15, 15), kMarker);
    EXPECT_EQ(c.Count(kBlack), 5);

    c.Clear();
    MoveTo(c.dc, 0, 0);
    LineTo(c.dc, 10, 3);  // shallow: one pixel per column, rows step 0..2
    EXPECT_EQ(c.Count(kBlack), 10);
    // A total of 10 could still hide a column with two pixels beside one with none, so the columns
    // are counted one at a time through a one-pixel-wide box.
    for (int x = 0; x < 10; ++x) EXPECT_EQ(c.Count(kBlack, RECT{x, 0, x + 1, 10}), 1) << x;
    EXPECT_EQ(c.At(0, 0), kBlack);
    // The bottom is exclusive, so 4 means row 3 is reached: at x = 9 the ideal line is at 9 * 3 /
    // 10 = 2.7, which is nearest to row 3.
    EXPECT_EQ(c.Box(kBlack).bottom, 4);
}

TEST(Lines, WidePenIsASquareBrushAlongTheLine) {
    Canvas c;
    Use pen(c.dc, CreatePen(PS_SOLID, 3, RGB(0, 0, 0)));
    MoveTo(c.dc, 10, 10);
    LineTo(c.dc, 20, 10);
    // The 3 by 3 brush is centred on columns 10 to 19, since the end point is left out here too.
    // It therefore reaches from 9 to 20, and from row 9 to row 11.
    RECT b = c.Box(kBlack);
    EXPECT_EQ(b.left, 9);
    EXPECT_EQ(b.top, 9);
    EXPECT_EQ(b.right, 21);
    EXPECT_EQ(b.bottom, 12);
}

TEST(Lines, XorPenDrawnTwiceRestoresAndPolylineSkipsOnlyTheLastPoint) {
    Canvas c;
    Use pen(c.dc, CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
    // XOR with white inverts a pixel, and a second XOR brings it back. A corner drawn by both of
    // its segments would therefore look undrawn, which is why the corner checks below matter.
    SetROP2(c.dc, R2_XORPEN);
    POINT pts[] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
    Polyline(c.dc, pts, 4);
    EXPECT_EQ(c.At(10, 10), kMarker ^ 0xFFFFFF);
    EXPECT_EQ(c.At(30, 10), kMarker ^ 0xFFFFFF);
    EXPECT_EQ(c.At(10, 30), kMarker);  // the last point
    // Four points give three segments of 20 pixels, each with its start and without its end, so
    // the inner corners are inverted once.
    EXPECT_EQ(c.Count(kMarker ^ 0xFFFFFF), 60);
    Polyline(c.dc, pts, 4);
    // 200 by 120 is the whole default canvas: no pixel may be left over from the two passes.
    EXPECT_EQ(c.Count(kMarker), 200 * 120);
}

TEST(Shapes, EllipseAndPolygonStayInTheirBoxes) {
    Canvas c;
    Use brush(c.dc, CreateSolidBrush(RGB(0, 255, 0)));
    Ellipse(c.dc, 10, 10, 41, 31);
    RECT b = c.Box(kBlack);
    EXPECT_EQ(b.left, 10);
    EXPECT_EQ(b.top, 10);
    EXPECT_EQ(b.right, 41);
    EXPECT_EQ(b.bottom, 31);
    // The box covers columns 10 to 40 and rows 10 to 30, so (25, 20) is the exact middle.
    EXPECT_EQ(c.At(25, 20), 0x00FF00u);  // centre filled
    EXPECT_EQ(c.At(10, 10), kMarker);    // corners outside
    EXPECT_EQ(c.At(40, 30), kMarker);

    c.Clear();
    POINT tri[] = {{50, 10}, {70, 50}, {30, 50}};
    Polygon(c.dc, tri, 3);
    EXPECT_EQ(c.At(50, 40), 0x00FF00u);
    EXPECT_EQ(c.At(50, 10), kBlack);
    // This point is inside the triangle's bounding box but outside its slanted left side, so a
    // fill of the whole box would be caught.
    EXPECT_EQ(c.At(31, 11), kMarker);
    RECT pb = c.Box(kBlack);
    EXPECT_EQ(pb.left, 30);
    // Unlike Rectangle's right edge, a polygon's vertex is itself drawn: the corner at x = 70
    // makes the exclusive edge 71.
    EXPECT_EQ(pb.right, 71);
}

TEST(Fill, FillRectFrameRectInvertRectAndPixels) {
    Canvas c;
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r{5, 6, 25, 16};
    // FillRect takes its brush as an argument, so nothing has to be selected, and it draws no
    // outline. The right and bottom edges are exclusive, which gives 20 by 10.
    FillRect(c.dc, &r, red);
    EXPECT_EQ(c.Count(0xFF0000), 20 * 10);
    EXPECT_EQ(c.Box(0xFF0000).right, 25);
    EXPECT_EQ(c.Box(0xFF0000).bottom, 16);

    RECT f{40, 40, 50, 45};
    FrameRect(c.dc, &f, HBRUSH(GetStockObject(BLACK_BRUSH)));
    // The frame is one pixel wide inside a 10 by 5 box: two rows of 10 and two columns of the 3
    // rows between them.
    EXPECT_EQ(c.Count(kBlack), 2 * 10 + 2 * 3);
    EXPECT_EQ(c.At(49, 44), kBlack);
    EXPECT_EQ(c.At(45, 42), kMarker);

    // r still holds the 200 red pixels, and inverting 0xFF0000 gives 0x00FFFF.
    InvertRect(c.dc, &r);
    EXPECT_EQ(c.Count(0x00FFFF), 200);

    EXPECT_EQ(SetPixel(c.dc, 100, 100, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(c.dc, 100, 100), RGB(1, 2, 3));
    // The canvas is 200 by 120, so x = 500 and x = -1 are both off the surface. They report
    // CLR_INVALID instead of a colour.
    EXPECT_EQ(GetPixel(c.dc, 500, 5), CLR_INVALID);
    EXPECT_EQ(SetPixel(c.dc, -1, 5, RGB(1, 2, 3)), CLR_INVALID);

    // PatBlt with the selected brush, and the focus rectangle is undone by a second call.
    SelectObject(c.dc, red);
    // PatBlt takes a width and a height, not right and bottom edges, so this fills columns 150 to
    // 159 and rows 10 to 19.
    PatBlt(c.dc, 150, 10, 10, 10, PATCOPY);
    EXPECT_EQ(c.Count(0xFF0000, RECT{150, 10, 160, 20}), 100);
    // Red has to leave the DC before the DeleteObject at the end of the test.
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    c.Clear();
    RECT fr{10, 10, 30, 20};
    DrawFocusRect(c.dc, &fr);
    // The outline of a 20 by 10 box has 56 pixels and the focus rectangle is dotted, so half of
    // them, 28, are inverted.
    EXPECT_EQ(c.Count(kMarker ^ 0xFFFFFF), (20 + 20 + 8 + 8) / 2);
    DrawFocusRect(c.dc, &fr);
    EXPECT_EQ(c.Count(kMarker), 200 * 120);
    EXPECT_TRUE(DeleteObject(red));
}

TEST(Clip, IntersectExcludeAndSelectClipRgnInLogicalCoordinates) {
    Canvas c;
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all{0, 0, 200, 120};
    SetViewportOrg(c.dc, 10, 5);
    // Logical (0, 0) is now device (10, 5), so this clip covers device columns 10 to 29 and rows 5
    // to 14. The canvas is read in device coordinates, while GetClipBox and PtVisible below use
    // logical ones.
    EXPECT_EQ(IntersectClipRect(c.dc, 0, 0, 20, 10), SIMPLEREGION);
    FillRect(c.dc, &all, red);
    RECT b = c.Box(0xFF0000);
    EXPECT_EQ(b.left, 10);
    EXPECT_EQ(b.top, 5);
    EXPECT_EQ(b.right, 30);
    EXPECT_EQ(b.bottom, 15);
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 20);
    EXPECT_TRUE(PtVisible(c.dc, 19, 9));
    EXPECT_FALSE(PtVisible(c.dc, 20, 9));

    c.Clear();
    // Cutting out columns 5 to 9 over the full height leaves two separate pieces, 5 and 10 columns
    // wide, hence the complex region and the 15 * 10 pixels. Device (17, 8) is logical (7, 3),
    // inside the gap.
    EXPECT_EQ(ExcludeClipRect(c.dc, 5, 0, 10, 10), COMPLEXREGION);
    FillRect(c.dc, &all, red);
    EXPECT_EQ(c.Count(0xFF0000), 15 * 10);
    EXPECT_EQ(c.At(17, 8), kMarker);

    c.Clear();
    // With the origin back at zero, logical and device coordinates agree and the region's numbers
    // can be checked directly on the canvas.
    SetViewportOrg(c.dc, 0, 0);
    HRGN two = CreateRectRgn(0, 0, 10, 10);
    HRGN other = CreateRectRgn(50, 50, 60, 70);
    CombineRgn(two, two, other, RGN_OR);
    EXPECT_EQ(SelectClipRgn(c.dc, two), COMPLEXREGION);
    EXPECT_TRUE(DeleteObject(two));  // the DC keeps its own copy
    EXPECT_TRUE(DeleteObject(other));
    FillRect(c.dc, &all, red);
    EXPECT_EQ(c.Count(0xFF0000), 100 + 200);
    // Lines and text clip the same way.
    MoveTo(c.dc, 0, 5);
    LineTo(c.dc, 100, 5);
    // Row 5 crosses the first rectangle alone, in columns 0 to 9; the second starts at row 50.
    EXPECT_EQ(c.Count(kBlack), 10);

    // A null region removes the clip, so the same fill now reaches the whole canvas.
    SelectClipRgn(c.dc, HRGN());
    c.Clear();
    FillRect(c.dc, &all, red);
    EXPECT_EQ(c.Count(0xFF0000), 200 * 120);
    DeleteObject(red);
}

TEST(Clip, VisibleRegionAndOriginOfASurfaceDC) {
    plat::gdi::Surface s;
    s.Resize(100, 100, kMarker);
    // A window whose client area starts at (20, 30) and whose lower half is
    // covered by another window.
    plat::Region visible(RECT{20, 30, 80, 90});
    // The region is in surface coordinates, while drawing through the DC is relative to the origin
    // (20, 30). What stays visible is 60 columns by 30 rows.
    visible.Subtract(RECT{20, 60, 80, 90});
    HDC dc = plat::gdi::CreateSurfaceDC(&s, POINT{20, 30}, visible, HWND());
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    // The rectangle reaches past the client area on all sides, so the visible region alone decides
    // what is painted.
    RECT r{-10, -10, 200, 200};
    FillRect(dc, &r, blue);
    int n = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) n += s.At(x, y) == 0x0000FF;
    EXPECT_EQ(n, 60 * 30);
    EXPECT_EQ(s.At(20, 30), 0x0000FFu);
    EXPECT_EQ(s.At(20, 60), kMarker);
    // Client (0, 0) is surface (20, 30). Client (0, 30) is surface row 60, the first covered row.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
    EXPECT_FALSE(PtVisible(dc, 0, 30));

    // The window moves: the DC follows.
    s.Resize(100, 100, kMarker);
    plat::gdi::UpdateSurfaceDC(dc, &s, POINT{0, 0}, plat::Region(RECT{0, 0, 10, 10}));
    // Any change noted so far is taken first, so that the true below comes from the FillRect.
    plat::gdi::TakeScreenChanged();
    FillRect(dc, &r, blue);
    EXPECT_TRUE(plat::gdi::TakeScreenChanged());
    EXPECT_EQ(s.At(9, 9), 0x0000FFu);
    EXPECT_EQ(s.At(10, 10), kMarker);
    plat::gdi::DestroySurfaceDC(dc);
    DeleteObject(blue);
}

// ---- The face frame ---------------------------------------------------------
// The player's frame primitive as the face uses it: style 1 raised, style 0
// sunken (grey) or a black panel, style 2, style 3 a plain box.
void Frame(HDC dc, RECT r, int depth, int style, int grey) {
    // A grey of 0 makes this brush black, which turns style 0 into the black panel. Brush and pen
    // stay selected through the boxes below.
    HBRUSH brush = CreateSolidBrush(RGB(grey, grey, grey));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, black);
    int l = r.left, t = r.top, rt = r.right, b = r.bottom;
    if (style == 3) Rectangle(dc, l, t, rt, b);
    // One pixel short at the right and bottom, which leaves row b - 1 and column rt - 1 free for
    // the white edge drawn later.
    if (style == 2) Rectangle(dc, l, t, rt - 1, b - 1);
    if (style <= 1) {
        Rectangle(dc, l, t, rt, b);
        if (grey) {
            // Style 0 has no shadow pen, so its inner box is drawn with the black pen and thickens
            // the outline to two pixels. For style 1 the two-pixel pen stays inside the smaller
            // box: from l = 5 and rt = 71 it covers columns 6-7 and 68-69.
            HPEN shadow = style == 1 ? CreatePen(PS_SOLID, 2, RGB(128, 128, 128)) : HPEN();
            if (shadow) SelectObject(dc, shadow);
            Rectangle(dc, l + 1, t + 1, rt - 1, b - 1);
            // Black goes back in before the shadow pen is deleted, as a selected pen must not be.
            SelectObject(dc, black);
            if (shadow) DeleteObject(shadow);
        }
    }
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HPEN grey128 = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    SelectObject(dc, white);
    if (style != 3) {
        // The edge takes depth - 1 passes, so a depth of 1 draws none and a depth of 2 draws one.
        for (int i = 0; i < depth - 1; ++i) {
            if (style == 1) {
                // For {5, 206, 71, 232} this runs from (7, 229) up to (7, 207) and right to column
                // 69. It has to follow the shadow box, because it paints over part of its left and
                // top sides.
                MoveTo(dc, l + i + 2, b - i - 3);
                LineTo(dc, l + i + 2, t + i + 1);
                LineTo(dc, rt - i - 1, t + i + 1);
            } else if (style == 0 && grey) {
                // White replaces the bottom row and right column of the black outline, while the
                // top and left stay black, which makes the box look sunken.
                MoveTo(dc, l + i + 1, b - i - 1);
                LineTo(dc, rt - i - 1, b - i - 1);
                LineTo(dc, rt - i - 1, t + i + 1);
            } else if (style == 0) {
                // Without the - 1 of the other styles, the first pass lies on row b and column rt,
                // just outside the panel. Changing the pen does not move the position, so the grey
                // lines go on from the top right corner, the pixel the white line left out.
                MoveTo(dc, l + i, b - i);
                LineTo(dc, rt - i, b - i);
                LineTo(dc, rt - i, t + i);
                SelectObject(dc, grey128);
                LineTo(dc, l + i, t + i);
                LineTo(dc, l + i, b - i);
                // The next pass starts with white lines again.
                SelectObject(dc, white);
            } else if (style == 2) {
                // These offsets do not use i, so a greater depth draws the same pixels again. The
                // top line starts at rt - 3 to spare the black right edge at rt - 2.
                MoveTo(dc, l + 1, b - 1);
                LineTo(dc, rt - 1, b - 1);
                LineTo(dc, rt - 1, t + 1);
                MoveTo(dc, rt - 3, t + 1);
                LineTo(dc, l + 1, t + 1);
                LineTo(dc, l + 1, b);
            }
        }
    }
    // Both original objects go back before the four deletes, so nothing is deleted while selected.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(white);
    DeleteObject(grey128);
    DeleteObject(black);
    DeleteObject(brush);
}

TEST(FacePainting, RaisedButtonHasBlackOutlineWhiteHighlightAndGreyShadow) {
    Canvas c(400, 300);
    // Counted after the canvas is made, so its own objects do not enter the comparison.
    int objects = plat::gdi::LiveObjectCount();
    Frame(c.dc, RECT{5, 206, 71, 232}, 2, 1, 192);
    EXPECT_EQ(plat::gdi::LiveObjectCount(), objects);  // the frame deletes what it made
    const uint32_t grey = Px(128, 128, 128), face = Px(192, 192, 192);
    // Outline: black all round, exactly on the rectangle's edge pixels.
    for (int x = 5; x <= 70; ++x) {
        EXPECT_EQ(c.At(x, 206), kBlack) << x;
        EXPECT_EQ(c.At(x, 231), kBlack) << x;
    }
    for (int y = 206; y <= 231; ++y) {
        EXPECT_EQ(c.At(5, y), kBlack) << y;
        EXPECT_EQ(c.At(70, y), kBlack) << y;
    }
    EXPECT_EQ(c.At(4, 210), kMarker);
    EXPECT_EQ(c.At(71, 210), kMarker);
    EXPECT_EQ(c.At(30, 232), kMarker);
    // Highlight: white down the left (x = 7) and along the top (y = 207).
    for (int y = 207; y <= 229; ++y) EXPECT_EQ(c.At(7, y), kWhite) << y;
    // The highlight is drawn last and crosses both shadow columns up to x = 69, which is why the
    // shadow is checked from row 208 down.
    for (int x = 7; x <= 69; ++x) EXPECT_EQ(c.At(x, 207), kWhite) << x;
    // Shadow: two grey columns on the right and two grey rows at the bottom.
    for (int y = 208; y <= 230; ++y) {
        EXPECT_EQ(c.At(68, y), grey) << y;
        EXPECT_EQ(c.At(69, y), grey) << y;
    }
    // Column 7 is left out because the highlight starts at (7, 229).
    for (int x = 8; x <= 69; ++x) {
        EXPECT_EQ(c.At(x, 229), grey) << x;
        EXPECT_EQ(c.At(x, 230), grey) << x;
    }
    // The face inside.
    EXPECT_EQ(c.Count(face, RECT{8, 209, 68, 229}), 60 * 20);
    EXPECT_EQ(c.At(6, 220), grey);
    EXPECT_EQ(c.At(8, 220), face);
}

TEST(FacePainting, ScreenshotOfFrames) {
    Canvas c(400, 120);
    RECT bg{0, 0, 400, 120};
    HBRUSH face = CreateSolidBrush(RGB(192, 192, 192));
    FillRect(c.dc, &bg, face);
    // FillRect did not select the brush, so it can go at once.
    DeleteObject(face);
    HFONT font = CreateFont(17, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, PROOF_QUALITY, 0, nullptr);
    HGDIOBJ oldFont = SelectObject(c.dc, font);
    // Text is drawn opaque, so its cell takes the face's grey and does not show as a box.
    SetBkColor(c.dc, RGB(192, 192, 192));
    struct Item {
        RECT r;
        int depth, style, grey;
        const char* label;
    } items[] = {
        {{5, 10, 71, 36}, 2, 1, 192, "&Play"},      {{76, 10, 142, 36}, 2, 0, 192, "&Stop"},
        {{147, 10, 213, 36}, 1, 1, 192, "E&ject"},  {{218, 10, 380, 36}, 2, 0, 0, nullptr},
        {{5, 50, 191, 75}, 2, 1, 192, nullptr},     {{200, 50, 260, 75}, 1, 3, 192, "Tab"},
        {{270, 50, 380, 75}, 2, 2, 192, "Style 2"},
    };
    for (const Item& it : items) {
        Frame(c.dc, it.r, it.depth, it.style, it.grey);
        if (!it.label) continue;
        RECT r = it.r;
        if (it.style == 0) OffsetRect(&r, 2, 1);  // the pressed look
        DrawText(c.dc, it.label, -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
    // A black time box with the time in the panel font.
    HFONT panel = CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, PROOF_QUALITY, 0, nullptr);
    // From here on the text belongs to the fourth frame, the black panel, so the background colour
    // changes to black with it.
    SelectObject(c.dc, panel);
    SetBkColor(c.dc, RGB(0, 0, 0));
    SetTextColor(c.dc, RGB(255, 0, 0));
    RECT time{222, 14, 376, 32};
    DrawText(c.dc, "Fast Foward 00:00", -1, &time, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    // Neither font may be selected when it is deleted. This one call releases panel, and font was
    // released when panel was selected.
    SelectObject(c.dc, oldFont);
    DeleteObject(font);
    DeleteObject(panel);
    std::string path = testing_support::ScreenshotPath("gdi_frames.png");
    ASSERT_TRUE(WritePng(c.surface, path, 3));
    std::printf("frames: %s\n", path.c_str());
}

}  // namespace
