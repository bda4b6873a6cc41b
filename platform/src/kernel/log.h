// The log of observable events: one line per event, to the sink that the
// program or a test set (stdout, --log FILE, a test's collector).
#pragma once

#include <string>

namespace platform {

void Log(const std::string& line);
// Quotes a text for a log line: backslashes, quotes and newlines escaped.
std::string QuoteForLog(const std::u16string& text);

}  // namespace platform
