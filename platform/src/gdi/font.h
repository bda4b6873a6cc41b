// Inside the drawing module: font objects and what the text code needs from
// them.
//
// A font object keeps the description it was made from and a realised font
// (FontInstance): the cell metrics in pixels and a source of glyphs. Two
// kinds of realised font exist. Real faces are found with fontconfig
// (font_lookup.cpp) and drawn with FreeType; their glyph bitmaps and
// advances are cached per face, pixel size and boldness, and shared by every
// font object of that realisation (font_face.cpp). The built-in test face "Test Fixed" draws
// boxes and dots at exactly known pixels so tests can check layout on any
// machine (font_testface.cpp).
//
// Text is laid out without shaping and without bidi: every UTF-16 unit is one
// glyph, drawn left to right in the order given and advanced by its own
// advance. A character a real face lacks is drawn from another installed
// face that has it (font_face.cpp). Real faces draw a surrogate pair as one glyph: the first unit
// carries the advance of the whole character and the second unit has
// advance 0. The test face treats each unit on its own.
//
// Everything here runs on the thread that draws; nothing is locked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gdi/gdi_internal.h"

namespace platform::gdi {

// The name of the built-in test face.
inline constexpr char16_t TestFaceName[] = u"Test Fixed";

// Cell metrics of a realised font, in pixels.
struct FontMetrics {
    int height = 0;  // ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int weight = FW_NORMAL;
    int charset = ANSI_CHARSET;
    int pitchAndFamily = 0;
    bool italic = false;
    // The underline is the pixel row this many rows below the baseline row
    // (the baseline row is the first row under the letters, cell top + ascent).
    int underlineOffset = 0;
};

class FontInstance {
public:
    virtual ~FontInstance() = default;

    const FontMetrics& metrics() const { return metrics_; }

    // The advance of each unit of text, in pixels.
    virtual void advances(const char16_t* text, int count, int* out) = 0;
    // Draws the units of text: unit i with its pen position at x[i], the cell
    // top at top, in the given pixel value, clipped to clip (logical
    // coordinates) when clip is not null.
    virtual void draw(HDC dc, const char16_t* text, int count, const int* x, int top, uint32_t pixel, const RECT* clip) = 0;
    // Whether the font's own face (not a fallback) has a glyph for ch.
    virtual bool hasGlyph(char32_t ch) const = 0;
    // The rows of the context's logical pixels that the ink of the units can
    // reach when they are drawn with the cell top at 0 (GetTextInkExtentW);
    // false when the font has no glyph outlines to measure.
    virtual bool inkExtent(HDC, const char16_t*, int, int&, int&) { return false; }
    // The family the font was realised with.
    virtual std::u16string familyName() const = 0;
    // How many characters the font has looked for in other faces (each is
    // looked for once and the answer kept).
    virtual int fallbackLookups() const { return 0; }

protected:
    FontMetrics metrics_;
};

struct Font : PlatformGdiObject {
    Font() : PlatformGdiObject(ObjectKind::Font) { }
    LOGFONTW logFont{};
    std::shared_ptr<FontInstance> instance;
};

// Realises a description on the test face.
std::shared_ptr<FontInstance> MakeTestFaceInstance(const LOGFONTW& lf);
// Realises a description on a real face; null only when no face at all can
// be loaded (no fonts installed).
std::shared_ptr<FontInstance> MakeFaceInstance(const LOGFONTW& lf);

// The face name of a description as UTF-16, up to its terminating zero.
std::u16string FaceNameOf(const LOGFONTW& lf);

// The font selected into a context; the system font when none is.
Font* DcFont(HDC dc);

// Pixel primitives with an extra logical clip rectangle (null: none).
void FillClipped(HDC dc, RECT r, uint32_t pixel, const RECT* clip);
void BlendClipped(HDC dc, int x, int y, const uint8_t* mask, int width, int height, int pitch, uint32_t pixel, const RECT* clip);

// Counters for tests: glyph bitmaps rendered by FreeType, and face files
// opened, since the process started.
uint64_t GlyphRasterizations();
int FaceFilesOpened();
// Characters drawn as the missing-glyph box (no installed face has them)
// since the process started.
uint64_t MissingGlyphsDrawn();

}  // namespace platform::gdi
