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
// the face has no glyph for is taken from the best installed face that has
// it, in fontconfig's order for the family (font_lookup.cpp), at the same
// pixel size, weight and slant; the choice is kept with the character, and
// the strikes of those faces belong to the strike that uses them. A mark
// (a point or cantillation mark) is drawn from the face of its letter when
// that face has it. Only a character no installed face has is drawn as the
// missing-glyph box, and those are counted. A family without a bold style
// (or a fallback face without one) is emboldened by thickening the
// outlines.
//
// Cell height: a positive lfHeight is the cell height (ascent + descent). The
// face's ascent and descent (usWinAscent and usWinDescent of the OS/2 table
// when present, else those of the horizontal header) are scaled so they add
// up to lfHeight, the em size is rounded to whole pixels, and the descent is
// whatever the rounded ascent leaves, so tmHeight equals lfHeight exactly. A
// negative lfHeight is the em size; ascent and descent are the face's,
// scaled and rounded each. Sizes are limited to an em of 2048 pixels.
//
// On a scaled screen a font keeps its logical metrics and advances, and
// draws each glyph from a strike of the same face at the scale times its em
// (never a small glyph made larger), placed at the device pixels of its
// logical position.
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
#include <vector>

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
uint64_t g_missingGlyphs = 0;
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

// Marks that sit on the letter before them: the Hebrew points and
// cantillation marks and the general combining marks. They are drawn from
// the face of their letter when that face has them, so a point lands where
// its letter's face puts it.
bool IsMark(char32_t c)
{
    if (c >= 0x0300 && c <= 0x036F) return true;
    if (c < 0x0591 || c > 0x05C7) return false;
    return c != 0x05BE && c != 0x05C0 && c != 0x05C3 && c != 0x05C6;
}

class Strike;

// What a strike knows of one character: its own glyph, whether its face
// has one, and which strike draws the character when it does not.
struct Slot {
    Glyph glyph;
    FT_UInt index = 0;
    bool indexKnown = false;
    Strike* source = nullptr;  // found on first use; never null after
};

class Strike {
public:
    Strike(const Resolved& r, FT_Size size, int em, bool bold, bool italic)
        : file_(r.face), size_(size), family_(r.family), em_(em), bold_(bold), italic_(italic), embolden_(r.embolden)
    {
        // Synthetic bold thickens strokes by about a 24th of the em, in
        // whole pixels and at least one.
        strength_ = std::max<FT_Pos>(64, ((em * 64 / 24) + 32) & ~63);
    }
    ~Strike() { FT_Done_Size(size_); }
    Strike(const Strike&) = delete;
    Strike& operator=(const Strike&) = delete;

    // Whether this strike's own face has a real glyph for c.
    bool has(char32_t c) { return index(c) != 0; }

    // The strike that draws c: this one when its face has c, else the best
    // installed face that has it at the same pixel size, weight and slant,
    // else this one again (which draws the missing-glyph box). The answer is
    // kept with the character.
    Strike* source(char32_t c) { return resolved(c).source; }

    // The slot of c with its source found.
    Slot& resolved(char32_t c)
    {
        Slot& s = slot(c);
        if (s.source) return s;
        find(c, s);
        return s;
    }

    // This strike's own glyph for c (the missing-glyph box when its face
    // has none).
    int advance(char32_t c) { return advance(c, slot(c)); }
    int advance(char32_t c, Slot& s)
    {
        Glyph& g = s.glyph;
        if (!g.measured) load(c, g, false);
        return g.advance;
    }
    const Glyph& image(char32_t c)
    {
        Glyph& g = slot(c).glyph;
        if (!g.rendered) load(c, g, true);
        return g;
    }
    int emboldenPixels() const { return embolden_ ? static_cast<int>(strength_ / 64) : 0; }
    // How many characters this strike has looked for in other faces; each
    // is looked for once.
    int fallbackLookups() const { return lookups_; }

private:
    using Page = std::array<Slot, 256>;

    void find(char32_t c, Slot& s)
    {
        s.source = this;
        if (has(c) || IsControl(c)) return;
        ++lookups_;
        const Resolved* found = FindFallback(family_, bold_, italic_, c, [&](const Resolved& r) {
            if (r.face == file_) return false;
            Strike* other = fallback(r);
            return other && other->has(c);
        });
        if (found) s.source = fallback(*found);
    }

    Slot& slot(char32_t c)
    {
        if (c < 0x10000) {
            auto& page = pages_[c >> 8];
            if (!page) page = std::make_unique<Page>();
            return (*page)[c & 0xFF];
        }
        return astral_[c];
    }

    FT_UInt index(char32_t c)
    {
        Slot& s = slot(c);
        if (!s.indexKnown) {
            s.indexKnown = true;
            s.index = FT_Get_Char_Index(file_->face, c);
            if (IsPlaceholderGlyph(file_, c, s.index)) s.index = 0;
        }
        return s.index;
    }

