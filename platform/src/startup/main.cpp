// The process entry: reads the command line, opens the registry, installs
// the book, opens the screen (a window on the desktop, or headless with an
// optional script) and calls the program's WinMain.
#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "automation/script.h"
#include "backend/headless/headless_screen.h"
#include "backend/x11/x11_screen.h"
#include "kernel/unicode.h"
#include "platform/entry.h"
#include "platform/runtime.h"
#include "platform/user.h"
#include "registry/registry_path.h"
#include "startup/close_signals.h"
#include "startup/fd_input.h"
#include "startup/runtime.h"

namespace {

constexpr char Usage[] = "Usage: tavrel [options] [/today]\n"
                         "\n"
                         "Options:\n"
                         "  --headless          run without a display (for tests and automation)\n"
                         "  --size WxH          screen size (headless default 240x320, desktop 480x640)\n"
                         "  --zoom N            desktop only: draw each pixel N x N (1 to 8)\n"
                         "  --registry FILE     keep settings in FILE instead of the default registry file\n"
                         "  --book FILE         read the book from a book pack instead of the built-in one\n"
                         "  --script FILE|-     headless: read automation lines from FILE or standard input\n"
                         "  --log FILE          write the event log to FILE instead of standard output\n"
                         "  --help              show this help\n"
                         "  --version           show the version\n";

constexpr int MaxScreenSide = 8192;
constexpr int MaxZoom = 8;

struct Options {
    bool headless = false;
    int width = 0;
    int height = 0;
    int zoom = 1;
    std::string registry;
    std::string book;
    std::string script;
    std::string log;
    std::string commandLine;
};

int Refuse(const std::string& message)
{
    std::cerr << "tavrel: " << message << "\n"
              << "Try 'tavrel --help'.\n";
    return 2;
}

// A whole number from min to max in decimal digits only: no sign, no blanks,
// nothing after it, and nothing that overflows on the way.
bool ParseNumber(std::string_view s, int min, int max, int& out)
{
    if (s.empty() || s.front() < '0' || s.front() > '9') return false;
    int value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size() || value < min || value > max) return false;
    out = value;
    return true;
}

bool ParseSize(const std::string& s, int& w, int& h)
{
    const size_t x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    int a = 0, b = 0;
    if (!ParseNumber(std::string_view(s).substr(0, x), 1, MaxScreenSide, a) ||
        !ParseNumber(std::string_view(s).substr(x + 1), 1, MaxScreenSide, b))
        return false;
    w = a;
    h = b;
    return true;
}

bool IsFolder(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void LogToStream(const char* line, void* context) { *static_cast<std::ostream*>(context) << line << "\n" << std::flush; }

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help") {
            std::cout << Usage;
            return 0;
        } else if (a == "--version") {
            std::cout << "tavrel " << TAVREL_VERSION << "\n";
            return 0;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--size") {
            if (!value(v) || !ParseSize(v, o.width, o.height))
                return Refuse("--size needs WxH, for example 240x320, each from 1 to " + std::to_string(MaxScreenSide));
        } else if (a == "--zoom") {
            if (!value(v) || !ParseNumber(v, 1, MaxZoom, o.zoom))
                return Refuse("--zoom needs a number from 1 to " + std::to_string(MaxZoom));
        } else if (a == "--registry") {
            if (!value(o.registry)) return Refuse("--registry needs a FILE");
        } else if (a == "--book") {
            if (!value(o.book)) return Refuse("--book needs a FILE");
        } else if (a == "--script") {
            if (!value(o.script)) return Refuse("--script needs a FILE or -");
        } else if (a == "--log") {
            if (!value(o.log)) return Refuse("--log needs a FILE");
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return Refuse("unknown option " + a);
        } else {
            o.commandLine += (o.commandLine.empty() ? "" : " ") + a;
        }
    }
    if (!o.script.empty() && !o.headless) return Refuse("--script needs --headless");

    char error[512] = {0};
    const BOOL installed = o.book.empty() ? Platform_InstallBookPack(EmbeddedBookPack, EmbeddedBookPackSize, error, sizeof error)
                                          : Platform_InstallBookPackFile(o.book.c_str(), error, sizeof error);
    if (!installed) {
        std::cerr << "tavrel: " << error << "\n";
        return 2;
    }
    if (!o.registry.empty()) Registry_SetPath(o.registry);

    std::ofstream logFile;
    if (!o.log.empty()) {
        logFile.open(o.log);
        if (!logFile) return Refuse("cannot write the log file " + o.log);
        Platform_SetLogSink(&LogToStream, &logFile);
    } else {
        Platform_SetLogSink(&LogToStream, &std::cout);
    }

    platform::backend::ScreenOptions screenOptions;
    screenOptions.width = o.width;
    screenOptions.height = o.height;
    screenOptions.zoom = o.zoom;
    screenOptions.title = ProgramTitle;

    std::unique_ptr<platform::startup::FdInput> stdinBuffer;
    std::unique_ptr<platform::automation::Script> script;
    if (o.headless) {
        auto screen = std::make_unique<platform::backend::HeadlessScreen>(screenOptions);
        if (!o.script.empty()) {
            std::unique_ptr<std::istream> in;
            if (o.script == "-") {
                // Read directly, not through stdio, so that the pump can wait
                // for the next line together with the signals.
                stdinBuffer = std::make_unique<platform::startup::FdInput>(STDIN_FILENO);
                in = std::make_unique<std::istream>(stdinBuffer.get());
                screen->setInputFd([b = stdinBuffer.get()] { return b->waitFd(); });
            } else {
                if (IsFolder(o.script)) return Refuse("cannot read the script " + o.script + ": it is a folder");
                auto f = std::make_unique<std::ifstream>(o.script);
                if (!*f) return Refuse("cannot read the script " + o.script);
                in = std::move(f);
            }
            script = std::make_unique<platform::automation::Script>(std::move(in), *screen);
            screen->setInputSource([s = script.get()] { return s->step(); });
        }
        platform::startup::StartScreen(std::move(screen));
    } else {
        if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
            std::cerr << "tavrel: no display to open (DISPLAY is not set).\n"
                         "To run without a display: tavrel --headless [--script FILE]\n";
            return 2;
        }
        std::string why;
        auto screen = platform::backend::CreateX11Screen(screenOptions, why);
        if (!screen) {
            std::cerr << "tavrel: cannot open the display: " << why
                      << "\n"
                         "To run without a display: tavrel --headless [--script FILE]\n";
            return 2;
        }
        platform::startup::StartScreen(std::move(screen));
    }

    // The desktop ending the program (logging out, Ctrl+C, a closed
    // terminal) closes it as its close box would. The handlers stay until
    // the process ends: a signal after the settings were saved changes
    // nothing.
    if (!platform::startup::InstallCloseSignals(*platform::startup::RunningScreen()))
        std::cerr << "tavrel: cannot watch for signals; ending by a signal will not save the settings\n";

    std::u16string commandLine = platform::unicode::Utf8ToUtf16(o.commandLine);
    const int code = WinMain(Platform_ModuleInstance(), nullptr, commandLine.data(), SW_SHOW);
    platform::startup::StopScreen();
    Platform_SetLogSink(nullptr, nullptr);
    if (script && script->failed()) return 2;
    return code;
}
