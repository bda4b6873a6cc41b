// What the tests of the reader on Wayland compositors share: running
// another client of the compositor (wl-paste, wl-copy, swaymsg) and taking
// its output, waiting for a condition, the reader's own headless answer
// for a script (what the compositor's clients must then read), and the
// check that a Copy reads back through wl-paste byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/reader_process.h"

namespace tavrel::test::wayland {

using namespace std::chrono_literals;

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits until the condition holds; long enough by default for a compositor
// that renders with the CPU on a busy machine.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 20s)
{
    for (auto deadline = std::chrono::steady_clock::now() + limit;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
}

// Runs a program (found on PATH) with args on the Wayland display of the
// runtime folder, input on its standard input: its standard output (its
// complaints go nowhere), and its exit status in status (-1 when it did
// not end within ten seconds). What it leaves running in the background
// ends with it.
inline std::string RunOnWayland(const std::string& runtime, const std::string& socket, const std::vector<std::string>& args,
                                int* status = nullptr, const std::string& input = {})
{
    int out[2], in[2];
    if (pipe(out) != 0) return {};
    if (pipe(in) != 0) {
        close(out[0]);
        close(out[1]);
        return {};
    }
    const pid_t pid = SpawnChild([&] {
        dup2(out[1], 1);
        dup2(in[0], 0);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) dup2(quiet, 2);
        for (int fd : {out[0], out[1], in[0], in[1]}) close(fd);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("WAYLAND_DISPLAY", socket.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    });
    close(out[1]);
    close(in[0]);
    if (!input.empty()) static_cast<void>(write(in[1], input.data(), input.size()));
    close(in[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int code = -1;
    pid_t done = 0;
    for (auto deadline = std::chrono::steady_clock::now() + 10s; !done && std::chrono::steady_clock::now() < deadline;) {
        done = waitpid(pid, &code, WNOHANG);
        if (!done) std::this_thread::sleep_for(10ms);
    }
    if (done == pid) ForgetChild(pid);
    else EndChild(pid, 0ms, SIGKILL);
    if (status) *status = done == pid && WIFEXITED(code) ? WEXITSTATUS(code) : -1;
    return text;
}

// Runs the reader headless at 240 x 320 with a copy of the registry file
// and the script in the folder; false when it did not end.
inline bool RunHeadless(const std::filesystem::path& dir, const std::string& registry, const std::string& script)
{
    const std::string copy = (dir / "headless.reg").string(), file = (dir / "headless.script").string();
    std::filesystem::copy_file(registry, copy, std::filesystem::copy_options::overwrite_existing);
    std::ofstream(file) << script;
    const pid_t headless =
        StartReader({"--headless", "--size", "240x320", "--registry", copy, "--script", file, "--log", "/dev/null"}, "");
    int status = -1;
    const bool ended = WaitFor([&] { return waitpid(headless, &status, WNOHANG) == headless; });
    if (ended) ForgetChild(headless);
    else EndChild(headless, 0ms, SIGKILL);
    return ended;
}

// What the reader copies of its first lesson, headless, from the settings
// of the registry file: the RTF document other clients must read.
inline std::string HeadlessCopy(const std::filesystem::path& dir, const std::string& registry)
{
    const std::string rtfFile = (dir / "copy.rtf").string();
    if (!RunHeadless(dir, registry, "key CTRL+A\nkey CTRL+C\nclip-get \"Rich Text Format\" " + rtfFile + "\n")) return {};
    std::string rtf = ReadFile(rtfFile);
    return rtf.substr(0, rtf.find('\0'));
}

// The clipboard of the compositor reads back as the reader copied it: the
// RTF document byte for byte under both its names, and the lesson's text
// (no RTF in it) under every text type.
inline void ExpectCopyReadsBack(const std::string& runtime, const std::string& socket, const std::string& rtf)
{
    auto paste = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "wl-paste");
        args.push_back("--no-newline");
        return RunOnWayland(runtime, socket, args);
    };
    const std::string types = paste({"--list-types"});
    for (const char* type : {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "text/rtf", "application/rtf"})
        EXPECT_NE(types.find(std::string(type) + "\n"), std::string::npos) << type << " in\n" << types;
    EXPECT_EQ(paste({"--type", "text/rtf"}), rtf);
    EXPECT_EQ(paste({"--type", "application/rtf"}), rtf);
    const std::string text = paste({"--type", "text/plain"});
    EXPECT_NE(text.find("\xD7\xA1\xD7\xA4\xD7\xA8"), std::string::npos) << text;  // the book's first word
    EXPECT_EQ(text.find('\\'), std::string::npos) << "RTF in the text:\n" << text;
    EXPECT_EQ(paste({"--type", "text/plain;charset=utf-8"}), text);
    EXPECT_EQ(paste({"--type", "UTF8_STRING"}), text);
}

// The settings the tests start the reader with: the test face, so that no
// font dialog comes first, and the first lesson at its top.
inline void WriteTestRegistry(const std::string& path)
{
    std::ofstream out(path);
    out << "Windows Registry Editor Version 5.00\n\n"
           "[HKEY_CURRENT_USER\\Software\\Quillmark\\Tavrel (Selvandor)]\n"
           "\"FontName\"=\"Test Fixed\"\n"
           "\"FontSize\"=dword:00000010\n"
           "\"Lesson\"=dword:00000001\n"
           "\"LastPosition\"=dword:00000000\n";
}

// A test's folder for the reader: its settings (as above), its log and its
// standard error, named after the test program and its process.
struct ReaderFiles {
    std::filesystem::path dir;
    std::string registry;
    std::string log;
    std::string errors;
};

inline ReaderFiles MakeReaderFiles(const std::string& name)
{
    ReaderFiles files;
    files.dir = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(files.dir);
    files.registry = (files.dir / "registry.reg").string();
    files.log = (files.dir / "log.txt").string();
    files.errors = (files.dir / "errors.txt").string();
    WriteTestRegistry(files.registry);
    return files;
}

}  // namespace tavrel::test::wayland
