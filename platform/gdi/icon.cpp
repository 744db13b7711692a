// Icons: loaded from the program's icon resources or, with a null instance,
// the interface's standard icons (drawn here); DrawIcon paints the opaque
// pixels and leaves the transparent ones alone.
#include "gdi/gdi_internal.h"

#include <algorithm>
#include <map>

namespace plat::gdi {
namespace {

// The standard icons, 32 x 32, in the spirit of the 16-bit desktop: an
// application window, a stop sign, question and information balloons and a
// yellow exclamation disc. '.' is transparent.
const ResPaletteEntry kStandardPalette[] = {
    {'K', RGB(0, 0, 0)},       {'W', RGB(255, 255, 255)}, {'R', RGB(255, 0, 0)},
    {'Y', RGB(255, 255, 0)},   {'B', RGB(0, 0, 255)},     {'D', RGB(0, 0, 128)},
    {'G', RGB(128, 128, 128)}, {'L', RGB(192, 192, 192)},
};

// Each string is a pixel row and each letter a key into kStandardPalette. StandardIcon declares
// these pictures as 32 x 32, so an edit must keep 32 rows of 32 characters.
const char* const kApplicationRows[] = {
    "................................",
    "................................",
    "................................",
    ".KKKKKKKKKKKKKKKKKKKKKKKKKKKKKK.",
    ".KDDDDDDDDDDDDDDDDDDDDDDDDDDDDK.",
    ".KDLLLLDDDDDDDDDDDDDDDDDDDDDDDK.",
    ".KDKKKKDDDDDDDDDDDDDDDDDDDDDDDK.",
    ".KDLLLLDDDDDDDDDDDDDDDDDDDDDDDK.",
    ".KDDDDDDDDDDDDDDDDDDDDDDDDDDDDK.",
    ".KKKKKKKKKKKKKKKKKKKKKKKKKKKKKK.",
    ".KWWWWWWWWWWWWWWWWWWWWWWWWWWWWK.",
    ".KWWWWWWWWWWWWWWWWWWWWWWWWWWWWK.",
    ".KWWWWWWWWWWWWWWWWWWWWWWWWWWWWK.",
    ".KWWWGGGGGGGGGGGGGGGGGGGWWWWWWK.",
    ".KWWWWWWWWWWWWWWWWWWWWWWWWWWWWK.",
    ".KWWWWWWWWWWWWWWWWWWWWWWWWWWWWK.",
    ".KWWWWWWWWWWWWWWWWWWWWWWWWWWWWK.",
    ".KWWWGGGGGGGGGGGGGGGGGGGWWWWWWK.",
    ".KWWWWWWWWWWWWWWWWWWWWWWWWWWWWK.",
    ".KWWWWWWWWWWWWWWWWWWWWWWWWWWWWK.",
    ".KWWWWWWWWWWWWWWWWWWWWWWWWWWWWK.",
    ".KWWWGGGGGGGGGGGGGWWWWWWWWWWWWK.",
    ".KWWWWWWWWWWWWWWWWWWWWWWWWWWWWK.",
    ".KWWWWWWWWWWWWWWWWWWWWWWWWWWWWK.",
    ".KWWWWWWWWWWWWWWWWWWWWWWWWWWWWK.",
    ".KWWWWWWWWWWWWWWWWWWWWWWWWWWWWK.",
    ".KWWWWWWWWWWWWWWWWWWWWWWWWWWWWK.",
    ".KWWWWWWWWWWWWWWWWWWWWWWWWWWWWK.",
    ".KKKKKKKKKKKKKKKKKKKKKKKKKKKKKK.",
    "................................",
    "................................",
    "................................",
};
// The lettering is made of W pixels set into the R field, spread over seven neighbouring rows, so
// those rows must be shifted together if the text is moved.
const char* const kHandRows[] = {
    "..........KKKKKKKKKKKK..........",
    ".........KWWWWWWWWWWWWK.........",
    "........KWWWWWWWWWWWWWWK........",
    ".......KWWRRRRRRRRRRRRWWK.......",
    "......KWWRRRRRRRRRRRRRRWWK......",
    ".....KWWRRRRRRRRRRRRRRRRWWK.....",
    "....KWWRRRRRRRRRRRRRRRRRRWWK....",
    "...KWWRRRRRRRRRRRRRRRRRRRRWWK...",
    "..KWWRRRRRRRRRRRRRRRRRRRRRRWWK..",
    ".KWWRRRRRRRRRRRRRRRRRRRRRRRRWWK.",
    "KWWRRRRRRRRRRRRRRRRRRRRRRRRRRWWK",
    "KWWRRRRRRRRRRRRRRRRRRRRRRRRRRWWK",
    "KWWRRRWWWWRWWWWWRRWWWRRWWWWRRWWK",
    "KWWRRWRRRRRRRWRRRWRRRWRWRRRWRWWK",
    "KWWRRWRRRRRRRWRRRWRRRWRWRRRWRWWK",
    "KWWRRRWWWRRRRWRRRWRRRWRWWWWRRWWK",
    "KWWRRRRRRWRRRWRRRWRRRWRWRRRRRWWK",
    "KWWRRRRRRWRRRWRRRWRRRWRWRRRRRWWK",
    "KWWRRWWWWRRRRWRRRRWWWRRWRRRRRWWK",
    "KWWRRRRRRRRRRRRRRRRRRRRRRRRRRWWK",
    "KWWRRRRRRRRRRRRRRRRRRRRRRRRRRWWK",
    "KWWRRRRRRRRRRRRRRRRRRRRRRRRRRWWK",
    ".KWWRRRRRRRRRRRRRRRRRRRRRRRRWWK.",
    "..KWWRRRRRRRRRRRRRRRRRRRRRRWWK..",
    "...KWWRRRRRRRRRRRRRRRRRRRRWWK...",
    "....KWWRRRRRRRRRRRRRRRRRRWWK....",
    ".....KWWRRRRRRRRRRRRRRRRWWK.....",
    "......KWWRRRRRRRRRRRRRRWWK......",
    ".......KWWRRRRRRRRRRRRWWK.......",
    "........KWWWWWWWWWWWWWWK........",
    ".........KWWWWWWWWWWWWK.........",
    "..........KKKKKKKKKKKK..........",
};
// The inside of the balloon is W, not '.', so it covers what lies behind it. Only the area outside
// the outline lets the background through.
const char* const kQuestionRows[] = {
    "................................",
    "..........KKKKKKKKKKKK..........",
    "........KKKWWWWWWWWWWKKK........",
    ".......KKWWWWWWWWWWWWWWKK.......",
    ".....KKWWWWWWWWWWWWWWWWWWKK.....",
    "....KKWWWWWWWWWWWWWWWWWWWWKK....",
    "....KWWWWWWWWBBBBBBWWWWWWWWK....",
    "...KWWWWWWWWBBBBBBBBWWWWWWWWK...",
    "..KKWWWWWWWBBBWWWWBBBWWWWWWWKK..",
    "..KWWWWWWWWBBBWWWWBBBWWWWWWWWK..",
    "..KWWWWWWWWWWWWWWWBBBWWWWWWWWK..",
    "..KWWWWWWWWWWWWWWBBBWWWWWWWWWK..",
    "..KWWWWWWWWWWWWWBBBWWWWWWWWWWK..",
    "..KWWWWWWWWWWWWBBBWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWWBBBWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWWBBBWWWWWWWWWWWK..",
    "..KKWWWWWWWWWWWBBBWWWWWWWWWWKK..",
    "...KWWWWWWWWWWWWWWWWWWWWWWWWK...",
    "....KWWWWWWWWWWWWWWWWWWWWWWK....",
    "....KKWWWWWWWWWWWWWWWWWWWWKK....",
    ".....KKWWWWWWWWWWWWWWWWWWKK.....",
    ".......KKWWWWWWWWWWWWWWKK.......",
    "........KKKWWWWWWWWWWKKK........",
    "......KWWWWKKKKKKKKKKK..........",
    ".....KWWWWK.....................",
    "....KWWWWK......................",
    "...KWWWWK.......................",
    "..KWWWK.........................",
    ".KWWK...........................",
    "..KK............................",
    "................................",
};
const char* const kExclamationRows[] = {
    "................................",
    "...........KKKKKKKKKK...........",
    "........KKKYYYYYYYYYYKKK........",
    ".......KKYYYYYYYYYYYYYYKK.......",
    "......KKYYYYYYYYYYYYYYYYKK......",
    ".....KYYYYYYYYYYYYYYYYYYYYK.....",
    "....KYYYYYYYYYKKKKYYYYYYYYYK....",
    "...KKYYYYYYYYYKKKKYYYYYYYYYKK...",
    "..KKYYYYYYYYYYKKKKYYYYYYYYYYKK..",
    "..KYYYYYYYYYYYKKKKYYYYYYYYYYYK..",
    "..KYYYYYYYYYYYKKKKYYYYYYYYYYYK..",
    ".KYYYYYYYYYYYYKKKKYYYYYYYYYYYYK.",
    ".KYYYYYYYYYYYYKKKKYYYYYYYYYYYYK.",
    ".KYYYYYYYYYYYYKKKKYYYYYYYYYYYYK.",
    ".KYYYYYYYYYYYYKKKKYYYYYYYYYYYYK.",
    ".KYYYYYYYYYYYYKKKKYYYYYYYYYYYYK.",
    ".KYYYYYYYYYYYYKKKKYYYYYYYYYYYYK.",
    ".KYYYYYYYYYYYYYKKYYYYYYYYYYYYYK.",
    ".KYYYYYYYYYYYYYKKYYYYYYYYYYYYYK.",
    ".KYYYYYYYYYYYYYKKYYYYYYYYYYYYYK.",
    ".KYYYYYYYYYYYYYYYYYYYYYYYYYYYYK.",
    "..KYYYYYYYYYYYYYYYYYYYYYYYYYYK..",
    "..KYYYYYYYYYYYKKKKYYYYYYYYYYYK..",
    "..KKYYYYYYYYYYKKKKYYYYYYYYYYKK..",
    "...KKYYYYYYYYYKKKKYYYYYYYYYKK...",
    "....KYYYYYYYYYKKKKYYYYYYYYYK....",
    ".....KYYYYYYYYYYYYYYYYYYYYK.....",
    "......KKYYYYYYYYYYYYYYYYKK......",
    ".......KKYYYYYYYYYYYYYYKK.......",
    "........KKKYYYYYYYYYYKKK........",
    "...........KKKKKKKKKK...........",
    "................................",
};
const char* const kAsteriskRows[] = {
    "................................",
    "..........KKKKKKKKKKKK..........",
    "........KKKWWWWWWWWWWKKK........",
    ".......KKWWWWWWWWWWWWWWKK.......",
    ".....KKWWWWWWWWWWWWWWWWWWKK.....",
    "....KKWWWWWWWWBBBBWWWWWWWWKK....",
    "....KWWWWWWWWWBBBBWWWWWWWWWK....",
    "...KWWWWWWWWWWBBBBWWWWWWWWWWK...",
    "..KKWWWWWWWWWWWWWWWWWWWWWWWWKK..",
    "..KWWWWWWWWWWWWWWWWWWWWWWWWWWK..",
    "..KWWWWWWWWWBBBBBBWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWBBBBWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWBBBBWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWBBBBWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWBBBBWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWBBBBWWWWWWWWWWWK..",
    "..KWWWWWWWWWWWBBBBWWWWWWWWWWWK..",
    "..KKWWWWWWWWWWBBBBWWWWWWWWWWKK..",
    "...KWWWWWWWWWWBBBBWWWWWWWWWWK...",
    "....KWWWWWWWBBBBBBBBWWWWWWWK....",
    "....KKWWWWWWBBBBBBBBWWWWWWKK....",
    ".....KKWWWWWWWWWWWWWWWWWWKK.....",
    ".......KKWWWWWWWWWWWWWWKK.......",
    "........KKKWWWWWWWWWWKKK........",
    "......KWWWWKKKKKKKKKKK..........",
    ".....KWWWWK.....................",
    "....KWWWWK......................",
    "...KWWWWK.......................",
    "..KWWWK.........................",
    ".KWWK...........................",
    "..KK............................",
    "................................",
};

// Maps a numeric resource id to a built-in picture, or null when there is none. LoadIcon turns
// that null into a null handle.
const ResPicture* StandardIcon(LPCSTR name) {
    auto picture = [](const char* const* rows) {
        // The palette's length is counted from the array, so a letter added to it needs no change
        // here.
        return ResPicture{32, 32, rows, kStandardPalette, std::size(kStandardPalette)};
    };
    // Static, so each picture keeps one address for the whole run. SharedIcon uses that address as
    // its key; a picture built afresh on each call would get a new icon and handle every time.
    static const ResPicture application = picture(kApplicationRows);
    static const ResPicture hand = picture(kHandRows);
    static const ResPicture question = picture(kQuestionRows);
    static const ResPicture exclamation = picture(kExclamationRows);
    static const ResPicture asterisk = picture(kAsteriskRows);
    // The argument is either a small number stored in a pointer or the address of a text. Texts
    // are turned away before the value is read as an id.
    if (!IS_INTRESOURCE(name)) return nullptr;
    switch (uintptr_t(name)) {
    case 32512: return &application;
    case 32513: return &hand;
    case 32514: return &question;
    case 32515: return &exclamation;
    case 32516: return &asterisk;
    default: return nullptr;
    }
}

HandleTable<Icon>& Icons() {
    // Never destroyed, so objects still alive at exit stay reachable.
    static auto* table = new HandleTable<Icon>;
    return *table;
}

// One icon per picture: loading the same icon again gives the same handle,
// as the interface shares loaded resources.
HICON SharedIcon(const ResPicture* pic) {
    // Keyed by the picture's address, not its contents: two equal pictures at different addresses
    // become two icons.
    static std::map<const ResPicture*, HICON> loaded;
    // A remembered handle counts only while it still leads to an icon. Otherwise the picture is
    // rendered again and the entry below is overwritten with the new handle.
    if (auto it = loaded.find(pic); it != loaded.end() && GetIcon(it->second)) return it->second;
    auto* icon = new Icon;
    // Marks the icon so that DestroyIcon leaves it alone. Other callers may hold the same handle,
    // and the map here will hand it out again.
    icon->shared = true;
    // Fills the colours and the mask together. Both use the same index, row by row, and the
    // drawing code relies on that.
    RenderPicture(*pic, icon->image, &icon->opaque);
    HICON h(Icons().Add(icon));
    loaded[pic] = h;
    return h;
}

}  // namespace

// Looks up by the low 16 bits of the handle. Callers test the result for null before they use the
// icon.
Icon* GetIcon(HICON h) { return Icons().Get(uint16_t(h)); }

// Combines an icon's separate colours and mask into single ARGB values. On failure the outputs are
// left as they were; otherwise all three pointers are written through, so none may be null.
bool IconPixels(HICON h, int* width, int* height, std::vector<uint32_t>* argb) {
    Icon* icon = GetIcon(h);
    if (!icon) return false;
    *width = icon->image.width;
    *height = icon->image.height;
    argb->resize(icon->image.pixels.size());
    // Alpha is either full or zero. A drawn red pixel 0xFF0000 becomes 0xFFFF0000, while a
    // transparent one becomes plain 0, whatever colour is stored under it.
    for (size_t i = 0; i < argb->size(); ++i)
        (*argb)[i] = icon->opaque[i] ? 0xFF000000u | icon->image.pixels[i] : 0;
    return true;
}

// The reverse of IconPixels. The icon keeps its own copy of the pixels and is not marked as
// shared, so the caller must release it with DestroyIcon.
HICON IconFromPixels(int width, int height, const std::vector<uint32_t>& argb) {
    // The signs are tested first because a negative size would turn into a huge size_t. The
    // product is taken in size_t so that large sizes do not overflow an int. The vector must hold
    // exactly one value per pixel, as the loop below indexes both arrays by its size.
    if (width <= 0 || height <= 0 || argb.size() != size_t(width) * size_t(height)) return HICON();
    auto* icon = new Icon;
    icon->image.Resize(width, height);
    icon->opaque.resize(argb.size());
    for (size_t i = 0; i < argb.size(); ++i) {
        icon->image.pixels[i] = argb[i] & 0xFFFFFF;
        // Partial transparency is not kept: alpha 0x7F becomes transparent and 0x80 becomes drawn.
        // A pixel 0x80123456 therefore comes back from IconPixels as 0xFF123456.
        icon->opaque[i] = (argb[i] >> 24) >= 0x80;
    }
    return HICON(Icons().Add(icon));
}

}  // namespace plat::gdi

