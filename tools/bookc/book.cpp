// Building, checking and dumping whole books.
#include "book.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "book_pack.h"
#include "index_source.h"
#include "lesson_source.h"
#include "source_text.h"

namespace bookc {
namespace {

// An empty folder name, as BuildBookFromSources may get for sources held in memory, leaves the
// bare file name; otherwise the two are joined as a path, so "book" and "03.txt" give
// "book/03.txt".
std::string Describe(const std::string& folderName, const std::string& file)
{
    return folderName.empty() ? file : (std::filesystem::path(folderName) / file).string();
}

// A whole of zero prints "0.0%" instead of dividing by zero. For example, 1200 packed bytes of
// 4000 unpacked give "30.0%".
std::string Percent(size_t part, size_t whole)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f%%",
                  whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return buffer;
}

// Lesson numbers are taken as the resource id less 1000, so id 1005 reads "lesson 5 (resource
// 1005)".
std::string ResourceName(uint16_t id)
{
    if (id == IndexId) return "the index (resource 32767)";
    return "lesson " + std::to_string(id - 1000) + " (resource " + std::to_string(id) + ")";
}

}  // namespace

// %02d pads to two digits, so 7 gives "07.txt". Sixteen bytes hold any int with the suffix.
std::string LessonFileName(int lesson)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d.txt", lesson);
    return buffer;
}

bool BuildBookFromSources(const std::map<std::string, std::string>& sources, const std::string& folderName,
                          std::vector<uint8_t>& pack, std::vector<std::string>& errors)
{
    // Maps each accepted source name to its resource id: lesson n to FirstLessonId + n - 1, and
    // index.txt to IndexId. Unknown names are only recorded, and compiling still goes on, so one
    // run reports every problem.
    std::map<std::string, uint16_t> expected;
    for (int lesson = 1; lesson <= LessonCount; ++lesson)
        expected[LessonFileName(lesson)] = static_cast<uint16_t>(FirstLessonId + lesson - 1);
    expected[IndexFileName] = IndexId;
    for (const auto& [name, text] : sources)
        if (expected.count(name) == 0)
            errors.push_back(Describe(folderName, name) + ": not a book source; lessons are 01.txt to " +
                             LessonFileName(LessonCount) + " and the index is index.txt");
    std::map<uint16_t, std::vector<uint8_t>> resources;
    // std::map walks the names in sorted order, so errors come out by file name, and the lessons
    // come before "index.txt" because digits sort before letters.
    for (const auto& [name, id] : expected) {
        const std::string path = Describe(folderName, name);
        const auto source = sources.find(name);
        if (source == sources.end()) {
            errors.push_back(path + ": missing (a book has " + std::to_string(LessonCount) + " lessons and an index)");
            continue;
        }
        try {
            if (id == IndexId) {
                // The index header holds the index pair; each lesson header holds id - 1000 in
                // both fields.
                resources[id] = MakeResource(IndexHeaderFirst, IndexHeaderSecond, IndexBytes(CompileIndex(source->second)));
            } else {
                resources[id] = MakeResource(static_cast<uint16_t>(id - 1000), static_cast<uint16_t>(id - 1000),
                                             LessonBytes(CompileLesson(source->second)));
            }
        } catch (const SourceError& error) {
            errors.push_back(error.describe(path));
        } catch (const std::length_error& error) {
            errors.push_back(path + ": " + error.what());
        }
    }
    // With any error, pack is left as the caller passed it, and no partial book is written.
    if (!errors.empty()) return false;
    pack = WritePack(resources);
    return true;
}

// The error_code from is_directory is reused by directory_iterator, which sets it on a failed
// walk; that failure ends the build with no pack.
bool BuildBook(const std::filesystem::path& folder, std::vector<uint8_t>& pack, std::vector<std::string>& errors)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        errors.push_back(folder.string() + ": not a folder");
        return false;
    }
    std::map<std::string, std::string> sources;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        // Only regular files ending in .txt are taken; README.md and subfolders are skipped here
        // and never reach the name check.
        if (entry.path().extension() != ".txt" || !entry.is_regular_file()) continue;
        std::string data;
        std::string error;
        if (!ReadWholeFile(entry.path(), data, error, MaxSourceFileSize)) {
            errors.push_back(error);
            continue;
        }
        sources[entry.path().filename().string()] = std::move(data);
    }
    if (ec) {
        errors.push_back(folder.string() + ": " + ec.message());
        return false;
    }
    // A file that could not be read is reported once here and not again as missing by
    // BuildBookFromSources.
    if (!errors.empty()) return false;
    return BuildBookFromSources(sources, folder.string(), pack, errors);
}

