// Real faces: loading them with FreeType, caching their glyphs and
// realising fonts on them. Which file a description means is found by
// font_lookup.cpp.
//
// Each face file is opened once and shared. A strike is one face at one
// pixel size and boldness; it caches the advance and the anti-aliased
// bitmap of every character it has been asked for, so measuring and drawing
// a character costs no FreeType work after the first time. Strikes are
// shared by all fonts realised the same way and outlive the font objects
// (a font created and deleted on every paint keeps its glyphs). A character
// the face has no glyph for is taken from the default family at the same
// pixel size, so Hebrew points and accents show even in faces that lack
// them. A family without a bold style is emboldened by thickening the
// outlines.
//
// Cell height: a positive lfHeight is the cell height (ascent + descent). The
// face's ascent and descent (usWinAscent and usWinDescent of the OS/2 table
// when present, else those of the horizontal header) are scaled so they add
// up to lfHeight, the em size is rounded to whole pixels, and the descent is
// whatever the rounded ascent leaves, so tmHeight equals lfHeight exactly. A
// negative lfHeight is the em size; ascent and descent are the face's,
// scaled and rounded each. Sizes are limited to an em of 2048 pixels.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>

#include "gdi/font.h"
#include "gdi/font_face.h"
#include "kernel/unicode.h"

namespace platform::gdi {
namespace {

constexpr int MaxEm = 2048;
constexpr FT_Int32 LoadFlags = FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;
// Text metric pitch bits: set for proportional faces, vector faces and
// TrueType or OpenType faces.
constexpr int PitchVariable = 0x01;
constexpr int PitchVector = 0x02;
constexpr int PitchTrueType = 0x04;
// How many strikes no font uses are kept before the unused ones are dropped.
constexpr size_t StrikeCacheLimit = 48;

uint64_t g_rasterizations = 0;
int g_facesOpened = 0;

// --- Face files -----------------------------------------------------------

FT_Library Library()
{
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return library;
}

// Whether the glyph stands in for a Hebrew character the face lacks: a copy
// of the face's dotted circle, which some bold faces draw for every letter
// with points. Such a character is taken from the fallback faces instead.
bool IsPlaceholderGlyph(FaceFile* file, char32_t c, FT_UInt index)
{
    const bool hebrew = (c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB4F);
    if (!hebrew || index == 0) return false;
    FT_Face face = file->face;
    if (!file->placeholderKnown) {
        file->placeholderKnown = true;
        file->placeholderIndex = FT_Get_Char_Index(face, 0x25CC);
        if (file->placeholderIndex != 0 && FT_Load_Glyph(face, file->placeholderIndex, FT_LOAD_NO_SCALE) == 0 &&
            face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            file->placeholderContours = face->glyph->outline.n_contours;
            file->placeholderPoints = face->glyph->outline.n_points;
        }
    }
    if (file->placeholderContours <= 0) return false;
    if (index == file->placeholderIndex) return true;
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    return face->glyph->outline.n_contours == file->placeholderContours &&
           face->glyph->outline.n_points == file->placeholderPoints;
}

// Says once per file that a file fontconfig offered cannot be used.
void ReportUnusable(const std::string& path, const std::string& why)
{
    static auto& reported = *new std::set<std::string>;
    if (reported.insert(path).second) std::fprintf(stderr, "fonts: %s %s; its faces are skipped\n", path.c_str(), why.c_str());
}

}  // namespace

FaceFile* OpenFace(const std::string& path, int index)
{
    // Opened faces live as long as the process.
    static auto& faces = *new std::map<std::pair<std::string, int>, FaceFile*>;
    const auto key = std::make_pair(path, index);
    if (auto it = faces.find(key); it != faces.end()) return it->second;
    FaceFile* file = nullptr;
    FT_Face face = nullptr;
    if (!Library()) {
        // No FreeType at all: no file is to blame.
    } else if (const FT_Error error = FT_New_Face(Library(), path.c_str(), index, &face); error != 0) {
        ReportUnusable(path, "cannot be opened (FreeType error " + std::to_string(error) + ")");
    } else {
        ++g_facesOpened;
        if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
            FT_Done_Face(face);
            ReportUnusable(path, "holds no scalable face");
        } else {
            file = new FaceFile;
            file->face = face;
            file->unitsPerEm = face->units_per_EM;
            int ascent = face->ascender, descent = -face->descender;
            const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
            if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
                ascent = os2->usWinAscent;
                descent = os2->usWinDescent;
            }
            if (ascent + descent <= 0) {
                ascent = static_cast<int>(face->bbox.yMax);
                descent = static_cast<int>(-face->bbox.yMin);
            }
            if (ascent + descent <= 0) {
                ascent = face->units_per_EM * 4 / 5;
                descent = face->units_per_EM - ascent;
            }
            file->ascent = ascent;
            file->descent = descent;
            file->averageWidth = (os2 && os2->version != 0xFFFF) ? os2->xAvgCharWidth : 0;
            file->maxAdvance = face->max_advance_width;
            file->underlinePosition = face->underline_position;
            file->fixedWidth = FT_IS_FIXED_WIDTH(face);
            file->sfnt = FT_IS_SFNT(face);
            file->hebrew = true;
            for (FT_ULong c = 0x05D0; c <= 0x05EA; ++c)
                if (FT_Get_Char_Index(face, c) == 0) file->hebrew = false;
        }
    }
    faces[key] = file;
    return file;
}

