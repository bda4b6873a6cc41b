// The bookc command: exit codes, messages, and no output file left behind
// by a failed build.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// What one run of bookc gave: its exit code, or -1 if it did not exit normally (killed by a
// signal), and the full text it wrote to stdout and stderr.
struct Result {
    int status;
    std::string out;
    std::string err;
};

std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

class CommandLine : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in the buffer itself, so the pattern string ends up holding the
    // new directory's name; each test gets a fresh, empty directory of its own.
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "bookc-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    // Removes the directory with everything the test and bookc left in it.
    void TearDown() override { fs::remove_all(dir_); }

    Result Run(const std::string& arguments) const
    {
        // The shell sends stdout and stderr into the files out and err in the test's directory, so
        // every run overwrites what the run before it captured.
        const std::string command =
            std::string(BOOKC_EXECUTABLE) + " " + arguments + " >" + (dir_ / "out").string() + " 2>" + (dir_ / "err").string();
        const int raw = std::system(command.c_str());
        // A crash yields -1 rather than a status, so it can never pass as the expected 0 or 1.
        return Result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir_ / "out"), Slurp(dir_ / "err")};
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

TEST_F(CommandLine, HelpAndUsageErrors)
{
    const Result help = Run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("bookc build SRC_DIR -o FILE"), std::string::npos);

    struct Case {
        const char* arguments;
        const char* message;
    };
    // Each bad command line must exit with 1 and name its fault on stderr.
    const Case cases[] = {
        {"", "no command given"},
        {"compile book", "unknown command 'compile'"},
        {"build book", "'build' needs -o FILE"},
        {"dump x.tvb", "'dump' needs -o DIR"},
        {"check", "'check' needs a book pack"},
        {"check a b", "unexpected argument 'b'"},
        {"check a -o b", "'check' takes no -o"},
        {"build --fast book -o x", "unknown option '--fast'"},
    };
    // A status that matches but a missing message still fails, and the message shows what stderr
    // actually held.
    for (const Case& c : cases) {
        const Result result = Run(c.arguments);
        EXPECT_EQ(result.status, 1) << c.arguments;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.arguments << ": " << result.err;
    }
}

TEST_F(CommandLine, BuildCheckDumpAndBuildAgain)
{
    const std::string pack = Path("book.tvb");
    // Build, check, dump, then build the dump again: an identical second pack shows that dumping
    // loses nothing the build needs.
    ASSERT_EQ(Run("build " + std::string(TAVREL_BOOK_SOURCE) + " -o " + pack).status, 0);
    const Result check = Run("check " + pack);
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_NE(check.out.find("37 resources, a valid book"), std::string::npos) << check.out;

    const Result dump = Run("dump " + pack + " -o " + Path("source"));
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_TRUE(fs::exists(Path("source/01.txt")));
    EXPECT_TRUE(fs::exists(Path("source/36.txt")));
    EXPECT_TRUE(fs::exists(Path("source/index.txt")));
    ASSERT_EQ(Run("build " + Path("source") + " -o " + Path("again.tvb")).status, 0);
    EXPECT_EQ(Slurp(Path("again.tvb")), Slurp(pack));
}

