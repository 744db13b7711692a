// Regions: combining, canonical form and the HRGN functions, checked against
// a plain pixel model.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

#include "gdi/gdi.h"

namespace {

using Rects = std::vector<RECT>;
using Pixels = std::set<std::pair<int, int>>;

// Right and bottom edges are exclusive, and a pixel covered by two rectangles is held once, so the
// size of the set is the area of the union.
Pixels PixelsOf(const Rects& rs) {
    Pixels p;
    for (const RECT& r : rs)
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) p.insert({x, y});
    return p;
}

// Decides pixel by pixel, without any rectangle logic that could share a mistake with the regions
// under test. Pixels outside -2 to 41 are dropped, so a result has to fit in that window. The bar
// in "strip cut through" starts at y = -5, but it is only subtracted, so nothing is lost.
Pixels Combine(const Pixels& a, const Pixels& b, int mode) {
    Pixels out;
    for (int y = -2; y < 42; ++y)
        for (int x = -2; x < 42; ++x) {
            bool ia = a.count({x, y}), ib = b.count({x, y});
            // Any mode other than the three named here is taken as RGN_XOR.
            bool in = mode == RGN_AND ? ia && ib
                    : mode == RGN_OR  ? ia || ib
                    : mode == RGN_DIFF ? ia && !ib
                                       : ia != ib;
            if (in) out.insert({x, y});
        }
    return out;
}

// Starts from an empty region and unites the pieces into it, so an empty list gives an empty
// region. The caller deletes the result.
HRGN Make(const Rects& rs) {
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& x : rs) {
        HRGN piece = CreateRectRgnIndirect(&x);
        CombineRgn(r, r, piece, RGN_OR);
        DeleteObject(piece);
    }
    return r;
}

// The window reaches past the shapes on each side, so a region one pixel too large is noticed too.
// The ASSERT leaves this helper at the first wrong pixel, instead of reporting up to 44 x 44 of
// them, while the calling test goes on.
void ExpectPixels(HRGN r, const Pixels& want) {
    for (int y = -2; y < 42; ++y)
        for (int x = -2; x < 42; ++x)
            ASSERT_EQ(bool(PtInRegion(r, x, y)), bool(want.count({x, y}))) << x << "," << y;
}

struct Case {
    const char* name;
    Rects a, b;
    int mode;
    int type;      // what CombineRgn answers
    RECT box;      // GetRgnBox
    // The form is cut into horizontal bands. "overlapping union" changes at y = 5 and y = 10,
    // which makes 3 bands of one rectangle each; "hole in the middle" has one above, two beside
    // and one below the hole, so 4. Not compared for the RGN_XOR rows.
    size_t rects;  // rectangles in the canonical form
};

// Rectangles that meet at x = 10 share no pixel: their union merges into one rectangle and their
// intersection is empty.
const Case kCases[] = {
    {"overlapping union", {{0, 0, 10, 10}}, {{5, 5, 15, 15}}, RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, 3},
    {"side by side union is one rectangle", {{0, 0, 10, 10}}, {{10, 0, 20, 10}}, RGN_OR, SIMPLEREGION, {0, 0, 20, 10}, 1},
    {"stacked union is one rectangle", {{0, 0, 10, 10}}, {{0, 10, 10, 25}}, RGN_OR, SIMPLEREGION, {0, 0, 10, 25}, 1},
    {"contained union", {{0, 0, 30, 30}}, {{5, 5, 10, 10}}, RGN_OR, SIMPLEREGION, {0, 0, 30, 30}, 1},
    {"hole in the middle", {{0, 0, 30, 30}}, {{10, 10, 20, 20}}, RGN_DIFF, COMPLEXREGION, {0, 0, 30, 30}, 4},
    {"strip cut through", {{0, 0, 30, 10}}, {{10, -5, 20, 15}}, RGN_DIFF, COMPLEXREGION, {0, 0, 30, 10}, 2},
    {"corner cut off", {{0, 0, 20, 20}}, {{10, 10, 30, 30}}, RGN_DIFF, COMPLEXREGION, {0, 0, 20, 20}, 2},
    {"subtract everything", {{5, 5, 10, 10}}, {{0, 0, 20, 20}}, RGN_DIFF, NULLREGION, {0, 0, 0, 0}, 0},
    {"subtract nothing", {{5, 5, 10, 10}}, {{20, 20, 30, 30}}, RGN_DIFF, SIMPLEREGION, {5, 5, 10, 10}, 1},
    {"overlap", {{0, 0, 10, 10}}, {{5, 5, 15, 15}}, RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, 1},
    {"disjoint intersection", {{0, 0, 10, 10}}, {{10, 0, 20, 10}}, RGN_AND, NULLREGION, {0, 0, 0, 0}, 0},
    {"intersection of an L with a bar", {{0, 0, 10, 30}, {0, 20, 30, 30}}, {{5, 0, 40, 25}}, RGN_AND, COMPLEXREGION, {5, 0, 30, 25}, 2},
    {"xor of equal rectangles", {{3, 3, 9, 9}}, {{3, 3, 9, 9}}, RGN_XOR, NULLREGION, {0, 0, 0, 0}, 0},
    {"xor of overlapping", {{0, 0, 10, 10}}, {{5, 0, 15, 10}}, RGN_XOR, COMPLEXREGION, {0, 0, 15, 10}, 2},
};

// GoogleTest finds this by the type of its argument and prints the case's name on a failure
// instead of its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RegionOps : public ::testing::TestWithParam<Case> {};