    // The strike of another face at this strike's size and style, made on
    // first use. It belongs to this strike, so strikes never own each other
    // in a circle.
    Strike* fallback(const Resolved& r)
    {
        auto it = fallbacks_.find(r.face);
        if (it != fallbacks_.end()) return it->second.get();
        std::unique_ptr<Strike> made;
        FT_Size size = nullptr;
        if (FT_New_Size(r.face->face, &size) == 0) {
            FT_Activate_Size(size);
            if (FT_Set_Pixel_Sizes(r.face->face, 0, static_cast<FT_UInt>(em_)) == 0)
                made = std::make_unique<Strike>(r, size, em_, bold_, italic_);
            else FT_Done_Size(size);
        }
        return fallbacks_.emplace(r.face, std::move(made)).first->second.get();
    }

    void load(char32_t c, Glyph& g, bool render)
    {
        const FT_UInt i = index(c);
        if (i == 0 && (IsInvisibleFormat(c))) {
            g = Glyph{};
            g.measured = g.rendered = true;
            return;
        }
        loadIndex(i, g, render);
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
    std::u16string family_;
    int em_;
    bool bold_;
    bool italic_;
    bool embolden_;
    FT_Pos strength_ = 64;
    int lookups_ = 0;
    std::array<std::unique_ptr<Page>, 256> pages_;
    std::unordered_map<char32_t, Slot> astral_;
    std::map<FaceFile*, std::unique_ptr<Strike>> fallbacks_;
};

// The strike of a resolved face at an em size, made on first use.
std::shared_ptr<Strike> GetStrike(const Resolved& r, int em, bool bold, bool italic)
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
    auto strike = std::make_shared<Strike>(r, size, em, bold, italic);
    cache.emplace(key, strike);
    return strike;
}

int Scale(int units, int em, int unitsPerEm)
{
    return static_cast<int>(std::lround(static_cast<double>(units) * em / unitsPerEm));
}

class FaceFont : public FontInstance {
public:
    FaceFont(std::shared_ptr<Strike> strike, const Resolved& resolved, double em, double ascent, bool bold, bool italic,
             const FontMetrics& m)
        : strike_(std::move(strike)), family_(resolved.family), resolved_(resolved), em_(em), ascent_(ascent), bold_(bold),
          italic_(italic)
    {
        metrics_ = m;
    }

    void advances(const char16_t* text, int count, int* out) override
    {
        const std::u16string_view units(text, static_cast<size_t>(count));
        Strike* base = nullptr;
        for (int i = 0; i < count; ++i) {
            if (unicode::IsPairAt(units, static_cast<size_t>(i))) {
                const char32_t c = unicode::CombineSurrogates(text[i], text[i + 1]);
                out[i] = SourceOf(*strike_, c, base)->advance(c);
                out[++i] = 0;
            } else {
                out[i] = AdvanceOf(text[i], base);
            }
        }
    }

    void draw(HDC dc, const char16_t* text, int count, const int* x, int top, uint32_t pixel, const RECT* clip) override
    {
        Target target;
        if (ResolveTarget(dc, target) && target.scale != 1.0) {
            if (Strike* device = deviceStrike(target.scale)) {
                drawDevice(dc, target, *device, text, count, x, top, pixel, clip);
                return;
            }
        }
        const std::u16string_view units(text, static_cast<size_t>(count));
        const int baseline = top + metrics_.ascent;
        Strike* base = nullptr;
        for (int i = 0; i < count; ++i) {
            char32_t c = text[i];
            const int pen = x[i];
            if (unicode::IsPairAt(units, static_cast<size_t>(i))) {
                c = unicode::CombineSurrogates(text[i], text[i + 1]);
                ++i;
            }
            Strike* source = SourceOf(*strike_, c, base);
            // No installed face has c: it shows as the missing-glyph box.
            if (source == strike_.get() && !source->has(c) && !IsControl(c) && !IsInvisibleFormat(c)) ++g_missingGlyphs;
            const Glyph& g = source->image(c);
            if (g.width > 0 && g.height > 0)
                BlendClipped(dc, pen + g.left, baseline - g.top, g.bits.data(), g.width, g.height, g.width, pixel, clip);
        }
    }

    bool hasGlyph(char32_t c) const override { return strike_->has(c); }
    std::u16string familyName() const override { return family_; }

