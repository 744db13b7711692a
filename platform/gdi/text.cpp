// Text output: TextOut, ExtTextOut, DrawText (alignment, word wrapping, tabs,
// access-letter underlines), extents and GrayString. Text is single-byte
// ANSI; the position given is the top-left corner of the text cell.
#include "gdi/gdi_internal.h"

#include <algorithm>
#include <cstring>

namespace plat::gdi {

// Lays out strings and paints their glyphs into a DC's surface. TextRun does the painting: it
// takes glyphs and advances from the DC's current font and writes pixels inside the effective
// clip. TextOut and ExtTextOut call it directly, while DrawText first builds a list of Line values
// with SplitLines and Wrap, then places each one and hands it to DrawLine. Measuring uses the same
// font advances as drawing, so extents, wrapping and alignment agree with what TextRun paints when
// no dx array is given.
int TextWidth(RealFont* f, const char* text, int count) {
    int w = 0;
    // The cast matters where char is signed: bytes 128..255 would otherwise reach Get as negative
    // numbers.
    for (int i = 0; i < count; ++i) w += f->Get(static_cast<unsigned char>(text[i])).advance;
    return w;
}

namespace {

// Ink is kept inside the text cell (rows cellTop..cellBottom-1): hinting
// can push an accent or a descender a pixel beyond the face's metrics, and
// text never spills out of its cell.
void DrawGlyph(Surface& s, const Region& clip, const Glyph& g, int penX, int baseline,
               int cellTop, int cellBottom, uint32_t color) {
    if (g.ink.empty()) return;
    // g.top counts rows upwards from the baseline, hence the subtraction: baseline 20 and top 12
    // put the first ink row at 8.
    int gx = penX + g.left, gy = baseline - g.top;
    for (const RECT& c : clip.Rects()) {
        int x0 = std::max(gx, c.left), x1 = std::min(gx + g.width, c.right);
        // Intersecting glyph, clip rectangle and cell here keeps y - gy and x - gx inside the ink
        // array, so the loops need no further bounds checks.
        int y0 = std::max({gy, c.top, cellTop});
        int y1 = std::min({gy + g.height, c.bottom, cellBottom});
        for (int y = y0; y < y1; ++y) {
            const uint8_t* ink = g.ink.data() + size_t(y - gy) * g.width;
            uint32_t* row = s.pixels.data() + size_t(y) * s.width;
            for (int x = x0; x < x1; ++x)
                if (ink[x - gx]) row[x] = color;
        }
    }
}

}  // namespace

// x and y are logical coordinates, but `extra` is already in surface coordinates. `dx`, when
// given, replaces the font's advance for each character, and `underline` holds one flag per
// character. Returns the run's width even if clipping hides all of it, or 0 without a surface or
// characters.
int TextRun(DC* dc, int x, int y, const char* text, int count, const int* dx, const RECT* extra,
            const uint8_t* underline) {
    RealFont* f = CurrentFont(dc);
    if (!dc->surface || count <= 0) return 0;
    POINT p = ToSurface(dc, x, y);
    // The whole width is needed before drawing, because the background is filled in one piece.
    // Filling cell by cell would wipe ink that a glyph hangs over into its neighbour's cell.
    int width = 0;
    for (int i = 0; i < count; ++i)
        width += dx ? dx[i] : f->Get(static_cast<unsigned char>(text[i])).advance;

    const Region* clip = &EffectiveClip(dc);
    // Declared outside the block because `clip` may point to it until the function returns.
    // Narrowing a copy leaves the DC's own clip region alone.
    Region narrowed;
    if (extra) {
        narrowed = *clip;
        narrowed.Intersect(*extra);
        clip = &narrowed;
    }
    if (clip->Empty()) return width;
    Surface& s = *dc->surface;
    uint32_t fg = DrawColor(dc, dc->st.textColor);
    if (dc->st.bkMode == OPAQUE)
        FillSurfaceRect(s, *clip, RECT{p.x, p.y, p.x + width, p.y + f->Height()},
                        DrawColor(dc, dc->st.bkColor), R2_COPYPEN);
    int baseline = p.y + f->ascent;
    int penX = p.x;
    for (int i = 0; i < count; ++i) {
        const Glyph& g = f->Get(static_cast<unsigned char>(text[i]));
        int advance = dx ? dx[i] : g.advance;
        DrawGlyph(s, *clip, g, penX, baseline, p.y, p.y + f->Height(), fg);
        // Skipped for an underlined font, whose line under the whole run is drawn after the loop.
        if (underline && underline[i] && !f->underline) {
            int uy = baseline + f->underlinePos;
            FillSurfaceRect(s, *clip, RECT{penX, uy, penX + advance, uy + f->underlineThickness}, fg,
                            R2_COPYPEN);
        }
        penX += advance;
    }
    if (f->underline) {
        int uy = baseline + f->underlinePos;
        FillSurfaceRect(s, *clip, RECT{p.x, uy, p.x + width, uy + f->underlineThickness}, fg,
                        R2_COPYPEN);
    }
    // strikePos is measured up from the baseline, unlike underlinePos, which goes down: baseline
    // 20 and strikePos 5 give row 15.
    if (f->strikeOut) {
        int sy = baseline - f->strikePos;
        FillSurfaceRect(s, *clip, RECT{p.x, sy, p.x + width, sy + f->underlineThickness}, fg,
                        R2_COPYPEN);
    }
    // DrawGlyph writes pixels without marking the screen, so the run does it here.
    MarkScreenChanged();
    return width;
}

namespace {

// One line of DrawText after access-letter processing: the characters shown
// and which of them are underlined.
struct Line {
    std::string text;
    // Runs parallel to `text`, one flag per character. SplitLines appends to both and Slice cuts
    // both at the same places, so one offset serves for the two.
    std::vector<uint8_t> underline;
};

struct Layout {
    RealFont* font;
    bool expandTabs;
    int tabWidth;
    // Width of text[from, to) laid out from the line's start.
    int Width(const Line& l, size_t from, size_t to) const {
        // Tab stops count from `from`, which is why Wrap passes the start of the wrapped line.
        int x = 0;
        for (size_t i = from; i < to; ++i) {
            unsigned char c = static_cast<unsigned char>(l.text[i]);
            // A tab moves to the next stop even when already on one: with tabWidth 40, x = 50 goes
            // to 80 and x = 80 goes to 120. A zero tabWidth makes the tab add nothing.
            if (c == '\t' && expandTabs)
                x = tabWidth > 0 ? (x / tabWidth + 1) * tabWidth : x;
            else
                x += font->Get(c).advance;
        }
        return x;
    }
};

Line Slice(const Line& l, size_t from, size_t to) {
    Line out;
    out.text = l.text.substr(from, to - from);
    out.underline.assign(l.underline.begin() + long(from), l.underline.begin() + long(to));
    return out;
}

std::vector<Line> SplitLines(const char* text, int count, bool single, bool prefix) {
    // Starts with one line, so even empty text yields a line and DrawText counts its height.
    std::vector<Line> lines(1);
    for (int i = 0; i < count; ++i) {
        char c = text[i];
        if (!single && (c == '\r' || c == '\n')) {
            // CR LF is one break, so "a\r\nb" gives two lines, not three.
            if (c == '\r' && i + 1 < count && text[i + 1] == '\n') ++i;
            lines.emplace_back();
            continue;
        }
        if (prefix && c == '&') {
            if (i + 1 >= count) break;  // a trailing '&' shows nothing
            ++i;
            lines.back().text.push_back(text[i]);
            // "&&" is a literal '&'; '&' before anything else underlines it.
            lines.back().underline.push_back(text[i] != '&');
            continue;
        }
        lines.back().text.push_back(c);
        lines.back().underline.push_back(0);
    }
    return lines;
}

// Word wrapping: greedy, breaking at spaces; a word wider than the
// rectangle keeps a line of its own (and is clipped).
std::vector<Line> Wrap(const std::vector<Line>& in, const Layout& lay, int maxWidth) {
    std::vector<Line> out;
    for (const Line& l : in) {
        size_t n = l.text.size(), start = 0;
        // Blank lines are kept, since the loop below would drop them and pull later lines up.
        if (n == 0) {
            out.push_back(l);
            continue;
        }
        while (start < n) {
            size_t end = start, lastBreak = std::string::npos;
            while (end < n) {
                if (l.text[end] == ' ') lastBreak = end;
                // The end > start test lets at least one character through, however narrow the
                // rectangle.
                if (lay.Width(l, start, end + 1) > maxWidth && end > start) break;
                ++end;
            }
            if (end < n) {
                if (l.text[end] == ' ') {
                    lastBreak = end;
                } else if (lastBreak == std::string::npos || lastBreak < start) {
                    // One long word: take it whole.
                    lastBreak = l.text.find(' ', end);
                    if (lastBreak == std::string::npos) lastBreak = n;
                }
                // The cut is at a space or at n, so `start` moves forward on every pass. With
                // 10-pixel characters and maxWidth 40, "aa bb" overflows at its last 'b';
                // lastBreak is 2, "aa" is output and the next line starts at 3.
                size_t cut = lastBreak;
                size_t shown = cut;
                while (shown > start && l.text[shown - 1] == ' ') --shown;
                out.push_back(Slice(l, start, shown));
                start = cut;
                while (start < n && l.text[start] == ' ') ++start;
            } else {
                out.push_back(Slice(l, start, n));
                start = n;
            }
        }
    }
    return out;
}

void DrawLine(DC* dc, const Layout& lay, const Line& l, int x, int y, const RECT* clip) {
    if (!lay.expandTabs) {
        TextRun(dc, x, y, l.text.data(), int(l.text.size()), nullptr, clip, l.underline.data());
        return;
    }
    size_t from = 0;
    // The <= admits the empty piece after a trailing tab; it draws nothing, and the failed tab
    // search ends the loop.
    while (from <= l.text.size()) {
        size_t tab = l.text.find('\t', from);
        size_t to = tab == std::string::npos ? l.text.size() : tab;
        // Each piece is placed by measuring from the line's beginning, so drawn tab stops match
        // the widths used for alignment.
        int segX = x + lay.Width(l, 0, from);
        TextRun(dc, segX, y, l.text.data() + from, int(to - from), nullptr, clip,
                l.underline.data() + from);
        if (tab == std::string::npos) break;
        from = tab + 1;
    }
}

}  // namespace
}  // namespace plat::gdi

