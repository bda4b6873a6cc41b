// The RTF body, header, separator and decomposition table (see rtf.h).
#include "export/rtf.h"

#include <cstring>

#include "state/safe_alloc.h"

// The name the RTF clipboard format is registered under; ClipboardPutRtf looks the format up by
// it.
const WCHAR RtfFormatName[] = u"Rich Text Format";

const char RtfHeader[] = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset177\\cpg1255 David;}}"
                         "{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red255\\green0\\blue0;}"
                         "\\rtldoc\\pard\\rtlpar\\qr\\lang1033\\f0\\fs20\\uc0\r\n";
// Centred, red, large bold asterisks and two paragraph ends, then back to the header's right
// alignment, size 20 and colour 0.
const char RtfSeparator[] = "\\qc\\cf2\\fs72\\b*  *  *  *  *\\b0\\par\\par\\qr\\fs20\\cf0\r\n";
// The same separator in the plain text that goes beside the document.
const WCHAR PlainSeparator[] = u"*  *  *  *  *\r\n\r\n";
const char RtfClosing[] = "}\r\n";

static_assert(sizeof RtfHeader - 1 == RtfHeaderLength);
static_assert(sizeof RtfSeparator - 1 == RtfSeparatorLength);
// The closing's length counts its terminating 0, so copying RtfClosingLength bytes ends the
// document with a 0.
static_assert(sizeof RtfClosing == RtfClosingLength);

namespace {

// Each form with its full canonical decomposition, ended by a 0 form.
const DecompositionRow DecompositionTable[] = {
    {0xFB2A, {0x05E9, 0x05C1, 0}},      {0xFB2B, {0x05E9, 0x05C2, 0}},
    {0xFB2C, {0x05E9, 0x05BC, 0x05C1}}, {0xFB2D, {0x05E9, 0x05BC, 0x05C2}},
    {0xFB30, {0x05D0, 0x05BC, 0}},      {0xFB31, {0x05D1, 0x05BC, 0}},
    {0xFB32, {0x05D2, 0x05BC, 0}},      {0xFB33, {0x05D3, 0x05BC, 0}},
    {0xFB34, {0x05D4, 0x05BC, 0}},      {0xFB35, {0x05D5, 0x05BC, 0}},
    {0xFB36, {0x05D6, 0x05BC, 0}},      {0xFB38, {0x05D8, 0x05BC, 0}},
    {0xFB39, {0x05D9, 0x05BC, 0}},      {0xFB3A, {0x05DA, 0x05BC, 0}},
    {0xFB3B, {0x05DB, 0x05BC, 0}},      {0xFB3C, {0x05DC, 0x05BC, 0}},
    {0xFB3E, {0x05DE, 0x05BC, 0}},      {0xFB40, {0x05E0, 0x05BC, 0}},
    {0xFB41, {0x05E1, 0x05BC, 0}},      {0xFB43, {0x05E3, 0x05BC, 0}},
    {0xFB44, {0x05E4, 0x05BC, 0}},      {0xFB46, {0x05E6, 0x05BC, 0}},
    {0xFB47, {0x05E7, 0x05BC, 0}},      {0xFB48, {0x05E8, 0x05BC, 0}},
    {0xFB49, {0x05E9, 0x05BC, 0}},      {0xFB4A, {0x05EA, 0x05BC, 0}},
    {0xFB4B, {0x05D5, 0x05B9, 0}},      {0, {0, 0, 0}},
};

// The last code that is never looked up in the table (U+05EA).
constexpr uint16_t LastPlainCode = 1514;

// One line end, or a run of several, becomes these two paragraph marks, 10 bytes.
constexpr char LineBreak[] = "\\par\\par\r\n";
constexpr size_t LineBreakLength = sizeof LineBreak - 1;
// What the count reserves: a run of line ends, the closing break with the
// 0 and two spare bytes.
constexpr size_t LineBreakReserve = 12;
// The final LineBreak (10), its 0 and two spare bytes.
constexpr size_t ClosingReserve = 13;

bool IsLineEnd(WCHAR c) { return c == u'\r' || c == u'\n'; }

// Writes "\u" and the decimal value; returns the bytes written.
size_t WriteEscape(uint16_t value, char* out)
{
    // Five digits hold any uint16_t, up to 65535.
    char digits[5];
    size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    out[0] = '\\';
    out[1] = 'u';
    for (size_t i = 0; i < n; ++i) out[2 + i] = digits[n - 1 - i];
    return 2 + n;
}

// An upper bound on WriteEscape: values under 1000 get room for three digits, even when they have
// fewer.
size_t EscapeReserve(uint16_t value) { return value < 1000 ? 5 : value < 10000 ? 6 : 7; }

}  // namespace

