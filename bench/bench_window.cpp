// A page turn in a real window, as a user sees it: a private Xvfb server, the
// program on it as a whole process, a Page Down key sent with XTest, and the
// time until the server has drawn the last part of the new page into the
// window (the DAMAGE extension reports every drawing request on the window).
// The same is measured for a peer reader (mupdf, on a PDF written here of
// pages the window's size, full of text), so the two stand side by side on
// the same machine and server.
//
// Each iteration is one turn: Page Down, then back with the program's key
// for it, in turn. The book's articles are short at this size (a page and a
// few lines), so the reader goes back with Home, to the article's full first
// page; the peer's pages are all full, and it goes back with Page Up. A
// turn's time runs from the key to the last damage of the turn (a turn is
// over once the window stayed quiet for QuietTime, which is not counted).
// Counters: the program's and the server's CPU per turn (from
// /proc/PID/task/*/schedstat, nanoseconds of run time), and the peak
// resident memory (VmHWM) of both after the turns. Without a window
// manager, a window that sized itself otherwise is moved and sized to the
// screen's measure by the benchmark, as a manager would.
//
// Run it from the build folder: ./build/bench/bench_window. It is not run by
// ctest. TAVREL_BENCH_SHOTS=DIR writes each run's last page there as a PPM
// picture.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/reader_process.h"
#include "support/xvfb_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A turn is over when no damage came for this long.
constexpr auto QuietTime = 40ms;
// The longest a turn (or the start) may take before the run gives up.
constexpr auto TurnLimit = 5s;
constexpr int TurnsPerRun = 120;
const char* const PeerReader = "/usr/bin/mupdf";

// Run time of every thread of a process so far, in nanoseconds.
double CpuNanoseconds(pid_t pid)
{
    double total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir) return 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
        double ns = 0;
        if (in >> ns) total += ns;
    }
    closedir(dir);
    return total;
}

// A field of /proc/PID/status in kB (VmHWM, VmRSS), or 0.
double StatusKilobytes(pid_t pid, const std::string& field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) != 0) continue;
        std::istringstream values(line.substr(field.size() + 1));
        double kb = 0;
        values >> kb;
        return kb;
    }
    return 0;
}

// A PDF of pageCount pages of width x height points, each full of lines of
// text in a standard face (no font embedded), numbered so every page differs.
std::string MakePdf(int pageCount, int width, int height)
{
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < pageCount; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageCount) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
    const int fontSize = height / 40;
    for (int i = 0; i < pageCount; ++i) {
        std::string content = "BT /F1 " + std::to_string(fontSize) + " Tf " + std::to_string(fontSize * 6 / 5) + " TL " +
                              std::to_string(width / 4) + " " + std::to_string(height - 2 * fontSize) + " Td\n";
        for (int line = 0; line < 36; ++line)
            content += "(Page " + std::to_string(i + 1) + ", line " + std::to_string(line + 1) +
                       ": the quick brown fox jumps over the lazy dog, and again.) '\n";
        content += "ET";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " + std::to_string(height) +
                          "] /Resources << /Font << /F1 3 0 R >> >> /Contents " + std::to_string(5 + 2 * i) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) +
           "\n%%EOF\n";
    return pdf;
}

// The viewable top-level window of the only client on the server, or 0.
Window ProgramWindow(Display* display)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && a.c_class == InputOutput &&
            a.width > 100)
            found = children[i];
    }
    if (children) XFree(children);
    return found;
}

// The program under measurement and the server's damage reports on its
// window. Ends the program (by its process group) however the run ends.
class Session {
public:
    ~Session()
    {
        if (damage_) XDamageDestroy(display_, damage_);
        if (display_) XCloseDisplay(display_);
        if (program_ > 0) tavrel::test::EndChild(program_, 5s);
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }

