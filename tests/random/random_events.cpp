// Random events for the reader, and the check of the settings they leave.
//
//   random_events script SEED RUN EVENTS   writes run RUN of seed SEED: an
//                                          automation script of EVENTS events
//   random_events check FILE [NAME=VALUE]  checks the registry file after a
//                                          run; NAME=VALUE are dwords that
//                                          must be there as given, or as one
//                                          of NAME=VALUE|OTHER|...;
//                                          Bookmarks=repeated lets the
//                                          bookmarks hold a lesson many times
//                                          (a stored list longer than the
//                                          reader's 65535 entries)
//   random_events log FILE                 checks a run's log: no dialog
//                                          ever opened over another
//
// The script is made by a small generator of its own (no library
// distribution, whose results differ between standard libraries), so a seed
// gives the same lines everywhere. Events are taps and drags anywhere on the
// screen and a little beyond (drags through several points or without moving
// at all, some spread over lines), double and triple taps, right, middle and
// Shift taps, keys, typed text, every command of the command table and the
// bar's buttons,
// answers for the next message boxes, messages other programs send, bursts
// of commands and sent messages while a dialog, a box or a menu is open, and
// screen size changes; a `dump` every DumpEvery events shows in the log how
// far the run got. The run ends with one of the ways a reader is closed,
// often right after a command that may leave a message box up.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "registry/registry_file.h"
#include "shell/commands.h"
#include "state/registry_values.h"
#include "state/resource_ids.h"

