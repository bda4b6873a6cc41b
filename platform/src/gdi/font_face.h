// Inside the font code: the face files real fonts are drawn from, and how a
// description finds its face.
//
// font_face.cpp opens face files with FreeType, caches their glyphs and
// realises fonts on them; font_lookup.cpp asks fontconfig which file a
// family name stands for and which family stands in for missing ones. This
// header names no FreeType or fontconfig type, so tests can reach the seam.
#pragma once

#include <functional>
#include <string>

struct FT_FaceRec_;

namespace platform::gdi {

// One opened face file with the numbers the metrics are made from, in font
// units.
struct FaceFile {
    FT_FaceRec_* face = nullptr;
    int unitsPerEm = 1000;
    int ascent = 800;
    int descent = 200;  // positive: below the baseline
    int averageWidth = 0;
    int maxAdvance = 0;
    int underlinePosition = 0;  // negative: below the baseline
    bool hebrew = false;
    bool fixedWidth = false;
    bool sfnt = false;
    // The outline of the face's dotted circle (U+25CC), found on first use:
    // some faces draw a copy of it for Hebrew letters they lack.
    bool placeholderKnown = false;
    unsigned placeholderIndex = 0;
    short placeholderContours = -1;
    short placeholderPoints = -1;
};

// The face at index in a font file, opened once and kept for the life of
// the process; null when FreeType cannot open it as a scalable face. A file
// that cannot be used is named on stderr the first time, so that a broken
// font installation can be told from a missing one.
FaceFile* OpenFace(const std::string& path, int index);

// Whether a face draws the cantillation marks and the upper and lower dots
// instead of mapping them to empty glyphs, as some faces do.
bool DrawsMarks(FaceFile* file);

// A face name resolved for a weight and slant.
struct Resolved {
    FaceFile* face = nullptr;
    std::u16string family;
    bool boldFace = false;  // the file itself is bold
    bool embolden = false;  // bold asked for, the family has no bold style
    bool italic = false;
};

// What a description's text is. Book text (a description with
// HEBREW_CHARSET) without an installed face of its own takes the default
// book family: Hebrew letters, points, presentation forms and the ASCII the
// book uses. Everything else, the interface, takes the desktop's sans-serif,
// as every other program does.
enum class FontRole { Interface, Book };

// Resolves a face name (empty or not installed: the role's default family)
// for a weight and slant; face is null when nothing at all can be loaded.
// Answers are cached.
const Resolved& Resolve(const std::u16string& name, bool bold, bool italic, FontRole role);

// The faces that stand in for characters a family's face lacks, in the
// order fontconfig ranks them for the family, weight and slant (the family's
// other styles first, then the families the desktop configures as its
// fallbacks). Offers accept each face whose character set has c, best
// first, until accept returns true, and returns the face accepted; null when
// no installed face has c. The ranking is made once per family and style.
const Resolved* FindFallback(const std::u16string& family, bool bold, bool italic, char32_t c,
                             const std::function<bool(const Resolved&)>& accept);

// The families the two roles fall back to when a description names none
// that is installed; empty when no outline face is installed.
const std::string& DefaultBookFamily();
const std::string& InterfaceFamily();

}  // namespace platform::gdi
