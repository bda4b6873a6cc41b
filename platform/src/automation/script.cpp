// The automation script: one event per line, fed to the headless screen
// whenever the program waits for input, so that each line is handled
// completely (with everything it triggers) before the next.
//
// Lines: tap X Y | drag X1 Y1 X2 Y2 | wheel X Y N | key [MODIFIER+]NAME |
// text STRING | command ID |
// send MSG WPARAM LPARAM | answer ID | size W H | shot FILE.png |
// clip-set-text STRING | clip-set FORMAT FILE | clip-get FORMAT FILE |
// dump [menu [COMMAND] | pane top|bottom | window NAME] (the window tree
// or one part of it) |
// close (the desktop's close request) | quit. send takes only what another
// program may send the reader (1023, WM_HELP, WM_COMMAND with LPARAM 0).
// The pointer beyond the tap and the drag: double-tap X Y | triple-tap X Y
// (presses close enough in time to count as one series) | right-tap X Y |
// middle-tap X Y | shift-tap X Y (Shift held around it) | drag-path X1 Y1
// X2 Y2 ... (the pen down at the first point, moved through the others, up
// at the last) | press X Y | move X Y | release X Y (the pen alone, for a
// drag spread over lines). primary-get [FILE] writes the primary selection's
// text to the log (or its UTF-8 bytes to the file). ink X1 Y1 X2 Y2 logs how
// many pixel rows of a box hold anything drawn on its ground.
// A clipboard FORMAT with spaces is written in double quotes.
// Empty lines and lines starting with '#' are skipped. A line that cannot be
// understood is reported on stderr with its number and makes the run fail.
// Each verb is one function, found by name in the table Verbs.
#include "automation/script.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "automation/png_writer.h"
#include "automation/window_dump.h"
#include "clipboard/clipboard_internal.h"
#include "gdi/gdi_internal.h"
#include "instance/protocol.h"
#include "kernel/log.h"
#include "kernel/unicode.h"
#include "platform/runtime.h"
#include "user/window_manager.h"

namespace platform::automation {
namespace {

bool ParseNumber(const std::string& word, long long& out)
{
    if (word.empty()) return false;
    char* end = nullptr;
    const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    out = std::strtoll(word.c_str(), &end, hex ? 16 : 10);
    return end && *end == 0;
}

const std::map<std::string, unsigned>& KeyNames()
{
    static const std::map<std::string, unsigned> names = {
        {"RETURN", VK_RETURN}, {"ESCAPE", VK_ESCAPE}, {"LEFT", VK_LEFT}, {"RIGHT", VK_RIGHT}, {"UP", VK_UP},
        {"DOWN", VK_DOWN},     {"PRIOR", VK_PRIOR},   {"NEXT", VK_NEXT}, {"HOME", VK_HOME},   {"END", VK_END},
        {"F3", VK_F3},         {"SPACE", VK_SPACE},   {"BACK", VK_BACK}, {"TAB", VK_TAB},     {"F1", VK_F1},
        {"F10", VK_F10},       {"F11", VK_F11},       {"APPS", VK_APPS}};
    return names;
}

const std::map<std::string, int>& AnswerNames()
{
    static const std::map<std::string, int> names = {{"IDOK", IDOK}, {"IDCANCEL", IDCANCEL}, {"IDYES", IDYES}, {"IDNO", IDNO}};
    return names;
}

// Splits "FORMAT FILE", FORMAT possibly in double quotes, into its parts.
bool SplitFormatAndFile(const std::string& rest, std::string& format, std::string& file)
{
    size_t end;
    if (!rest.empty() && rest[0] == '"') {
        end = rest.find('"', 1);
        if (end == std::string::npos) return false;
        format = rest.substr(1, end - 1);
        ++end;
    } else {
        end = rest.find_first_of(" \t");
        if (end == std::string::npos) return false;
        format = rest.substr(0, end);
    }
    const size_t from = rest.find_first_not_of(" \t", end);
    if (from == std::string::npos || from == end) return false;
    file = rest.substr(from);
    return !format.empty();
}

// One line as its verb's handler sees it.
struct Step {
    std::string verb;
    std::vector<std::string> args;  // the words after the verb
    std::string rest;               // the rest of the line after the verb, for texts and file names
    backend::HeadlessScreen& screen;
    backend::EventSink* sink;