using namespace plat;
using namespace plat::gdi;

BOOL TextOut(HDC h, int x, int y, LPCSTR text, int count) {
    DC* dc = GetDC_(h);
    if (!dc || !text) return FALSE;
    if (count < 0) count = int(std::strlen(text));
    TextRun(dc, x, y, text, count, nullptr, nullptr, nullptr);
    return TRUE;
}

BOOL ExtTextOut(HDC h, int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count,
                const int* dx) {
    DC* dc = GetDC_(h);
    if (!dc) return FALSE;
    RECT box{};
    if (rect) box = ToSurfaceRect(dc, *rect);
    if ((options & ETO_OPAQUE) && rect)
        FillSurfaceRect(*dc->surface, EffectiveClip(dc), box, DrawColor(dc, dc->st.bkColor),
                        R2_COPYPEN);
    // The text comes after the opaque fill, which would otherwise cover it. The rectangle is
    // filled even when there is no text.
    if (text && count)
        TextRun(dc, x, y, text, int(count), dx, (options & ETO_CLIPPED) && rect ? &box : nullptr,
                nullptr);
    return TRUE;
}

DWORD GetTextExtent(HDC h, LPCSTR text, int count) {
    SIZE s{0, 0};
    if (!GetTextExtentPoint(h, text, count, &s)) return 0;
    // Width goes in the low word and height in the high word, each cut to 16 bits: 300 by 16
    // becomes 0x0010012C.
    return DWORD(uint16_t(s.cx)) | (DWORD(uint16_t(s.cy)) << 16);
}