using namespace plat;
using namespace plat::gdi;

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
    if (!name) return HICON();
    // With an instance, the name is looked up among the program's icon resources; without one,
    // among the standard icons. Either way a picture passes through SharedIcon, so repeated loads
    // give the same handle.
    const ResPicture* pic = instance ? FindIconResource(name) : StandardIcon(name);
    return pic ? SharedIcon(pic) : HICON();
}

// Paints at the icon's own size, without scaling, with its top-left corner at logical (x, y).
// Returns TRUE even if clipping or transparency leaves nothing to paint.
BOOL DrawIcon(HDC h, int x, int y, HICON icon) {
    DC* dc = GetDC_(h);
    Icon* ic = GetIcon(icon);
    if (!dc || !ic || !dc->surface) return FALSE;
    // This clip is already limited to the surface, so the loops below can write pixels without a
    // bounds test of their own.
    const Region& clip = EffectiveClip(dc);
    POINT p = ToSurface(dc, x, y);
    const Surface& img = ic->image;
    Surface& s = *dc->surface;
    bool mono = dc->Mono();
    bool any = false;
    // The rectangles of a region do not overlap, so no pixel is painted twice.
    for (const RECT& c : clip.Rects()) {
        // Cuts the icon's box to this rectangle. With the icon at -5, width 32 and a clip from 0
        // to 100, columns 0 to 26 are painted, starting at icon column 5. If they do not meet, the
        // start is not below the end and the loops do nothing.
        int x0 = std::max(p.x, c.left), x1 = std::min(p.x + img.width, c.right);
        int y0 = std::max(p.y, c.top), y1 = std::min(p.y + img.height, c.bottom);
        for (int yy = y0; yy < y1; ++yy) {
            // The row inside the icon. It cannot be negative, because y0 is at least p.y.
            size_t srow = size_t(yy - p.y) * img.width;
            uint32_t* row = s.pixels.data() + size_t(yy) * s.width;
            for (int xx = x0; xx < x1; ++xx) {
                size_t i = srow + size_t(xx - p.x);
                // Skipping the pixel is what makes it transparent: the surface keeps the value it
                // had.
                if (!ic->opaque[i]) continue;
                // A monochrome bitmap holds only black and white, so each colour is reduced to the
                // nearer of the two before it is stored.
                row[xx] = mono ? MonoPixel(img.pixels[i]) : img.pixels[i];
                any = true;
            }
        }
    }
    // Reported once after the loops, and only if a pixel was written, so an icon that is wholly
    // clipped does not cause the screen to be presented again.
    if (any) MarkScreenChanged();
    return TRUE;
}

// Loaded icons are shared and stay for the process; destroying one is
// accepted and changes nothing.
BOOL DestroyIcon(HICON icon) {
    Icon* ic = GetIcon(icon);
    if (!ic) return FALSE;
    // Tested before the handle is removed, so the handle remembered by SharedIcon keeps working.
    // Only icons from IconFromPixels get past this point.
    if (ic->shared) return TRUE;
    // Remove takes the entry out of the table and hands back the icon, which is then freed here.
    // After that the handle no longer leads to it.
    delete Icons().Remove(uint16_t(icon));
    return TRUE;
}
