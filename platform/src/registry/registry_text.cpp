// The registry's text form: the parser, which skips what it cannot read and
// says so, and the formatter, which writes anything back exactly.

#include "registry/registry_text.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace platform::registry {

using platform::unicode::IsHighSurrogate;
using platform::unicode::IsLowSurrogate;
using platform::unicode::Replacement;

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view Trim(std::u16string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// 1 to 8 hex digits, nothing else.
std::optional<DWORD> ParseHexDword(std::u16string_view s)
{
    if (s.empty() || s.size() > 8) return std::nullopt;
    DWORD value = 0;
    for (char16_t c : s) {
        const int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        value = (value << 4) | static_cast<DWORD>(d);
    }
    return value;
}

bool StartsWithNoCase(std::u16string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (FoldChar(s[i]) != static_cast<char16_t>(FoldChar(static_cast<char16_t>(prefix[i])))) return false;
    }
    return true;
}

// A quoted string starting at s[pos] == '"'. Understands the escapes \\ and
// \"; any other backslash is kept as it is. Leaves pos after the closing quote.
bool ParseQuoted(std::u16string_view s, std::size_t& pos, std::u16string& out)
{
    ++pos;
    while (pos < s.size()) {
        const char16_t c = s[pos++];
        if (c == u'"') return true;
        if (c == u'\\' && pos < s.size() && (s[pos] == u'\\' || s[pos] == u'"')) {
            out += s[pos++];
            continue;
        }
        out += c;
    }
    return false;
}

// Comma-separated bytes of one or two hex digits; blanks around them and one
// trailing comma are allowed.
bool ParseHexBytes(std::u16string_view s, std::vector<BYTE>& out)
{
    s = Trim(s);
    if (s.empty()) return true;
    if (s.back() == u',') s.remove_suffix(1);
    std::size_t start = 0;
    while (true) {
        std::size_t end = s.find(u',', start);
        if (end == std::u16string_view::npos) end = s.size();
        const std::u16string_view token = Trim(s.substr(start, end - start));
        if (token.empty() || token.size() > 2) return false;
        int value = 0;
        for (char16_t c : token) {
            const int d = HexDigit(c);
            if (d < 0) return false;
            value = value * 16 + d;
        }
        out.push_back(static_cast<BYTE>(value));
        if (end == s.size()) return true;
        start = end + 1;
    }
}

// A line that can continue a hex value: only hex digits, commas and blanks,
// possibly ending in the backslash that continues it further.
bool IsHexContinuation(std::u16string_view s)
{
    s = Trim(s);
    if (!s.empty() && s.back() == u'\\') s.remove_suffix(1);
    if (Trim(s).empty()) return false;
    return std::all_of(s.begin(), s.end(), [](char16_t c) { return HexDigit(c) >= 0 || c == u',' || IsBlank(c); });
}

