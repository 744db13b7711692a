// GDI objects and DC state: defaults, selection, deletion rules, live
// counts, saved states.
#include <gtest/gtest.h>

#include <array>

#include "canvas.h"

namespace {

using namespace gditest;

TEST(Objects, AnUndeletedPenShowsInTheLiveCount) {
    int before = plat::gdi::LiveObjectCount();
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HFONT font = CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    HRGN rgn = CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(plat::gdi::LiveObjectCount(), before + 4);
    for (HGDIOBJ o : {HGDIOBJ(brush), HGDIOBJ(font), HGDIOBJ(rgn)}) EXPECT_TRUE(DeleteObject(o));
    EXPECT_EQ(plat::gdi::LiveObjectCount(), before + 1);  // the pen was never deleted
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(plat::gdi::LiveObjectCount(), before);
    EXPECT_FALSE(DeleteObject(pen));  // gone already
    // Stock objects are not counted and never go away.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
    EXPECT_TRUE(GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetStockObject(BLACK_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(plat::gdi::LiveObjectCount(), before);
}

TEST(Objects, SelectedObjectsCannotBeDeletedAndSelectReturnsThePrevious) {
    Canvas c;
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(c.dc, pen);
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));  // the default pen
    EXPECT_FALSE(DeleteObject(pen));
    HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
    EXPECT_EQ(SelectObject(c.dc, brush), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(c.dc, GetStockObject(NULL_BRUSH)), HGDIOBJ(brush));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(SelectObject(c.dc, old), HGDIOBJ(pen));
    EXPECT_TRUE(DeleteObject(pen));
    // A region selects as the clip region and answers its type.
    HRGN r = CreateRectRgn(0, 0, 5, 5);
    EXPECT_EQ(SelectObject(c.dc, r), HGDIOBJ(SIMPLEREGION));
    EXPECT_TRUE(DeleteObject(r));
    // Handles of the wrong kind, and system colour numbers, are no brushes.
    RECT all{0, 0, 10, 10};
    EXPECT_FALSE(FillRect(c.dc, &all, HBRUSH(uint16_t(GetStockObject(BLACK_PEN)))));
    EXPECT_FALSE(FillRect(c.dc, &all, HBRUSH(6)));
    EXPECT_EQ(c.Count(kMarker), 200 * 120);
}

TEST(Objects, ADCAndItsSavedStatesHoldTheirObjects) {
    int dcs = plat::gdi::LiveDCCount();
    HDC mem = CreateCompatibleDC(HDC());
    EXPECT_EQ(plat::gdi::LiveDCCount(), dcs + 1);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    SelectObject(mem, pen);
    int level = SaveDC(mem);
    EXPECT_EQ(level, 1);
    SelectObject(mem, GetStockObject(WHITE_PEN));
    SetTextColor(mem, RGB(1, 1, 1));
    EXPECT_FALSE(DeleteObject(pen));  // the saved state still has it
    EXPECT_TRUE(RestoreDC(mem, -1));
    EXPECT_EQ(GetTextColor(mem), RGB(0, 0, 0));
    EXPECT_FALSE(RestoreDC(mem, -1));  // nothing saved any more
    EXPECT_EQ(SelectObject(mem, GetStockObject(BLACK_PEN)), HGDIOBJ(pen));
    EXPECT_TRUE(DeleteObject(pen));

    // Deleting a DC lets go of what it had selected.
    HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    SelectObject(mem, b);
    EXPECT_FALSE(DeleteObject(b));
    EXPECT_TRUE(DeleteDC(mem));
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_EQ(plat::gdi::LiveDCCount(), dcs);
}

TEST(Objects, DefaultsOfANewDC) {
    Canvas c;
    EXPECT_EQ(GetTextColor(c.dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(c.dc), RGB(255, 255, 255));
    EXPECT_EQ(GetBkMode(c.dc), OPAQUE);
    EXPECT_EQ(SetROP2(c.dc, R2_XORPEN), R2_COPYPEN);
    EXPECT_EQ(GetViewportOrg(c.dc), 0u);
    EXPECT_EQ(plat::gdi::OwnerOfDC(c.dc), HWND());

    // A memory DC starts with a 1 x 1 monochrome bitmap, which cannot go into a second DC.
    HDC mem = CreateCompatibleDC(c.dc);
    HBITMAP bm = CreateCompatibleBitmap(c.dc, 8, 8);
    HGDIOBJ def = SelectObject(mem, bm);
    BITMAP info;
    ASSERT_EQ(GetObject(def, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmBitsPixel, 1);
    GetObject(bm, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 24);
    HDC other = CreateCompatibleDC(c.dc);
    EXPECT_FALSE(SelectObject(other, bm));
    EXPECT_FALSE(SelectObject(c.dc, bm));  // not into a window DC either
    EXPECT_FALSE(DeleteObject(bm));
    SelectObject(mem, def);
    EXPECT_TRUE(DeleteObject(bm));
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_TRUE(DeleteDC(mem));
    EXPECT_FALSE(DeleteDC(c.dc));  // window DCs go back through USER

    LOGPEN lp;
    HPEN pen = CreatePen(PS_DOT, 1, RGB(4, 5, 6));
    EXPECT_EQ(GetObject(pen, sizeof lp, &lp), int(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, PS_DOT);
    EXPECT_EQ(lp.lopnColor, RGB(4, 5, 6));
    DeleteObject(pen);
}

TEST(Rects, HelpersFollowTheExclusiveEdges) {
    RECT a, b, d;
    SetRect(&a, 0, 0, 10, 10);
    SetRect(&b, 5, 5, 15, 15);
    EXPECT_TRUE(IntersectRect(&d, &a, &b));
    EXPECT_TRUE(EqualRect(&d, std::array<RECT, 1>{{{5, 5, 10, 10}}}.data()));
    SetRect(&b, 10, 0, 20, 10);
    EXPECT_FALSE(IntersectRect(&d, &a, &b));  // touching is not overlapping
    EXPECT_TRUE(IsRectEmpty(&d));
    EXPECT_TRUE(UnionRect(&d, &a, &b));
    EXPECT_EQ(d.right, 20);
    EXPECT_TRUE(PtInRect(&a, POINT{9, 9}));
    EXPECT_FALSE(PtInRect(&a, POINT{10, 9}));
    InflateRect(&a, 2, 1);
    EXPECT_EQ(a.left, -2);
    EXPECT_EQ(a.bottom, 11);
    OffsetRect(&a, 2, -1);
    EXPECT_EQ(a.left, 0);
    EXPECT_EQ(a.top, -2);
    SetRect(&a, 0, 0, 10, 10);
    SetRect(&b, 0, 0, 4, 10);
    EXPECT_TRUE(SubtractRect(&d, &a, &b));
    EXPECT_EQ(d.left, 4);
    SetRect(&b, 2, 2, 4, 4);  // a hole: the difference is no rectangle
    EXPECT_TRUE(SubtractRect(&d, &a, &b));
    EXPECT_TRUE(EqualRect(&d, &a));
}

}  // namespace
