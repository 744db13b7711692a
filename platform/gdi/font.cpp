// Fonts: LOGFONT to a face found by fontconfig, sized by the interface's
// height rule and rendered by FreeType without anti-aliasing, so every pixel
// is exactly on or off. Equal fonts share one realised face and its glyph
// cache.
//
// Height rule: a positive height is the cell height (ascent + descent), a
// negative one the character height (the em size: cell height minus the
// internal leading). Ascent and descent come from the face's Windows
// metrics (OS/2 usWinAscent/usWinDescent), as the interface measures them.
#include "gdi/gdi_internal.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <strings.h>

namespace plat::gdi {

// Turns a logical font into measurements and one-bit glyphs that text drawing can use. CurrentFont
// takes the DC's font object and FontOf gives it a RealFont on first use, through Realise, which
// looks in a map shared by the process before it asks fontconfig for a file and FreeType for a
// face. Glyphs are rendered later, one character at a time, when RealFont::Get is first asked for
// them. Realise and Get take the same mutex, because they share one FreeType library and its
// faces. Nothing here removes a font from the map, so the pointers kept in font objects stay
// valid.
struct RealFont::Impl {
    FT_Face face = nullptr;
    bool embolden = false;
    bool oblique = false;
    // The face is still null when Realise deletes a font whose file could not be opened, hence the
    // test.
    ~Impl() {
        if (face) FT_Done_Face(face);
    }
};

// Constructor and destructor are defined here, after Impl, because the unique_ptr needs the
// complete type to create and delete it.
RealFont::RealFont() : impl(std::make_unique<Impl>()) {}
RealFont::~RealFont() = default;

namespace {

// Does not return, so callers may go on after their failure test as if it had passed: FindFace
// reads its match without a second check.
[[noreturn]] void NoFonts(const char* what) {
    std::fprintf(stderr,
                 "tamboro: no usable font (%s). Install the Debian package fonts-dejavu-core "
                 "(apt-get install fonts-dejavu-core).\n",
                 what);
    std::exit(1);
}

struct FontSystem {
    FT_Library ft = nullptr;
    std::mutex mutex;
    std::map<std::string, RealFont*> fonts;  // by the realised attributes
    FontSystem() {
        // The two libraries report in opposite ways: FreeType returns zero on success, fontconfig
        // returns true.
        if (FT_Init_FreeType(&ft)) NoFonts("FreeType could not start");
        if (!FcInit()) NoFonts("fontconfig could not start");
        // fontconfig keeps its configuration until told to let go; without
        // this every process would end with it unreleased.
        std::atexit([] { FcFini(); });
    }
};

// Kept for the life of the process (fonts are few and reused).
FontSystem& System() {
    // Built by the first caller, even if threads race for it. Only the pointer is static, so no
    // destructor closes the library or the mutex while other exit code may still use them.
    static FontSystem* sys = new FontSystem;
    return *sys;
}

// What fontconfig chose, in its own weight and slant scales, not the FW_* ones. The defaults stand
// when the matched pattern lacks a property.
struct Match {
    std::string path;
    int index = 0;
    int fcWeight = FC_WEIGHT_REGULAR;
    int fcSlant = FC_SLANT_ROMAN;
    std::string family;
};

// Face names of the interface's own fonts, mapped to the faces Debian ships.
const char* MapFaceName(const char* name) {
    static const struct {
        const char* from;
        const char* to;
    } map[] = {
        {"System", "DejaVu Sans"},      {"MS Sans Serif", "DejaVu Sans"},
        {"Helv", "DejaVu Sans"},        {"Helvetica", "DejaVu Sans"},
        {"Arial", "DejaVu Sans"},       {"Small Fonts", "DejaVu Sans"},
        {"MS Serif", "DejaVu Serif"},   {"Tms Rmn", "DejaVu Serif"},
        {"Times New Roman", "DejaVu Serif"}, {"Courier", "DejaVu Sans Mono"},
        {"Courier New", "DejaVu Sans Mono"}, {"Fixedsys", "DejaVu Sans Mono"},
        {"Terminal", "DejaVu Sans Mono"},
    };
    // Whole names are compared without regard to case. An unlisted name comes back as the same
    // pointer, so the caller's buffer must outlive the result.
    for (const auto& m : map)
        if (strcasecmp(name, m.from) == 0) return m.to;
    return name;
}

// fontconfig answers with the nearest face it has, not necessarily one with the weight or slant
// asked for. The match therefore reports what was really found, and Realise makes up the
// difference.
Match FindFace(const char* family, const char* generic, int weight, bool italic) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    // Added second, so the generic family is only a fallback for the named one.
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
    // Converts the 100 to 900 scale to fontconfig's own: 400 becomes 80 and 700 becomes 200.
    FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // Both substitutions must run before FcFontMatch: the first applies the configured aliases,
    // the second fills in properties left unset.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* m = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    Match out;
    FcChar8* file = nullptr;
    if (!m || FcPatternGetString(m, FC_FILE, 0, &file) != FcResultMatch || !file) {
        if (m) FcPatternDestroy(m);
        NoFonts("fontconfig found no scalable face");
    }
    // The string belongs to the pattern, so it is copied before the pattern is destroyed below.
    out.path = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(m, FC_INDEX, 0, &out.index);
    FcPatternGetInteger(m, FC_WEIGHT, 0, &out.fcWeight);
    FcPatternGetInteger(m, FC_SLANT, 0, &out.fcSlant);
    FcChar8* fam = nullptr;
    if (FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch && fam)
        out.family = reinterpret_cast<const char*>(fam);
    FcPatternDestroy(m);
    return out;
}

int Round(double v) { return int(std::lround(v)); }

// Gives the shared RealFont for these attributes, building it on the first request. The defaults
// are settled before the key is made, so a height of 0 and a height of 16 find the same font.
RealFont* Realise(const LOGFONT& lf) {
    int weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
    bool italic = lf.lfItalic != 0;
    // No face name: the platform's default face, DejaVu Sans (its mono or
    // serif sibling when the pitch or family asks for one).
    const char* family = "DejaVu Sans";
    const char* generic = "sans-serif";
    int pitch = lf.lfPitchAndFamily & 3, fam = lf.lfPitchAndFamily & 0xF0;
    if (pitch == FIXED_PITCH || fam == FF_MODERN) {
        family = "DejaVu Sans Mono";
        generic = "monospace";
    } else if (fam == FF_ROMAN) {
        family = "DejaVu Serif";
        generic = "serif";
    }
    char name[LF_FACESIZE + 1] = {};
    // The buffer has one byte more than the field and starts zeroed, so the name ends properly
    // even if all LF_FACESIZE bytes are used.
    std::memcpy(name, lf.lfFaceName, LF_FACESIZE);
    if (name[0]) family = MapFaceName(name);

    int height = lf.lfHeight == 0 ? 16 : lf.lfHeight;  // 0: the default size
    char key[256];
    // Underline and strikeout are in the key because the RealFont carries them. The mapped name is
    // used, so Arial and Helvetica share: both give "DejaVu Sans|sans-serif|400|0|16|0|0|0" at
    // normal weight and height 16.
    std::snprintf(key, sizeof key, "%s|%s|%d|%d|%d|%d|%d|%d", family, generic, weight, italic,
                  height, lf.lfWidth, lf.lfUnderline != 0, lf.lfStrikeOut != 0);
    FontSystem& sys = System();
    // Held to the end, so two threads cannot both miss the same key and build the font twice.
    std::lock_guard<std::mutex> lock(sys.mutex);
    if (auto it = sys.fonts.find(key); it != sys.fonts.end()) return it->second;

    Match match = FindFace(family, generic, weight, italic);
    auto* f = new RealFont;
    f->path = match.path;
    f->family = match.family;
    f->weight = weight;
    f->italic = italic;
    f->underline = lf.lfUnderline != 0;
    f->strikeOut = lf.lfStrikeOut != 0;
    FT_Face face = nullptr;
    if (FT_New_Face(sys.ft, match.path.c_str(), match.index, &face)) {
        delete f;
        NoFonts(match.path.c_str());
    }
    f->impl->face = face;
    // Synthesise what the face lacks.
    f->impl->embolden = weight >= FW_SEMIBOLD && match.fcWeight < FC_WEIGHT_DEMIBOLD;
    // Any slant but roman counts as slanted, so a face that is already oblique is not sheared
    // again.
    f->impl->oblique = italic && match.fcSlant == FC_SLANT_ROMAN;
    f->fixedPitch = FT_IS_FIXED_WIDTH(face);

    double upem = face->units_per_EM ? face->units_per_EM : 2048;
    // FreeType gives the descender as a negative number; here both values are positive distances
    // from the baseline.
    double winAsc = face->ascender, winDesc = -face->descender;
    double lineGap = face->height - (face->ascender - face->descender);
    double hheaSpan = face->ascender - face->descender;
    double avgWidth = 0, strikePos = 0;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF) {
        // Two zeros would make the span zero and the division below meaningless, so the face's own
        // ascender and descender are then kept.
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            winAsc = os2->usWinAscent;
            winDesc = os2->usWinDescent;
        }
        avgWidth = os2->xAvgCharWidth;
        strikePos = os2->yStrikeoutPosition;
    }
    if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA))) {
        lineGap = hhea->Line_Gap;
        hheaSpan = hhea->Ascender - hhea->Descender;
    }
    double span = winAsc + winDesc;
    double ppem;
    // With 2048 units per em, ascent 1900 and descent 484, a height of 16 gives an em of 13.7
    // pixels, ascent 13, descent 3 and internal leading 2. A height of -13 gives an em of 13,
    // ascent 12 and descent 3, so a cell of 15.
    if (height > 0) {
        ppem = height * upem / span;
        f->ascent = Round(height * winAsc / span);
        // Taken as the remainder, not rounded by itself, so that the cell is exactly the height
        // asked for.
        f->descent = height - f->ascent;
    } else {
        ppem = -height;
        f->ascent = Round(winAsc * ppem / upem);
        f->descent = Round(winDesc * ppem / upem);
    }
    f->internalLeading = f->Height() - Round(ppem);
    // The Windows cell may already hold part of the line gap, so only the rest counts: a gap of
    // 200 with spans of 2384 and 2300 leaves 116 units.
    double ext = lineGap - (span - hheaSpan);
    f->externalLeading = ext > 0 ? Round(ext * ppem / upem) : 0;

    double scale = ppem / upem;
    double naturalAvg = avgWidth > 0 ? avgWidth * scale : ppem / 2;
    double xppem = ppem;
    // A requested average width stretches only the horizontal size: an em of 14 with a natural
    // average of 7 and a width of 10 becomes 20 across and stays 14 high.
    if (lf.lfWidth > 0 && naturalAvg > 0) xppem = ppem * lf.lfWidth / naturalAvg;
    // Sizes are in 64ths of a point, and at 72 dpi a point is one pixel.
    FT_Set_Char_Size(face, FT_F26Dot6(std::lround(xppem * 64)), FT_F26Dot6(std::lround(ppem * 64)),
                     72, 72);
    double xscale = xppem / upem;
    f->aveCharWidth = std::max(1, Round((avgWidth > 0 ? avgWidth : upem / 2) * xscale));
    f->maxCharWidth = std::max(1, Round(face->max_advance_width * xscale));
    if (f->impl->embolden) {
        ++f->aveCharWidth;
        ++f->maxCharWidth;
    }

    int ulThick = std::max(1, Round(face->underline_thickness * scale));
    int ulPos = std::max(1, Round(-face->underline_position * scale));
    // Keeps the underline inside the cell: with descent 3, position 2 and thickness 2 it moves up
    // to 1.
    if (ulPos + ulThick > f->descent) ulPos = std::max(0, f->descent - ulThick);
    f->underlinePos = ulPos;
    f->underlineThickness = ulThick;
    f->strikePos = strikePos > 0 ? Round(strikePos * scale) : f->ascent / 3;

    // Stored last, so a lookup can only find a finished font.
    sys.fonts.emplace(key, f);
    return f;
}

}  // namespace

