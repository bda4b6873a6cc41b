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
    // Runs the next line; false when the script has ended. On a pipe or a
    // terminal, a step that would have to wait for more input (after a
    // blank line, a comment or the start of a line) keeps what it read and
    // returns true without running anything: the pump then waits for the
    // input together with its other sources (the signals).
    bool step();
    // True when a line could not be understood or carried out.
    bool failed() const { return failed_; }

    // The longest line read; a longer one ends the script as failed.
    static constexpr size_t MaxLineLength = 65536;

private:
    enum class Read { Line, Wait, End };
    Read readLine(std::string& line);
    bool wouldWait() const;
    void run(const std::string& line);
    void fail(const std::string& message);

    std::unique_ptr<std::istream> input_;
    std::string partial_;  // the start of a line whose end is yet to come
    backend::HeadlessScreen& screen_;
    int lineNumber_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};

}  // namespace platform::automation