    // The words as exactly count numbers; false when they are not.
    bool numbers(size_t count, std::vector<long long>& out) const
    {
        out.clear();
        if (args.size() != count) return false;
        for (const auto& a : args) {
            long long v;
            if (!ParseNumber(a, v)) return false;
            out.push_back(v);
        }
        return true;
    }
};

// A verb's handler returns what was wrong with the line, or nothing when it
// was carried out.
using Problem = std::string;

Problem Tap(const Step& step)
{
    std::vector<long long> n;
    if (!step.numbers(2, n)) return "tap needs X Y";
    if (step.sink) {
        step.sink->penDown(static_cast<int>(n[0]), static_cast<int>(n[1]));
        step.sink->penUp(static_cast<int>(n[0]), static_cast<int>(n[1]));
    }
    return {};
}

Problem Drag(const Step& step)
{
    std::vector<long long> n;
    if (!step.numbers(4, n)) return "drag needs X1 Y1 X2 Y2";
    if (step.sink) {
        step.sink->penDown(static_cast<int>(n[0]), static_cast<int>(n[1]));
        step.sink->penMove(static_cast<int>(n[2]), static_cast<int>(n[3]));
        step.sink->penUp(static_cast<int>(n[2]), static_cast<int>(n[3]));
    }
    return {};
}

// The modifiers a key line may name before its key, each ending in '+'.
const std::map<std::string, unsigned>& ModifierNames()
{
    static const std::map<std::string, unsigned> names = {{"SHIFT", VK_SHIFT}, {"CTRL", VK_CONTROL}, {"ALT", VK_MENU}};
    return names;
}

// Splits "CTRL+SHIFT+N" into the modifiers held (in order) and the key's
// name; false when a part before the last is no modifier or the key is
// missing. A lone "+" is the key '+'.
bool SplitModifiers(const std::string& word, std::vector<unsigned>& modifiers, std::string& name)
{
    modifiers.clear();
    size_t at = 0;
    for (;;) {
        const size_t plus = word.find('+', at);
        if (plus == std::string::npos || plus == at || plus + 1 >= word.size()) break;
        const auto it = ModifierNames().find(word.substr(at, plus - at));
        if (it == ModifierNames().end()) return false;
        modifiers.push_back(it->second);
        at = plus + 1;
    }
    name = word.substr(at);
    return !name.empty();
}

// The presses of one multi-tap line are this many milliseconds apart; every
// such line starts well after the last one, so two lines never make one
// series. Single presses carry no time at all.
constexpr uint32_t MultiTapGapMs = 50;
constexpr uint32_t MultiTapLineMs = 100000;
uint32_t g_multiTapClock = 0;

Problem Point(const Step& step, int& x, int& y)
{
    std::vector<long long> n;
    if (!step.numbers(2, n)) return step.verb + " needs X Y";
    x = static_cast<int>(n[0]);
    y = static_cast<int>(n[1]);
    return {};
}

Problem MultiTap(const Step& step, int count)
{
    int x = 0, y = 0;
    if (Problem problem = Point(step, x, y); !problem.empty()) return problem;
    if (!step.sink) return {};
    g_multiTapClock += MultiTapLineMs;
    for (int i = 0; i < count; ++i) {
        step.sink->pressTime(g_multiTapClock);
        step.sink->buttonDown(backend::MouseButton::Left, x, y);
        step.sink->buttonUp(backend::MouseButton::Left, x, y);
        g_multiTapClock += MultiTapGapMs;
    }
    return {};
}

Problem DoubleTap(const Step& step) { return MultiTap(step, 2); }

Problem TripleTap(const Step& step) { return MultiTap(step, 3); }

Problem ButtonTap(const Step& step, backend::MouseButton button)
{
    int x = 0, y = 0;
    if (Problem problem = Point(step, x, y); !problem.empty()) return problem;
    if (step.sink) {
        step.sink->buttonDown(button, x, y);
        step.sink->buttonUp(button, x, y);
    }
    return {};
}

Problem RightTap(const Step& step) { return ButtonTap(step, backend::MouseButton::Right); }

Problem MiddleTap(const Step& step) { return ButtonTap(step, backend::MouseButton::Middle); }

Problem ShiftTap(const Step& step)
{
    int x = 0, y = 0;
    if (Problem problem = Point(step, x, y); !problem.empty()) return problem;
    if (step.sink) {
        step.sink->key(VK_SHIFT, true);
        step.sink->penDown(x, y);
        step.sink->penUp(x, y);
        step.sink->key(VK_SHIFT, false);
    }
    return {};
}

Problem DragPath(const Step& step)
{
    std::vector<long long> n;
    if (step.args.empty() || step.args.size() % 2 != 0 || !step.numbers(step.args.size(), n)) return "drag-path needs X Y pairs";
    if (!step.sink) return {};
    step.sink->penDown(static_cast<int>(n[0]), static_cast<int>(n[1]));
    for (size_t i = 2; i < n.size(); i += 2) step.sink->penMove(static_cast<int>(n[i]), static_cast<int>(n[i + 1]));
    step.sink->penUp(static_cast<int>(n[n.size() - 2]), static_cast<int>(n[n.size() - 1]));
    return {};
}

Problem Press(const Step& step)
{
    int x = 0, y = 0;
    if (Problem problem = Point(step, x, y); !problem.empty()) return problem;
    if (step.sink) step.sink->penDown(x, y);
    return {};
}

Problem Move(const Step& step)
{
    int x = 0, y = 0;
    if (Problem problem = Point(step, x, y); !problem.empty()) return problem;
    if (step.sink) step.sink->penMove(x, y);
    return {};
}

Problem Release(const Step& step)
{
    int x = 0, y = 0;
    if (Problem problem = Point(step, x, y); !problem.empty()) return problem;
    if (step.sink) step.sink->penUp(x, y);
    return {};
}

// A named key, or one character, with modifiers held down around it
// (SHIFT+, CTRL+, ALT+ in any combination). A character typed with Ctrl or
// Alt held brings no character message, as a keyboard gives none.
Problem Key(const Step& step)
{
    if (step.args.size() != 1) return "key needs one NAME";
    std::vector<unsigned> modifiers;
    std::string name;
    if (!SplitModifiers(step.args[0], modifiers, name)) return "unknown key " + step.args[0];
    auto it = KeyNames().find(name);
    std::u32string chars;
    if (it == KeyNames().end()) {
        chars = unicode::Utf8ToCodePoints(name);
        if (chars.size() != 1) return "unknown key " + step.args[0];
    }
    const bool commandHeld =
        std::any_of(modifiers.begin(), modifiers.end(), [](unsigned m) { return m == VK_CONTROL || m == VK_MENU; });
    backend::EventSink* sink = step.sink;
    if (!sink) return {};
    for (unsigned m : modifiers) sink->key(m, true);
    if (it != KeyNames().end()) {
        sink->key(it->second, true);
        if (!commandHeld) {
            if (it->second == VK_RETURN) sink->character(U'\r');
            else if (it->second == VK_ESCAPE) sink->character(0x1B);
            else if (it->second == VK_SPACE) sink->character(U' ');
            else if (it->second == VK_BACK) sink->character(0x08);
            else if (it->second == VK_TAB) sink->character(U'\t');
        }
        sink->key(it->second, false);
    } else {
        const char32_t c = chars[0];
        unsigned vk = 0;
        if (c >= 'a' && c <= 'z') vk = static_cast<unsigned>(c - 'a' + 'A');
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) vk = static_cast<unsigned>(c);
        else if (c == '+' || c == '=') vk = VK_OEM_PLUS;
        else if (c == '-') vk = VK_OEM_MINUS;
        if (vk) sink->key(vk, true);
        if (!commandHeld) sink->character(c);
        if (vk) sink->key(vk, false);
    }
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) sink->key(*m, false);
    return {};
}

