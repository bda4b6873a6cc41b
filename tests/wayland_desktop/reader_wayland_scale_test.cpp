// The reader at the scale a Wayland compositor asks for, on the test
// compositor (support/test_compositor.h), which offers what weston does not:
// fractional scales with viewports. At a preferred scale of 1.5 the
// buffers are the surface's size times 1.5 at buffer scale 1, the viewport
// shows them at the surface's size, and the text is drawn at that size, as
// sharp as at scale 1, not a scale-1 picture enlarged; without a size the
// window opens sized for the output's height in units at that scale, and
// a click lands on the control under it. A later preferred scale, or
// without fractional scales the outputs the window is on and their scale
// changing, brings new buffers at the new factor with the window's size
// kept, and the program's scale follows with a line in the log; a scale
// given on the command line stays while the buffers follow; a stored size
// is fitted to the output at every scale.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/reader_process.h"
#include "support/test_compositor.h"
#include "wayland_desktop/wayland_clients.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using tavrel::test::SurfaceCommit;
using tavrel::test::TestCompositor;
using tavrel::test::TestCompositorOptions;
using tavrel::test::wayland::ReadFile;
using tavrel::test::wayland::WaitFor;

// Preferred scales, in 120ths.
constexpr int Scale1 = 120;
constexpr int Scale15 = 180;
constexpr int Scale2 = 240;

int Luminance(uint32_t pixel) { return static_cast<int>(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF)) / 3; }

// Ink: pixels well darker than the paper.
long DarkPixels(const SurfaceCommit& commit)
{
    long dark = 0;
    for (uint32_t pixel : commit.pixels) dark += Luminance(pixel) < 0x60;
    return dark;
}

// Neighbouring pixels, across and down, that differ by at least half the
// range: a glyph's edges where they are sharp. An enlarged picture spreads
// each edge over two pixels of smaller steps.
long SharpEdges(const std::vector<int>& light, int width, int height)
{
    constexpr int Step = 128;
    long edges = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int here = light[static_cast<size_t>(y * width + x)];
            if (x + 1 < width && std::abs(here - light[static_cast<size_t>(y * width + x + 1)]) >= Step) ++edges;
            if (y + 1 < height && std::abs(here - light[static_cast<size_t>((y + 1) * width + x)]) >= Step) ++edges;
        }
    }
    return edges;
}

std::vector<int> LightOf(const SurfaceCommit& commit)
{
    std::vector<int> light;
    for (uint32_t pixel : commit.pixels) light.push_back(Luminance(pixel));
    return light;
}

// The commit's picture enlarged to width x height with bilinear filtering,
// as a compositor shows a buffer of too few pixels.
std::vector<int> Enlarged(const SurfaceCommit& commit, int width, int height)
{
    const std::vector<int> light = LightOf(commit);
    const int w = commit.bufferWidth, h = commit.bufferHeight;
    auto at = [&](int x, int y) { return light[static_cast<size_t>(std::clamp(y, 0, h - 1) * w + std::clamp(x, 0, w - 1))]; };
    std::vector<int> out;
    for (int y = 0; y < height; ++y) {
        const double sy = (y + 0.5) * h / height - 0.5;
        const int y0 = static_cast<int>(std::floor(sy));
        const double fy = sy - y0;
        for (int x = 0; x < width; ++x) {
            const double sx = (x + 0.5) * w / width - 0.5;
            const int x0 = static_cast<int>(std::floor(sx));
            const double fx = sx - x0;
            const double top = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx;
            const double bottom = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx;
            out.push_back(static_cast<int>(top * (1 - fy) + bottom * fy + 0.5));
        }
    }
    return out;
}

// The share of the pixels in a rectangle of the window (surface units at
// the factor, right and bottom exclusive) that differ between two commits
// of one size.
double ChangedShare(const SurfaceCommit& before, const SurfaceCommit& after, double factor, int left, int top, int right,
                    int bottom)
{
    long changed = 0, all = 0;
    for (int y = static_cast<int>(top * factor); y < static_cast<int>(bottom * factor); ++y) {
        for (int x = static_cast<int>(left * factor); x < static_cast<int>(right * factor); ++x) {
            const size_t i = static_cast<size_t>(y * after.bufferWidth + x);
            ++all;
            changed += before.pixels[i] != after.pixels[i];
        }
    }
    return all ? static_cast<double>(changed) / static_cast<double>(all) : 0;
}