bool DrawsMarks(FaceFile* file)
{
    for (FT_ULong c : {0x0591, 0x05A5, 0x05C4, 0x05C5}) {
        const FT_UInt index = FT_Get_Char_Index(file->face, c);
        if (index == 0 || FT_Load_Glyph(file->face, index, FT_LOAD_NO_SCALE) != 0) return false;
        if (file->face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || file->face->glyph->outline.n_points == 0) return false;
    }
    return true;
}

namespace {

// --- Strikes --------------------------------------------------------------

struct Glyph {
    int advance = 0;
    int left = 0;  // bitmap placement: pen x + left, baseline - top
    int top = 0;
    int width = 0;
    int height = 0;
    bool measured = false;
    bool rendered = false;
    std::vector<uint8_t> bits;  // width * height coverage values
};

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Invisible formatting characters; without a glyph they take no room
// instead of showing the missing-glyph box.
bool IsInvisibleFormat(char32_t c)
{
    return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

class Strike {
public:
    Strike(FaceFile* file, FT_Size size, int em, bool embolden, std::shared_ptr<Strike> fallback)
        : file_(file), size_(size), embolden_(embolden), fallback_(std::move(fallback))
    {
        // Synthetic bold thickens strokes by about a 24th of the em, in
        // whole pixels and at least one.
        strength_ = std::max<FT_Pos>(64, ((em * 64 / 24) + 32) & ~63);
    }
    ~Strike() { FT_Done_Size(size_); }
    Strike(const Strike&) = delete;
    Strike& operator=(const Strike&) = delete;

    int advance(char32_t c)
    {
        Glyph& g = entry(c);
        if (!g.measured) load(c, g, false);
        return g.advance;
    }
    const Glyph& image(char32_t c)
    {
        Glyph& g = entry(c);
        if (!g.rendered) load(c, g, true);
        return g;
    }
    FaceFile* file() const { return file_; }
    int emboldenPixels() const { return embolden_ ? static_cast<int>(strength_ / 64) : 0; }

private:
    using Page = std::array<Glyph, 256>;

    Glyph& entry(char32_t c)
    {
        if (c < 0x10000) {
            auto& page = pages_[c >> 8];
            if (!page) page = std::make_unique<Page>();
            return (*page)[c & 0xFF];
        }
        return astral_[c];
    }

    void load(char32_t c, Glyph& g, bool render)
    {
        Strike* source = this;
        FT_UInt index = FT_Get_Char_Index(file_->face, c);
        if (IsPlaceholderGlyph(file_, c, index)) index = 0;
        // A character this face lacks comes from the first face down the
        // fallback chain that has it.
        if (index == 0 && !IsControl(c)) {
            for (Strike* next = fallback_.get(); next && index == 0; next = next->fallback_.get()) {
                FT_UInt other = FT_Get_Char_Index(next->file_->face, c);
                if (other && !IsPlaceholderGlyph(next->file_, c, other)) {
                    source = next;
                    index = other;
                }
            }
        }
        if (index == 0 && IsInvisibleFormat(c)) {
            g = Glyph{};
            g.measured = g.rendered = true;
            return;
        }
        source->loadIndex(index, g, render);
    }

    void loadIndex(FT_UInt index, Glyph& g, bool render)
    {
        FT_Face face = file_->face;
        FT_Activate_Size(size_);
        g.measured = true;
        if (FT_Load_Glyph(face, index, LoadFlags) != 0) {
            g.advance = 0;
            g.rendered = true;
            return;
        }
        FT_GlyphSlot slot = face->glyph;
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        // Marks that take no room stay that way when emboldened.
        if (embolden_ && g.advance > 0) g.advance += emboldenPixels();
        if (!render) return;
        g.rendered = true;
        if (embolden_ && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_EmboldenXY(&slot->outline, strength_, strength_ / 2);
        if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
        ++g_rasterizations;
        const FT_Bitmap& bm = slot->bitmap;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(bm.width);
        g.height = static_cast<int>(bm.rows);
        g.bits.assign(static_cast<size_t>(g.width) * g.height, 0);
        for (int y = 0; y < g.height; ++y) {
            const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
            uint8_t* dst = g.bits.data() + static_cast<size_t>(y) * g.width;
            for (int x = 0; x < g.width; ++x) {
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO) dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) dst[x] = row[x];
            }
        }
    }

    FaceFile* file_;
    FT_Size size_;
    bool embolden_;
    FT_Pos strength_ = 64;
    std::shared_ptr<Strike> fallback_;
    std::array<std::unique_ptr<Page>, 256> pages_;
    std::unordered_map<char32_t, Glyph> astral_;
};

// The strike of a resolved face at an em size, made on first use.
std::shared_ptr<Strike> GetStrike(const Resolved& r, int em, bool bold, bool italic, const std::shared_ptr<Strike>& fallback)
{
    using Key = std::tuple<FaceFile*, int, bool, bool, bool>;
    static auto& cache = *new std::map<Key, std::shared_ptr<Strike>>;
    const Key key{r.face, em, r.embolden, bold, italic};
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    if (cache.size() >= StrikeCacheLimit) {
        for (auto it = cache.begin(); it != cache.end();) it = it->second.use_count() == 1 ? cache.erase(it) : std::next(it);
    }
    FT_Size size = nullptr;
    if (FT_New_Size(r.face->face, &size) != 0) return nullptr;
    FT_Activate_Size(size);
    if (FT_Set_Pixel_Sizes(r.face->face, 0, static_cast<FT_UInt>(em)) != 0) {
        FT_Done_Size(size);
        return nullptr;
    }
    auto strike = std::make_shared<Strike>(r.face, size, em, r.embolden, fallback);
    cache.emplace(key, strike);
    return strike;
}

int Scale(int units, int em, int unitsPerEm)
{
    return static_cast<int>(std::lround(static_cast<double>(units) * em / unitsPerEm));
}

class FaceFont : public FontInstance {
public:
    FaceFont(std::shared_ptr<Strike> strike, std::u16string family, const FontMetrics& m)
        : strike_(std::move(strike)), family_(std::move(family))
    {
        metrics_ = m;
    }

