// The request and answer lines: what parses, to what, and what is refused.
#include <gtest/gtest.h>

#include "instance/protocol.h"

namespace {

using namespace platform::instance;

// One row: an input line, the kind it must parse to, and the fields compared only when it parses.
struct RequestCase {
    const char* line;
    RequestKind kind;
    uint32_t window, message, wParam, lParam;
};

TEST(InstanceProtocol, RequestLines)
{
    const RequestKind X = RequestKind::Invalid;
    // Lines parse only with an uppercase keyword, single spaces, no leading or trailing blank or
    // CR, and the exact argument count. Numbers are unsigned decimal or "0x" hex that fits 32
    // bits, so "0x10" gives 16 and "4294967296" (2^32) is refused. ACTIVATE may add one token of
    // printable ASCII without spaces.
    const RequestCase cases[] = {
        {"MAIN", RequestKind::Main, 0, 0, 0, 0},
        {"FOREGROUND", RequestKind::Foreground, 0, 0, 0, 0},
        {"PARENT 3", RequestKind::Parent, 3, 0, 0, 0},
        {"ACTIVATE 0x10", RequestKind::Activate, 16, 0, 0, 0},
        {"ACTIVATE 2 kwin-7f3a_9:TIME1234", RequestKind::Activate, 2, 0, 0, 0},
        {"ACTIVATE 2 a b", RequestKind::Invalid, 0, 0, 0, 0},
        {"ACTIVATE 2 \x01token", RequestKind::Invalid, 0, 0, 0, 0},
        {"ACTIVATE 2 t\xC3\xA9", RequestKind::Invalid, 0, 0, 0, 0},
        {"PARENT 2 token", RequestKind::Invalid, 0, 0, 0, 0},
        {"SEND 1 273 119 0", RequestKind::Send, 1, 273, 119, 0},
        {"SEND 1 0x3FF 0 0", RequestKind::Send, 1, 1023, 0, 0},
        // Any message parses; whether it is delivered is decided apart.
        {"SEND 1 12 0 7", RequestKind::Send, 1, 12, 0, 7},
        {"SEND 4294967295 0xffffffff 0XFFFFFFFF 0", RequestKind::Send, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0},
        {"", X, 0, 0, 0, 0},
        {"main", X, 0, 0, 0, 0},
        {"MAIN ", X, 0, 0, 0, 0},
        {" MAIN", X, 0, 0, 0, 0},
        {"MAIN 1", X, 0, 0, 0, 0},
        {"MAIN\r", X, 0, 0, 0, 0},
        {"PARENT", X, 0, 0, 0, 0},
        {"PARENT  3", X, 0, 0, 0, 0},
        {"PARENT -3", X, 0, 0, 0, 0},
        {"PARENT +3", X, 0, 0, 0, 0},
        {"PARENT 3 4", X, 0, 0, 0, 0},
        {"PARENT 0x", X, 0, 0, 0, 0},
        {"PARENT 0xg", X, 0, 0, 0, 0},
        {"PARENT 4294967296", X, 0, 0, 0, 0},
        {"PARENT 0x100000000", X, 0, 0, 0, 0},
        {"PARENT 99999999999999999999999", X, 0, 0, 0, 0},
        {"SEND 1 273 119", X, 0, 0, 0, 0},
        {"SEND 1 273 119 0 0", X, 0, 0, 0, 0},
        {"SEND 1 273 1a 0", X, 0, 0, 0, 0},
    };
    for (const RequestCase& c : cases) {
        const Request r = ParseRequest(c.line);
        EXPECT_EQ(r.kind, c.kind) << '"' << c.line << '"';
        // Field values are compared only for a matching valid kind, since an invalid request's
        // fields carry nothing.
        if (r.kind != c.kind || r.kind == RequestKind::Invalid) continue;
        EXPECT_EQ(r.window, c.window) << c.line;
        EXPECT_EQ(r.message, c.message) << c.line;
        EXPECT_EQ(r.wParam, c.wParam) << c.line;
        EXPECT_EQ(r.lParam, c.lParam) << c.line;
        // What a client writes parses back to the same request.
        std::string written = FormatRequest(r);
        ASSERT_EQ(written.back(), '\n');
        written.pop_back();
        const Request again = ParseRequest(written);
        EXPECT_EQ(again.kind, r.kind);
        EXPECT_EQ(again.window, r.window);
        EXPECT_EQ(again.wParam, r.wParam);
        EXPECT_EQ(again.token, r.token);
    }
    // COPY: a tag and the bytes as two hexadecimal digits each, in either
    // case, at least one byte and at most MaxCopyDataSize.
    const struct {
        // COPY data is hex digits in either case: "00FFaB" gives the bytes 0x00, 0xFF, 0xAB. An
        // odd digit count, a "0x" prefix or a second argument is refused.
        std::string line;
        bool valid;
        std::string data;
    } copies[] = {
        {"COPY 1 1263488834 2f746d702f782e747662", true, "/tmp/x.tvb"},
        {"COPY 0x2 7 00FFaB", true, std::string("\0\xff\xab", 3)},
        {"COPY 1 7 " + std::string(2 * MaxCopyDataSize, 'a'), true, std::string(MaxCopyDataSize, '\xaa')},
        {"COPY 1 7 " + std::string(2 * MaxCopyDataSize + 2, 'a'), false, ""},
        {"COPY 1 7 2f6", false, ""},
        {"COPY 1 7 2g", false, ""},
        {"COPY 1 7 0x2f", false, ""},
        {"COPY 1 7", false, ""},
        {"COPY 1 7 2f 2f", false, ""},
        {"COPY 1 -7 2f", false, ""},
    };
    for (const auto& c : copies) {
        const Request r = ParseRequest(c.line);
        EXPECT_EQ(r.kind, c.valid ? RequestKind::Copy : RequestKind::Invalid) << c.line.substr(0, 40);
        if (!c.valid || r.kind != RequestKind::Copy) continue;
        EXPECT_EQ(r.data, c.data);
        const std::string written = FormatRequest(r);
        // The formatted line must fit MaxRequestLength even with the largest data.
        EXPECT_LE(written.size(), MaxRequestLength);
        // The substr drops the trailing newline before reparsing.
        const Request again = ParseRequest(std::string_view(written).substr(0, written.size() - 1));
        EXPECT_EQ(again.kind, RequestKind::Copy);
        EXPECT_EQ(again.window, r.window);
        EXPECT_EQ(again.message, r.message);
        EXPECT_EQ(again.data, r.data);
    }
    // An empty result from FormatRequest means there is nothing to send.
    Request nothing{RequestKind::Copy, 1, 7};
    EXPECT_EQ(FormatRequest(nothing), "") << "no data cannot travel";
    nothing.data = std::string(MaxCopyDataSize + 1, 'x');
    EXPECT_EQ(FormatRequest(nothing), "") << "nor too much";

    // The token travels as given, and one that cannot is left out.
    EXPECT_EQ(ParseRequest("ACTIVATE 2 kwin-7f3a_9:TIME1234").token, "kwin-7f3a_9:TIME1234");
    // Exactly MaxTokenLength characters parse, and one more makes the whole line invalid.
    EXPECT_EQ(ParseRequest("ACTIVATE 2 " + std::string(MaxTokenLength, 'x')).token, std::string(MaxTokenLength, 'x'));
    EXPECT_EQ(ParseRequest("ACTIVATE 2 " + std::string(MaxTokenLength + 1, 'x')).kind, RequestKind::Invalid);
    Request tooLong{RequestKind::Activate, 2};
    tooLong.token = std::string(MaxTokenLength + 1, 'x');
    // When formatting, an overlong token is left out while the request itself is kept.
    EXPECT_EQ(FormatRequest(tooLong), "ACTIVATE 2\n");
    Request longest{RequestKind::Activate, 0xFFFFFFFFu};
    longest.token = std::string(MaxTokenLength, 'x');
    // The largest window number plus the longest token must still fit in a line.
    EXPECT_LE(FormatRequest(longest).size(), MaxLineLength);
    // Bytes after a NUL inside a line do not make a request.
    EXPECT_EQ(ParseRequest(std::string_view("MAIN\0X", 6)).kind, RequestKind::Invalid);
}

// Among these rows only 1023, 83 and 273 are accepted, and only with lParam 0. A nonzero lParam
// refuses even a listed message.
TEST(InstanceProtocol, OnlyTheMessagesOtherProgramsMaySendWithLParamZero)
{
    const struct {
        uint32_t message, lParam;
        bool accepted;
    } cases[] = {{1023, 0, true}, {83, 0, true},  {273, 0, true},   {273, 1, false},  {83, 0x1000, false}, {16, 0, false},
                 {2, 0, false},   {12, 0, false}, {1022, 0, false}, {1024, 0, false}, {0, 0, false},       {0x10111, 0, false}};
    for (const auto& c : cases) EXPECT_EQ(AcceptedFromOutside(c.message, c.lParam), c.accepted) << c.message << " " << c.lParam;
}

TEST(InstanceProtocol, AnswerLines)
{
    const struct {
        const char* line;
        AnswerKind kind;
        uint32_t value;
    } cases[] = {{"WINDOW 0", AnswerKind::Window, 0},   {"WINDOW 12", AnswerKind::Window, 12},
                 {"OK 1", AnswerKind::Ok, 1},           {"ERR no such window", AnswerKind::Error, 0},
                 {"ERR ", AnswerKind::Invalid, 0},      {"WINDOW", AnswerKind::Invalid, 0},
                 {"WINDOW -1", AnswerKind::Invalid, 0}, {"OK 1 2", AnswerKind::Invalid, 0},
                 {"YES 1", AnswerKind::Invalid, 0},     {"", AnswerKind::Invalid, 0}};
    for (const auto& c : cases) {
        const Answer a = ParseAnswer(c.line);
        EXPECT_EQ(a.kind, c.kind) << c.line;
        // An error answer carries text, not a number, so its value is skipped here and its text is
        // checked below.
        if (a.kind == c.kind && a.kind != AnswerKind::Error) {
            EXPECT_EQ(a.value, c.value) << c.line;
        }
    }
    EXPECT_EQ(ParseAnswer("ERR no such window").text, "no such window");
}

}  // namespace
