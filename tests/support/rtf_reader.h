// A small RTF reader of the tests' own, to read the reader's documents back
// as a word processor does, and the shape a plain text takes when it is
// read back that way.
//
// It knows what the reader's documents use and refuses the rest: groups,
// control words (letters, an optional signed number and the one space that
// delimits them), "\u" escapes with "\ucN" fallback counts, "\par" as a line
// end, the escaped backslash and braces, line ends in the file as nothing,
// and the destinations the header has (font and colour tables) and "\*"
// groups left out of the text. Any other control symbol, an unbalanced
// brace, or a document that does not open with "{\rtf1" or has more than
// blanks after its closing brace is an error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::test {

struct RtfText {
    bool ok = false;
    std::string error;
    std::u16string text;
};

inline RtfText ReadRtf(std::string_view document)
{
    RtfText result;
    const size_t zero = document.find('\0');
    if (zero != std::string_view::npos) document = document.substr(0, zero);
    if (document.substr(0, 6) != "{\\rtf1") {
        result.error = "no {\\rtf1 at the start";
        return result;
    }
    struct Group {
        bool hidden;
        int fallback;
    };
    std::vector<Group> groups;
    int skip = 0;
    size_t i = 0;
    const size_t n = document.size();
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    auto emit = [&](char16_t unit) {
        if (skip > 0) {
            --skip;
            return;
        }
        if (!groups.back().hidden) result.text += unit;
    };
    bool closed = false;
    while (i < n && !closed) {
        const char c = document[i];
        if (c == '{') {
            groups.push_back(groups.empty() ? Group{false, 1} : groups.back());
            ++i;
        } else if (c == '}') {
            groups.pop_back();
            closed = groups.empty();
            ++i;
        } else if (c == '\r' || c == '\n') {
            ++i;
        } else if (c != '\\') {
            emit(static_cast<unsigned char>(c));
            ++i;
        } else if (i + 1 < n && isLetter(document[i + 1])) {
            size_t j = i + 1;
            std::string word;
            while (j < n && isLetter(document[j])) word += document[j++];
            std::string number;
            if (j < n && document[j] == '-') number += document[j++];
            while (j < n && isDigit(document[j])) number += document[j++];
            if (j < n && document[j] == ' ') ++j;
            i = j;
            const bool hasNumber = !number.empty() && number != "-";
            const long value = hasNumber ? std::stol(number) : 0;
            if (word == "u" && hasNumber) {
                emit(static_cast<char16_t>(static_cast<uint16_t>(value < 0 ? value + 65536 : value)));
                skip = groups.back().fallback;
            } else if (word == "uc" && hasNumber) {
                groups.back().fallback = static_cast<int>(value);
            } else if (word == "par") {
                skip = 0;
                emit(u'\n');
            } else if (word == "fonttbl" || word == "colortbl") {
                groups.back().hidden = true;
            }
        } else if (i + 1 < n && (document[i + 1] == '\\' || document[i + 1] == '{' || document[i + 1] == '}')) {
            emit(static_cast<unsigned char>(document[i + 1]));
            i += 2;
        } else if (i + 1 < n && document[i + 1] == '*') {
            groups.back().hidden = true;
            i += 2;
        } else {
            result.error = "an unknown control symbol at " + std::to_string(i);
            return result;
        }
    }
    if (!closed) {
        result.error = "the document is not closed";
        return result;
    }
    if (document.substr(i).find_first_not_of(" \r\n\t") != std::string_view::npos) {
        result.error = "more than blanks after the closing brace at " + std::to_string(i);
        return result;
    }
    result.ok = true;
    return result;
}

// A plain text as the body of the reader's RTF carries it, read back: every
// run of line ends (CR or LF) is one paragraph break followed by an empty
// paragraph, and one more such pair closes the body.
inline std::u16string ParagraphsOf(std::u16string_view plain)
{
    std::u16string out;
    size_t i = 0;
    while (i < plain.size()) {
        if (plain[i] == u'\r' || plain[i] == u'\n') {
            while (i < plain.size() && (plain[i] == u'\r' || plain[i] == u'\n')) ++i;
            out += u"\n\n";
        } else {
            out += plain[i++];
        }
    }
    return out + u"\n\n";
}

}  // namespace tavrel::test