    void advances(const char16_t* text, int count, int* out) override
    {
        const std::u16string_view units(text, static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            if (unicode::IsPairAt(units, static_cast<size_t>(i))) {
                out[i] = strike_->advance(unicode::CombineSurrogates(text[i], text[i + 1]));
                out[++i] = 0;
            } else {
                out[i] = strike_->advance(text[i]);
            }
        }
    }

    void draw(HDC dc, const char16_t* text, int count, const int* x, int top, uint32_t pixel, const RECT* clip) override
    {
        const std::u16string_view units(text, static_cast<size_t>(count));
        const int baseline = top + metrics_.ascent;
        for (int i = 0; i < count; ++i) {
            char32_t c = text[i];
            const int pen = x[i];
            if (unicode::IsPairAt(units, static_cast<size_t>(i))) {
                c = unicode::CombineSurrogates(text[i], text[i + 1]);
                ++i;
            }
            const Glyph& g = strike_->image(c);
            if (g.width > 0 && g.height > 0)
                BlendClipped(dc, pen + g.left, baseline - g.top, g.bits.data(), g.width, g.height, g.width, pixel, clip);
        }
    }

    bool hasGlyph(char32_t c) const override { return FT_Get_Char_Index(strike_->file()->face, c) != 0; }
    std::u16string familyName() const override { return family_; }

private:
    std::shared_ptr<Strike> strike_;
    std::u16string family_;
};

}  // namespace