class WaylandScale : public testing::Test {
protected:
    void TearDown() override
    {
        stopReader();
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // The compositor, and the reader's folder with its settings: the test
    // face, so no font dialog comes first.
    void start(const TestCompositorOptions& options)
    {
        std::string error;
        compositor_ = std::make_unique<TestCompositor>();
        ASSERT_TRUE(compositor_->start(options, error)) << error;
        const tavrel::test::wayland::ReaderFiles files = tavrel::test::wayland::MakeReaderFiles("tavrel-wayland-scale");
        dir_ = files.dir;
        registry_ = files.registry;
        log_ = files.log;
        errors_ = files.errors;
    }

    void startReader(std::vector<std::string> args)
    {
        args.insert(args.end(), {"--registry", registry_, "--log", log_});
        reader_ = tavrel::test::StartReader(args, "", compositor_->runtime(), -1, errors_, compositor_->socket());
        ASSERT_GT(reader_, 0);
        ASSERT_TRUE(WaitFor([&] { return log().find("screen wayland " + compositor_->socket() + "\n") != std::string::npos; }))
            << log() << ReadFile(errors_);
    }

    void stopReader()
    {
        if (reader_ > 0) tavrel::test::EndChild(reader_, 5s);
        reader_ = -1;
    }

    // The newest commit from the index after on with a buffer of the size
    // and scale and some ink (the page drawn); an empty record when none
    // came.
    SurfaceCommit waitForBuffer(int width, int height, int bufferScale, size_t after = 0)
    {
        SurfaceCommit commit;
        compositor_->waitForCommit(
            [&](const SurfaceCommit& c) {
                return c.bufferWidth == width && c.bufferHeight == height && c.bufferScale == bufferScale && DarkPixels(c) > 0;
            },
            commit, after);
        return commit;
    }

    // The picture once the reader stopped drawing: the newest commit once
    // no other came for a while.
    SurfaceCommit settled()
    {
        size_t count = compositor_->commits().size();
        WaitFor([&] {
            std::this_thread::sleep_for(500ms);
            const size_t now = compositor_->commits().size();
            const bool still = now == count;
            count = now;
            return still;
        });
        const std::vector<SurfaceCommit> all = compositor_->commits();
        return all.empty() ? SurfaceCommit{} : all.back();
    }

    std::string log() const { return ReadFile(log_); }
    bool logSays(const std::string& line) const
    {
        return WaitFor([&] { return log().find(line) != std::string::npos; });
    }

    std::unique_ptr<TestCompositor> compositor_;
    fs::path dir_;
    std::string registry_;
    std::string log_;
    std::string errors_;
    pid_t reader_ = -1;
};

TEST_F(WaylandScale, DrawsAtAFractionalPreferredScaleThroughAViewport)
{
    TestCompositorOptions options;
    options.preferredScale = Scale15;
    start(options);
    if (HasFatalFailure()) return;
    startReader({"--size", "240x320"});
    const SurfaceCommit commit = waitForBuffer(360, 480, 1);
    ASSERT_EQ(commit.bufferWidth, 360) << log();
    EXPECT_EQ(commit.destinationWidth, 240);
    EXPECT_EQ(commit.destinationHeight, 320);
    EXPECT_TRUE(logSays("scale 1.5 from the Wayland output: screen 240x320 device 360x480")) << log();
}

// Without a size it opens portrait, two thirds of the output's height: of
// its height in units at the preferred scale, not at the whole scale the
// output states (1080 pixels at 1.5 are 720 units, not 540).
TEST_F(WaylandScale, OpensSizedForReadingOnAnOutputOfAFractionalScale)
{
    TestCompositorOptions options;
    options.preferredScale = Scale15;
    options.outputScales = {2};
    start(options);
    if (HasFatalFailure()) return;
    startReader({});
    const SurfaceCommit commit = waitForBuffer(540, 720, 1);
    ASSERT_EQ(commit.bufferWidth, 540) << log();
    EXPECT_EQ(commit.destinationWidth, 360);
    EXPECT_EQ(commit.destinationHeight, 480);
}

// Where the reader frames the window itself (libdecor, on a compositor
// without server-side decorations), the window is made while the reader
// starts; the preferred scale that comes with its first configure still
// sizes it, with or without a size given, and nothing was shown at another
// factor or size first.
TEST_F(WaylandScale, AFramedWindowOpensAtThePreferredScaleWithNothingShownBefore)
{
    struct Case {
        std::vector<std::string> args;
        int bufferWidth, bufferHeight;    // device pixels at 1.5
        int surfaceWidth, surfaceHeight;  // units
    };
    const Case cases[] = {
        {{}, 540, 720, 360, 480},
        {{"--size", "240x320"}, 360, 480, 240, 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "without a size" : "with a size");
        TestCompositorOptions options;
        options.preferredScale = Scale15;
        options.outputScales = {2};
        options.subsurfaces = true;
        start(options);
        if (HasFatalFailure()) return;
        startReader(c.args);
        if (HasFatalFailure()) return;
        const SurfaceCommit commit = waitForBuffer(c.bufferWidth, c.bufferHeight, 1);
        ASSERT_EQ(commit.bufferWidth, c.bufferWidth) << log() << ReadFile(errors_);
        EXPECT_EQ(commit.destinationWidth, c.surfaceWidth);
        EXPECT_EQ(commit.destinationHeight, c.surfaceHeight);
        const std::vector<SurfaceCommit> all = compositor_->commits();
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all.front().bufferWidth, c.bufferWidth);
        EXPECT_EQ(all.front().bufferHeight, c.bufferHeight);
        EXPECT_EQ(all.front().bufferScale, 1);
        // libdecor's plugin framed it.
        EXPECT_GT(compositor_->subsurfaces(), 0u);
        stopReader();
    }
}