    bool startServer(const std::string& screen, std::string& error)
    {
        dir_ = std::filesystem::temp_directory_path() / ("tavrel-bench-window-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        const std::string xvfb = tavrel::test::FindXvfb();
        if (xvfb.empty()) {
            error = "no Xvfb";
            return false;
        }
        if (!server_.start(xvfb, error, screen)) return false;
        display_ = XOpenDisplay(server_.name().c_str());
        int event = 0, errorBase = 0, major = 0, minor = 0;
        if (!display_ || !XTestQueryExtension(display_, &event, &errorBase, &major, &minor) ||
            !XDamageQueryExtension(display_, &damageEvent_, &errorBase)) {
            error = "the server offers no XTest or DAMAGE";
            return false;
        }
        return true;
    }

    void startReader(const std::vector<std::string>& extra)
    {
        const std::string runtime = (dir_ / "runtime").string();
        std::filesystem::create_directory(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        std::vector<std::string> args{"--registry", (dir_ / "registry.reg").string(), "--log", "/dev/null"};
        args.insert(args.end(), extra.begin(), extra.end());
        program_ = tavrel::test::StartReader(args, server_.name(), runtime);
    }

    void startPeer(int width, int height, int dpi)
    {
        const std::string file = (dir_ / "pages.pdf").string();
        std::ofstream(file, std::ios::binary) << MakePdf(200, width, height);
        const std::string home = dir_.string();
        const std::string display = server_.name();
        const std::string resolution = std::to_string(dpi);
        program_ = tavrel::test::SpawnChild([&] {
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            setenv("DISPLAY", display.c_str(), 1);
            setenv("HOME", home.c_str(), 1);
            execl(PeerReader, "mupdf", "-r", resolution.c_str(), file.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        });
    }

    // Waits for the program's window, brings it to width x height and
    // starts watching its damage.
    bool findWindow(int width, int height, std::string& error)
    {
        const auto deadline = Clock::now() + 10s;
        while (!(window_ = ProgramWindow(display_)) && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
        if (!window_) {
            error = "the program's window did not appear";
            return false;
        }
        XWindowAttributes a{};
        XGetWindowAttributes(display_, window_, &a);
        if (a.x != 0 || a.y != 0 || a.width != width || a.height != height) {
            // A program that sized its window itself (to a share of the
            // screen) is given the size measured, on the screen whole, as a
            // window manager would.
            XMoveResizeWindow(display_, window_, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
            XSync(display_, False);
            XGetWindowAttributes(display_, window_, &a);
        }
        width_ = a.width;
        height_ = a.height;
        damage_ = XDamageCreate(display_, window_, XDamageReportRawRectangles);
        XSync(display_, False);
        return true;
    }

    // Waits until the window stayed quiet for quiet; false when it never did.
    bool settle(std::chrono::milliseconds quiet)
    {
        const auto deadline = Clock::now() + 15s;
        auto last = Clock::now();
        while (Clock::now() < deadline) {
            if (drain()) last = Clock::now();
            if (Clock::now() - last >= quiet) return true;
            wait(5ms);
        }
        return false;
    }

    void press(KeySym keysym)
    {
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        const KeyCode code = XKeysymToKeycode(display_, keysym);
        XTestFakeKeyEvent(display_, code, True, 0);
        XTestFakeKeyEvent(display_, code, False, 0);
        XFlush(display_);
    }

    // One turn: the time from the key to the last damage of the window,
    // or a negative time when nothing was drawn.
    double turn(KeySym keysym)
    {
        drain();
        const auto start = Clock::now();
        press(keysym);
        auto last = start;
        bool drawn = false;
        const auto deadline = start + TurnLimit;
        while (Clock::now() < deadline) {
            if (drain()) {
                last = Clock::now();
                drawn = true;
            }
            if (drawn && Clock::now() - last >= QuietTime) break;
            wait(1ms);
        }
        return drawn ? std::chrono::duration<double>(last - start).count() : -1;
    }

    // The window's picture as a PPM file, to see what was measured.
    void shoot(const std::string& file)
    {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display_, window_, &a)) return;
        width_ = a.width;
        height_ = a.height;
        XImage* image =
            XGetImage(display_, window_, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_), AllPlanes, ZPixmap);
        if (!image) return;
        std::ofstream out(file, std::ios::binary);
        out << "P6\n" << width_ << " " << height_ << "\n255\n";
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
                out.write(rgb, 3);
            }
        XDestroyImage(image);
    }

    pid_t program() const { return program_; }
    pid_t server() const { return server_.pid(); }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    // Takes every queued event; true when one was a damage report.
    bool drain()
    {
        bool damaged = false;
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == damageEvent_ + XDamageNotify) damaged = true;
        }
        return damaged;
    }

    void wait(std::chrono::milliseconds most)
    {
        pollfd readable{ConnectionNumber(display_), POLLIN, 0};
        poll(&readable, 1, static_cast<int>(most.count()));
    }

    tavrel::test::XvfbServer server_;
    Display* display_ = nullptr;
    std::filesystem::path dir_;
    pid_t program_ = -1;
    Window window_ = 0;
    Damage damage_ = 0;
    int damageEvent_ = 0;
    int width_ = 0;
    int height_ = 0;
};

