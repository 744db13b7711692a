/*
 * Paints a filled outline with GDI, then lays a bevel of one-pixel lines over it. Later strokes
 * cover earlier ones, so the outline has to come first. The pens and brush live for a single call,
 * and the caller's own pen and brush are selected again at the end.
 */
#include "draw_frame.h"

namespace {

// LineTo leaves out its end point, so the pixel at (x2, y2) stays unpainted.
void Line(HDC dc, int x0, int y0, int x1, int y1, int x2, int y2) {
    MoveTo(dc, x0, y0);
    LineTo(dc, x1, y1);
    LineTo(dc, x2, y2);
}

}  // namespace

void DrawFrame(HWND window, LPCRECT rect, int depth, int style, HDC dc, int grey,
               FrameVariant variant) {
    const bool ownDc = !dc;
    if (ownDc) dc = GetDC(window);
    if (!dc) return;
    const int l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;

    HBRUSH brush = CreateSolidBrush(RGB(grey, grey, grey));
    HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, black);

    // The outline.
    HPEN shadow = HPEN();
    // Rectangle stops short of its right and bottom arguments; ending one pixel earlier here
    // leaves column r - 1 and row b - 1 free for the white line.
    if (style == 2) {
        Rectangle(dc, l, t, r - 1, b - 1);
    } else {
        Rectangle(dc, l, t, r, b);
        if ((style == 0 || style == 1) && grey != 0) {
            if (style == 1) {
                shadow = CreatePen(PS_SOLID, 2, RGB(128, 128, 128));
                SelectObject(dc, shadow);
            }
            Rectangle(dc, l + 1, t + 1, r - 1, b - 1);
            SelectObject(dc, black);
        }
    }

    // The bevel.
    HPEN white = HPEN();
    HPEN grey128 = HPEN();
    if (style != 3) {
        white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        SelectObject(dc, white);
        // Depth 3 gives two passes, i = 0 and 1; depth 1 leaves the outline alone.
        for (int i = 0; i < depth - 1; ++i) {
            if (style == 1) {
                Line(dc, l + i + 2, b - i - 3, l + i + 2, t + i + 1, r - i - 1, t + i + 1);
            } else if (style == 0 && grey != 0) {
                // The installer's line up the right edge ends one pixel higher.
                const int top = variant == FRAME_INSTALLER ? t + i : t + i + 1;
                Line(dc, l + i + 1, b - i - 1, r - i - 1, b - i - 1, r - i - 1, top);
            } else if (style == 0) {
                // On the first pass this runs along row b and column r, one pixel beyond the
                // filled rectangle.
                Line(dc, l + i, b - i, r - i, b - i, r - i, t + i);
                if (!grey128) grey128 = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
                SelectObject(dc, grey128);
                Line(dc, r - i, t + i, l + i, t + i, l + i, b - i);
                SelectObject(dc, white);
            } else if (style == 2) {
                Line(dc, l + 1, b - 1, r - 1, b - 1, r - 1, t + 1);
                Line(dc, r - 3, t + 1, l + 1, t + 1, l + 1, b);
            }
        }
    }

    // GDI objects must be out of the DC before they are deleted.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(black);
    if (shadow) DeleteObject(shadow);
    if (white) DeleteObject(white);
    if (grey128) DeleteObject(grey128);
    DeleteObject(brush);
    if (ownDc) ReleaseDC(window, dc);
}
