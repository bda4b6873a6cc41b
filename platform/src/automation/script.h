// The automation script that drives a headless run (see script.cpp).
#pragma once

#include <istream>
#include <memory>
#include <string>

#include "backend/headless/headless_screen.h"

namespace platform::automation {

class Script {
public:
    Script(std::unique_ptr<std::istream> input, backend::HeadlessScreen& screen);
    // Runs the next line; false when the script has ended.
    bool step();
    // True when a line could not be understood or carried out.
    bool failed() const { return failed_; }

    // The longest line read; a longer one ends the script as failed.
    static constexpr size_t MaxLineLength = 65536;

private:
    bool readLine(std::string& line);
    void run(const std::string& line);
    void fail(const std::string& message);

    std::unique_ptr<std::istream> input_;
    backend::HeadlessScreen& screen_;
    int lineNumber_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};

}  // namespace platform::automation
