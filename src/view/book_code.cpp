// Conversion, measuring and drawing of book-code runs.
//
// A code becomes zero, one or two UTF-16 units: codes below 16 and above 123
// stand for themselves; in the Unicode mode the glyph table gives one or two
// units (a point and a final letter, a holam and a letter); in the code page
// modes the code page table gives one byte, or none for a point. Measuring
// with the device converts the run in chunks and asks the font for the
// running extent of every unit, then walks the codes over those extents, so
// the count that comes back is a count of codes whatever each code turned
// into, and a line never costs more than its own length in work.
#include "view/book_code.h"

#include <cstdlib>
#include <cstring>

#include "state/app_state.h"
#include "view/glyph_tables.h"
#include "view/view_memory.h"

UnitBuffer ConversionScratch = {nullptr, 0};

namespace {

// Codes converted per device call while measuring; a line of text is rarely
// longer.
constexpr int MeasureChunk = 128;

// The code page's Hebrew letters, 0xE0 to 0xFA, are U+05D0 to U+05EA.
constexpr uint8_t CodePageAlef = 0xE0;
constexpr uint8_t CodePageTav = 0xFA;
constexpr WCHAR UnicodeAlef = 0x05D0;

// The units of one code in the given mode; returns how many (0 to 2). With
// points hidden, the Unicode mode gives what the code page gives, as
// Unicode: the bare letter of a marked letter (a dagesh or a shin dot goes
// with the points, as in a book printed without them) and nothing for a
// point.
inline int CodeUnits(uint8_t code, bool unicode, bool points, WCHAR out[2])
{
    if (code < GlyphTableFirst || code >= GlyphTableFirst + GlyphTableSize) {
        out[0] = code;
        return 1;
    }
    if (unicode && !points) {
        const uint8_t byte = CodePage1255Table[code - GlyphTableFirst];
        if (byte == 0) return 0;
        out[0] = byte >= CodePageAlef && byte <= CodePageTav ? static_cast<WCHAR>(UnicodeAlef + (byte - CodePageAlef)) : byte;
        return 1;
    }
    if (unicode) {
        const GlyphEntry& entry = GlyphTable[code - GlyphTableFirst];
        out[0] = entry.first;
        if (entry.second == 0) return 1;
        out[1] = entry.second;
        return 2;
    }
    const uint8_t byte = CodePage1255Table[code - GlyphTableFirst];
    if (byte == 0) return 0;
    out[0] = byte;
    return 1;
}

// Converts up to count codes into out (room for 2 x count units), stopping
// at a 0 code. Returns the units produced; converted gets the codes used.
int ConvertCodes(const uint8_t* codes, int count, WCHAR* out, int* converted)
{
    const bool unicode = CurrentMappingMode() == MappingUnicode;
    const bool points = PointsShown();
    int produced = 0, i = 0;
    for (; i < count && codes[i] != 0; ++i) produced += CodeUnits(codes[i], unicode, points, out + produced);
    *converted = i;
    return produced;
}

// The units of buffer, grown to room for count codes when it has less.
WCHAR* Reserve(UnitBuffer* buffer, int32_t count)
{
    if (buffer->units && buffer->room >= count) return buffer->units;
    auto* units = static_cast<WCHAR*>(ViewAlloc((2 * static_cast<size_t>(count) + 2) * sizeof(WCHAR)));
    if (!units) return nullptr;
    std::free(buffer->units);
    buffer->units = units;
    buffer->room = count;
    return units;
}

// Converts into the shared scratch; produced gets the number of units.
// Reverses the run when the Reverse option asks for it and reverse allows.
WCHAR* ConvertRun(const uint8_t* codes, int32_t count, bool reverse, int* produced)
{
    *produced = 0;
    if (count < 0) count = 0;
    WCHAR* units = Reserve(&ConversionScratch, count);
    if (!units) return nullptr;
    int converted = 0;
    *produced = codes ? ConvertCodes(codes, count, units, &converted) : 0;
    units[*produced] = 0;
    if (reverse && *produced > 0 && ReversingRuns()) ReverseRun(units, *produced);
    return units;
}

WCHAR Mirror(WCHAR unit)
{
    switch (unit) {
    case u'(': return u')';
    case u')': return u'(';
    case u'[': return u']';
    case u']': return u'[';
    case u'{': return u'}';
    case u'}': return u'{';
    default: return unit;
    }
}

}  // namespace

int32_t CurrentMappingMode() { return appState.font.FontAsciiBase; }

bool PointsShown() { return !appState.pointsHidden; }

int BookCodeUnits(uint8_t code, WCHAR out[2])
{
    return CodeUnits(code, CurrentMappingMode() == MappingUnicode, PointsShown(), out);
}

int BookCodeUnitsInMode(uint8_t code, int32_t mode, WCHAR out[2]) { return CodeUnits(code, mode == MappingUnicode, true, out); }

bool ReversingRunsWith(uint32_t flags) { return CurrentMappingMode() != MappingCodePageStraight && (flags & FlagReverse) != 0; }

bool ReversingRuns() { return ReversingRunsWith(appState.Flags); }

WCHAR* BookCodeToUnicode(const uint8_t* codes, UnitBuffer* scratch, int32_t count, int32_t* extra)
{
    return BookCodeToUnicodeAs(codes, scratch, count, extra, ReversingRuns());
}

