// The headless screen: a framebuffer in memory and input from a script.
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
    EventSink* sink() const { return sink_; }

    void present(int, int, int, int) override { }
    bool pump(bool wait) override;
    void setTitle(const std::u16string& title) override { title_ = title; }
    void setFullScreen(bool on) override { fullScreen_ = on; }

    const std::u16string& title() const { return title_; }
    bool fullScreen() const { return fullScreen_; }

private:
    std::function<bool()> source_;
    std::u16string title_;
    bool fullScreen_ = false;
};

}  // namespace platform::backend
