/*
 * Turns protocol lines into Request and Answer values and back. Both parsers split a line into
 * words separated by single spaces, check the word count for each verb, and read numbers with
 * ParseProtocolNumber. Any mismatch yields the Invalid default. FormatRequest writes numbers in
 * decimal and COPY data in lowercase hex, which the parsers read back unchanged.
 */
#include "instance/protocol.h"

#include <algorithm>
#include <vector>

#include "platform/messages.h"

namespace platform::instance {
namespace {

// Words separated by single spaces; an empty word (two spaces, a leading or
// trailing space) makes the line invalid.
bool SplitWords(std::string_view line, std::vector<std::string_view>& words)
{
    words.clear();
    // An empty line has no words and is invalid.
    if (line.empty()) return false;
    size_t start = 0;
    for (;;) {
        const size_t space = line.find(' ', start);
        const std::string_view word =
            line.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start);
        // Example: "SEND  1" has an empty word between its two spaces, and "MAIN " has an empty
        // last word.
        if (word.empty()) return false;
        words.push_back(word);
        if (space == std::string_view::npos) return true;
        start = space + 1;
    }
}

int DigitValue(char c, bool hex)
{
    // Returns -1 for any non-digit. Hex letters count, in either case, only when hex is true.
    if (c >= '0' && c <= '9') return c - '0';
    if (!hex) return -1;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two hexadecimal digits a byte, at least one byte and at most
// MaxCopyDataSize.
bool ParseHexBytes(std::string_view word, std::string& out)
{
    // Odd lengths and more than 8192 digits are refused before decoding. Example: "a1ff" gives the
    // two bytes 0xa1 and 0xff.
    if (word.empty() || word.size() % 2 != 0 || word.size() > 2 * MaxCopyDataSize) return false;
    out.clear();
    out.reserve(word.size() / 2);
    for (size_t i = 0; i < word.size(); i += 2) {
        const int high = DigitValue(word[i], true), low = DigitValue(word[i + 1], true);
        if (high < 0 || low < 0) return false;
        // The first digit is the high four bits of the byte.
        out += static_cast<char>(high << 4 | low);
    }
    return true;
}

std::string HexBytes(const std::string& bytes)
{
    // Lowercase digits, two per byte, high half first.
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * bytes.size());
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

}  // namespace

bool ParseProtocolNumber(std::string_view word, uint32_t& out)
{
    // The size must exceed 2, so "0x" alone is read as decimal and fails on 'x'.
    const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    if (hex) word.remove_prefix(2);
    if (word.empty()) return false;
    const uint64_t base = hex ? 16 : 10;
    uint64_t value = 0;
    for (char c : word) {
        const int digit = DigitValue(c, hex);
        if (digit < 0) return false;
        value = value * base + static_cast<uint64_t>(digit);
        // Checked after every digit, so the 64-bit value cannot overflow. Example: "4294967296"
        // fails at its last digit. Leading zeros are accepted.
        if (value > 0xFFFFFFFFu) return false;
    }
    out = static_cast<uint32_t>(value);
    return true;
}

bool MessageAcceptedFromOutside(uint32_t message)
{
    return message == WM_CLOSEPROGRAM || message == WM_HELP || message == WM_COMMAND;
}

bool AcceptedFromOutside(uint32_t message, uint32_t lParam) { return MessageAcceptedFromOutside(message) && lParam == 0; }

bool IsActivationToken(std::string_view token)
{
    if (token.empty() || token.size() > MaxTokenLength) return false;
    // Allows only bytes above space and below DEL, so a token stays one word. Bytes 0x80 and above
    // fail whether char is signed or not.
    return std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

Request ParseRequest(std::string_view line)
{
    Request r;
    std::vector<std::string_view> w;
    if (!SplitWords(line, w)) return r;
    const std::string_view verb = w[0];
    bool ok = false;
    // Each verb must come with exactly its own number of words.
    if (verb == "MAIN" && w.size() == 1) {
        r.kind = RequestKind::Main;
        ok = true;
    } else if (verb == "FOREGROUND" && w.size() == 1) {
        r.kind = RequestKind::Foreground;
        ok = true;
    } else if ((verb == "PARENT" && w.size() == 2) || (verb == "ACTIVATE" && (w.size() == 2 || w.size() == 3))) {
        r.kind = verb == "PARENT" ? RequestKind::Parent : RequestKind::Activate;
        // ACTIVATE's optional third word must itself be a valid token. PARENT with three words
        // never reaches this branch.
        ok = ParseProtocolNumber(w[1], r.window) && (w.size() == 2 || IsActivationToken(w[2]));
        if (ok && w.size() == 3) r.token = std::string(w[2]);
    } else if (verb == "SEND" && w.size() == 5) {
        r.kind = RequestKind::Send;
        ok = ParseProtocolNumber(w[1], r.window) && ParseProtocolNumber(w[2], r.message) && ParseProtocolNumber(w[3], r.wParam) &&
             ParseProtocolNumber(w[4], r.lParam);
    } else if (verb == "COPY" && w.size() == 4) {
        r.kind = RequestKind::Copy;
        ok = ParseProtocolNumber(w[1], r.window) && ParseProtocolNumber(w[2], r.message) && ParseHexBytes(w[3], r.data);
    }
    // Any failed field yields a fully default Request, so no partly parsed values come out.
    return ok ? r : Request{};
}

Answer ParseAnswer(std::string_view line)
{
    Answer a;
    // ERR's text is taken whole, spaces included, and must not be empty. "ERR" and "ERR " fall
    // through and are invalid.
    if (line.starts_with("ERR ") && line.size() > 4) {
        a.kind = AnswerKind::Error;
        a.text = std::string(line.substr(4));
        return a;
    }
    std::vector<std::string_view> w;
    if (!SplitWords(line, w) || w.size() != 2) return a;
    if (w[0] == "WINDOW") a.kind = AnswerKind::Window;
    else if (w[0] == "OK") a.kind = AnswerKind::Ok;
    else return a;
    // A bad number also resets the kind, so a valid kind never comes with an unread value.
    if (!ParseProtocolNumber(w[1], a.value)) return Answer{};
    return a;
}

std::string FormatRequest(const Request& r)
{
    switch (r.kind) {
    case RequestKind::Main: return "MAIN\n";
    case RequestKind::Foreground: return "FOREGROUND\n";
    case RequestKind::Parent: return "PARENT " + std::to_string(r.window) + "\n";
    case RequestKind::Activate:
        // An invalid token is left out rather than failing the request.
        return "ACTIVATE " + std::to_string(r.window) + (IsActivationToken(r.token) ? " " + r.token : std::string()) + "\n";
    case RequestKind::Send:
        return "SEND " + std::to_string(r.window) + " " + std::to_string(r.message) + " " + std::to_string(r.wParam) + " " +
               std::to_string(r.lParam) + "\n";
    case RequestKind::Copy:
        // Matches ParseHexBytes' limits, so any COPY line formatted here parses back.
        if (r.data.empty() || r.data.size() > MaxCopyDataSize) return {};
        return "COPY " + std::to_string(r.window) + " " + std::to_string(r.message) + " " + HexBytes(r.data) + "\n";
    case RequestKind::Invalid: break;
    }
    return {};
}

}  // namespace platform::instance
