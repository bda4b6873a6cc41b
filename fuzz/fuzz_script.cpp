// Fuzz target for the automation script. Each input is run as a whole
// script on a fresh headless screen against a small main window with a
// button, as a headless run would: every line is parsed and carried out
// (taps, drags, keys, texts, commands, answers, sizes, dumps and their
// parts) until the script ends and closes the window.
//
// Lines that reach outside the process are left out before the run: `shot`,
// the clipboard's file lines and `primary-get` with a file would write or
// read any file the input names, and `send` is kept only for messages that carry no pointer, since a
// sent WM_SETTEXT with a made-up address is a fault of the script's author,
// not of the script reader.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "automation/script.h"
#include "backend/headless/headless_screen.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "startup/runtime.h"

namespace {

constexpr char16_t ClassName[] = u"FuzzMain";

LRESULT MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool SafeToSend(const std::string& word)
{
    static const std::set<long long> safe = {WM_NULL,        WM_CLOSE,     WM_COMMAND,   WM_KEYDOWN, WM_KEYUP, WM_CHAR,
                                             WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE, WM_TIMER,   1023};
    if (word.empty()) return true;  // the script refuses it itself
    char* end = nullptr;
    const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    const long long value = std::strtoll(word.c_str(), &end, hex ? 16 : 10);
    if (!end || *end != 0) return true;  // not a number: refused by the script
    return safe.count(static_cast<long long>(static_cast<UINT>(value))) != 0;
}

std::string KeptLines(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string verb, first;
        words >> verb >> first;
        if (verb == "shot" || verb.rfind("clip-", 0) == 0) continue;
        if (verb == "primary-get" && !first.empty()) continue;
        if (verb == "send" && !SafeToSend(first)) continue;
        kept += line;
        kept += '\n';
    }
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Platform_SetLogSink([](const char*, void*) {}, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace platform;
    backend::ScreenOptions options;
    options.width = 240;
    options.height = 320;
    options.title = u"fuzz";
    auto screen = std::make_unique<backend::HeadlessScreen>(options);
    automation::Script script(std::make_unique<std::istringstream>(KeptLines(data, size)), *screen);
    screen->setInputSource([&script] { return script.step(); });
    if (!startup::StartScreen(std::move(screen))) std::abort();

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &MainProc;
    windowClass.hbrBackground = GetStockObject(WHITE_BRUSH);
    windowClass.lpszClassName = ClassName;
    RegisterClassW(&windowClass);
    HWND main = CreateWindowExW(0, ClassName, u"Main", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    CreateWindowExW(0, u"BUTTON", u"OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 100, 60, 24, main,
                    reinterpret_cast<HMENU>(IDOK), nullptr, nullptr);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    startup::StopScreen();
    UnregisterClassW(ClassName, nullptr);
    return 0;
}