TEST_F(WaylandScale, TextAtAFractionalScaleIsDrawnAtTheBuffersSize)
{
    // The same page at scale 1, then at 1.5.
    SurfaceCommit pictures[2];
    const int scales[2] = {Scale1, Scale15};
    for (int i = 0; i < 2; ++i) {
        TestCompositorOptions options;
        options.preferredScale = scales[i];
        start(options);
        if (HasFatalFailure()) return;
        startReader({"--size", "240x320"});
        waitForBuffer(240 * scales[i] / Scale1, 320 * scales[i] / Scale1, 1);
        pictures[i] = settled();
        stopReader();
    }
    const SurfaceCommit& one = pictures[0];
    const SurfaceCommit& fractional = pictures[1];
    ASSERT_EQ(one.bufferWidth, 240);
    ASSERT_EQ(fractional.bufferWidth, 360);
    ASSERT_EQ(fractional.bufferHeight, 480);
    // The ink covers 1.5 x 1.5 the pixels: the page is laid out as at 1,
    // each glyph drawn larger.
    const double ink = static_cast<double>(DarkPixels(fractional)) / static_cast<double>(DarkPixels(one));
    EXPECT_GT(ink, 1.8);
    EXPECT_LT(ink, 2.7);
    // Drawn at 1.5, not the picture at 1 enlarged: its edges stay sharp.
    const long drawn = SharpEdges(LightOf(fractional), 360, 480);
    const long enlarged = SharpEdges(Enlarged(one, 360, 480), 360, 480);
    EXPECT_GT(drawn, enlarged * 2) << "drawn " << drawn << " enlarged " << enlarged;
}

TEST_F(WaylandScale, FollowsALaterPreferredScaleKeepingTheWindowsSize)
{
    TestCompositorOptions options;
    options.preferredScale = Scale15;
    // An odd size: 241 x 1.5 rounds up to 362, which is 241 units again.
    options.configureWidth = 241;
    options.configureHeight = 321;
    start(options);
    if (HasFatalFailure()) return;
    startReader({});
    SurfaceCommit commit = waitForBuffer(362, 482, 1);
    ASSERT_EQ(commit.bufferWidth, 362) << log();
    EXPECT_EQ(commit.destinationWidth, 241);
    EXPECT_EQ(commit.destinationHeight, 321);
    EXPECT_TRUE(logSays("scale 1.5 from the Wayland output: screen 241x321 device 362x482")) << log();

    const size_t before = compositor_->commits().size();
    compositor_->setPreferredScale(Scale2);
    commit = waitForBuffer(482, 642, 1, before);
    ASSERT_EQ(commit.bufferWidth, 482) << log();
    EXPECT_EQ(commit.destinationWidth, 241);
    EXPECT_EQ(commit.destinationHeight, 321);
    // The program's size stays; its scale follows.
    EXPECT_TRUE(logSays("scale 2 from the Wayland output: screen 241x321 device 482x642")) << log();
}

