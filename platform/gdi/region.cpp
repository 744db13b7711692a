// Regions: sets of pixels kept as y-x banded rectangles. Every operation
// leaves the rectangles in one canonical form (bands top to bottom, each band
// a row of disjoint rectangles left to right, no two touching bands with the
// same spans), so equal pixel sets compare equal rectangle by rectangle and
// the rectangle count tells a simple region from a complex one.
#include "gdi/gdi_internal.h"

#include <algorithm>

namespace plat {
namespace {

// Does set arithmetic on pixel regions and offers it through region handles. Combine cuts both
// operands into horizontal bands at every top and bottom edge, SpansIn lists each operand's x
// spans in a band, and CombineSpans merges the two lists under one Op. Equal neighbouring bands
// are then joined, which restores the canonical form. The Region methods take shortcuts for empty
// or single rectangles and otherwise go through Combine. The handle functions look up their
// objects with Rgn and report the outcome through RegionType.
enum class Op { Or, And, Diff, Xor };

struct Span {
    int l, r;
    bool operator==(const Span& o) const { return l == o.l && r == o.r; }
};

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The x spans of `rects` that cover the whole band [y0, y1), merged.
void SpansIn(const std::vector<RECT>& rects, int y0, int y1, std::vector<Span>& out) {
    out.clear();
    // Combine passes consecutive edges as y0 and y1, so no rectangle starts or ends inside the
    // band. Each one either covers it fully or misses it, and this containment test is enough.
    for (const RECT& r : rects)
        if (r.top <= y0 && r.bottom >= y1) out.push_back({r.left, r.right});
    std::sort(out.begin(), out.end(), [](const Span& a, const Span& b) { return a.l < b.l; });
    size_t n = 0;
    // Merges in place: n counts the spans kept and never passes the one being read. Touching spans
    // join as well, so 0..5 and 5..9 become 0..9.
    for (const Span& s : out) {
        if (n && s.l <= out[n - 1].r)
            out[n - 1].r = std::max(out[n - 1].r, s.r);
        else
            out[n++] = s;
    }
    out.resize(n);
}

bool Apply(Op op, bool a, bool b) {
    switch (op) {
    case Op::Or: return a || b;
    case Op::And: return a && b;
    case Op::Diff: return a && !b;
    case Op::Xor: return a != b;
    }
    return false;
}

// Sweeps over the sorted, distinct edges of both lists. Between two neighbouring edges membership
// in a and b cannot change, so one test decides the whole piece. For a = 0..10, b = 4..6 and Diff,
// the edges 0, 4, 6, 10 leave 0..4 and 6..10. Both inputs must be sorted and disjoint, as SpansIn
// leaves them.
void CombineSpans(const std::vector<Span>& a, const std::vector<Span>& b, Op op,
                  std::vector<Span>& out) {
    out.clear();
    std::vector<int> xs;
    xs.reserve((a.size() + b.size()) * 2);
    for (const Span& s : a) xs.insert(xs.end(), {s.l, s.r});
    for (const Span& s : b) xs.insert(xs.end(), {s.l, s.r});
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    size_t ia = 0, ib = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        int x0 = xs[i], x1 = xs[i + 1];
        while (ia < a.size() && a[ia].r <= x0) ++ia;
        while (ib < b.size() && b[ib].r <= x0) ++ib;
        // The skipping above leaves a span that ends beyond x0, so only its start needs checking.
        // Both indexes move only forward because x0 keeps rising.
        bool inA = ia < a.size() && a[ia].l <= x0;
        bool inB = ib < b.size() && b[ib].l <= x0;
        if (!Apply(op, inA, inB)) continue;
        // A piece that starts where the last span ended extends it, so edges that do not change
        // the result leave no split behind.
        if (!out.empty() && out.back().r == x0)
            out.back().r = x1;
        else
            out.push_back({x0, x1});
    }
}

std::vector<RECT> Combine(const std::vector<RECT>& a, const std::vector<RECT>& b, Op op) {
    std::vector<int> ys;
    ys.reserve((a.size() + b.size()) * 2);
    for (const RECT& r : a) ys.insert(ys.end(), {r.top, r.bottom});
    for (const RECT& r : b) ys.insert(ys.end(), {r.top, r.bottom});
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    std::vector<RECT> out;
    std::vector<Span> sa, sb, band, prev;
    // Index in out of the first rectangle of the latest band, so that the whole band can be
    // stretched downwards at once.
    size_t prevStart = 0;
    int prevBottom = 0;
    bool havePrev = false;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        int y0 = ys[i], y1 = ys[i + 1];
        SpansIn(a, y0, y1, sa);
        SpansIn(b, y0, y1, sb);
        CombineSpans(sa, sb, op, band);
        // A gap ends the run: the next filled band must start new rectangles even if its spans
        // equal those above the gap.
        if (band.empty()) {
            havePrev = false;
            continue;
        }
        // Same spans directly below the previous band: extend it instead of adding rectangles.
        // Adding 0..10 by 5..9 to 0..10 by 0..5 thus gives a single rectangle with bottom 9.
        if (havePrev && prevBottom == y0 && band == prev) {
            for (size_t k = prevStart; k < out.size(); ++k) out[k].bottom = y1;
        } else {
            prevStart = out.size();
            for (const Span& s : band) out.push_back(RECT{s.l, y0, s.r, y1});
            prev = band;
        }
        prevBottom = y1;
        havePrev = true;
    }
    return out;
}

}  // namespace