void Turns(benchmark::State& state, Session& session, KeySym back, const std::string& name)
{
    const double programCpu = CpuNanoseconds(session.program());
    const double serverCpu = CpuNanoseconds(session.server());
    int turns = 0;
    for (auto _ : state) {
        const double seconds = session.turn(turns % 2 == 0 ? XK_Next : back);
        if (seconds < 0) {
            state.SkipWithError("a page turn drew nothing");
            return;
        }
        state.SetIterationTime(seconds);
        ++turns;
    }
    state.counters["program_cpu_ms"] = (CpuNanoseconds(session.program()) - programCpu) / 1e6 / turns;
    state.counters["server_cpu_ms"] = (CpuNanoseconds(session.server()) - serverCpu) / 1e6 / turns;
    state.counters["program_peak_MB"] = StatusKilobytes(session.program(), "VmHWM") / 1024;
    state.counters["server_peak_MB"] = StatusKilobytes(session.server(), "VmHWM") / 1024;
    state.counters["window_px"] = static_cast<double>(session.width()) * session.height();
    // TAVREL_BENCH_SHOTS=DIR keeps the window's last page of each run there.
    if (const char* shots = std::getenv("TAVREL_BENCH_SHOTS")) session.shoot(std::string(shots) + "/" + name + ".ppm");
}

// The reader at a scale: a window of 1920 x 1080 logical pixels on a screen
// that holds it whole in device pixels. The second argument 0 refuses the
// framebuffer shared with the server (TAVREL_NO_SHM=1): every part goes
// over the connection with XPutImage, as for a remote display.
void ReaderPageTurn(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    const bool shared = state.range(1) != 0;
    Session session;
    std::string error;
    const std::string screen = std::to_string(1920 * scale) + "x" + std::to_string(1080 * scale) + "x24";
    if (!session.startServer(screen, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (!shared) setenv("TAVREL_NO_SHM", "1", 1);
    session.startReader({"--size", "1920x1080", "--scale", std::to_string(scale)});
    unsetenv("TAVREL_NO_SHM");
    if (!session.findWindow(1920 * scale, 1080 * scale, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The first start opens the font chooser once the window shows: its
    // default answer, then the book.
    session.settle(500ms);
    session.press(XK_Return);
    if (!session.settle(500ms)) {
        state.SkipWithError("the reader never went quiet");
        return;
    }
    Turns(state, session, XK_Home, "reader-" + std::to_string(scale) + (shared ? "" : "-noshm"));
}

// The peer reader on pages of the window's size, at a resolution that makes
// one point one pixel at scale 1 (and two at scale 2).
void PeerPageTurn(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    if (access(PeerReader, X_OK) != 0) {
        state.SkipWithError("mupdf is not installed");
        return;
    }
    Session session;
    std::string error;
    const std::string screen = std::to_string(1920 * scale) + "x" + std::to_string(1080 * scale) + "x24";
    if (!session.startServer(screen, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    session.startPeer(1920, 1080, 72 * scale);
    if (!session.findWindow(1920 * scale, 1080 * scale, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (!session.settle(500ms)) {
        state.SkipWithError("the peer never went quiet");
        return;
    }
    Turns(state, session, XK_Prior, "peer-" + std::to_string(scale));
}

BENCHMARK(ReaderPageTurn)
    ->ArgNames({"scale", "shm"})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Iterations(TurnsPerRun)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PeerPageTurn)
    ->ArgName("scale")
    ->Arg(1)
    ->Arg(2)
    ->Iterations(TurnsPerRun)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