    // The ink of the units' glyphs as draw() and drawDevice() place them:
    // each character from the strike that draws it, a mark also from every
    // strike of a letter among the units that has it (SourceOf takes the
    // letter's face then), at the device size on a scaled target.
    bool inkExtent(HDC dc, const char16_t* text, int count, int& top, int& bottom) override
    {
        Target target;
        double scale = 1.0;
        Strike* strike = strike_.get();
        if (ResolveTarget(dc, target) && target.scale != 1.0) {
            if (Strike* device = deviceStrike(target.scale)) {
                strike = device;
                scale = target.scale;
            }
        }
        const std::u16string_view units(text, static_cast<size_t>(count));
        // Callers ask for the same units again at every layout: the last
        // answer is kept for them.
        if (inkScale_ == scale && inkUnits_ == units) {
            top = inkTop_;
            bottom = inkBottom_;
            return true;
        }
        const auto forEach = [&](const auto& visit) {
            for (size_t i = 0; i < units.size(); ++i) {
                char32_t c = units[i];
                if (unicode::IsPairAt(units, i)) {
                    c = unicode::CombineSurrogates(units[i], units[i + 1]);
                    ++i;
                }
                visit(c);
            }
        };
        std::vector<Strike*> letterStrikes;
        forEach([&](char32_t c) {
            if (IsMark(c) || IsControl(c)) return;
            Strike* source = strike->source(c);
            if (std::find(letterStrikes.begin(), letterStrikes.end(), source) == letterStrikes.end())
                letterStrikes.push_back(source);
        });
        // Pixels the ink reaches above the baseline row and from it down.
        int above = 0, below = 0;
        bool inked = false;
        const auto take = [&](Strike& source, char32_t c) {
            const Glyph& g = source.image(c);
            if (g.width <= 0 || g.height <= 0) return;
            above = inked ? std::max(above, g.top) : g.top;
            below = inked ? std::max(below, g.height - g.top) : g.height - g.top;
            inked = true;
        };
        forEach([&](char32_t c) {
            if (IsControl(c)) return;
            Strike* own = strike->source(c);
            take(*own, c);
            if (!IsMark(c)) return;
            for (Strike* letter : letterStrikes)
                if (letter != own && letter->has(c)) take(*letter, c);
        });
        if (!inked) {
            top = bottom = 0;
        } else if (scale == 1.0) {
            top = metrics_.ascent - above;
            bottom = metrics_.ascent + below;
        } else {
            // The device baseline is the unrounded ascent rounded to the
            // nearest device row, half a device pixel either way.
            top = static_cast<int>(std::floor(ascent_ - (above + 0.5) / scale));
            bottom = static_cast<int>(std::ceil(ascent_ + (below + 0.5) / scale));
        }
        inkUnits_.assign(units);
        inkScale_ = scale;
        inkTop_ = top;
        inkBottom_ = bottom;
        return true;
    }
    int fallbackLookups() const override { return strike_->fallbackLookups(); }

private:
    // The advance of c as SourceOf places it; a character of the face
    // itself costs one look-up.
    int AdvanceOf(char32_t c, Strike*& base)
    {
        Slot& s = strike_->resolved(c);
        if (s.source == strike_.get() && !IsMark(c)) {
            base = s.source;
            return strike_->advance(c, s);
        }
        return SourceOf(*strike_, c, base)->advance(c);
    }

    // The strike that draws c, given the strike of the letter before it.
    // Measuring and drawing both go through here, so they agree.
    static Strike* SourceOf(Strike& strike, char32_t c, Strike*& base)
    {
        Strike* source = strike.source(c);
        if (!IsMark(c)) base = source;
        else if (base && base != source && base->has(c)) source = base;
        return source;
    }

    // The same face rasterised at scale x its em for a scaled screen, made
    // on first use. The em is the one the description asked for before it
    // was rounded to whole logical pixels, so the device glyphs are no
    // larger than the cell they are drawn in.
    Strike* deviceStrike(double scale)
    {
        const int em = std::clamp(static_cast<int>(std::floor(em_ * scale + 0.5)), 1, MaxEm);
        if (!device_ || deviceEm_ != em) {
            device_ = GetStrike(resolved_, em, bold_, italic_);
            deviceEm_ = em;
        }
        return device_.get();
    }