// The wheel turned N notches (positive away from the user) with the
// pointer at X, Y.
Problem Wheel(const Step& step)
{
    std::vector<long long> n;
    if (!step.numbers(3, n)) return "wheel needs X Y N";
    if (n[2] < -200 || n[2] > 200) return "wheel turns at most 200 notches a line";
    if (step.sink) step.sink->wheel(static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]) * WHEEL_DELTA);
    return {};
}

Problem Text(const Step& step)
{
    if (step.sink)
        for (char32_t c : unicode::Utf8ToCodePoints(step.rest)) step.sink->character(c);
    return {};
}

// As from another program: refused while a dialog, a message box or a menu
// is open (the log says "busy").
Problem Command(const Step& step)
{
    std::vector<long long> n;
    if (!step.numbers(1, n)) return "command needs ID";
    if (HWND main = user::MainWindow()) user::PostFromOutside(main, WM_COMMAND, static_cast<WPARAM>(n[0]), 0);
    return {};
}

// Only what another program may send (--send): the script drives the
// reader from outside, and a message meant for the inside (WM_CREATE, say)
// would act on windows that never expect it twice.
Problem Send(const Step& step)
{
    std::vector<long long> n;
    const auto word = [](long long v) { return v >= 0 && v <= 0xFFFFFFFFll; };
    if (!step.numbers(3, n) || !std::all_of(n.begin(), n.end(), word)) return "send needs MSG WPARAM LPARAM";
    if (!instance::AcceptedFromOutside(static_cast<uint32_t>(n[0]), static_cast<uint32_t>(n[2])))
        return "send takes only what another program may send: " + std::to_string(WM_CLOSEPROGRAM) + " (close), " +
               std::to_string(WM_HELP) + " (About) or " + std::to_string(WM_COMMAND) + " (a command), with LPARAM 0";
    if (HWND main = user::MainWindow())
        user::PostFromOutside(main, static_cast<UINT>(n[0]), static_cast<WPARAM>(n[1]), static_cast<LPARAM>(n[2]));
    return {};
}