WCHAR* BookCodeToUnicodeAs(const uint8_t* codes, UnitBuffer* scratch, int32_t count, int32_t* extra, bool reversing)
{
    if (count < 0) count = 0;
    WCHAR* units = nullptr;
    if (scratch) {
        units = Reserve(scratch, count);
    } else {
        units = static_cast<WCHAR*>(ViewAlloc((2 * static_cast<size_t>(count) + 2) * sizeof(WCHAR)));
    }
    if (!units) return nullptr;
    int converted = 0;
    const int produced = codes ? ConvertCodes(codes, count, units, &converted) : 0;
    units[produced] = 0;
    if (extra) *extra = produced - converted;
    // The units produced are reversed, which is count + extra of them unless
    // a 0 code ended the run early.
    if (count > 0 && produced > 0 && reversing) ReverseRun(units, produced);
    return units;
}

int ReverseRun(WCHAR* units, int32_t n)
{
    if (!units || n <= 0) return 0;
    for (int32_t i = 0, j = n - 1; i <= j; ++i, --j) {
        const WCHAR a = Mirror(units[i]);
        units[i] = Mirror(units[j]);
        units[j] = a;
    }
    return 0;
}

int MeasureBookText(HDC dc, const uint8_t* codes, int32_t* width, int32_t* count)
{
    const int32_t room = *width;
    const int32_t offered = *count;
    *width = 0;
    *count = 0;
    if (!codes || offered <= 0 || room < 0) return 0;
    const bool unicode = CurrentMappingMode() == MappingUnicode;
    const bool points = PointsShown();

    int32_t taken = 0;
    int32_t sum = 0;
    int extents[2 * MeasureChunk];
    while (taken < offered) {
        const int n = offered - taken < MeasureChunk ? offered - taken : MeasureChunk;
        // Widths add up unit by unit, so the chunks are measured in stored
        // order whatever the Reverse option does to the drawn run.
        int produced = 0;
        WCHAR* units = ConvertRun(codes + taken, n, false, &produced);
        if (!units) {
            if (taken == 0) return -2;
            break;
        }
        SIZE size{0, 0};
        if (produced > 0 && !GetTextExtentExPointW(dc, units, produced, 0, nullptr, extents, &size)) break;
        int unit = 0, before = 0;
        bool full = false;
        for (int i = 0; i < n; ++i) {
            const uint8_t code = codes[taken];
            if (code == 0) {
                full = true;
                break;
            }
            WCHAR ignored[2];
            const int u = CodeUnits(code, unicode, points, ignored);
            const int after = u > 0 ? extents[unit + u - 1] : before;
            if (sum + after > room) {
                full = true;
                break;
            }
            unit += u;
            before = after;
            ++taken;
        }
        sum += before;
        if (full) break;
    }
    *width = sum;
    *count = taken;
    return 0;
}

void MeasureByWidths(const uint16_t* widths, const uint8_t* codes, int32_t* width, int32_t* count)
{
    if (!widths) {
        *width = 0;
        return;
    }
    const uint32_t room = static_cast<uint32_t>(*width);
    const int32_t offered = *count;
    uint32_t sum = 0;
    int32_t taken = 0;
    if (codes) {
        for (; taken < offered && codes[taken] != 0; ++taken) {
            // Codes outside the table and the points (positions 5 to 15)
            // take no width; written without branches, as this is the
            // layout's inner loop.
            const unsigned at = codes[taken] - static_cast<unsigned>(WidthTableFirst);
            const bool counted = at < WidthTableSize && at - (FirstMarkCode - WidthTableFirst) > LastMarkCode - FirstMarkCode;
            const uint32_t next = sum + (counted ? widths[at] : 0u);
            if (next > room) break;
            sum = next;
        }
    }
    *width = static_cast<int32_t>(sum);
    *count = taken;
}

int DrawBookText(HDC dc, const uint8_t* codes, int32_t count, int x, int y, int w, int h)
{
    int produced = 0;
    WCHAR* units = ConvertRun(codes, count, true, &produced);
    if (!units) return -2;
    RECT box{x, y, x + w, y + h};
    DrawTextW(dc, units, produced, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    return 0;
}

int DrawBookTextColored(HDC dc, const uint8_t* codes, int32_t count, int x, int y, int w, int h, COLORREF textColour,
                        COLORREF backColour)
{
    const int oldMode = SetBkMode(dc, OPAQUE);
    const COLORREF oldText = SetTextColor(dc, textColour);
    const COLORREF oldBack = SetBkColor(dc, backColour);
    const int result = DrawBookText(dc, codes, count, x, y, w, h);
    SetBkColor(dc, oldBack);
    SetTextColor(dc, oldText);
    if (oldMode) SetBkMode(dc, oldMode);
    return result;
}

int FillBox(HDC dc, const Box* box, COLORREF colour)
{
    if (!box) return 0;
    HBRUSH brush = CreateSolidBrush(colour);
    if (!brush) return 0;
    const RECT r{box->left, box->top, box->left + box->width, box->top + box->height};
    const int done = FillRect(dc, &r, brush);
    DeleteObject(brush);
    return done;
}