namespace {

constexpr int DumpEvery = 50;

// splitmix64: small, fast and the same on every platform.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) { }
    uint64_t next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A number from 0 to bound - 1.
    int below(int bound) { return static_cast<int>(next() % static_cast<uint64_t>(bound)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    template <typename T, size_t N> const T& pick(const T (&items)[N]) { return items[below(static_cast<int>(N))]; }
    template <typename T> const T& pick(const std::vector<T>& items) { return items[below(static_cast<int>(items.size()))]; }

private:
    uint64_t state_;
};

// Every numbered command of the command table, the bar's two buttons (which
// only open their menus) and a number no command has; Bookmark twice, as
// its second use asks a question. Exit closes the reader and is kept for
// the end of a run.
const std::vector<int>& Commands()
{
    static const std::vector<int> numbers = [] {
        std::vector<int> out;
        for (const Command& row : CommandTable())
            if (row.number && row.number != CommandExit) out.push_back(row.number);
        out.insert(out.end(), {CommandBookmark, MenuBarGoButton, MenuBarBottomButton, 9999, 0});
        return out;
    }();
    return numbers;
}
constexpr const char* KeyNames[] = {"RETURN", "ESCAPE", "LEFT",   "RIGHT",  "UP",        "DOWN", "PRIOR", "NEXT",
                                    "HOME",   "END",    "F3",     "SPACE",  "BACK",      "a",    "q",     "f",
                                    "1",      "א",      "CTRL+a", "CTRL+c", "SHIFT+F10", "APPS"};
constexpr const char* Answers[] = {"IDOK", "IDCANCEL", "IDYES", "IDNO"};
constexpr const char* Texts[] = {"a", "שלום", "hello world", "123", "\xF0\x9F\x93\x96"};
constexpr int Sizes[][2] = {{240, 320}, {320, 240}, {480, 640}, {240, 240}, {100, 80}, {1, 1}, {30, 400}, {800, 60}};
// Messages other programs send the reader: WM_HELP and WM_COMMAND.
constexpr int SentMessages[] = {0x53, 0x111};
// What opens a dialog, a message box (the second Bookmark's question) or a
// menu (a tap on the bar's first menu), for the commands and messages sent
// while it is up, which must all be refused (logged as busy): a dialog never
// opens over another.
constexpr const char* Openers[] = {"command 119",    "command 116",    "command 40006", "command 40004",           "send 83 0 0",
                                   "send 273 119 0", "send 273 116 0", "tap 12 12",     "command 123\ncommand 123"};

// A point anywhere on the screen and a little beyond.
std::string AnyPoint(Random& random, int width, int height)
{
    return std::to_string(random.between(-4, width + 3)) + ' ' + std::to_string(random.between(-4, height + 3));
}

// The pointer beyond taps and straight drags: clicks of every kind and count,
// drags that pass through points or stay where they began.
void WritePointer(Random& random, int width, int height, std::ostream& out)
{
    static constexpr const char* Taps[] = {"double-tap", "triple-tap", "right-tap", "middle-tap", "shift-tap"};
    const std::string at = AnyPoint(random, width, height);
    switch (random.below(4)) {
    case 0:
    case 1: out << random.pick(Taps) << ' ' << at << '\n'; break;
    case 2: {
        // Up to four more points; the same point again is a drag that does
        // not move.
        out << "drag-path " << at;
        for (int n = random.below(5); n > 0; --n) out << ' ' << (random.below(3) == 0 ? at : AnyPoint(random, width, height));
        out << '\n';
        break;
    }
    default:
        // A drag over several lines: a press, moves, and the release
        // anywhere (beyond the screen too).
        out << "press " << at << '\n';
        for (int n = random.below(4); n > 0; --n) out << "move " << AnyPoint(random, width, height) << '\n';
        out << "release " << AnyPoint(random, width, height) << '\n';
        break;
    }
}

void WriteScript(uint64_t seed, uint64_t run, long events, std::ostream& out)
{
    Random random(seed * 1000003ull + run);
    int width = 240, height = 320;
    for (long i = 0; i < events; ++i) {
        if (i % DumpEvery == 0) out << "dump\n";
        const int kind = random.below(100);
        if (kind < 24) {
            out << "tap " << random.between(-4, width + 3) << ' ' << random.between(-4, height + 3) << '\n';
        } else if (kind < 32) {
            WritePointer(random, width, height, out);
        } else if (kind < 42) {
            out << "drag " << random.between(-4, width + 3) << ' ' << random.between(-4, height + 3) << ' '
                << random.between(-4, width + 3) << ' ' << random.between(-4, height + 3) << '\n';
        } else if (kind < 69) {
            out << "key " << random.pick(KeyNames) << '\n';
        } else if (kind < 84) {
            // An answer comes only now and then, right before a command that
            // may ask, so that few stay queued: most message boxes stay up
            // as windows for the taps and keys that follow, or for the end.
            if (random.below(4) == 0) out << "answer " << random.pick(Answers) << '\n';
            out << "command " << random.pick(Commands()) << '\n';
        } else if (kind < 88) {
            out << "text " << random.pick(Texts) << '\n';
        } else if (kind < 91) {
            out << "send " << random.pick(SentMessages) << ' ' << random.pick(Commands()) << " 0\n";
        } else if (kind < 95) {
            // Commands, and messages as --send delivers them, while a dialog,
            // a box or a menu is open; now and then 1023, which closes the
            // reader under it. The dialog is often left up for what follows.
            out << random.pick(Openers) << '\n';
            for (int n = random.between(1, 4); n > 0; --n) {
                if (random.below(3) == 0) out << "command " << random.pick(Commands()) << '\n';
                else out << "send " << random.pick(SentMessages) << ' ' << random.pick(Commands()) << " 0\n";
            }
            if (random.below(25) == 0) out << "send 1023 0 0\n";
            if (random.below(2)) out << "key ESCAPE\n";
        } else {
            if (random.below(2)) {
                const auto& size = random.pick(Sizes);
                width = size[0];
                height = size[1];
            } else {
                width = random.between(1, 1000);
                height = random.between(1, 1000);
            }
            out << "size " << width << ' ' << height << '\n';
        }
    }
    out << "dump\n";
    // Half the runs end while the question of a second Bookmark may be up,
    // so that closing under a message box is tried often.
    if (random.below(2)) out << "command 123\ncommand 123\n";
    switch (random.below(4)) {
    case 0: break;  // the end of the script closes the reader
    case 1: out << "quit\n"; break;
    case 2: out << "command 40005\n"; break;
    case 3: out << "send 1023 0 0\n"; break;
    }
}

int Problem(const std::string& file, const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n", file.c_str(), what.c_str());
    return 1;
}

const platform::registry::Value* Find(const platform::registry::Key& key, const char16_t* name) { return key.findValue(name); }

bool Dword(const platform::registry::Value* value, uint32_t& out)
{
    if (!value || value->type != REG_DWORD || value->data.size() != 4) return false;
    out = static_cast<uint32_t>(value->data[0]) | static_cast<uint32_t>(value->data[1]) << 8 |
          static_cast<uint32_t>(value->data[2]) << 16 | static_cast<uint32_t>(value->data[3]) << 24;
    return true;
}

int Check(const std::string& file, const std::vector<std::string>& expected)
{
    using namespace platform::registry;
    std::ifstream in(file, std::ios::binary);
    if (!in) return Problem(file, "cannot be read");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const ParseResult parsed = ParseRegistryText(text);
    if (parsed.damaged) return Problem(file, "is damaged");
    std::u16string path;
    if (!NormalizeKeyPath(ApplicationKey, false, path)) return Problem(file, "bad application key");
    const Key* key = parsed.hive.findKey(path);
    if (!key) return Problem(file, "has no application key");

    uint32_t v = 0;
    if (!Dword(Find(*key, u"Lesson"), v) || v < 1 || v > 36)
        return Problem(file, "Lesson is missing or not 1 to 36 (" + std::to_string(v) + ")");
    static const std::set<uint32_t> splits = {1, 12, 13, 14, 23, 34};
    if (!Dword(Find(*key, u"BottomSection"), v) || !splits.count(v))
        return Problem(file, "BottomSection is missing or not a split code (" + std::to_string(v) + ")");
    for (const char16_t* name : {u"LastPosition", u"BottomSectionLastPosition"})
        if (!Dword(Find(*key, name), v) || v > 0xFFFF) return Problem(file, "a position is missing or too large");
    if (!Dword(Find(*key, u"Flags"), v)) return Problem(file, "Flags is missing");

    const bool repeated = std::find(expected.begin(), expected.end(), "Bookmarks=repeated") != expected.end();
    const Value* marks = Find(*key, u"Bookmarks");
    if (!marks || marks->type != REG_BINARY || marks->data.size() < 2 || marks->data.size() % 2 != 0)
        return Problem(file, "Bookmarks is missing or not 16-bit numbers");
    std::set<unsigned> seen;
    const size_t count = marks->data.size() / 2;
    if (count > 65536) return Problem(file, "Bookmarks holds more than 65535 lessons");
    for (size_t i = 0; i < count; ++i) {
        const unsigned lesson = marks->data[2 * i] | marks->data[2 * i + 1] << 8;
        if (i + 1 == count) {
            if (lesson != 0) return Problem(file, "Bookmarks does not end with 0");
        } else if (lesson < 1 || lesson > 36 || (!seen.insert(lesson).second && !repeated)) {
            return Problem(file, "Bookmarks holds a lesson twice or one outside 1 to 36");
        }
    }

    for (const std::string& pair : expected) {
        if (pair == "Bookmarks=repeated") continue;
        const size_t equals = pair.find('=');
        if (equals == std::string::npos) return Problem(file, "bad expectation " + pair);
        // NAME=STORED|OTHER|...: the stored value, or one the user may
        // have chosen instead (a size or mode of the font chooser).
        const std::u16string name = Utf8ToUtf16(pair.substr(0, equals));
        bool found = Dword(key->findValue(name), v);
        bool allowed = false;
        for (size_t at = equals + 1; found && !allowed && at <= pair.size();) {
            const size_t bar = std::min(pair.find('|', at), pair.size());
            allowed = v == static_cast<uint32_t>(std::strtoul(pair.substr(at, bar - at).c_str(), nullptr, 0));
            at = bar + 1;
        }
        if (!allowed)
            return Problem(file, pair.substr(0, equals) + " is neither kept as stored nor a value the user can choose (" +
                                     std::to_string(v) + ")");
    }
    return 0;
}

// The log of a run: a dialog never opens while another is open (commands
// and messages that arrive under one are refused).
int CheckLog(const std::string& file)
{
    std::ifstream in(file);
    if (!in) return Problem(file, "cannot be read");
    int open = 0;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.rfind("dialog \"", 0) != 0) continue;
        if (line.find("\" -> ") != std::string::npos) {
            --open;
        } else if (++open > 1) {
            return Problem(file, "line " + std::to_string(number) + ": a dialog opened over another: " + line);
        }
    }
    return 0;
}

int Usage()
{
    std::fputs("usage: random_events script SEED RUN EVENTS\n"
               "       random_events check FILE [NAME=VALUE ...]\n"
               "       random_events log FILE\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 5 && std::strcmp(argv[1], "script") == 0) {
        WriteScript(std::strtoull(argv[2], nullptr, 10), std::strtoull(argv[3], nullptr, 10), std::strtol(argv[4], nullptr, 10),
                    std::cout);
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "check") == 0) return Check(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    if (argc == 3 && std::strcmp(argv[1], "log") == 0) return CheckLog(argv[2]);
    return Usage();
}