Problem Answer(const Step& step)
{
    if (step.args.size() != 1) return "answer needs ID";
    auto it = AnswerNames().find(step.args[0]);
    long long v;
    if (it != AnswerNames().end()) Platform_QueueMessageBoxAnswer(it->second);
    else if (ParseNumber(step.args[0], v)) Platform_QueueMessageBoxAnswer(static_cast<int>(v));
    else return "unknown answer " + step.args[0];
    return {};
}

Problem Size(const Step& step)
{
    std::vector<long long> n;
    if (!step.numbers(2, n) || n[0] < 1 || n[1] < 1 || n[0] > 8192 || n[1] > 8192) return "size needs W H (1 to 8192)";
    step.screen.resize(static_cast<int>(n[0]), static_cast<int>(n[1]));
    return {};
}

Problem Shot(const Step& step)
{
    if (step.rest.empty()) return "shot needs FILE.png";
    user::PresentDirty();
    std::string error;
    if (!WritePng(step.rest, step.screen.pixels(), step.screen.deviceWidth(), step.screen.deviceHeight(), error)) return error;
    return {};
}

// How many pixel rows of the box X1 Y1 X2 Y2 (device pixels, the right and
// bottom edges left out) hold a pixel of another colour than the box's
// commonest one, its ground: whether anything is drawn there, and about how
// tall it stands.
Problem Ink(const Step& step)
{
    std::vector<long long> n;
    const long long w = step.screen.deviceWidth(), h = step.screen.deviceHeight();
    if (!step.numbers(4, n) || n[0] < 0 || n[1] < 0 || n[2] > w || n[3] > h || n[0] >= n[2] || n[1] >= n[3])
        return "ink needs X1 Y1 X2 Y2 of a box within the screen";
    user::PresentDirty();
    const uint32_t* pixels = step.screen.pixels();
    std::map<uint32_t, long long> counts;
    for (long long y = n[1]; y < n[3]; ++y)
        for (long long x = n[0]; x < n[2]; ++x) ++counts[pixels[y * w + x]];
    const uint32_t ground =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })->first;
    long long rows = 0;
    for (long long y = n[1]; y < n[3]; ++y) {
        bool inked = false;
        for (long long x = n[0]; x < n[2] && !inked; ++x) inked = pixels[y * w + x] != ground;
        if (inked) ++rows;
    }
    Log("ink " + step.args[0] + " " + step.args[1] + " " + step.args[2] + " " + step.args[3] + " rows " + std::to_string(rows));
    return {};
}

