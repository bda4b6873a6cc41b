// Finding real faces with fontconfig.
//
// A description is resolved to a face file by family name. When the family
// is not installed, or no name is given, book text uses the default book
// family: the first family in fontconfig's order for sans-serif Hebrew text
// that has the Hebrew letters, points and presentation forms and the ASCII
// the book uses, preferring faces that really draw the cantillation marks
// (some map them to empty glyphs) and proportional families to monospaced
// ones. Interface text uses the desktop's sans-serif. A bold description
// picks the family's bold style; a family without one is emboldened when
// drawn.
//
// A character the face lacks is looked up in fontconfig's sorted set for
// the family and style, checked against each face's character set, the way
// other desktop programs fall back; the set is sorted once per family and
// style and kept.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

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

// Whether a character set has every character of the ASCII the book code
// draws as itself: the blank, digits and punctuation.
bool CoversBookAscii(const FcCharSet* cs)
{
    if (!cs) return false;
    for (char32_t c = 32; c <= 96; ++c)
        if ((c <= 64 || c >= 91) && !FcCharSetHasChar(cs, c)) return false;
    return true;
}

// Whether a character set has the printable ASCII, the least an interface
// font needs.
bool CoversLatin(const FcCharSet* cs)
{
    if (!cs) return false;
    for (char32_t c = 32; c < 127; ++c)
        if (!FcCharSetHasChar(cs, c)) return false;
    return true;
}

FcPattern* GenericPattern(const char* generic, const char* lang)
{
    FcPattern* pattern = StylePattern(false, false);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
    if (lang) {
        FcLangSet* langs = FcLangSetCreate();
        FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(lang));
        FcPatternAddLangSet(pattern, FC_LANG, langs);
        FcLangSetDestroy(langs);
    }
    return pattern;
}

// The book family that stands in for missing ones; empty when no outline
// face is installed at all. Candidates come in fontconfig's order for
// sans-serif Hebrew text; the first one wins that ranks highest by, in
// turn: having everything the book draws (the Hebrew letters, points and
// presentation forms and the book's ASCII), its Hebrew coverage, the ASCII,
// drawing the marks, and proportional spacing.
std::string FindDefaultBookFamily()
{
    FcFontSet* set = SortedCandidates(GenericPattern("sans-serif", "he"));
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
        const bool ascii = CoversBookAscii(cs);
        const int base = (coverage == 3 && ascii ? 64 : 0) + coverage * 8 + (ascii ? 4 : 0) + (mono ? 0 : 1);
        // Only a face that could win is opened to look at its marks.
        if (base + 2 <= bestScore) continue;
        bool marks = false;
        if (coverage == 3) {
            int index = 0;
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            FaceFile* face = OpenFace(reinterpret_cast<const char*>(file), index);
            marks = face && DrawsMarks(face);
        }
        const int score = base + (marks ? 2 : 0);
        if (score > bestScore) {
            best = reinterpret_cast<const char*>(name);
            bestScore = score;
        }
    }
    if (set) FcFontSetDestroy(set);
    return best;
}

// The desktop's sans-serif for Latin text: the first family fontconfig
// offers for it that has the printable ASCII (a locale may rank a family
// for its own script first that has none); its very first outline family
// when none has.
std::string FindInterfaceFamily()
{
    FcFontSet* set = SortedCandidates(GenericPattern("sans-serif", nullptr));
    std::string first, best;
    for (int i = 0; set && i < set->nfont && best.empty(); ++i) {
        FcPattern* font = set->fonts[i];
        FcChar8* name = nullptr;
        if (!IsOutline(font) || FcPatternGetString(font, FC_FAMILY, 0, &name) != FcResultMatch) continue;
        if (first.empty()) first = reinterpret_cast<const char*>(name);
        FcCharSet* cs = nullptr;
        FcPatternGetCharSet(font, FC_CHARSET, 0, &cs);
        if (CoversLatin(cs)) best = reinterpret_cast<const char*>(name);
    }
    if (set) FcFontSetDestroy(set);
    return best.empty() ? first : best;
}

// The ranking of faces for one family and style, made on first use and
// kept: fontconfig's sorted set and the faces opened from it so far (a face
// that cannot be used is kept with no file).
struct FallbackChain {
    FcFontSet* set = nullptr;
    std::vector<std::optional<Resolved>> faces;  // nullopt: not looked at yet
};

// The face at position i of a chain; null when it cannot be used.
const Resolved* ChainFace(FallbackChain& chain, int i, bool bold)
{
    std::optional<Resolved>& slot = chain.faces[static_cast<size_t>(i)];
    if (!slot) {
        FcPattern* font = chain.set->fonts[i];
        Resolved r;
        FcChar8* file = nullptr;
        if (IsOutline(font) && FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch) {
            FcChar8* name = nullptr;
            int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(font, FC_SLANT, 0, &slant);
            FcPatternGetString(font, FC_FAMILY, 0, &name);
            r.face = OpenFace(reinterpret_cast<const char*>(file), index);
            r.family = unicode::Utf8ToUtf16(name ? reinterpret_cast<const char*>(name) : "");
            r.boldFace = weight >= FC_WEIGHT_DEMIBOLD;
            r.embolden = bold && !r.boldFace;
            r.italic = slant != FC_SLANT_ROMAN;
        }
        slot = r;
    }
    return slot->face ? &*slot : nullptr;
}

}  // namespace

