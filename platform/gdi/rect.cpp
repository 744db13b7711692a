// The rectangle helpers. A rectangle covers left..right-1 and top..bottom-1,
// so one whose right <= left or bottom <= top is empty.
#include <windows.h>

#include <algorithm>

// Plain arithmetic on rectangles the caller owns, with no state kept between calls. The functions
// that combine two rectangles judge emptiness through IsRectEmpty and finish their arithmetic in a
// local or temporary before storing it, so dest may be the same rectangle as an input. When they
// return FALSE for an empty result, dest has been set to all zeros; a null argument also returns
// FALSE but writes nothing.
void SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (rect) *rect = RECT{left, top, right, bottom};
}

void SetRectEmpty(LPRECT rect) {
    if (rect) *rect = RECT{0, 0, 0, 0};
}

void CopyRect(LPRECT dest, LPCRECT src) {
    if (dest && src) *dest = *src;
}

// Both sides move, so the width changes by twice dx. Negative amounts shrink and can turn the
// rectangle inside out: 0..4 with dx -3 becomes 3..1, which IsRectEmpty counts as empty.
void InflateRect(LPRECT rect, int dx, int dy) {
    if (!rect) return;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
}

void OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect) return;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
}

// A null pointer counts as empty, so this returns TRUE where the other BOOL helpers return FALSE.
BOOL IsRectEmpty(LPCRECT rect) {
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL IntersectRect(LPRECT dest, LPCRECT a, LPCRECT b) {
    if (!dest || !a || !b) return FALSE;
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    // Rectangles that merely touch share no pixel: 0..10 and 10..20 give left 10 and right 10,
    // which is empty.
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dest);
        return FALSE;
    }
    *dest = r;
    return TRUE;
}

BOOL UnionRect(LPRECT dest, LPCRECT a, LPCRECT b) {
    if (!dest || !a || !b) return FALSE;
    // An empty rectangle contributes nothing to the union.
    if (IsRectEmpty(a)) {
        if (IsRectEmpty(b)) {
            SetRectEmpty(dest);
            return FALSE;
        }
        *dest = *b;
        return TRUE;
    }
    if (IsRectEmpty(b)) {
        *dest = *a;
        return TRUE;
    }
    *dest = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                 std::max(a->bottom, b->bottom)};
    return TRUE;
}

// a minus b, when the difference is still a rectangle (b covers a whole
// side of a); otherwise a unchanged. Empty result: FALSE.
BOOL SubtractRect(LPRECT dest, LPCRECT a, LPCRECT b) {
    if (!dest || !a || !b) return FALSE;
    RECT r = *a;
    RECT i;
    if (IntersectRect(&i, a, b)) {
        if (i.top == r.top && i.bottom == r.bottom) {
            // With a 0..10 and b 5..15 across the full height, i is 5..10 and r.right becomes 5.
            // If b covers a entirely, left moves to the right edge and r ends up empty. If b cuts
            // through the middle, neither side matches and r stays as a.
            if (i.left == r.left) r.left = i.right;
            else if (i.right == r.right) r.right = i.left;
        } else if (i.left == r.left && i.right == r.right) {
            if (i.top == r.top) r.top = i.bottom;
            else if (i.bottom == r.bottom) r.bottom = i.top;
        }
    }
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dest);
        return FALSE;
    }
    *dest = r;
    return TRUE;
}

BOOL EqualRect(LPCRECT a, LPCRECT b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}

BOOL PtInRect(LPCRECT rect, POINT p) {
    return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}
