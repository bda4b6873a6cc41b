// The text of an RTF document, for desktop programs that paste plain text.
//
// The walk keeps a stack of groups, each knowing whether its text is shown
// (groups of destinations such as the font and colour tables, and groups
// marked "\*", are not) and how many fallback characters follow a "\u"
// escape ("\ucN", 1 unless said otherwise). Control words are letters with
// an optional signed number and an optional space that belongs to them;
// "\u" gives its number as a UTF-16 unit (negative numbers counting from
// 65536), "\par" and "\line" a line end, "\tab" a tab; the rest are
// dropped. "\'hh" gives the byte hh as a Latin-1 character. Line ends in
// the document itself are not text. The input is anything: every index is
// checked against its end, numbers are cut to ten digits and the group
// stack to a fixed depth.
#include <cstdint>
#include <string>
#include <vector>

#include "clipboard/clipboard_internal.h"

namespace platform::clipboard {
namespace {

constexpr size_t MaxGroupDepth = 256;
constexpr size_t MaxWordLength = 32;
constexpr size_t MaxDigits = 10;

struct Group {
    bool hidden;
    int fallback;  // characters skipped after a "\u" escape
};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Destinations whose text is not part of the document's text.
bool IsHiddenDestination(const std::string& word)
{
    static const char* const names[] = {"fonttbl", "colortbl",  "stylesheet", "info",      "pict",
                                        "header",  "footer",    "headerl",    "headerr",   "footerl",
                                        "footerr", "object",    "themedata",  "listtable", "listoverridetable",
                                        "rsidtbl", "generator", "xmlnstbl",   "datastore", "latentstyles"};
    for (const char* name : names)
        if (word == name) return true;
    return false;
}

}  // namespace

std::u16string RtfToPlainText(std::string_view rtf)
{
    std::u16string out;
    std::vector<Group> groups{{false, 1}};
    size_t overflow = 0;  // groups opened beyond the depth limit
    int skip = 0;         // fallback characters still to skip
    const size_t n = rtf.size();
    size_t i = 0;

    auto emit = [&](char16_t unit) {
        if (skip > 0) {
            --skip;
            return;
        }
        if (!groups.back().hidden) out += unit;
    };

    while (i < n) {
        const char c = rtf[i];
        if (c == '{') {
            if (groups.size() < MaxGroupDepth) groups.push_back(groups.back());
            else ++overflow;
            skip = 0;
            ++i;
        } else if (c == '}') {
            if (overflow > 0) --overflow;
            else if (groups.size() > 1) groups.pop_back();
            skip = 0;
            ++i;
        } else if (c == '\r' || c == '\n') {
            ++i;
        } else if (c == 0) {
            break;
        } else if (c != '\\') {
            emit(static_cast<unsigned char>(c));
            ++i;
        } else if (i + 1 >= n) {
            break;
        } else if (IsLetter(rtf[i + 1])) {
            size_t j = i + 1;
            std::string word;
            while (j < n && IsLetter(rtf[j])) {
                if (word.size() < MaxWordLength) word += rtf[j];
                ++j;
            }
            bool negative = false, hasNumber = false;
            int64_t number = 0;
            if (j < n && rtf[j] == '-' && j + 1 < n && IsDigit(rtf[j + 1])) {
                negative = true;
                ++j;
            }
            size_t digits = 0;
            while (j < n && IsDigit(rtf[j])) {
                if (digits++ < MaxDigits) number = number * 10 + (rtf[j] - '0');
                hasNumber = true;
                ++j;
            }
            if (negative) number = -number;
            if (j < n && rtf[j] == ' ') ++j;
            i = j;

            if (word == "u" && hasNumber) {
                const auto unit = static_cast<char16_t>(static_cast<uint16_t>(static_cast<int64_t>(number) & 0xFFFF));
                emit(unit);
                skip = groups.back().fallback;
            } else if (word == "uc" && hasNumber) {
                groups.back().fallback = number < 0 ? 0 : number > 16 ? 16 : static_cast<int>(number);
            } else if (word == "par" || word == "line") {
                skip = 0;
                emit(u'\n');
            } else if (word == "tab") {
                emit(u'\t');
            } else if (IsHiddenDestination(word)) {
                groups.back().hidden = true;
            }
        } else {
            const char d = rtf[i + 1];
            if (d == '\'') {
                const int high = i + 2 < n ? HexValue(rtf[i + 2]) : -1;
                const int low = i + 3 < n ? HexValue(rtf[i + 3]) : -1;
                if (high >= 0 && low >= 0) {
                    emit(static_cast<char16_t>(high * 16 + low));
                    i += 4;
                } else {
                    i += 2;
                }
            } else if (d == '*') {
                groups.back().hidden = true;
                i += 2;
            } else if (d == '\\' || d == '{' || d == '}') {
                emit(static_cast<unsigned char>(d));
                i += 2;
            } else if (d == '~') {
                emit(0x00A0);
                i += 2;
            } else if (d == '_') {
                emit(0x2011);
                i += 2;
            } else if (d == '\r' || d == '\n') {
                emit(u'\n');
                i += 2;
            } else {
                i += 2;  // an optional hyphen or another symbol without text
            }
        }
    }
    return out;
}

}  // namespace platform::clipboard