TEST_F(WaylandScale, AScaleGivenOnTheCommandLineStaysWhileTheBuffersFollow)
{
    TestCompositorOptions options;
    options.preferredScale = Scale15;
    options.configureWidth = 240;
    options.configureHeight = 320;
    start(options);
    if (HasFatalFailure()) return;
    startReader({"--scale", "2"});
    SurfaceCommit commit = waitForBuffer(360, 480, 1);
    ASSERT_EQ(commit.bufferWidth, 360) << log();
    EXPECT_EQ(commit.destinationWidth, 240);
    EXPECT_TRUE(logSays("scale 2 from --scale: screen 180x240 device 360x480")) << log();

    const size_t before = compositor_->commits().size();
    compositor_->setPreferredScale(Scale2);
    commit = waitForBuffer(480, 640, 1, before);
    ASSERT_EQ(commit.bufferWidth, 480) << log();
    EXPECT_EQ(commit.destinationWidth, 240);
    settled();
    EXPECT_EQ(log().find("from the Wayland output"), std::string::npos) << log();
}

// Without fractional scales: the largest scale of the outputs the window
// is on.
TEST_F(WaylandScale, FollowsTheOutputsTheWindowIsOn)
{
    TestCompositorOptions options;
    options.fractional = false;
    options.outputScales = {1, 2};
    start(options);
    if (HasFatalFailure()) return;
    startReader({"--size", "240x320"});
    // It opens at the largest scale of all, then finds itself on the
    // first output only.
    SurfaceCommit commit = waitForBuffer(240, 320, 1);
    ASSERT_EQ(commit.bufferWidth, 240) << log();
    EXPECT_EQ(commit.destinationWidth, -1);

    size_t before = compositor_->commits().size();
    compositor_->enterOutput(1);
    commit = waitForBuffer(480, 640, 2, before);
    ASSERT_EQ(commit.bufferWidth, 480) << log();
    EXPECT_TRUE(logSays("scale 2 from the Wayland output: screen 240x320 device 480x640")) << log();

    before = compositor_->commits().size();
    compositor_->leaveOutput(1);
    commit = waitForBuffer(240, 320, 1, before);
    EXPECT_EQ(commit.bufferWidth, 240) << log();
}

TEST_F(WaylandScale, FollowsTheScaleOfTheOutputItIsOn)
{
    TestCompositorOptions options;
    options.fractional = false;
    start(options);
    if (HasFatalFailure()) return;
    startReader({"--size", "240x320"});
    SurfaceCommit commit = waitForBuffer(240, 320, 1);
    ASSERT_EQ(commit.bufferWidth, 240) << log();

    const size_t before = compositor_->commits().size();
    compositor_->setOutputScale(0, 2);
    commit = waitForBuffer(480, 640, 2, before);
    ASSERT_EQ(commit.bufferWidth, 480) << log();
    EXPECT_TRUE(logSays("scale 2 from the Wayland output: screen 240x320 device 480x640")) << log();
}

// The peak of a process's resident memory, in kB; -1 when unknown.
long PeakMemoryKb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// A value as the registry file writes it.
std::string Dword(const std::string& name, int value)
{
    std::ostringstream line;
    line << '"' << name << "\"=dword:" << std::hex << std::setfill('0') << std::setw(8) << value << "\n";
    return line.str();
}