std::shared_ptr<FontInstance> MakeFaceInstance(const LOGFONTW& lf)
{
    const bool bold = lf.lfWeight >= FW_SEMIBOLD;
    const bool italic = lf.lfItalic != 0;
    const Resolved& r = Resolve(FaceNameOf(lf), bold, italic);
    if (!r.face) return nullptr;
    const FaceFile& f = *r.face;

    FontMetrics m;
    int em = 0;
    if (lf.lfHeight > 0) {
        const int cell = std::min<int>(lf.lfHeight, MaxEm);
        const int units = f.ascent + f.descent;
        em = std::clamp(Scale(cell, f.unitsPerEm, units), 1, MaxEm);
        m.height = cell;
        m.ascent = std::clamp(Scale(cell, f.ascent, units), 0, cell);
        m.descent = cell - m.ascent;
    } else {
        em = static_cast<int>(std::clamp<int64_t>(-static_cast<int64_t>(lf.lfHeight), 1, MaxEm));
        m.ascent = std::max(0, Scale(f.ascent, em, f.unitsPerEm));
        m.descent = std::max(0, Scale(f.descent, em, f.unitsPerEm));
        m.height = m.ascent + m.descent;
    }
    m.internalLeading = std::max(0, m.height - em);

    // Characters this face lacks come from the default family and, for bold
    // text, last from the default family's regular face made bold: bold
    // files often lack the letters with points (the presentation forms).
    std::shared_ptr<Strike> lastResort;
    if (bold) {
        Resolved regular = Resolve(std::u16string(), false, italic);
        if (regular.face && regular.face != r.face && !regular.boldFace) {
            regular.embolden = true;
            lastResort = GetStrike(regular, em, bold, italic, nullptr);
        }
    }
    std::shared_ptr<Strike> fallback = lastResort;
    const Resolved& d = Resolve(std::u16string(), bold, italic);
    if (d.face && d.face != r.face && (!lastResort || d.face != lastResort->file()))
        fallback = GetStrike(d, em, bold, italic, lastResort);
    auto strike = GetStrike(r, em, bold, italic, fallback);
    if (!strike) return nullptr;

    const int extra = strike->emboldenPixels();
    m.aveCharWidth = f.averageWidth > 0 ? Scale(f.averageWidth, em, f.unitsPerEm) + extra : strike->advance(U'x');
    m.maxCharWidth = static_cast<int>(std::ceil(static_cast<double>(f.maxAdvance) * em / f.unitsPerEm)) + extra;
    m.weight = (r.boldFace || r.embolden) ? FW_BOLD : FW_NORMAL;
    m.italic = r.italic;
    m.charset = f.hebrew ? HEBREW_CHARSET : ANSI_CHARSET;
    m.pitchAndFamily = (f.fixedWidth ? 0 : PitchVariable) | PitchVector | (f.sfnt ? PitchTrueType : 0);
    m.underlineOffset = std::clamp(Scale(-f.underlinePosition, em, f.unitsPerEm), 0, std::max(0, m.descent - 1));
    return std::make_shared<FaceFont>(std::move(strike), r.family, m);
}

uint64_t GlyphRasterizations() { return g_rasterizations; }
int FaceFilesOpened() { return g_facesOpened; }

}  // namespace platform::gdi