// Renders a character once and keeps it. The reference points into the font's own array, so it
// stays good as long as the font does.
const Glyph& RealFont::Get(unsigned char c) {
    if (loaded[c]) return glyphs[c];
    FontSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    Glyph& g = glyphs[c];
    FT_Face face = impl->face;
    // Text is single-byte ANSI (code page 1252): "\x80" is the euro sign.
    FT_UInt index = FT_Get_Char_Index(face, FT_ULong(kernel::AnsiCodePoint(c)));
    // A character the face lacks has index 0, which loads the face's missing-glyph shape. Embedded
    // bitmaps are refused so that there is an outline to embolden or slant.
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) == 0) {
        FT_GlyphSlot slot = face->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (impl->embolden) FT_GlyphSlot_Embolden(slot);
            if (impl->oblique) FT_GlyphSlot_Oblique(slot);
        }
        // Read after emboldening, which can widen the advance. Adding 32 rounds the 64ths to the
        // nearest pixel: 400 gives 6, 416 gives 7.
        g.advance = int((slot->advance.x + 32) >> 6);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0) {
            const FT_Bitmap& bm = slot->bitmap;
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.width = int(bm.width);
            g.height = int(bm.rows);
            // The slot is overwritten by the next load on this face, so the pixels are copied out
            // under the lock. A space has no ink but keeps its advance.
            g.ink.assign(size_t(g.width) * g.height, 0);
            for (int y = 0; y < g.height; ++y) {
                const unsigned char* row = bm.buffer + y * bm.pitch;
                for (int x = 0; x < g.width; ++x) {
                    // Bits run from the high end of each byte: column 10 is in byte 1, shifted
                    // right by 5.
                    bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1
                                                                  : row[x] >= 128;
                    g.ink[size_t(y) * g.width + x] = on;
                }
            }
        }
    }
    // Set even after a failure, so a glyph that cannot be loaded stays empty and is not tried
    // again.
    loaded[c] = true;
    return g;
}