TEST_F(CommandLine, AFailedBuildLeavesTheOutputAlone)
{
    const fs::path source = dir_ / "source";
    // Two faults in one source: an unencodable Latin letter in lesson 5 and a missing lesson 17;
    // both must be reported by the same failed build.
    fs::copy(TAVREL_BOOK_SOURCE, source);
    {
        std::ofstream lesson(source / "05.txt", std::ios::app);
        lesson << "\nשלום Z\n";
    }
    fs::remove(source / "17.txt");
    const std::string pack = Path("book.tvb");
    {
        // A pack already at the output path, which the failed build must neither replace nor
        // truncate.
        std::ofstream old(pack);
        old << "the old pack";
    }
    const Result result = Run("build " + source.string() + " -o " + pack);
    EXPECT_EQ(result.status, 1);
    // The bad line is the file's last.
    const std::string lesson = Slurp(source / "05.txt");
    // The appended text ends with a newline, so the count of newlines is the bad line's number;
    // its column is 6, since "שלום Z" has four letters and a space before the Z.
    const std::string line = std::to_string(std::count(lesson.begin(), lesson.end(), '\n'));
    EXPECT_NE(result.err.find("05.txt:" + line + ":6: Latin letter 'Z'"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("17.txt: missing"), std::string::npos) << result.err;
    EXPECT_EQ(Slurp(pack), "the old pack");
    // No temporary file is left beside it.
    int files = 0;
    // Counts every entry in the test's directory, so a temporary file left by bookc would make the
    // count exceed the four expected.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++files;
    EXPECT_EQ(files, 4);  // source, book.tvb, out, err

    // A source directory that does not exist fails the same way and also leaves the old pack
    // untouched.
    EXPECT_EQ(Run("build " + Path("nowhere") + " -o " + pack).status, 1);
    EXPECT_EQ(Slurp(pack), "the old pack");
}

TEST_F(CommandLine, CheckRejectsADamagedPack)
{
    const std::string pack = Path("book.tvb");
    ASSERT_EQ(Run("build " + std::string(TAVREL_BOOK_SOURCE) + " -o " + pack).status, 0);
    std::string bytes = Slurp(pack);
    // The first resource's compressed length, one more than there is.
    const size_t first = 12 + 8;
    // Adding one to this byte makes the resource claim more data than the pack holds.
    bytes[first + 7] = static_cast<char>(bytes[first + 7] + 1);
    {
        std::ofstream out(Path("damaged.tvb"), std::ios::binary);
        out << bytes;
    }
    const Result damaged = Run("check " + Path("damaged.tvb"));
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.err.find("lesson 1 (resource 1001): "), std::string::npos) << damaged.err;

    {
        std::ofstream out(Path("short.tvb"), std::ios::binary);
        // The same bytes with the last one cut off.
        out << bytes.substr(0, bytes.size() - 1);
    }
    const Result truncated = Run("check " + Path("short.tvb"));
    EXPECT_EQ(truncated.status, 1);
    EXPECT_NE(truncated.err.find("runs past the end of the pack"), std::string::npos) << truncated.err;
    // Dump refuses the truncated pack and creates no output directory for it.
    EXPECT_EQ(Run("dump " + Path("short.tvb") + " -o " + Path("dumped")).status, 1);
    EXPECT_FALSE(fs::exists(Path("dumped")));
}

// A file larger than any pack is refused by its size, and one that never ends
// once it has given more than a pack can hold: neither is read to its end.
TEST_F(CommandLine, PacksLargerThanABookCanBeAreRefused)
{
    // Sparse files, which take no room on the disk.
    fs::create_directory(Path("source"));
    // Each file is created empty and then extended to 300 MiB, which is 314572800 bytes, far above
    // the 4194304 bytes (4 MiB) limit.
    for (const char* name : {"huge.tvb", "source/01.txt"}) {
        std::ofstream(Path(name), std::ios::binary).close();
        fs::resize_file(Path(name), 300u * 1024 * 1024);
    }
    struct Case {
        std::string arguments;
        std::string message;
    };
    // /dev/zero has no size to test, so it is refused once it has given more than the limit, while
    // the sparse files are refused by their size alone.
    const Case cases[] = {
        {"check /dev/zero", "/dev/zero: larger than the 4194304 bytes allowed"},
        {"dump /dev/zero -o " + Path("dumped"), "/dev/zero: larger than the 4194304 bytes allowed"},
        {"check " + Path("huge.tvb"), "huge.tvb: 314572800 bytes, larger than the 4194304 bytes allowed"},
        {"build " + Path("source") + " -o " + Path("built.tvb"), "01.txt: 314572800 bytes, larger than"},
    };
    for (const Case& c : cases) {
        const Result result = Run(c.arguments);
        EXPECT_EQ(result.status, 1) << c.arguments;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.arguments << ": " << result.err;
    }
    // Neither refusal may leave an output directory or pack behind.
    EXPECT_FALSE(fs::exists(Path("dumped")));
    EXPECT_FALSE(fs::exists(Path("built.tvb")));
}

}  // namespace