    // Text on a scaled screen: each glyph rasterised at the device size,
    // centred in the device pixels of its logical advance (which was
    // rounded to whole logical pixels), on the device baseline. Advances
    // stay the logical ones, so the text lands where the program measured
    // it.
    void drawDevice(HDC dc, const Target& t, Strike& strike, const char16_t* text, int count, const int* x, int top,
                    uint32_t pixel, const RECT* clip)
    {
        const std::u16string_view units(text, static_cast<size_t>(count));
        // The baseline where the unrounded ascent puts it: the logical one
        // was rounded to a whole pixel, and at the device size that pixel
        // would be taken from the descent.
        const int baseline = static_cast<int>(std::floor((t.origin.y + top + ascent_) * t.scale + 0.5));
        Strike* base = nullptr;
        Strike* logicalBase = nullptr;
        for (int i = 0; i < count; ++i) {
            char32_t c = text[i];
            const int pen = static_cast<int>(std::lround((t.origin.x + x[i]) * t.scale));
            if (unicode::IsPairAt(units, static_cast<size_t>(i))) {
                c = unicode::CombineSurrogates(text[i], text[i + 1]);
                ++i;
            }
            Strike* source = SourceOf(strike, c, base);
            if (source == &strike && !source->has(c) && !IsControl(c) && !IsInvisibleFormat(c)) ++g_missingGlyphs;
            const Glyph& g = source->image(c);
            if (g.width <= 0 || g.height <= 0) continue;
            // Marks (advance 0) stay where their face puts them.
            const int logicalAdvance = SourceOf(*strike_, c, logicalBase)->advance(c);
            int shift = 0;
            if (g.advance > 0 && logicalAdvance > 0)
                shift = static_cast<int>(std::floor((logicalAdvance * t.scale - g.advance) / 2 + 0.5));
            BlendMaskDevice(dc, pen + shift + g.left, baseline - g.top, g.bits.data(), g.width, g.height, g.width, pixel, clip);
        }
    }

    std::shared_ptr<Strike> strike_;
    std::u16string family_;
    Resolved resolved_;
    double em_;
    double ascent_;
    bool bold_;
    bool italic_;
    std::shared_ptr<Strike> device_;
    int deviceEm_ = 0;
    // The last answer of inkExtent: the units and scale asked for (scale 0:
    // none yet) and the rows given.
    std::u16string inkUnits_;
    double inkScale_ = 0;
    int inkTop_ = 0;
    int inkBottom_ = 0;
};

}  // namespace

std::shared_ptr<FontInstance> MakeFaceInstance(const LOGFONTW& lf)
{
    const bool bold = lf.lfWeight >= FW_SEMIBOLD;
    const bool italic = lf.lfItalic != 0;
    const FontRole role = lf.lfCharSet == HEBREW_CHARSET ? FontRole::Book : FontRole::Interface;
    const Resolved& r = Resolve(FaceNameOf(lf), bold, italic, role);
    if (!r.face) return nullptr;
    const FaceFile& f = *r.face;

    FontMetrics m;
    int em = 0;
    double exactEm = 0, exactAscent = 0;
    if (lf.lfHeight > 0) {
        const int cell = std::min<int>(lf.lfHeight, MaxEm);
        const int units = f.ascent + f.descent;
        em = std::clamp(Scale(cell, f.unitsPerEm, units), 1, MaxEm);
        exactEm = std::clamp(static_cast<double>(cell) * f.unitsPerEm / units, 1.0, static_cast<double>(MaxEm));
        exactAscent = std::clamp(static_cast<double>(cell) * f.ascent / units, 0.0, static_cast<double>(cell));
        m.height = cell;
        m.ascent = std::clamp(Scale(cell, f.ascent, units), 0, cell);
        m.descent = cell - m.ascent;
    } else {
        em = static_cast<int>(std::clamp<int64_t>(-static_cast<int64_t>(lf.lfHeight), 1, MaxEm));
        exactEm = em;
        exactAscent = std::max(0.0, static_cast<double>(f.ascent) * em / f.unitsPerEm);
        m.ascent = std::max(0, Scale(f.ascent, em, f.unitsPerEm));
        m.descent = std::max(0, Scale(f.descent, em, f.unitsPerEm));
        m.height = m.ascent + m.descent;
    }
    m.internalLeading = std::max(0, m.height - em);

    auto strike = GetStrike(r, em, bold, italic);
    if (!strike) return nullptr;

    const int extra = strike->emboldenPixels();
    m.aveCharWidth = f.averageWidth > 0 ? Scale(f.averageWidth, em, f.unitsPerEm) + extra : strike->advance(U'x');
    m.maxCharWidth = static_cast<int>(std::ceil(static_cast<double>(f.maxAdvance) * em / f.unitsPerEm)) + extra;
    m.weight = (r.boldFace || r.embolden) ? FW_BOLD : FW_NORMAL;
    m.italic = r.italic;
    m.charset = f.hebrew ? HEBREW_CHARSET : ANSI_CHARSET;
    m.pitchAndFamily = (f.fixedWidth ? 0 : PitchVariable) | PitchVector | (f.sfnt ? PitchTrueType : 0);
    m.underlineOffset = std::clamp(Scale(-f.underlinePosition, em, f.unitsPerEm), 0, std::max(0, m.descent - 1));
    return std::make_shared<FaceFont>(std::move(strike), r, exactEm, exactAscent, bold, italic, m);
}

uint64_t GlyphRasterizations() { return g_rasterizations; }
int FaceFilesOpened() { return g_facesOpened; }
uint64_t MissingGlyphsDrawn() { return g_missingGlyphs; }

}  // namespace platform::gdi