const std::string& DefaultBookFamily()
{
    static const std::string family = FindDefaultBookFamily();
    return family;
}

const std::string& InterfaceFamily()
{
    static const std::string family = FindInterfaceFamily();
    return family;
}

const Resolved& Resolve(const std::u16string& name, bool bold, bool italic, FontRole role)
{
    static auto& cache = *new std::map<std::tuple<std::u16string, bool, bool, FontRole>, Resolved>;
    const auto key = std::make_tuple(name, bold, italic, role);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    const std::string& standIn = role == FontRole::Book ? DefaultBookFamily() : InterfaceFamily();
    std::optional<Resolved> r = ResolveFamily(unicode::Utf16ToUtf8(name), bold, italic);
    if (!r) r = ResolveFamily(standIn, bold, italic);
    if (!r) r = Resolved{};
    return cache.emplace(key, *r).first->second;
}

const Resolved* FindFallback(const std::u16string& family, bool bold, bool italic, char32_t c,
                             const std::function<bool(const Resolved&)>& accept)
{
    static auto& chains = *new std::map<std::tuple<std::u16string, bool, bool>, FallbackChain>;
    const auto key = std::make_tuple(family, bold, italic);
    auto it = chains.find(key);
    if (it == chains.end()) {
        FcPattern* pattern = StylePattern(bold, italic);
        const std::string name = unicode::Utf16ToUtf8(family);
        if (!name.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        FallbackChain chain;
        chain.set = SortedCandidates(pattern);
        const size_t n = chain.set ? static_cast<size_t>(chain.set->nfont) : 0;
        chain.faces.resize(n);
        it = chains.emplace(key, std::move(chain)).first;
    }
    FallbackChain& chain = it->second;
    for (int i = 0; chain.set && i < chain.set->nfont; ++i) {
        FcCharSet* cs = nullptr;
        if (FcPatternGetCharSet(chain.set->fonts[i], FC_CHARSET, 0, &cs) != FcResultMatch || !FcCharSetHasChar(cs, c)) continue;
        const Resolved* r = ChainFace(chain, i, bold);
        if (r && accept(*r)) return r;
    }
    return nullptr;
}

namespace {

// The character sets of each listed family's faces, by the family's name as
// listed (cut to a face name's 31 units); each set holds a reference.
class FamilyCharSets {
public:
    FamilyCharSets() = default;
    FamilyCharSets(const FamilyCharSets&) = delete;
    FamilyCharSets& operator=(const FamilyCharSets&) = delete;
    ~FamilyCharSets() { clear(); }
    void clear()
    {
        for (auto& [family, sets] : sets_)
            for (FcCharSet* cs : sets) FcCharSetDestroy(cs);
        sets_.clear();
        listed_ = false;
    }
    void add(const std::u16string& family, const FcCharSet* cs)
    {
        if (cs) sets_[family.substr(0, MaxListedName)].push_back(FcCharSetCopy(const_cast<FcCharSet*>(cs)));
    }
    void markListed() { listed_ = true; }
    bool listed() const { return listed_; }
    bool hasAll(const std::u16string& family, const std::u16string& characters) const
    {
        const auto it = sets_.find(family);
        if (it == sets_.end()) return false;
        for (const FcCharSet* cs : it->second) {
            bool all = true;
            for (char16_t c : characters) all = all && FcCharSetHasChar(cs, c);
            if (all) return true;
        }
        return false;
    }

private:
    // A face name holds 31 units and a 0.
    static constexpr size_t MaxListedName = 31;
    std::map<std::u16string, std::vector<FcCharSet*>> sets_;
    bool listed_ = false;
};

FamilyCharSets& ListedCharSets()
{
    static auto& sets = *new FamilyCharSets;
    return sets;
}

}  // namespace

std::vector<std::pair<std::u16string, int>> ListFontFamilies()
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_CHARSET, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);

    FamilyCharSets& charSets = ListedCharSets();
    charSets.clear();
    std::map<std::string, bool> families;  // family -> has the Hebrew letters
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch) continue;
        FcCharSet* cs = nullptr;
        FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &cs);
        bool& hebrew = families[reinterpret_cast<const char*>(name)];
        hebrew = hebrew || HebrewCoverage(cs) >= 1;
        charSets.add(unicode::Utf8ToUtf16(reinterpret_cast<const char*>(name)), cs);
    }
    charSets.markListed();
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

bool FamilyHasCharacters(const std::u16string& family, const std::u16string& characters)
{
    if (!ListedCharSets().listed()) ListFontFamilies();
    return ListedCharSets().hasAll(family, characters);
}

}  // namespace platform::gdi
