// Whole books: a source folder to a pack, a pack to a source folder, and the
// check of a pack.
//
// A book source folder holds 01.txt to 36.txt, one per lesson (odd lessons
// are the main text of an article, each even one the commentary on the lesson
// before it), and index.txt; other files (such as a README.md) are left
// alone, but other .txt files are an error, so that a misnamed lesson is
// not silently missing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace bookc {

// The source file name of lesson n (1 to 36): "01.txt" to "36.txt".
std::string LessonFileName(int lesson);
inline const char* const IndexFileName = "index.txt";

// Compiles the book source in folder. Errors go to errors as
// "file:line:column: message"; the result is false when there was any.
bool BuildBook(const std::filesystem::path& folder, std::vector<uint8_t>& pack, std::vector<std::string>& errors);

// The same from sources in memory, by file name.
bool BuildBookFromSources(const std::map<std::string, std::string>& sources, const std::string& folderName,
                          std::vector<uint8_t>& pack, std::vector<std::string>& errors);

struct CheckReport {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::string summary;  // a few lines, also when there are errors
};

// Checks every part of a pack: its structure, each resource's headers,
// that every lesson and the index unpack exactly, that their records walk
// to the end, and what the reader needs of them.
CheckReport CheckBook(const std::vector<uint8_t>& pack, const std::string& name);

// Turns a pack back into source files by name. False with errors when the
// pack cannot be read; nothing is produced then.
bool DumpBook(const std::vector<uint8_t>& pack, std::map<std::string, std::string>& files, std::vector<std::string>& errors);

// The largest files read. A book pack of 36 lessons and an index, each at most
// 65 535 + 10 bytes with its headers, is under 2.5 MB; a source that makes a
// lesson of at most 65 535 codes is far smaller than its limit.
constexpr size_t MaxPackFileSize = 4 * 1024 * 1024;
constexpr size_t MaxSourceFileSize = 4 * 1024 * 1024;

// Reads a file of at most limit bytes. A larger file is refused by its size
// before it is read, and one that never ends (a device, a pipe) once more than
// limit bytes have come, so neither is read on.
bool ReadWholeFile(const std::filesystem::path& path, std::string& data, std::string& error, size_t limit);

// Writes data to a temporary file beside path and renames it over path, so
// that path is either left as it was or holds all of data.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& data, std::string& error);

}  // namespace bookc
