// The requests a second start (or `PROGRAM --send`) makes of the running
// program, and its answers, as short text lines ending in '\n'.
//
//   MAIN                      -> WINDOW n   the program's main window (0: none)
//   FOREGROUND                -> WINDOW n   the program's foreground window
//   PARENT n                  -> WINDOW m   n's parent or owner (0: none)
//   ACTIVATE n [TOKEN]        -> OK r       brings n's window to the front,
//                                           with the desktop's activation
//                                           token the second start was given
//   SEND n MSG WPARAM LPARAM  -> OK 0       posts the message to n
//                             -> ERR busy   a dialog, a message box or a menu
//                                           is open: nothing but closing
//                                           (1023) is taken then
//   COPY n TAG HEX            -> OK r       sends n WM_COPYDATA with dwData
//                                           TAG and the bytes HEX spells (two
//                                           hexadecimal digits a byte, 1 to
//                                           MaxCopyDataSize bytes); r is what
//                                           the window returned
//                             -> ERR busy   as for SEND (nothing is taken)
//   any refused request       -> ERR text   (the connection stays open)
//
// Window numbers are small numbers the server hands out for one connection,
// never one number for two windows on it (a number whose window is gone
// names none); no address ever crosses the socket. A connection lasts at
// most about a second. Numbers are decimal or 0x hexadecimal,
// at most 32 bits, without sign. SEND carries only the messages other
// programs may send (1023, WM_HELP, WM_COMMAND), with LPARAM 0. A line that
// is not one of these closes the connection.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::instance {

// Longest line either side sends or accepts, '\n' included, but for COPY.
constexpr size_t MaxLineLength = 128;
// Most bytes a COPY carries (a file name of the longest a path may be).
constexpr size_t MaxCopyDataSize = 4096;
// Longest request line, '\n' included: a COPY with its numbers and data.
constexpr size_t MaxRequestLength = sizeof "COPY 4294967295 4294967295 " + 2 * MaxCopyDataSize;
// Longest activation token carried: what fits a line after "ACTIVATE n ".
constexpr size_t MaxTokenLength = 100;

enum class RequestKind { Invalid, Main, Foreground, Parent, Activate, Send, Copy };

struct Request {
    RequestKind kind = RequestKind::Invalid;
    uint32_t window = 0;
    uint32_t message = 0;
    uint32_t wParam = 0;
    uint32_t lParam = 0;
    std::string token = {};  // ACTIVATE's, or empty
    std::string data = {};   // COPY's bytes (its tag is message)
};

// Whether a desktop's activation token can travel in a request: 1 to
// MaxTokenLength printable ASCII characters without a space.
bool IsActivationToken(std::string_view token);

// A line without its '\n'. A SEND of any message or lParam parses; whether
// it is accepted is AcceptedFromOutside's question.
Request ParseRequest(std::string_view line);

// Decimal digits or 0x and hexadecimal digits, nothing else, at most
// 0xFFFFFFFF.
bool ParseProtocolNumber(std::string_view word, uint32_t& out);

// The messages other programs may send the program.
bool MessageAcceptedFromOutside(uint32_t message);
// Whether a whole SEND may be delivered: an accepted message with lParam 0
// (from outside it can be neither a control nor a pointer).
bool AcceptedFromOutside(uint32_t message, uint32_t lParam);

enum class AnswerKind { Invalid, Window, Ok, Error };

struct Answer {
    AnswerKind kind = AnswerKind::Invalid;
    uint32_t value = 0;
    std::string text;  // ERR's text
};

Answer ParseAnswer(std::string_view line);

// The request's line, '\n' included; empty for a COPY whose data cannot
// travel (none, or more than MaxCopyDataSize bytes).
std::string FormatRequest(const Request& request);

}  // namespace platform::instance