RealFont* FontOf(GdiObject* font) {
    if (!font->real) font->real = Realise(font->font);
    return font->real;
}

RealFont* CurrentFont(DC* dc) {
    // If the DC's handle gives no font object, the stock system font is used, so callers need no
    // null test.
    GdiObject* o = GetObj(HGDIOBJ(dc->st.font), ObjKind::Font);
    if (!o) o = GetObj(StockObject(SYSTEM_FONT), ObjKind::Font);
    return FontOf(o);
}

std::string DefaultFontPath(bool bold) {
    // Called for its side effect: fontconfig must be initialised before FindFace uses it.
    System();
    return FindFace("DejaVu Sans", "sans-serif", bold ? FW_BOLD : FW_NORMAL, false).path;
}

}  // namespace plat::gdi

using namespace plat;
using namespace plat::gdi;

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                 BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR faceName) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    // The structure starts zeroed and at most LF_FACESIZE - 1 bytes are copied, so the name stays
    // terminated. Without a name, Realise chooses by pitch and family.
    if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

// The face is looked up when the font is first used, so creating a font
// costs nothing. Escapement and orientation are kept but text is always
// drawn horizontally.
HFONT CreateFontIndirect(const LOGFONT* font) {
    if (!font) return HFONT();
    auto* o = new GdiObject(ObjKind::Font);
    o->font = *font;
    // The caller's name may fill the whole field, so the copy is cut to end in a zero.
    o->font.lfFaceName[LF_FACESIZE - 1] = 0;
    return HFONT(AddObject(o));
}