const DecompositionRow* FindDecomposition(uint16_t code)
{
    // No table form is at or below LastPlainCode, so those codes skip the scan.
    if (code <= LastPlainCode) return nullptr;
    for (const DecompositionRow* row = DecompositionTable; row->form != 0; ++row)
        if (row->form == code) return row;
    return nullptr;
}

// With out null it returns a byte count that is never less than what the writing pass needs,
// closing and 0 included; with out given it writes and returns the bytes before the 0.
size_t RtfEscape(const WCHAR* text, char* out)
{
    size_t n = out ? 0 : ClosingReserve;
    // Whether the last thing written was a "\u" escape, whose number a
    // digit would lengthen and whose delimiting space a reader takes.
    bool afterEscape = false;
    for (const WCHAR* p = text; *p;) {
        const WCHAR c = *p;
        if (c == u' ') {
            size_t run = 0;
            while (*p == u' ') ++run, ++p;
            // A reader takes one space after an escape as its delimiter, so one more keeps the run
            // whole; the count always reserves run + 1.
            const size_t spaces = afterEscape ? run + 1 : run;
            if (out)
                for (size_t i = 0; i < spaces; ++i) out[n++] = ' ';
            else n += run + 1;
            afterEscape = false;
            continue;
        }
        ++p;
        if (c >= 0x21 && c <= 0x7E) {
            // A digit would lengthen the escape's number, so a space ends the escape first.
            if (afterEscape && c >= u'0' && c <= u'9') {
                if (out) out[n] = ' ';
                ++n;
            }
            // Backslash and braces are RTF syntax and get a backslash before them.
            if (c == u'\\' || c == u'{' || c == u'}') {
                if (out) out[n] = '\\';
                ++n;
            }
            if (out) out[n] = static_cast<char>(c);
            ++n;
            afterEscape = false;
        } else if (IsLineEnd(c)) {
            while (IsLineEnd(*p)) ++p;
            // The count reserves 12 against the 10 written.
            if (out) {
                std::memcpy(out + n, LineBreak, LineBreakLength);
                n += LineBreakLength;
            } else {
                n += LineBreakReserve;
            }
            afterEscape = false;
        } else if (const DecompositionRow* row = FindDecomposition(c)) {
            for (uint16_t part : row->parts) {
                if (part == 0) break;
                n += out ? WriteEscape(part, out + n) : EscapeReserve(part);
            }
            afterEscape = true;
        } else {
            // Any other unit (controls, non-ASCII) goes out as its decimal value.
            n += out ? WriteEscape(c, out + n) : EscapeReserve(c);
            afterEscape = true;
        }
    }
    if (out) {
        std::memcpy(out + n, LineBreak, LineBreakLength);
        n += LineBreakLength;
        out[n] = 0;
    }
    return n;
}

char* RtfBody(const WCHAR* text)
{
    // The counting pass sizes the block, so the writing pass stays inside it; null when SafeAlloc
    // fails, and the caller frees the body with free().
    const size_t reserve = RtfEscape(text, nullptr);
    auto* body = static_cast<char*>(SafeAlloc(reserve + 1));
    if (!body) return nullptr;
    RtfEscape(text, body);
    return body;
}
