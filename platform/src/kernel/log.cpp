// The event log: lines go to the sink set by the program or a test.
#include "kernel/log.h"

#include "kernel/unicode.h"
#include "platform/runtime.h"

namespace platform {
namespace {

// The sink and its context are set together by Platform_SetLogSink; while the sink is null, every
// Log call does nothing.
PlatformLogSink g_sink = nullptr;
void* g_context = nullptr;

}  // namespace

void Log(const std::string& line)
{
    // The context pointer given with the sink is handed back unchanged with each line, and the
    // line is only valid during the call.
    if (g_sink) g_sink(line.c_str(), g_context);
}

std::string QuoteForLog(const std::u16string& text)
{
    std::u16string escaped;
    for (char16_t c : text) {
        switch (c) {
        case u'\\': escaped += u"\\\\"; break;
        case u'"': escaped += u"\\\""; break;
        case u'\n': escaped += u"\\n"; break;
        case u'\r': escaped += u"\\r"; break;
        case u'\t': escaped += u"\\t"; break;
        default: escaped += c;
        }
    }
    // Escaping is done on the UTF-16 text before conversion, so a"b is logged as "a\"b" with the
    // outer quotes added here.
    return "\"" + unicode::Utf16ToUtf8(escaped) + "\"";
}

}  // namespace platform

void Platform_SetLogSink(PlatformLogSink sink, void* context)
{
    platform::g_sink = sink;
    platform::g_context = context;
}

// A null line is logged as an empty line rather than read.
void Platform_Log(const char* line) { platform::Log(line ? line : ""); }