TEST_P(RegionOps, CombineGivesTheExpectedPixelsTypeAndBox) {
    const Case& c = GetParam();
    HRGN a = Make(c.a), b = Make(c.b), d = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.type);
    RECT box;
    EXPECT_EQ(GetRgnBox(d, &box), c.type);
    EXPECT_EQ(box.left, c.box.left);
    EXPECT_EQ(box.top, c.box.top);
    EXPECT_EQ(box.right, c.box.right);
    EXPECT_EQ(box.bottom, c.box.bottom);
    ExpectPixels(d, Combine(PixelsOf(c.a), PixelsOf(c.b), c.mode));

    // The same operation on plat::Region gives the canonical rectangles.
    plat::Region ra, rb;
    for (const RECT& r : c.a) ra.Add(r);
    for (const RECT& r : c.b) rb.Add(r);
    if (c.mode == RGN_OR) ra.Add(rb);
    if (c.mode == RGN_AND) ra.Intersect(rb);
    if (c.mode == RGN_DIFF) ra.Subtract(rb);
    // `ra` still holds only the first operand for RGN_XOR, so its count would say nothing about
    // the result.
    if (c.mode != RGN_XOR) {
        EXPECT_EQ(ra.Rects().size(), c.rects);
    }
    for (HRGN r : {a, b, d}) EXPECT_TRUE(DeleteObject(r));
}

INSTANTIATE_TEST_SUITE_P(Table, RegionOps, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             // Test names may not contain spaces, so "corner cut off" becomes
                             // "corner_cut_off". Names in the table must still differ after this.
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// Equal pixel sets built in different orders compare equal.
TEST(Region, EqualityIgnoresHowTheRegionWasBuilt) {
    plat::Region one, two;
    one.Add(RECT{0, 0, 10, 5});
    one.Add(RECT{0, 5, 10, 10});
    one.Add(RECT{10, 0, 20, 10});
    two.Add(RECT{0, 0, 20, 10});
    two.Subtract(RECT{4, 4, 6, 6});
    // Fills the hole again. The bands that the hole cut must merge back into one rectangle for the
    // comparison to hold.
    two.Add(RECT{4, 4, 6, 6});
    EXPECT_TRUE(one == two);
    EXPECT_EQ(one.Rects().size(), 1u);

    HRGN a = CreateRectRgn(0, 0, 20, 10), b = CreateRectRgn(0, 0, 10, 10), c = CreateRectRgn(10, 0, 20, 10);
    CombineRgn(b, b, c, RGN_OR);
    EXPECT_TRUE(EqualRgn(a, b));
    // The region moves to {3, 4, 23, 14}, so (22, 13) is its last pixel and (23, 14) lies just
    // outside.
    EXPECT_EQ(OffsetRgn(b, 3, 4), SIMPLEREGION);
    EXPECT_FALSE(EqualRgn(a, b));
    EXPECT_TRUE(PtInRegion(b, 22, 13));
    EXPECT_FALSE(PtInRegion(b, 23, 14));
    SetRectRgn(a, 5, 5, 5, 9);  // empty
    RECT box;
    EXPECT_EQ(GetRgnBox(a, &box), NULLREGION);
    // RGN_COPY uses only the first source, so the second may be null; RGN_OR needs both and
    // answers RGN_ERROR.
    EXPECT_EQ(CombineRgn(a, b, HRGN(), RGN_COPY), SIMPLEREGION);
    EXPECT_TRUE(EqualRgn(a, b));
    EXPECT_EQ(CombineRgn(a, b, HRGN(), RGN_OR), RGN_ERROR);
    for (HRGN r : {a, b, c}) DeleteObject(r);
}

// Random sequences against the pixel model: the canonical form must hold
// after any mix of operations.
TEST(Region, RandomOperationsMatchThePixelModel) {
    // The fixed seed repeats the same sequence on each run, so a failing round can be run again.
    std::mt19937 rng(7);
    auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 40; ++round) {
        plat::Region r;
        Pixels model;
        for (int step = 0; step < 6; ++step) {
            // The largest edge is 30 + 10 = 40, which keeps each rectangle inside the window that
            // Combine looks at.
            int l = rnd(0, 30), t = rnd(0, 30);
            RECT x{l, t, l + rnd(1, 10), t + rnd(1, 10)};
            int op = rnd(0, 2);
            Pixels px = PixelsOf({x});
            if (op == 0) {
                r.Add(x);
                model = Combine(model, px, RGN_OR);
            } else if (op == 1) {
                r.Subtract(x);
                model = Combine(model, px, RGN_DIFF);
            } else {
                // Cuts with a fixed large square; cutting with `x` would leave at most 10 x 10
                // pixels to work on.
                r.Intersect(RECT{0, 0, 35, 35});
                model = Combine(model, PixelsOf({{0, 0, 35, 35}}), RGN_AND);
            }
        }
        size_t area = 0;
        const auto& rs = r.Rects();
        for (size_t i = 0; i < rs.size(); ++i) {
            area += size_t(rs[i].right - rs[i].left) * (rs[i].bottom - rs[i].top);
            if (i) {  // bands in order, rectangles left to right
                bool sameBand = rs[i].top == rs[i - 1].top;
                // Within a band the gap must be real, since two rectangles that touch should have
                // been merged; a new band may start right where the last one ended.
                EXPECT_TRUE(sameBand ? rs[i].left > rs[i - 1].right : rs[i].top >= rs[i - 1].bottom);
            }
        }
        // The order check rules out overlaps, so the summed area is the true pixel count. With
        // equal counts and each model pixel inside the region, the region can hold no pixel beyond
        // the model.
        EXPECT_EQ(area, model.size());
        for (auto [x, y] : model) ASSERT_TRUE(r.Contains(x, y));
    }
}

}  // namespace
