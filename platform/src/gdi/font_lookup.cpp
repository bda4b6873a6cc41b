// Finding real faces with fontconfig.
//
// A description is resolved to a face file by family name. When the family
// is not installed, or no name is given, the font uses the default family:
// the first family in fontconfig's order for sans-serif Hebrew text that
// has the Hebrew letters, points and presentation forms, preferring faces
// that really draw the cantillation marks (some map them to empty glyphs)
// and proportional families to monospaced ones. A bold description picks the
// family's bold style; a family without one is emboldened when drawn.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

#include "gdi/font.h"
#include "gdi/font_face.h"
#include "gdi/font_list.h"
#include "kernel/unicode.h"

namespace platform::gdi {
namespace {

// Family names compare as fontconfig compares them: letter case and blanks
// aside.
std::string FoldName(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == ' ') continue;
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

// --- Hebrew coverage ------------------------------------------------------

bool IsUnassignedPresentationForm(char32_t c) { return c == 0xFB37 || c == 0xFB3D || c == 0xFB3F || c == 0xFB42 || c == 0xFB45; }

// 0: no Hebrew letters; 1: letters; 2: letters and points; 3: letters,
// points and the presentation forms.
int HebrewCoverage(const FcCharSet* cs)
{
    auto all = [&](char32_t from, char32_t to) {
        for (char32_t c = from; c <= to; ++c)
            if (!IsUnassignedPresentationForm(c) && !FcCharSetHasChar(cs, c)) return false;
        return true;
    };
    if (!cs || !all(0x05D0, 0x05EA)) return 0;
    if (!all(0x05B0, 0x05C7)) return 1;
    return all(0xFB1D, 0xFB4F) ? 3 : 2;
}

bool IsOutline(FcPattern* font)
{
    FcBool outline = FcFalse;
    return FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch && outline;
}

bool HasFamily(FcPattern* font, const std::string& folded)
{
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (FoldName(reinterpret_cast<const char*>(name)) == folded) return true;
    return false;
}

// The candidates fontconfig offers for a pattern, best first; the caller
// destroys the set.
FcFontSet* SortedCandidates(FcPattern* pattern)
{
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    return set;
}

FcPattern* StylePattern(bool bold, bool italic)
{
    FcPattern* p = FcPatternCreate();
    FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    return p;
}

// The installed style of a family closest to the weight and slant asked
// for; nullopt when the family is not installed.
std::optional<Resolved> ResolveFamily(const std::string& family, bool bold, bool italic)
{
    if (family.empty()) return std::nullopt;
    FcPattern* pattern = StylePattern(bold, italic);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcFontSet* set = SortedCandidates(pattern);
    if (!set) return std::nullopt;
    const std::string folded = FoldName(family);
    std::optional<Resolved> found;
    for (int i = 0; i < set->nfont && !found; ++i) {
        FcPattern* font = set->fonts[i];
        if (!IsOutline(font) || !HasFamily(font, folded)) continue;
        FcChar8* file = nullptr;
        int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        FaceFile* face = OpenFace(reinterpret_cast<const char*>(file), index);
        if (!face) continue;
        FcChar8* name = nullptr;
        FcPatternGetString(font, FC_FAMILY, 0, &name);
        Resolved r;
        r.face = face;
        r.family = unicode::Utf8ToUtf16(name ? reinterpret_cast<const char*>(name) : family.c_str());
        r.boldFace = weight >= FC_WEIGHT_DEMIBOLD;
        r.embolden = bold && !r.boldFace;
        r.italic = slant != FC_SLANT_ROMAN;
        found = r;
    }
    FcFontSetDestroy(set);
    return found;
}

// The family that stands in for missing ones; empty when no outline face is
// installed at all. Candidates come in fontconfig's order for sans-serif
// Hebrew; the first one wins that ranks highest by, in turn: its Hebrew
// coverage, drawing the marks, and proportional spacing.
const std::string& DefaultFamily()
{
    static const std::string family = [] {
        FcPattern* pattern = StylePattern(false, false);
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcLangSet* langs = FcLangSetCreate();
        FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("he"));
        FcPatternAddLangSet(pattern, FC_LANG, langs);
        FcLangSetDestroy(langs);
        FcFontSet* set = SortedCandidates(pattern);
        std::string best;
        int bestScore = -1;
        for (int i = 0; set && i < set->nfont; ++i) {
            FcPattern* font = set->fonts[i];
            FcChar8* name = nullptr;
            FcChar8* file = nullptr;
            if (!IsOutline(font) || FcPatternGetString(font, FC_FAMILY, 0, &name) != FcResultMatch ||
                FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
                continue;
            FcCharSet* cs = nullptr;
            FcPatternGetCharSet(font, FC_CHARSET, 0, &cs);
            int spacing = FC_PROPORTIONAL;
            FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
            const bool mono = spacing == FC_MONO || spacing == FC_CHARCELL;
            const int coverage = HebrewCoverage(cs);
            // Only a face that could win is opened to look at its marks.
            if (coverage * 4 + 3 <= bestScore) continue;
            bool marks = false;
            if (coverage == 3) {
                int index = 0;
                FcPatternGetInteger(font, FC_INDEX, 0, &index);
                FaceFile* face = OpenFace(reinterpret_cast<const char*>(file), index);
                marks = face && DrawsMarks(face);
            }
            const int score = coverage * 4 + (marks ? 2 : 0) + (mono ? 0 : 1);
            if (score > bestScore) {
                best = reinterpret_cast<const char*>(name);
                bestScore = score;
            }
        }
        if (set) FcFontSetDestroy(set);
        return best;
    }();
    return family;
}

}  // namespace

const Resolved& Resolve(const std::u16string& name, bool bold, bool italic)
{
    static auto& cache = *new std::map<std::tuple<std::u16string, bool, bool>, Resolved>;
    const auto key = std::make_tuple(name, bold, italic);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::optional<Resolved> r = ResolveFamily(unicode::Utf16ToUtf8(name), bold, italic);
    if (!r) r = ResolveFamily(DefaultFamily(), bold, italic);
    if (!r) r = Resolved{};
    return cache.emplace(key, *r).first->second;
}

std::vector<std::pair<std::u16string, int>> ListFontFamilies()
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_CHARSET, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);

    std::map<std::string, bool> families;  // family -> has the Hebrew letters
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch) continue;
        FcCharSet* cs = nullptr;
        FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &cs);
        bool& hebrew = families[reinterpret_cast<const char*>(name)];
        hebrew = hebrew || HebrewCoverage(cs) >= 1;
    }
    if (set) FcFontSetDestroy(set);

    std::vector<std::pair<std::u16string, int>> out;
    for (const auto& [name, hebrew] : families) {
        std::u16string family = unicode::Utf8ToUtf16(name);
        if (family == TestFaceName) continue;
        out.emplace_back(std::move(family), hebrew ? HEBREW_CHARSET : ANSI_CHARSET);
    }
    auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; };
    std::sort(out.begin(), out.end(), [&](const auto& a, const auto& b) {
        const bool less = std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
                                                       [&](char16_t x, char16_t y) { return lower(x) < lower(y); });
        const bool greater = std::lexicographical_compare(b.first.begin(), b.first.end(), a.first.begin(), a.first.end(),
                                                          [&](char16_t x, char16_t y) { return lower(x) < lower(y); });
        return less || (!greater && a.first < b.first);
    });
    return out;
}

}  // namespace platform::gdi