BOOL GetTextMetrics(HDC h, TEXTMETRIC* tm) {
    DC* dc = GetDC_(h);
    if (!dc || !tm) return FALSE;
    RealFont* f = CurrentFont(dc);
    *tm = TEXTMETRIC{};
    tm->tmHeight = f->Height();
    tm->tmAscent = f->ascent;
    tm->tmDescent = f->descent;
    tm->tmInternalLeading = f->internalLeading;
    tm->tmExternalLeading = f->externalLeading;
    tm->tmAveCharWidth = f->aveCharWidth;
    tm->tmMaxCharWidth = f->maxCharWidth;
    // The weight that was asked for, even if the face found is lighter and is emboldened.
    tm->tmWeight = f->weight;
    tm->tmItalic = f->italic;
    tm->tmUnderlined = f->underline;
    tm->tmStruckOut = f->strikeOut;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x80;
    tm->tmBreakChar = 0x20;
    // The low bit set means a variable pitch (the interface's naming is
    // backwards); 0x04 marks an outline font.
    tm->tmPitchAndFamily = BYTE((f->fixedPitch ? 0 : 1) | 0x04 | (f->fixedPitch ? FF_MODERN : FF_SWISS));
    tm->tmCharSet = ANSI_CHARSET;
    tm->tmOverhang = 0;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    return TRUE;
}

// Reports the family actually found, so a font created as Arial can answer "DejaVu Sans". A long
// name is cut to fit: a size of 8 yields "DejaVu " and returns 7, the terminator not counted.
int GetTextFace(HDC h, int size, LPSTR buffer) {
    DC* dc = GetDC_(h);
    if (!dc || !buffer || size <= 0) return 0;
    const std::string& name = CurrentFont(dc)->family;
    int n = std::min(int(name.size()), size - 1);
    std::memcpy(buffer, name.data(), size_t(n));
    buffer[n] = 0;
    return n;
}