BOOL GetTextExtentPoint(HDC h, LPCSTR text, int count, LPSIZE size) {
    DC* dc = GetDC_(h);
    if (!dc || !size) return FALSE;
    RealFont* f = CurrentFont(dc);
    // Must precede the strlen below, so that null text with a negative count measures as width 0
    // and never gets there.
    if (!text) count = 0;
    if (count < 0) count = int(std::strlen(text));
    size->cx = TextWidth(f, text, count);
    size->cy = f->Height();
    return TRUE;
}

// Returns the height of all lines together, or 0 for a bad DC or null argument. DT_CALCRECT
// measures only: it rewrites the rectangle's right and bottom and draws nothing.
int DrawText(HDC h, LPCSTR text, int count, LPRECT rect, UINT format) {
    DC* dc = GetDC_(h);
    if (!dc || !text || !rect) return 0;
    if (count < 0) count = int(std::strlen(text));
    RealFont* f = CurrentFont(dc);
    bool single = format & DT_SINGLELINE;
    Layout lay{f, (format & DT_EXPANDTABS) != 0, 0};
    // With DT_TABSTOP, bits 8..15 of `format` carry the tab length in characters: 4 there with an
    // average width of 7 gives stops every 28 pixels.
    int tabChars = (format & DT_TABSTOP) ? int((format >> 8) & 0xFF) : 8;
    lay.tabWidth = tabChars * f->aveCharWidth;
    int lineHeight = f->Height() + ((format & DT_EXTERNALLEADING) ? f->externalLeading : 0);

    std::vector<Line> lines = SplitLines(text, count, single, !(format & DT_NOPREFIX));
    if (!single && (format & DT_WORDBREAK)) lines = Wrap(lines, lay, rect->right - rect->left);
    int total = int(lines.size()) * lineHeight;

    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& l : lines) widest = std::max(widest, lay.Width(l, 0, l.text.size()));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }

    int y = rect->top;
    // Vertical placement applies to a single line only, as documented.
    if (single && (format & DT_VCENTER))
        y = (rect->top + rect->bottom - lineHeight) / 2;
    else if (single && (format & DT_BOTTOM))
        y = rect->bottom - lineHeight;
    RECT clip = ToSurfaceRect(dc, *rect);
    const RECT* clipPtr = (format & DT_NOCLIP) ? nullptr : &clip;
    for (const Line& l : lines) {
        int w = lay.Width(l, 0, l.text.size());
        int x = rect->left;
        // A line wider than the rectangle starts left of it: from 0 to 100 with w = 120, centring
        // gives x = -10, and the clip trims both ends unless DT_NOCLIP is set.
        if (format & DT_CENTER)
            x = (rect->left + rect->right - w) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - w;
        DrawLine(dc, lay, l, x, y, clipPtr);
        y += lineHeight;
    }
    return total;
}

// Grey text for disabled items. Without an output routine `data` is the
// text (a far pointer); with one, the routine draws (with the text colour set to grey).
BOOL GrayString(HDC h, HBRUSH, void* outputProc, LPARAM data, int count, int x, int y, int, int) {
    DC* dc = GetDC_(h);
    if (!dc) return FALSE;
    COLORREF old = SetTextColor(h, RGB(128, 128, 128));
    BOOL ok = TRUE;
    if (outputProc) {
        auto proc = reinterpret_cast<BOOL (*)(HDC, LPARAM, int)>(outputProc);
        ok = proc(h, data, count);
    } else {
        auto text = FarPtrTo<const char>(data);
        int mode = SetBkMode(h, TRANSPARENT);
        // A count of 0 means zero-terminated text. Null text gives FALSE without drawing, and the
        // background mode and text colour are still restored.
        ok = text && TextOut(h, x, y, text, count ? count : int(std::strlen(text)));
        SetBkMode(h, mode);
    }
    SetTextColor(h, old);
    return ok;
}