Problem ClipSetText(const Step& step)
{
    std::u16string text = unicode::Utf8ToUtf16(step.rest);
    text.push_back(0);
    const std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
    if (!clipboard::SetFromOutside(CF_UNICODETEXT, bytes)) return "cannot set the clipboard";
    return {};
}

// The clipboard format and the file of a clip-set or clip-get line.
Problem FormatAndFile(const Step& step, UINT& format, std::string& file)
{
    std::string formatName;
    if (!SplitFormatAndFile(step.rest, formatName, file)) return step.verb + " needs FORMAT FILE";
    format = clipboard::FormatFromName(formatName);
    if (format == 0) return "unknown clipboard format " + formatName;
    return {};
}

Problem ClipSet(const Step& step)
{
    UINT format = 0;
    std::string file;
    if (Problem problem = FormatAndFile(step, format, file); !problem.empty()) return problem;
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot read " + file;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!clipboard::SetFromOutside(format, bytes)) return "cannot set the clipboard";
    return {};
}

Problem ClipGet(const Step& step)
{
    UINT format = 0;
    std::string file;
    if (Problem problem = FormatAndFile(step, format, file); !problem.empty()) return problem;
    std::string bytes;
    clipboard::BlockBytes(format, bytes);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return "cannot write " + file;
    return {};
}

Problem PrimaryGet(const Step& step)
{
    std::u16string text;
    const bool has = clipboard::PrimaryText(text);
    if (step.rest.empty()) {
        Log(has ? "primary " + QuoteForLog(text) : std::string("primary none"));
        return {};
    }
    const std::string utf8 = unicode::Utf16ToUtf8(text);
    std::ofstream out(step.rest, std::ios::binary | std::ios::trunc);
    out.write(utf8.data(), static_cast<std::streamsize>(utf8.size()));
    if (!out) return "cannot write " + step.rest;
    return {};
}

// A NAME in double quotes loses them (a title may start or end with a
// space); otherwise it is the rest of the line as written.
std::string Unquote(const std::string& name)
{
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') return name.substr(1, name.size() - 2);
    return name;
}

// dump: the whole window tree. dump menu [COMMAND]: the menu bar's items,
// or those of one command. dump pane top|bottom: the window the program
// named so (the reader names its panes' scroll bars). dump window NAME:
// each window of that class, text or given name.
Problem Dump(const Step& step)
{
    std::vector<std::string> lines;
    if (step.args.empty()) {
        lines = DumpWindows();
    } else if (step.args[0] == "menu" && step.args.size() <= 2) {
        std::optional<long long> command;
        if (long long id = 0; step.args.size() == 2) {
            if (!ParseNumber(step.args[1], id)) return "dump menu takes a COMMAND number";
            command = id;
        }
        if (!DumpMenuBar(command, lines)) return "dump menu: the main window has no menu bar";
        if (command && lines.empty()) return "dump menu: no item of command " + step.args[1];
    } else if (step.args[0] == "pane" && step.args.size() == 2 && (step.args[1] == "top" || step.args[1] == "bottom")) {
        if (!DumpNamedWindows("pane " + step.args[1], lines)) return "dump pane: no " + step.args[1] + " pane";
    } else if (step.args[0] == "window" && step.args.size() >= 2) {
        const std::string name = Unquote(step.rest.substr(step.rest.find_first_not_of(" \t", std::string("window").size())));
        if (name.empty()) return "dump window needs NAME";
        if (!DumpNamedWindows(name, lines)) return "dump window: no window named " + name;
    } else {
        return "dump takes nothing, menu [COMMAND], pane top|bottom or window NAME";
    }
    for (const std::string& l : lines) Log(l);
    return {};
}