std::vector<BYTE> TextToRegSz(std::u16string_view text)
{
    std::vector<BYTE> data;
    data.reserve((text.size() + 1) * 2);
    for (char16_t c : text) {
        data.push_back(static_cast<BYTE>(c & 0xFF));
        data.push_back(static_cast<BYTE>(c >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    return data;
}

class Parser {
public:
    explicit Parser(std::u16string_view text)
    {
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find(u'\n', start);
            if (end == std::u16string_view::npos) end = text.size();
            std::u16string_view line = text.substr(start, end - start);
            if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
            lines_.push_back(line);
            start = end + 1;
        }
    }

    void run(ParseResult& result)
    {
        if (lines_.empty() || Trim(lines_.front()) != u"Windows Registry Editor Version 5.00") {
            result.damaged = true;  // and the first line is read like any other
        } else {
            next_ = 1;
        }
        Key* section = nullptr;
        while (next_ < lines_.size()) {
            const std::u16string_view line = Trim(lines_[next_++]);
            if (line.empty() || line.front() == u';') continue;
            if (line.front() == u'[') {
                section = parseSection(line, result.hive);
                if (!section) result.damaged = true;
            } else if (line.front() == u'"' || line.front() == u'@') {
                // Values outside a readable section belong to no known key.
                if (!parseValue(line, section) || !section) result.damaged = true;
            } else {
                result.damaged = true;
            }
        }
    }

private:
    static Key* parseSection(std::u16string_view line, Hive& hive)
    {
        if (line.size() < 2 || line.back() != u']') return nullptr;
        const std::u16string_view inner = line.substr(1, line.size() - 2);
        const std::size_t slash = inner.find(u'\\');
        const std::u16string_view root = inner.substr(0, slash);
        if (root.size() != RootName.size() || !StartsWithNoCase(root, RootName)) return nullptr;
        std::u16string path;
        if (slash != std::u16string_view::npos) {
            if (!NormalizeKeyPath(inner.substr(slash + 1), false, path) || path.empty()) return nullptr;
        }
        return &hive.createKey(path);
    }

    // Reads one value line (and its continuation lines) and stores the value
    // in section when there is one. False when the value cannot be read.
    bool parseValue(std::u16string_view line, Key* section)
    {
        std::size_t pos = 0;
        std::u16string name;
        if (line.front() == u'@') {
            pos = 1;
        } else if (!ParseQuoted(line, pos, name)) {
            return false;
        }
        while (pos < line.size() && IsBlank(line[pos])) ++pos;
        if (pos >= line.size() || line[pos] != u'=') return false;
        const std::u16string_view rest = Trim(line.substr(pos + 1));

        DWORD type = REG_NONE;
        std::vector<BYTE> data;
        if (!rest.empty() && rest.front() == u'"') {
            std::size_t end = 0;
            std::u16string text;
            if (!ParseQuoted(rest, end, text) || end != rest.size()) return false;
            type = REG_SZ;
            data = TextToRegSz(text);
        } else if (StartsWithNoCase(rest, "dword:")) {
            const auto number = ParseHexDword(Trim(rest.substr(6)));
            if (!number) return false;
            type = REG_DWORD;
            for (int shift = 0; shift < 32; shift += 8) data.push_back(static_cast<BYTE>(*number >> shift));
        } else if (StartsWithNoCase(rest, "hex")) {
            std::u16string_view typeAndBytes = rest.substr(3);
            if (!typeAndBytes.empty() && typeAndBytes.front() == u'(') {
                const std::size_t close = typeAndBytes.find(u')');
                if (close == std::u16string_view::npos) return skipContinuation(rest);
                const auto number = ParseHexDword(typeAndBytes.substr(1, close - 1));
                if (!number) return skipContinuation(rest);
                type = *number;
                typeAndBytes.remove_prefix(close + 1);
            } else {
                type = REG_BINARY;
            }
            if (typeAndBytes.empty() || typeAndBytes.front() != u':') return skipContinuation(rest);
            std::u16string hex;
            if (!collectHex(typeAndBytes.substr(1), hex) || !ParseHexBytes(hex, data)) return false;
            if (data.size() > 0xFFFFFFFFu) return false;
        } else {
            return false;
        }
        if (section) section->setValue(name, type, std::move(data));
        return true;
    }

    // Joins a hex value's text with its continuation lines. False when the
    // value ends in a backslash but no continuation follows (truncated).
    bool collectHex(std::u16string_view first, std::u16string& hex)
    {
        std::u16string_view piece = Trim(first);
        while (true) {
            const bool continues = !piece.empty() && piece.back() == u'\\';
            if (continues) piece.remove_suffix(1);
            hex += piece;
            if (!continues) return true;
            if (next_ >= lines_.size() || !IsHexContinuation(lines_[next_])) return false;
            piece = Trim(lines_[next_++]);
        }
    }

    // A hex value whose type cannot be read: still step over its
    // continuation lines so they are not taken for lines of their own.
    bool skipContinuation(std::u16string_view rest)
    {
        std::u16string ignored;
        const std::size_t colon = rest.find(u':');
        collectHex(colon == std::u16string_view::npos ? rest : rest.substr(colon + 1), ignored);
        return false;
    }

    std::vector<std::u16string_view> lines_;
    std::size_t next_ = 0;
};

// The file's bytes as UTF-16 text: UTF-16LE when it starts with that byte
// order mark, otherwise UTF-8 (its byte order mark dropped).
std::u16string DecodeFile(std::string_view bytes, bool& malformed)
{
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string text;
        text.reserve(bytes.size() / 2);
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
        }
        if (bytes.size() % 2 != 0) malformed = true;
        if (!IsWellFormedUtf16(text)) {
            malformed = true;
            std::u16string clean;
            for (std::size_t i = 0; i < text.size(); ++i) {
                if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
                    clean += text[i];
                    clean += text[++i];
                } else {
                    clean += (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) ? Replacement : text[i];
                }
            }
            text = std::move(clean);
        }
        return text;
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return Utf8ToUtf16(bytes, &malformed);
}

}  // namespace