// A stored size comes from another desktop, another scale or a hand: the
// window opens within the output at every scale (the test compositor's
// outputs are 1920 x 1080 pixels), never smaller than a readable 240 x
// 200 units, tells the compositor that least size, allocates no more than
// the window shows, and the fitted size is what is stored again. A first
// start fits as well.
TEST_F(WaylandScale, AStoredSizeIsFittedToTheOutputAtEveryScale)
{
    struct Case {
        const char* what;
        bool fractional;
        int outputScale;
        int preferred;    // 120ths, 0: none
        int storedWidth;  // desktop pixels, 0: none stored
        int storedHeight;
        int bufferWidth;  // the buffer shown, device pixels
        int bufferHeight;
        int bufferScale;
    };
    const Case cases[] = {
        {"8000 x 8000 at 1", false, 1, 0, 8000, 8000, 1920, 1080, 1},
        {"8000 x 8000 at 2", false, 2, 0, 8000, 8000, 1920, 1080, 2},
        {"8000 x 8000 at 1.5", true, 2, Scale15, 8000, 8000, 1920, 1080, 1},
        {"1 x 1 at 2", false, 2, 0, 1, 1, 480, 400, 2},
        {"1 x 1 at 1.5", true, 2, Scale15, 1, 1, 360, 300, 1},
        {"none at 2", false, 2, 0, 0, 0, 540, 720, 2},
    };
    // The buffers of the largest window the output holds, and the rest of
    // the reader, with room to spare; far below one buffer of 8000 x 8000.
    constexpr long MostMemoryKb = 160 * 1024;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestCompositorOptions options;
        options.fractional = c.fractional;
        options.outputScales = {c.outputScale};
        options.preferredScale = c.preferred;
        start(options);
        if (HasFatalFailure()) return;
        if (c.storedWidth > 0) {
            std::ofstream(registry_, std::ios::app)
                << Dword("WindowWidth", c.storedWidth) << Dword("WindowHeight", c.storedHeight);
        }
        setenv("WAYLAND_DEBUG", "client", 1);
        startReader({});
        unsetenv("WAYLAND_DEBUG");
        if (HasFatalFailure()) return;
        const SurfaceCommit commit = waitForBuffer(c.bufferWidth, c.bufferHeight, c.bufferScale);
        EXPECT_EQ(commit.bufferWidth, c.bufferWidth) << log();
        settled();
        for (const SurfaceCommit& any : compositor_->commits()) {
            EXPECT_LE(any.bufferWidth, 1920);
            EXPECT_LE(any.bufferHeight, 1080);
        }
        const long peak = PeakMemoryKb(reader_);
        EXPECT_GT(peak, 0);
        EXPECT_LT(peak, MostMemoryKb);
        const double factor = c.fractional ? static_cast<double>(c.preferred) / Scale1 : c.outputScale;
        const int leastWidth = std::min(240, static_cast<int>(c.bufferWidth / factor));
        const int leastHeight = std::min(200, static_cast<int>(c.bufferHeight / factor));
        EXPECT_NE(
            ReadFile(errors_).find(".set_min_size(" + std::to_string(leastWidth) + ", " + std::to_string(leastHeight) + ")"),
            std::string::npos);
        stopReader();
        const std::string registry = ReadFile(registry_);
        EXPECT_NE(registry.find(Dword("WindowWidth", c.bufferWidth)), std::string::npos) << registry;
        EXPECT_NE(registry.find(Dword("WindowHeight", c.bufferHeight)), std::string::npos) << registry;
    }
}

// A click at a place of the window, in surface units, lands on the same
// control at 1.5 as at 1: the lower pane's down arrow, in its bottom right
// corner, scrolls that pane's text by a line, and the upper pane's text
// stays.
TEST_F(WaylandScale, AClickLandsWhereItWasMadeAtAFractionalScale)
{
    const int scales[] = {Scale1, Scale15};
    for (int scale : scales) {
        SCOPED_TRACE("preferred scale " + std::to_string(scale));
        TestCompositorOptions options;
        options.preferredScale = scale;
        start(options);
        if (HasFatalFailure()) return;
        startReader({"--size", "240x320"});
        const double factor = static_cast<double>(scale) / Scale1;
        waitForBuffer(static_cast<int>(240 * factor), static_cast<int>(320 * factor), 1);
        const SurfaceCommit before = settled();
        compositor_->click(233, 314);
        const SurfaceCommit after = settled();
        ASSERT_EQ(after.bufferWidth, before.bufferWidth);
        // The panes' text, inside their borders and scroll bars.
        EXPECT_GT(ChangedShare(before, after, factor, 4, 190, 220, 316), 0.05);
        EXPECT_EQ(ChangedShare(before, after, factor, 4, 30, 220, 150), 0);
        stopReader();
    }
}

}  // namespace