// The desktop's close request (the window's close box), as the screen
// passes it on.
Problem Close(const Step& step)
{
    if (step.sink) step.sink->closeRequested();
    return {};
}

Problem Quit(const Step&)
{
    if (HWND main = user::MainWindow()) PostMessageW(main, WM_CLOSE, 0, 0);
    return {};
}

struct Verb {
    std::string_view name;
    Problem (*run)(const Step&);
};

constexpr Verb Verbs[] = {
    {"tap", &Tap},
    {"drag", &Drag},
    {"key", &Key},
    {"text", &Text},
    {"command", &Command},
    {"send", &Send},
    {"answer", &Answer},
    {"size", &Size},
    {"shot", &Shot},
    {"ink", &Ink},
    {"clip-set-text", &ClipSetText},
    {"clip-set", &ClipSet},
    {"clip-get", &ClipGet},
    {"dump", &Dump},
    {"close", &Close},
    {"quit", &Quit},
    {"wheel", &Wheel},
    {"double-tap", &DoubleTap},
    {"triple-tap", &TripleTap},
    {"right-tap", &RightTap},
    {"middle-tap", &MiddleTap},
    {"shift-tap", &ShiftTap},
    {"drag-path", &DragPath},
    {"press", &Press},
    {"move", &Move},
    {"release", &Release},
    {"primary-get", &PrimaryGet},
};

}  // namespace

Script::Script(std::unique_ptr<std::istream> input, backend::HeadlessScreen& screen) : input_(std::move(input)), screen_(screen)
{ }

// Whether the next read of the input could wait: the screen names the fd
// of a pipe or terminal with nothing buffered, and nothing is ready on it.
// A file's reads never wait.
bool Script::wouldWait() const
{
    const int fd = screen_.inputFd();
    if (fd < 0) return false;
    pollfd ready{fd, POLLIN, 0};
    // An error (a closed fd) is left for the read to report.
    return poll(&ready, 1, 0) == 0;
}

// Reads one line without its end into line, giving up after MaxLineLength
// characters so that an endless input (a device, a stream without line ends)
// cannot fill the memory. Wait when the rest of the line is not there yet
// (what was read is kept for the next call); End at the end of the input or
// on a line too long.
Script::Read Script::readLine(std::string& line)
{
    std::streambuf* buffer = input_->rdbuf();
    for (;;) {
        if (wouldWait()) return Read::Wait;
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            if (partial_.empty()) return Read::End;
            break;
        }
        if (c == '\n') break;
        if (partial_.size() == MaxLineLength) {
            ++lineNumber_;
            fail("line longer than " + std::to_string(MaxLineLength) + " characters");
            partial_.clear();
            return Read::End;
        }
        partial_ += static_cast<char>(c);
    }
    line = std::move(partial_);
    partial_.clear();
    return Read::Line;
}

bool Script::step()
{
    std::string line;
    while (!ended_) {
        const Read read = readLine(line);
        // Every wait for input goes through the pump, which also hears the
        // signals.
        if (read == Read::Wait) return true;
        if (read == Read::End) break;
        ++lineNumber_;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        run(line.substr(start));
        return true;
    }
    ended_ = true;
    return false;
}

void Script::fail(const std::string& message)
{
    std::cerr << "script:" << lineNumber_ << ": " << message << "\n";
    failed_ = true;
}

void Script::run(const std::string& line)
{
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    std::vector<std::string> args;
    for (std::string w; in >> w;) args.push_back(w);
    std::string rest;
    const size_t gap = line.find_first_of(" \t");
    if (gap != std::string::npos) {
        const size_t from = line.find_first_not_of(" \t", gap);
        if (from != std::string::npos) rest = line.substr(from);
    }
    const auto found = std::find_if(std::begin(Verbs), std::end(Verbs), [&](const Verb& v) { return v.name == verb; });
    if (found == std::end(Verbs)) return fail("unknown line: " + verb);
    const Step step{verb, std::move(args), std::move(rest), screen_, screen_.sink()};
    if (const Problem problem = found->run(step); !problem.empty()) fail(problem);
}

}  // namespace platform::automation
