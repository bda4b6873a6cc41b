// The process entry: reads the command line, opens the registry, installs
// the book, opens the screen (a window on the desktop, or headless with an
// optional script) and calls the program's WinMain. The help text, the
// version, the name messages are signed with and the window title come from
// the program's description (platform/program.h), registered before main().
//
// On the desktop the screen is a Wayland window when WAYLAND_DISPLAY names a
// compositor that answers, else an X11 window on DISPLAY; --x11 asks for
// the X11 one. One program runs per user and display (the Wayland display
// when the window is a Wayland one): a start that finds
// one running opens no window of its own; WinMain then hands over to the
// running program through the instance module and ends. `--send` delivers
// one message to the running program and does nothing else.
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
#include "backend/scale_factor.h"
#include "backend/wayland/wayland_screen.h"
#include "backend/x11/x11_screen.h"
#include "instance/instance.h"
#include "instance/protocol.h"
#include "kernel/program.h"
#include "kernel/unicode.h"
#include "platform/entry.h"
#include "platform/runtime.h"
#include "platform/user.h"
#include "registry/registry_path.h"
#include "startup/close_signals.h"
#include "startup/fd_input.h"
#include "startup/runtime.h"

namespace {

constexpr int MaxScreenSide = 8192;
constexpr int MaxZoom = 8;

struct Options {
    bool headless = false;
    bool x11 = false;
    int width = 0;
    int height = 0;
    int zoom = 1;
    bool zoomGiven = false;
    double scale = 0;  // 0: not given
    std::string registry;
    std::string book;
    std::string script;
    std::string log;
    std::string commandLine;
    bool send = false;
    uint32_t sendMessage = 0;
    uint32_t sendWParam = 0;
    uint32_t sendLParam = 0;
};

// What a desktop run opens: the log and the screen. A start that hands over
// opens neither, unless the running program ends under it and it becomes a
// first start after all.
struct DesktopRun {
    Options* options = nullptr;
    std::ofstream* logFile = nullptr;
    bool wayland = false;
};

// The environment variable's value, or empty.
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Whether a desktop run opens a Wayland window: WAYLAND_DISPLAY names a
// compositor that takes a connection, and --x11 did not ask for X11.
bool ChooseWayland(const Options& o)
{
    return !o.x11 && !Environment("WAYLAND_DISPLAY").empty() && platform::backend::WaylandDisplayAnswers();
}

const std::string& Name() { return platform::kernel::Program().name; }

// Starts a line on stderr, signed with the program's name.
std::ostream& Complain() { return std::cerr << Name() << ": "; }

int Refuse(const std::string& message)
{
    Complain() << message << "\n"
               << "Try '" << Name() << " --help'.\n";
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

// The one word passed on to the program's own command line, compared
// without case; every other word is a book file.
bool IsProgramWord(std::string_view word)
{
    static constexpr std::string_view Today = "/today";
    if (word.size() != Today.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != Today[i]) return false;
    }
    return true;
}

bool IsFolder(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The desktop ending the program (logging out, Ctrl+C, a closed terminal)
// closes it as its close box would. The handlers stay until the process
// ends: a signal after the settings were saved changes nothing. A hand-over
// start has no screen of its own and nothing to save, so it has none.
void WatchCloseSignals()
{
    if (!platform::startup::InstallCloseSignals(*platform::startup::RunningScreen()))
        Complain() << "cannot watch for signals; ending by a signal will not save the settings\n";
}

void LogToStream(const char* line, void* context) { *static_cast<std::ostream*>(context) << line << "\n" << std::flush; }

// Sends the log where --log says: to the file, or to standard output for
// "-". Without --log nothing is logged, so a start from a terminal prints
// nothing of it. False when the file cannot be written.
bool OpenLog(const Options& o, std::ofstream& logFile)
{
    if (o.log == "-") {
        Platform_SetLogSink(&LogToStream, &std::cout);
    } else if (!o.log.empty()) {
        logFile.open(o.log);
        if (!logFile) return false;
        Platform_SetLogSink(&LogToStream, &logFile);
    } else {
        Platform_SetLogSink(nullptr, nullptr);
    }
    return true;
}

platform::backend::ScreenOptions ScreenOptionsOf(const Options& o)
{
    platform::backend::ScreenOptions screenOptions;
    screenOptions.width = o.width;
    screenOptions.height = o.height;
    screenOptions.zoom = o.zoom;
    screenOptions.title = platform::kernel::Program().title;
    if (o.scale > 0) {
        screenOptions.scale = o.scale;
        screenOptions.scaleSource = "--scale";
    } else if (!o.headless && !o.zoomGiven) {
        // The desktop's settings scale a desktop run; the X11 screen asks
        // Xft.dpi when none of them says. --zoom asks for exact pixels.
        const auto choice = platform::backend::ScaleFromEnvironment([](const char* name) { return std::getenv(name); });
        if (!choice.warning.empty()) Complain() << choice.warning << "\n";
        if (choice.scale > 0) {
            screenOptions.scale = choice.scale;
            screenOptions.scaleSource = choice.source;
        }
    } else {
        screenOptions.scale = 1;
    }
    return screenOptions;
}

// Tells the log which scale a scaled screen runs at and why; a screen at
// scale 1 says nothing, so its logs stay as they were.
void LogScale(const platform::backend::Screen& screen)
{
    if (screen.scale() == 1.0) return;
    Platform_Log(("scale " + platform::backend::FormatScale(screen.scale()) + " from " + screen.scaleSource() + ": screen " +
                  std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + " device " +
                  std::to_string(screen.deviceWidth()) + "x" + std::to_string(screen.deviceHeight()))
                     .c_str());
}

// Opens the log and the window on the display; the exit code when either
// fails, else 0. A Wayland compositor that will not show the window leaves
// the X11 screen to try, when there is an X display.
int OpenDesktop(const Options& o, std::ofstream& logFile, bool wayland)
{
    if (!OpenLog(o, logFile)) return Refuse("cannot write the log file " + o.log);
    std::string why;
    std::unique_ptr<platform::backend::Screen> screen;
    if (wayland) {
        screen = platform::backend::CreateWaylandScreen(ScreenOptionsOf(o), why);
        if (!screen && !Environment("DISPLAY").empty()) {
            Complain() << why << "; opening an X11 window instead\n";
            wayland = false;
        }
    }
    if (!wayland) screen = platform::backend::CreateX11Screen(ScreenOptionsOf(o), why);
    if (screen) {
        Platform_Log(("screen " + screen->name() + " " + Environment(wayland ? "WAYLAND_DISPLAY" : "DISPLAY")).c_str());
    } else {
        Complain() << "cannot open the display: " << why << "\n"
                   << "To run without a display: " << Name() << " --headless [--script FILE]\n";
        return 2;
    }
    LogScale(*screen);
    platform::startup::StartScreen(std::move(screen));
    WatchCloseSignals();
    Instance_Serve();
    return 0;
}

// The running program went away before it answered: this start goes on as a
// first start. There is no way back into WinMain with an error, so a display
// that cannot be opened ends the process here.
BOOL TakeOver(void* context)
{
    auto* run = static_cast<DesktopRun*>(context);
    const int code = OpenDesktop(*run->options, *run->logFile, run->wayland);
    if (code != 0) {
        Instance_End();
        std::exit(code);
    }
    return TRUE;
}

bool ParseSendNumbers(char** words, Options& o)
{
    using platform::instance::ParseProtocolNumber;
    return ParseProtocolNumber(words[0], o.sendMessage) && ParseProtocolNumber(words[1], o.sendWParam) &&
           ParseProtocolNumber(words[2], o.sendLParam);
}

// --send: 0 delivered, 1 no program to deliver to, 2 refused, 3 the program
// is busy with a dialog, a message box or a menu.
constexpr int SendBusyExitCode = 3;

int Send(const Options& o)
{
    if (o.headless || !o.script.empty()) return Refuse("--send cannot be combined with --headless or --script");
    if (!platform::instance::MessageAcceptedFromOutside(o.sendMessage))
        return Refuse("--send accepts only the messages " + std::to_string(WM_CLOSEPROGRAM) + " (close), " +
                      std::to_string(WM_HELP) + " (About) and " + std::to_string(WM_COMMAND) + " (a command), not " +
                      std::to_string(o.sendMessage));
    if (o.sendLParam != 0) return Refuse("--send needs LPARAM 0");
    char why[512] = {0};
    // The reader on the Wayland display first, unless --x11 says X11; one
    // that fell back to X11 is found on DISPLAY.
    const std::string wayland = o.x11 ? "" : Environment("WAYLAND_DISPLAY");
    int sent = 1;
    if (!wayland.empty()) sent = Instance_Send(wayland.c_str(), o.sendMessage, o.sendWParam, o.sendLParam, why, sizeof why);
    if (sent == 1 && (wayland.empty() || !Environment("DISPLAY").empty()))
        sent = Instance_Send(std::getenv("DISPLAY"), o.sendMessage, o.sendWParam, o.sendLParam, why, sizeof why);
    if (sent != 0) {
        Complain() << why << "\n";
        return sent == 2 ? SendBusyExitCode : 1;
    }
    return 0;
}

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
            std::cout << platform::kernel::Program().usage;
            return 0;
        } else if (a == "--version") {
            std::cout << Name() << " " << platform::kernel::Program().version << "\n";
            return 0;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--x11") {
            o.x11 = true;
        } else if (a == "--size") {
            if (!value(v) || !ParseSize(v, o.width, o.height))
                return Refuse("--size needs WxH, for example 240x320, each from 1 to " + std::to_string(MaxScreenSide));
        } else if (a == "--zoom") {
            if (!value(v) || !ParseNumber(v, 1, MaxZoom, o.zoom))
                return Refuse("--zoom needs a number from 1 to " + std::to_string(MaxZoom));
            o.zoomGiven = true;
        } else if (a == "--scale") {
            using platform::backend::FormatScale;
            if (!value(v) || !platform::backend::ParseScale(v, o.scale) || o.scale < platform::backend::MinScale ||
                o.scale > platform::backend::MaxScale)
                return Refuse("--scale needs a number from " + FormatScale(platform::backend::MinScale) + " to " +
                              FormatScale(platform::backend::MaxScale) + ", for example 1.5");
        } else if (a == "--registry") {
            if (!value(o.registry)) return Refuse("--registry needs a FILE");
        } else if (a == "--book") {
            if (!o.book.empty()) return Refuse("only one book can be opened: " + o.book + " was given before");
            if (!value(o.book)) return Refuse("--book needs a FILE");
        } else if (a == "--script") {
            if (!value(o.script)) return Refuse("--script needs a FILE or -");
        } else if (a == "--log") {
            if (!value(o.log)) return Refuse("--log needs a FILE");
        } else if (a == "--send") {
            if (i + 3 >= argc || !ParseSendNumbers(argv + i + 1, o))
                return Refuse("--send needs MSG WPARAM LPARAM, each a number (decimal or 0x...) below 2^32");
            o.send = true;
            i += 3;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return Refuse("unknown option " + a);
        } else if (IsProgramWord(a)) {
            o.commandLine += (o.commandLine.empty() ? "" : " ") + a;
        } else {
            // A file named alone is the book, as with --book (a file manager
            // opens a pack this way).
            if (!o.book.empty()) return Refuse("only one book can be opened: " + o.book + " was given before");
            o.book = a;
        }
    }
    if (o.zoomGiven && o.scale > 0)
        return Refuse("--scale and --zoom cannot be combined: --zoom draws each pixel N x N for exact pictures, --scale draws "
                      "at the scale's resolution");
    if (o.send) return Send(o);
    if (!o.script.empty() && !o.headless) return Refuse("--script needs --headless");

    char error[512] = {0};
    const BOOL installed = o.book.empty() ? Platform_InstallBookPack(EmbeddedBookPack, EmbeddedBookPackSize, error, sizeof error)
                                          : Platform_InstallBookPackFile(o.book.c_str(), error, sizeof error);
    if (!installed) {
        Complain() << error << "\n";
        return 2;
    }
    if (!o.registry.empty()) Registry_SetPath(o.registry);

    std::ofstream logFile;
    // What a take-over opens, kept for the whole run: a peer's hand-over
    // inside WinMain may find the first program gone and become a first start
    // through it long after the claim was made.
    DesktopRun run{&o, &logFile, false};
    std::unique_ptr<platform::startup::FdInput> stdinBuffer;
    std::unique_ptr<platform::automation::Script> script;
    if (o.headless) {
        if (!OpenLog(o, logFile)) return Refuse("cannot write the log file " + o.log);
        auto screen = std::make_unique<platform::backend::HeadlessScreen>(ScreenOptionsOf(o));
        LogScale(*screen);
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
        WatchCloseSignals();
    } else {
        run.wayland = ChooseWayland(o);
        const std::string display = Environment(run.wayland ? "WAYLAND_DISPLAY" : "DISPLAY");
        if (display.empty()) {
            Complain() << (o.x11 || Environment("WAYLAND_DISPLAY").empty()
                               ? "no display to open (DISPLAY is not set).\n"
                               : "no display to open (the Wayland compositor does not answer and DISPLAY is not set).\n")
                       << "To run without a display: " << Name() << " --headless [--script FILE]\n";
            return 2;
        }
        const InstanceRole role = Instance_Claim(display.c_str(), platform::kernel::Program().title.c_str(), &TakeOver, &run);
        // A program that holds the display without answering has been told
        // about on stderr; there is nothing else to do.
        if (role == InstanceUnanswered) return 0;
        if (role != InstancePeer) {
            if (const int code = OpenDesktop(o, logFile, run.wayland)) {
                Instance_End();
                return code;
            }
        }
    }

    std::u16string commandLine = platform::unicode::Utf8ToUtf16(o.commandLine);
    const int code = WinMain(Platform_ModuleInstance(), nullptr, commandLine.data(), SW_SHOW);
    Instance_End();
    platform::startup::StopScreen();
    Platform_SetLogSink(nullptr, nullptr);
    if (script && script->failed()) return 2;
    return code;
}