// Left and right need the full scan, since any band may reach furthest to either side. An empty
// region gives an all-zero rectangle.
RECT Region::Bounds() const {
    if (rects_.empty()) return RECT{0, 0, 0, 0};
    RECT b = rects_.front();
    for (const RECT& r : rects_) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

bool Region::Contains(int x, int y) const {
    for (const RECT& r : rects_) {
        if (r.top > y) break;  // bands are sorted top to bottom
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    }
    return false;
}

void Region::Add(const RECT& r) {
    if (IsEmpty(r)) return;
    // A lone non-empty rectangle is already canonical, so it can be stored without Combine.
    if (rects_.empty()) {
        rects_.push_back(r);
        return;
    }
    rects_ = Combine(rects_, {r}, Op::Or);
}

void Region::Subtract(const RECT& r) {
    if (IsEmpty(r) || rects_.empty()) return;
    rects_ = Combine(rects_, {r}, Op::Diff);
}

void Region::Intersect(const RECT& r) {
    if (rects_.empty()) return;
    if (IsEmpty(r)) {
        rects_.clear();
        return;
    }
    // Two rectangles overlap in at most one rectangle, so the result stays canonical without
    // Combine. An empty overlap must be cleared, because Empty and the rectangle count would
    // otherwise see a rectangle without pixels.
    if (rects_.size() == 1) {  // the common case: two rectangles
        RECT& a = rects_[0];
        a = RECT{std::max(a.left, r.left), std::max(a.top, r.top), std::min(a.right, r.right),
                 std::min(a.bottom, r.bottom)};
        if (IsEmpty(a)) rects_.clear();
        return;
    }
    rects_ = Combine(rects_, {r}, Op::And);
}

void Region::Intersect(const Region& other) {
    // Hands a single rectangle to the overload above, which can avoid the band sweep. An empty
    // other goes through Combine, where And leaves no spans and so clears this region.
    if (other.rects_.size() == 1) return Intersect(other.rects_[0]);
    rects_ = Combine(rects_, other.rects_, Op::And);
}

void Region::Subtract(const Region& other) {
    if (rects_.empty() || other.rects_.empty()) return;
    rects_ = Combine(rects_, other.rects_, Op::Diff);
}

void Region::Add(const Region& other) {
    if (other.rects_.empty()) return;
    if (rects_.empty()) {
        rects_ = other.rects_;
        return;
    }
    rects_ = Combine(rects_, other.rects_, Op::Or);
}

void Region::Xor(const Region& other) { rects_ = Combine(rects_, other.rects_, Op::Xor); }

// Every rectangle moves by the same amount, so order, gaps and band structure survive and the
// canonical form needs no rebuilding.
void Region::Offset(int dx, int dy) {
    for (RECT& r : rects_) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

bool Region::operator==(const Region& o) const {
    if (rects_.size() != o.rects_.size()) return false;
    for (size_t i = 0; i < rects_.size(); ++i) {
        const RECT &a = rects_[i], &b = o.rects_[i];
        if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom)
            return false;
    }
    return true;
}

namespace gdi {

int RegionType(const Region& r) {
    if (r.Empty()) return NULLREGION;
    return r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

namespace {
// Gives null for a handle of another object kind as well as for an unknown one, so callers need
// just one check.
GdiObject* Rgn(HRGN h) { return GetObj(HGDIOBJ(h), ObjKind::Region); }
}  // namespace

}  // namespace gdi
}  // namespace plat

using namespace plat;
using namespace plat::gdi;

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto* o = new GdiObject(ObjKind::Region);
    // An inverted rectangle makes an empty region.
    o->region.Add(RECT{left, top, right, bottom});
    return HRGN(AddObject(o));
}

HRGN CreateRectRgnIndirect(LPCRECT rect) {
    if (!rect) return HRGN();
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

void SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
    // Changes the existing object, so the handle keeps its value. Clearing first matters because
    // Add forms a union, and an empty or inverted rectangle then leaves the region empty.
    if (GdiObject* o = Rgn(rgn)) {
        o->region.Clear();
        o->region.Add(RECT{left, top, right, bottom});
    }
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
    GdiObject* d = Rgn(dest);
    GdiObject* a = Rgn(src1);
    if (!d || !a) return RGN_ERROR;
    // A copy needs only src1, so src2 is not looked up and may be invalid here.
    if (mode == RGN_COPY) {
        d->region = a->region;
        return RegionType(d->region);
    }
    GdiObject* b = Rgn(src2);
    if (!b) return RGN_ERROR;
    // Works on a copy, so dest may also be src1 or src2, and an unknown mode returns RGN_ERROR
    // with dest unchanged.
    Region r = a->region;
    switch (mode) {
    case RGN_AND: r.Intersect(b->region); break;
    case RGN_OR: r.Add(b->region); break;
    case RGN_DIFF: r.Subtract(b->region); break;
    case RGN_XOR: r.Xor(b->region); break;
    default: return RGN_ERROR;
    }
    d->region = std::move(r);
    return RegionType(d->region);
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
    GdiObject* o = Rgn(rgn);
    return o && o->region.Contains(x, y);
}

int GetRgnBox(HRGN rgn, LPRECT rect) {
    GdiObject* o = Rgn(rgn);
    // An empty region is no error: it stores an all-zero box and returns NULLREGION.
    if (!o || !rect) return RGN_ERROR;
    *rect = o->region.Bounds();
    return RegionType(o->region);
}

BOOL EqualRgn(HRGN a, HRGN b) {
    GdiObject* ra = Rgn(a);
    GdiObject* rb = Rgn(b);
    // Two invalid handles do not count as equal; both must name regions.
    return ra && rb && ra->region == rb->region;
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
    GdiObject* o = Rgn(rgn);
    if (!o) return RGN_ERROR;
    o->region.Offset(dx, dy);
    return RegionType(o->region);
}
