// The headless screen: a framebuffer in memory and input from a script.
// At a scale factor (--scale) the framebuffer holds device pixels and the
// script's coordinates are device pixels as well.
//
// It shows nothing. Whenever the window manager waits for input, the screen
// asks its input source for the next event (the automation script runs one
// line); when the source has no more, input has ended for good.
#pragma once

#include <functional>
#include <memory>

#include "backend/screen.h"

namespace platform::backend {

class HeadlessScreen : public Screen {
public:
    explicit HeadlessScreen(const ScreenOptions& options);

    // The source returns false once it has nothing more to deliver.
    void setInputSource(std::function<bool()> source) { source_ = std::move(source); }
    // For a source that reads a pipe or a terminal: the fd it would block on
    // for its next event, or -1 when it has one at hand. A waiting pump then
    // waits on that fd together with the watches, so that a watch (a signal)
    // is served while the source has nothing to say.
    void setInputFd(std::function<int()> inputFd) { inputFd_ = std::move(inputFd); }
    // That fd now, or -1 (no such source, or an event at hand). The source
    // itself asks before every read it is not sure of: a read that would
    // wait must go back to the pump instead.
    int inputFd() const { return inputFd_ ? inputFd_() : -1; }
    // Where the script's input goes: its coordinates are the screen's
    // device pixels, the pixels of its screenshots, mapped back to logical
    // ones at a scale factor.
    EventSink* sink() { return scale() == 1.0 ? sink_ : &deviceInput_; }

    using Screen::present;
    void present(std::span<const ScreenRect>) override { }
    bool pump(bool wait) override;
    // A new title is logged ("title TEXT"), as a desktop would show it.
    void setTitle(const std::u16string& title) override;
    void setFullScreen(bool on) override { fullScreen_ = on; }

    const std::u16string& title() const { return title_; }
    bool fullScreen() const { return fullScreen_; }

private:
    std::function<bool()> source_;
    std::function<int()> inputFd_;
    std::u16string title_;
    bool fullScreen_ = false;
    double scaleCopy_ = 1.0;
    DeviceInputSink deviceInput_{sink_, scaleCopy_};
};

}  // namespace platform::backend