CheckReport CheckBook(const std::vector<uint8_t>& pack, const std::string& name)
{
    CheckReport report;
    std::map<uint16_t, std::vector<uint8_t>> resources;
    std::string error;
    if (!ReadPack(pack, resources, error)) {
        report.errors.push_back(name + ": " + error);
        report.summary = name + ": not a valid book pack";
        return report;
    }
    size_t lessonBytes = 0;
    size_t lessonPacked = 0;
    size_t largest = 0;
    int largestLesson = 0;
    size_t indexRecords = 0;
    // First pass: every resource id that is neither a lesson nor the index is an error; the second
    // pass then looks only for the expected ids.
    for (const auto& [id, bytes] : resources) {
        const bool isLesson = id >= FirstLessonId && id < FirstLessonId + LessonCount;
        if (!isLesson && id != IndexId)
            report.errors.push_back(name + ": resource " + std::to_string(id) + " is neither a lesson nor the index");
    }
    // n runs one past the last lesson; that final turn checks the index, so the lessons come
    // first, in order.
    for (int n = 0; n <= LessonCount; ++n) {
        const uint16_t id = n == LessonCount ? IndexId : static_cast<uint16_t>(FirstLessonId + n);
        const std::string where = name + ": " + ResourceName(id) + ": ";
        const auto found = resources.find(id);
        if (found == resources.end()) {
            report.errors.push_back(where + "missing");
            continue;
        }
        ResourceInfo info = ReadResource(found->second);
        for (const std::string& message : info.errors) report.errors.push_back(where + message);
        for (const std::string& message : info.warnings) report.warnings.push_back(where + message);
        // A lesson is expected to carry its number, n + 1, twice. A mismatch is only a warning,
        // and it is only reported when the resource itself read without errors.
        const uint16_t first = id == IndexId ? IndexHeaderFirst : static_cast<uint16_t>(n + 1);
        const uint16_t second = id == IndexId ? IndexHeaderSecond : static_cast<uint16_t>(n + 1);
        if (info.errors.empty() && (info.headerFirst != first || info.headerSecond != second))
            report.warnings.push_back(where + "the header holds " + std::to_string(info.headerFirst) + " and " +
                                      std::to_string(info.headerSecond) + " where " + std::to_string(first) + " and " +
                                      std::to_string(second) + " belong");
        // Without an unpacked body there is nothing more to check, and the resource adds nothing
        // to the byte totals.
        if (!info.ok) continue;
        std::vector<std::string> problems;
        if (id == IndexId) {
            std::vector<IndexRecord> records;
            if (!ReadIndex(info.unpacked, records, error)) problems.push_back(error);
            else problems = IndexProblems(records, LessonCount);
            indexRecords = records.size();
        } else {
            std::vector<LessonRecord> records;
            if (!ReadLesson(info.unpacked, records, error)) problems.push_back(error);
            else problems = LessonProblems(records);
            // These totals count every lesson that unpacked, even one whose records have problems.
            // The strict > keeps the earlier lesson when two are the same size.
            lessonBytes += info.unpacked.size();
            lessonPacked += found->second.size();
            if (info.unpacked.size() > largest) {
                largest = info.unpacked.size();
                largestLesson = n + 1;
            }
        }
        for (const std::string& problem : problems) report.errors.push_back(where + problem);
    }
    std::ostringstream summary;
    summary << name << ": " << resources.size() << " resources, "
            << (report.errors.empty() ? "a valid book" : std::to_string(report.errors.size()) + " errors") << "\n"
            << "  lessons: " << lessonBytes << " bytes unpacked, " << lessonPacked << " in their resources ("
            << Percent(lessonPacked, lessonBytes) << ")";
    if (largestLesson != 0) summary << "; the largest is lesson " << largestLesson << " with " << largest << " bytes";
    summary << "\n  index: " << indexRecords << " records\n";
    report.summary = summary.str();
    return report;
}

