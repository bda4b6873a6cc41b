// A small Wayland compositor for tests, in the test's own process: enough
// of the core protocol, xdg-shell, viewports and fractional scales for one
// toplevel window (and, if asked, subsurfaces for a frame the client draws
// around it), and nothing is shown. It records what the client
// committed (buffer size and scale, the viewport's destination, the
// buffer's pixels) for a test to assert on, and lets the test play the
// desktop: a preferred scale for the surface, outputs of a scale, the
// surface entering and leaving them, an output's scale changing, a click of
// the pointer at a place of the window.
//
// It runs on a thread of its own with a socket in a private runtime folder
// (mode 0700), so a client started with XDG_RUNTIME_DIR=runtime() and
// WAYLAND_DISPLAY=socket() connects to it. Requests the reader never sends
// (popups, positioners) end the client with a protocol error. It is test
// code: one client at a time is what it is made for.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrel::test {

// One commit of the surface that carried a buffer.
struct SurfaceCommit {
    int bufferWidth = 0;  // pixels of the buffer
    int bufferHeight = 0;
    int bufferScale = 1;        // wl_surface.set_buffer_scale
    int destinationWidth = -1;  // the viewport's destination; -1 unset
    int destinationHeight = -1;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row
};

struct TestCompositorOptions {
    // Offer wp_fractional_scale_manager_v1 and wp_viewporter.
    bool fractional = true;
    // The preferred scale in 120ths sent as soon as the surface gets its
    // fractional-scale object; 0 sends none.
    int preferredScale = 0;
    // One output for each scale; the surface enters the first when it
    // shows its first buffer.
    std::vector<int> outputScales = {1};
    // Offer wl_subcompositor, which a frame drawn by the client (libdecor's
    // plugin, where no server-side decorations are offered) is made of.
    bool subsurfaces = false;
    // The size the toplevel's configure asks for, in surface units; 0 x 0
    // leaves it to the window.
    int configureWidth = 0;
    int configureHeight = 0;
};

class TestCompositor {
public:
    TestCompositor();
    ~TestCompositor();
    TestCompositor(const TestCompositor&) = delete;
    TestCompositor& operator=(const TestCompositor&) = delete;

    bool start(const TestCompositorOptions& options, std::string& error);
    const std::string& runtime() const;
    std::string socket() const { return "tavrel-test-compositor"; }

    // What the desktop does, done on the compositor's thread; each returns
    // once it was sent.
    void setPreferredScale(int scale120);
    void setOutputScale(size_t output, int scale);
    void enterOutput(size_t output);
    void leaveOutput(size_t output);
    // The pointer comes into the window at x, y (surface units), clicks
    // the left button there and leaves.
    void click(int x, int y);

    // How many subsurfaces the client made (a frame's parts).
    size_t subsurfaces() const;
    // Every commit with a buffer so far, oldest first.
    std::vector<SurfaceCommit> commits() const;
    // Waits up to limit for a commit that accept takes, among the commits
    // from the index after on (the newest one first); false when none came.
    bool waitForCommit(const std::function<bool(const SurfaceCommit&)>& accept, SurfaceCommit& out, size_t after = 0,
                       std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace tavrel::test
