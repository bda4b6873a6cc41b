// Fuzz target for the lines on the running reader's socket: each input is
// split into lines and each line parsed as a request (what the reader reads
// from other processes) and as an answer (what a second start reads back).
// A request that parses is written out again, within a line's length, and
// must parse to itself, its activation token and a COPY's bytes (the file
// name a second start hands over) included.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "instance/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace platform::instance;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        const size_t end = input.find('\n');
        const std::string_view line = input.substr(0, end);
        const Request r = ParseRequest(line);
        if (r.kind != RequestKind::Invalid) {
            std::string written = FormatRequest(r);
            written.pop_back();
            const Request again = ParseRequest(written);
            if (again.kind != r.kind || again.window != r.window || again.message != r.message || again.wParam != r.wParam ||
                again.lParam != r.lParam || again.token != r.token || again.data != r.data ||
                written.size() + 1 > (r.kind == RequestKind::Copy ? MaxRequestLength : MaxLineLength))
                std::abort();
            (void)AcceptedFromOutside(r.message, r.lParam);
        }
        (void)ParseAnswer(line);
        if (end == std::string_view::npos) break;
        input.remove_prefix(end + 1);
    }
    return 0;
}