ParseResult ParseRegistryText(std::string_view bytes)
{
    ParseResult result;
    // A file with nothing in it is an empty registry, not a damaged one.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }))
        return result;
    bool malformed = false;
    const std::u16string text = DecodeFile(bytes, malformed);
    Parser(text).run(result);
    if (malformed) result.damaged = true;
    return result;
}

// The formatter.

namespace {

void AppendQuoted(std::string& out, std::u16string_view text)
{
    out += '"';
    for (char c : Utf16ToUtf8(text)) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
}

// REG_SZ data that can be written as quoted text and read back to the same
// bytes: whole UTF-16 units, well formed, one 0 unit at the end and nowhere
// else, and no line breaks.
std::optional<std::u16string> PlainText(const std::vector<BYTE>& data)
{
    if (data.size() < 2 || data.size() % 2 != 0) return std::nullopt;
    std::u16string text;
    text.reserve(data.size() / 2);
    for (std::size_t i = 0; i < data.size(); i += 2) text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (text.back() != 0) return std::nullopt;
    text.pop_back();
    if (!IsWellFormedUtf16(text)) return std::nullopt;
    if (text.find_first_of(std::u16string_view(u"\0\r\n", 3)) != std::u16string::npos) return std::nullopt;
    return text;
}

void AppendHexBytes(std::string& out, const std::vector<BYTE>& data)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    out.reserve(out.size() + data.size() * 3);
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i != 0) out += ',';
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 0xF];
    }
}

void AppendValue(std::string& out, const Value& value)
{
    if (value.name.empty()) {
        out += '@';
    } else {
        AppendQuoted(out, value.name);
    }
    out += '=';
    char buffer[32];
    if (value.type == REG_SZ) {
        if (const auto text = PlainText(value.data)) {
            AppendQuoted(out, *text);
            return;
        }
    }
    if (value.type == REG_DWORD && value.data.size() == 4) {
        const DWORD number = static_cast<DWORD>(value.data[0]) | (static_cast<DWORD>(value.data[1]) << 8) |
                             (static_cast<DWORD>(value.data[2]) << 16) | (static_cast<DWORD>(value.data[3]) << 24);
        std::snprintf(buffer, sizeof buffer, "dword:%08x", static_cast<unsigned>(number));
        out += buffer;
        return;
    }
    if (value.type == REG_BINARY) {
        out += "hex:";
    } else {
        std::snprintf(buffer, sizeof buffer, "hex(%x):", static_cast<unsigned>(value.type));
        out += buffer;
    }
    AppendHexBytes(out, value.data);
}

}  // namespace

std::string FormatRegistryText(const Hive& hive)
{
    std::string out(FileHeader);
    out += "\n\n";
    for (const auto& [folded, key] : hive.keys()) {
        if (!key.listed && key.values.empty()) continue;
        out += '[';
        out += RootName;
        if (!key.path.empty()) {
            out += '\\';
            out += Utf16ToUtf8(key.path);
        }
        out += "]\n";
        for (const auto& [foldedName, value] : key.values) {
            AppendValue(out, value);
            out += '\n';
        }
        out += '\n';
    }
    return out;
}

}  // namespace platform::registry
