// bookc: the book compiler's command line.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "book.h"

namespace {

// Printed to standard output for --help, -h or help.
const char* const Usage = "Usage: bookc build SRC_DIR -o FILE   compile a book source folder into a book pack\n"
                          "       bookc dump FILE -o DIR        write a book pack back as a source folder\n"
                          "       bookc check FILE              check a book pack and print a summary\n"
                          "       bookc --help                  show this help\n"
                          "\n"
                          "A source folder holds 01.txt to 36.txt (odd lessons are main text, even\n"
                          "ones their commentary) and index.txt, in UTF-8; book/README.md in Tavrel's\n"
                          "sources describes the markup. Errors are reported as file:line:column:\n"
                          "message. The exit status is 0 on success and 1 on any error; on an error no\n"
                          "output file is written.\n";

// Prints the message under the program's name to standard error and returns exit status 1, so
// callers can return its result directly.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "bookc: %s\n", message.c_str());
    return 1;
}

// Like Fail, but adds a hint to run --help.
int UsageError(const std::string& message)
{
    std::fprintf(stderr, "bookc: %s\nTry 'bookc --help'.\n", message.c_str());
    return 1;
}

// Writes each message on its own line to standard error, each behind the same prefix.
void PrintAll(const std::vector<std::string>& messages, const char* prefix = "")
{
    for (const std::string& message : messages) std::fprintf(stderr, "%s%s\n", prefix, message.c_str());
}

// The one positional argument and the -o value of a command.
bool ParseArguments(int argc, char** argv, bool wantsOutput, std::string& input, std::string& output, std::string& error)
{
    // Starts at argv[2] because argv[1] is the command. A lone "-" is taken as the positional
    // argument, not as an option.
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "-o") {
            if (!wantsOutput) {
                error = std::string("'") + argv[1] + "' takes no -o";
                return false;
            }
            if (i + 1 == argc) {
                error = "-o needs a file name";
                return false;
            }
            if (!output.empty()) {
                error = "-o given twice";
                return false;
            }
            // Consumes the value after -o, so the loop skips it.
            output = argv[++i];
        } else if (argument.size() > 1 && argument[0] == '-') {
            error = "unknown option '" + argument + "'";
            return false;
        } else if (input.empty()) {
            input = argument;
        } else {
            error = "unexpected argument '" + argument + "'";
            return false;
        }
    }
    if (input.empty()) {
        // The message names what the command lacks: a source folder for build, a book pack
        // otherwise.
        error =
            std::string("'") + argv[1] + "' needs " + (std::strcmp(argv[1], "build") == 0 ? "a source folder" : "a book pack");
        return false;
    }
    if (wantsOutput && output.empty()) {
        error = std::string("'") + argv[1] + "' needs -o " + (std::strcmp(argv[1], "dump") == 0 ? "DIR" : "FILE");
        return false;
    }
    return true;
}

bool ReadPackFile(const std::string& path, std::vector<uint8_t>& pack, std::string& error)
{
    std::string data;
    // Refuses files larger than MaxPackFileSize before any parsing.
    if (!bookc::ReadWholeFile(path, data, error, bookc::MaxPackFileSize)) return false;
    pack.assign(data.begin(), data.end());
    return true;
}

// Writes nothing unless BuildBook succeeds. The pack is then written through WriteFileAtomically,
// so a failed write leaves any earlier output file whole.
int Build(const std::string& folder, const std::string& output)
{
    std::vector<uint8_t> pack;
    std::vector<std::string> errors;
    if (!bookc::BuildBook(folder, pack, errors)) {
        PrintAll(errors);
        return 1;
    }
    std::string error;
    if (!bookc::WriteFileAtomically(output, std::string(pack.begin(), pack.end()), error)) return Fail(error);
    return 0;
}

int Dump(const std::string& file, const std::string& folder)
{
    std::vector<uint8_t> pack;
    std::string error;
    if (!ReadPackFile(file, pack, error)) return Fail(error);
    std::map<std::string, std::string> files;
    std::vector<std::string> errors;
    if (!bookc::DumpBook(pack, files, errors)) {
        // The pack's file name prefixes every dump error, since DumpBook's messages do not name
        // the file.
        PrintAll(errors, (file + ": ").c_str());
        return 1;
    }
    // The error_code overload reports a failure instead of throwing; an existing folder is not an
    // error.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return Fail(folder + ": " + ec.message());
    // Each file is replaced whole, but the folder is not: FIXME: a failure
    // part way (a full disk) leaves the files written before it.
    for (const auto& [name, text] : files)
        if (!bookc::WriteFileAtomically(std::filesystem::path(folder) / name, text, error)) return Fail(error);
    return 0;
}

// Errors and warnings go to standard error and the summary to standard output. Warnings alone
// still give exit status 0.
int Check(const std::string& file)
{
    std::vector<uint8_t> pack;
    std::string error;
    if (!ReadPackFile(file, pack, error)) return Fail(error);
    const bookc::CheckReport report = bookc::CheckBook(pack, file);
    PrintAll(report.errors);
    PrintAll(report.warnings, "warning: ");
    std::fputs(report.summary.c_str(), stdout);
    return report.errors.empty() ? 0 : 1;
}

}  // namespace

// Help is tested before the command is validated, and argument errors are reported as usage
// errors. Any std::exception escaping a command becomes a bookc message and exit status 1 instead
// of ending the program uncaught.
int main(int argc, char** argv)
{
    if (argc < 2) return UsageError("no command given");
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (command != "build" && command != "dump" && command != "check") return UsageError("unknown command '" + command + "'");
    std::string input;
    std::string output;
    std::string error;
    if (!ParseArguments(argc, argv, command != "check", input, output, error)) return UsageError(error);
    try {
        if (command == "build") return Build(input, output);
        if (command == "dump") return Dump(input, output);
        return Check(input);
    } catch (const std::exception& exception) {
        return Fail(exception.what());
    }
}