// Any failing resource makes the whole dump fail. The clear at the end means the caller never gets
// a partial set of files.
bool DumpBook(const std::vector<uint8_t>& pack, std::map<std::string, std::string>& files, std::vector<std::string>& errors)
{
    files.clear();
    std::map<uint16_t, std::vector<uint8_t>> resources;
    std::string error;
    if (!ReadPack(pack, resources, error)) {
        errors.push_back(error);
        return false;
    }
    for (const auto& [id, bytes] : resources) {
        const bool isLesson = id >= FirstLessonId && id < FirstLessonId + LessonCount;
        if (!isLesson && id != IndexId) {
            errors.push_back("resource " + std::to_string(id) + " is neither a lesson nor the index");
            continue;
        }
        const ResourceInfo info = ReadResource(bytes);
        if (!info.ok) {
            for (const std::string& message : info.errors) errors.push_back(ResourceName(id) + ": " + message);
            continue;
        }
        if (id == IndexId) {
            std::vector<IndexRecord> records;
            if (!ReadIndex(info.unpacked, records, error)) errors.push_back(ResourceName(id) + ": " + error);
            else files[IndexFileName] = DumpIndex(records);
        } else {
            std::vector<LessonRecord> records;
            if (!ReadLesson(info.unpacked, records, error)) errors.push_back(ResourceName(id) + ": " + error);
            else files[LessonFileName(id - 1000)] = DumpLesson(records);
        }
    }
    if (!errors.empty()) files.clear();
    return errors.empty();
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& data, std::string& error, size_t limit)
{
    data.clear();
    const std::string name = path.string();
    // O_CLOEXEC keeps the descriptor from passing to any program started later.
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = name + ": " + std::strerror(errno);
        return false;
    }
    const std::string allowed = "larger than the " + std::to_string(limit) + " bytes allowed";
    struct stat st { };
    bool ok = true;
    // The size check only trusts st_size for regular files; pipes and devices report no useful
    // size and are stopped by the read loop instead.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uintmax_t>(st.st_size) > limit) {
        error = name + ": " + std::to_string(st.st_size) + " bytes, " + allowed;
        ok = false;
    }
    // Reading one byte past the limit tells a file that is too large.
    char chunk[65536];
    while (ok) {
        if (data.size() > limit) {
            error = name + ": " + allowed;
            ok = false;
            break;
        }
        // Each request is capped at limit + 1 minus what is held, so at most limit + 1 bytes are
        // ever read. With a 4 MiB limit, the read that brings data to 4 194 305 bytes trips the
        // check at the top of the next turn.
        const ssize_t got = read(fd, chunk, std::min(sizeof chunk, limit + 1 - data.size()));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = name + ": " + std::strerror(errno);
            ok = false;
        }
        // A return of zero is end of file and ends the loop with ok still true; a failed read has
        // already cleared ok.
        if (got <= 0) break;
        data.append(chunk, static_cast<size_t>(got));
    }
    close(fd);
    if (!ok) data.clear();
    return ok;
}

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& data, std::string& error)
{
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // The temporary file sits in the same folder as path, so the rename stays on one file system
    // and replaces path in one step.
    std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        error = path.string() + ": cannot create a temporary file: " + std::strerror(errno);
        return false;
    }
    size_t written = 0;
    bool ok = true;
    while (ok && written < data.size()) {
        const ssize_t n = write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as a failure, so the loop cannot spin without end.
        ok = n > 0;
        if (ok) written += static_cast<size_t>(n);
    }
    // mkstemp makes the file private; give it the mode a new file gets.
    const mode_t mask = umask(0);
    umask(mask);
    // fsync before the rename makes the data reach the disk before the new file takes the place of
    // the old one.
    ok = ok && fchmod(fd, 0666 & ~mask) == 0 && fsync(fd) == 0;
    // close may change errno, so the errno of the failing write, fchmod or fsync is kept. After a
    // failed rename, errno is the rename's own.
    const int savedErrno = errno;
    if (close(fd) != 0) ok = false;
    if (ok && std::rename(pattern.c_str(), path.c_str()) == 0) return true;
    error = path.string() + ": " + std::strerror(ok ? errno : savedErrno);
    // On any failure the temporary file is removed, and path stays as it was.
    unlink(pattern.c_str());
    return false;
}

}  // namespace bookc
