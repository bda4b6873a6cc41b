// Installing book packs: a sound pack, every reason a pack is refused, the
// error text, packs from files, and seeded random packs that must be either
// refused or installed exactly as written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/runtime.h"
#include "program_for_tests.h"
#include "resources/book_pack.h"
#include "support/palmdoc_writer.h"

namespace {

// Appends the value low byte first, 4 bytes in all.
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// A pack written field by field, for packs MakeBookPack cannot make.
struct RawEntry {
    uint32_t id;
    // Written as given, even when it differs from bytes.size(), so a case can claim more data than
    // it holds.
    uint32_t length;
    std::vector<uint8_t> bytes;
};
// Layout: the 8 magic bytes, a 4-byte count, then for each entry its id, its length and its bytes.
// The header is 12 bytes and each entry header is 8. The count is written as passed, not taken
// from entries.size().
std::vector<uint8_t> RawPack(uint32_t count, const std::vector<RawEntry>& entries)
{
    std::vector<uint8_t> pack = {'T', 'V', 'R', 'L', 'B', 'O', 'O', 'K'};
    PutU32(pack, count);
    for (const RawEntry& e : entries) {
        PutU32(pack, e.id);
        PutU32(pack, e.length);
        pack.insert(pack.end(), e.bytes.begin(), e.bytes.end());
    }
    return pack;
}

uint32_t ReadU32(const std::vector<uint8_t>& bytes, size_t at)
{
    // The reverse of PutU32; the caller keeps at + 3 inside the vector.
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Copies the characters without a terminating zero.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Looks up the installed RT_RCDATA resource id; false when there is none.
bool FindBookResource(uint32_t id, std::vector<uint8_t>& bytes)
{
    HRSRC resource = FindResourceW(Platform_ModuleInstance(), MAKEINTRESOURCEW(id), RT_RCDATA);
    if (resource == nullptr) return false;
    // The size comes from SizeofResource, so an empty resource gives an empty vector.
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(Platform_ModuleInstance(), resource)));
    const DWORD size = SizeofResource(Platform_ModuleInstance(), resource);
    bytes.assign(data, data + size);
    return true;
}

void InstallOrFail(const std::vector<uint8_t>& pack)
{
    char error[256] = "";
    // The refusal message goes into the failure; the ASSERT returns only from this helper, so the
    // calling test keeps going.
    ASSERT_TRUE(Platform_InstallBookPack(pack.data(), pack.size(), error, sizeof error)) << error;
}

// Marks what is installed, so a test can see that a refused pack changed
// nothing.
const std::vector<uint8_t> MarkerPack = MakeBookPack({{4242, Bytes("marker")}});

void ExpectMarkerStillInstalled()
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(FindBookResource(4242, bytes));
    EXPECT_EQ(bytes, Bytes("marker"));
}

TEST(BookPack, InstallsEveryEntry)
{
    // The ids include 0, the top value 65535 and an empty entry 7; the map keeps them unique and
    // ordered.
    const std::map<uint32_t, std::vector<uint8_t>> resources = {
        {0, Bytes("zero")}, {1001, Bytes("lesson one")}, {32767, Bytes("index")}, {65535, Bytes("last")}, {7, {}}};
    InstallOrFail(MakeBookPack(resources));
    for (const auto& [id, expected] : resources) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(FindBookResource(id, bytes)) << id;
        EXPECT_EQ(bytes, expected) << id;
    }
    std::vector<uint8_t> bytes;
    // 1002 is not in the pack, so it must not be found.
    EXPECT_FALSE(FindBookResource(1002, bytes));
    // Book resources are raw data only.
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(1001), RT_BITMAP), nullptr);
}

TEST(BookPack, CopiesThePack)
{
    std::vector<uint8_t> pack = MakeBookPack({{1001, Bytes("original")}});
    InstallOrFail(pack);
    // Wiping and freeing the caller's buffer after the install shows that the install holds its
    // own copy.
    std::fill(pack.begin(), pack.end(), 0);
    pack.clear();
    pack.shrink_to_fit();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(FindBookResource(1001, bytes));
    EXPECT_EQ(bytes, Bytes("original"));
}

TEST(BookPack, ReplacesTheEarlierBookButKeepsItsBytesReadable)
{
    InstallOrFail(MakeBookPack({{1001, Bytes("first book")}, {1002, Bytes("only here")}}));
    HRSRC old = FindResourceW(nullptr, MAKEINTRESOURCEW(1002), RT_RCDATA);
    ASSERT_NE(old, nullptr);
    // This pointer is taken before the second install replaces the book.
    const auto* oldBytes = static_cast<const char*>(LockResource(LoadResource(nullptr, old)));

    InstallOrFail(MakeBookPack({{1001, Bytes("second book")}}));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(FindBookResource(1001, bytes));
    EXPECT_EQ(bytes, Bytes("second book"));
    // 1002 is gone, so a new book replaces the whole set rather than merging with it.
    EXPECT_FALSE(FindBookResource(1002, bytes));
    // What LoadResource handed out stays valid for the life of the program.
    EXPECT_EQ(std::string(oldBytes, 9), "only here");
    // 9 is the length of "only here".
    EXPECT_EQ(SizeofResource(nullptr, old), 9u);
}

TEST(BookPack, EmptyPackIsABookWithoutResources)
{
    InstallOrFail(MakeBookPack({{1001, Bytes("x")}}));
    // An empty map gives a pack whose count is 0; it is accepted and removes 1001.
    InstallOrFail(MakeBookPack({}));
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(FindBookResource(1001, bytes));
}

struct RefusalCase {
    const char* name;
    std::vector<uint8_t> pack;
    // A piece of the message that names the problem.
    const char* problem;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

std::vector<uint8_t> WithTrailingBytes()
{
    std::vector<uint8_t> pack = MakeBookPack({{1, Bytes("a")}});
    // Two zero bytes follow a complete pack.
    pack.push_back(0);
    pack.push_back(0);
    return pack;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> pack, size_t size)
{
    pack.resize(size);
    return pack;
}

// Entry numbers in messages count from 0. HeaderCutInTheCount keeps 11 of the 12 header bytes.
// WrongMagic has a full 12-byte header whose last magic letter differs. EntryRunsPastTheEnd keeps
// 12 + 8 + 5, one byte short of "abcdef". SecondEntryHeaderCut keeps the first entry's 8 + 5 = 13
// bytes, then 4 of the second header's 8. CountOneTooMany claims 3 entries but holds two of 8 + 20
// bytes each, so entry 2 has no header.
const RefusalCase RefusalCases[] = {
    {"Empty", {}, "truncated header"},
    {"MagicOnly", Bytes("TVRLBOOK"), "truncated header"},
    {"HeaderCutInTheCount", Cut(MakeBookPack({}), 11), "truncated header"},
    {"ShortAndWrongMagic", Bytes("TVRL"), "truncated header"},
    {"WrongMagic", Bytes("TVRLBOOX\0\0\0\0"), "wrong magic"},
    {"OtherFile", Bytes("PK\3\4 some archive, not a book"), "wrong magic"},
    {"EntryRunsPastTheEnd", Cut(MakeBookPack({{1, Bytes("abcdef")}}), 12 + 8 + 5), "runs past the end"},
    // The count fits the size, but the first entry leaves only 4 bytes.
    {"SecondEntryHeaderCut", Cut(RawPack(2, {{1, 5, Bytes("abcde")}, {2, 0, {}}}), 12 + 13 + 4),
     "entry 1: header runs past the end"},
    {"LengthPastTheEnd", RawPack(1, {{1, 0xFFFFFFFF, Bytes("abc")}}), "runs past the end"},
    {"TrailingBytes", WithTrailingBytes(), "trailing bytes"},
    {"IdAbove65535", RawPack(1, {{65536, 1, Bytes("a")}}), "above 65535"},
    {"DuplicateId", RawPack(2, {{5, 1, Bytes("a")}, {5, 1, Bytes("b")}}), "duplicate resource id 5"},
    {"CountTooLargeForTheSize", RawPack(0xFFFFFFFF, {{1, 1, Bytes("a")}}), "cannot fit"},
    {"CountOneTooMany", RawPack(3, {{1, 20, std::vector<uint8_t>(20, 1)}, {2, 20, std::vector<uint8_t>(20, 2)}}),
     "entry 2: header runs past the end"},
};

class RefusalTest : public ::testing::TestWithParam<RefusalCase> { };

TEST_P(RefusalTest, RefusesAndKeepsTheBook)
{
    const RefusalCase& c = GetParam();
    // Installing the marker first makes any change by the refused pack visible.
    InstallOrFail(MarkerPack);
    char error[256] = "";
    EXPECT_FALSE(Platform_InstallBookPack(c.pack.data(), c.pack.size(), error, sizeof error));
    EXPECT_NE(std::string(error), "");
    // The message must exist and contain the case's problem text.
    EXPECT_NE(std::string(error).find(c.problem), std::string::npos) << error;
    ExpectMarkerStillInstalled();
}

// Tests are named after each case's name, which uses only letters.
INSTANTIATE_TEST_SUITE_P(Cases, RefusalTest, ::testing::ValuesIn(RefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The magic is the program's: another program's packs start with its own,
// the reader's are refused there, and a program without a pack format
// takes none.
TEST(BookPack, TheMagicIsTheProgramsOwn)
{
    InstallOrFail(MarkerPack);
    std::vector<uint8_t> otherPack = MakeBookPack({{77, Bytes("other")}});
    // Only the first 8 bytes, the magic, are overwritten; the entries are left alone.
    std::copy_n("OTHERPAK", 8, otherPack.begin());
    const std::vector<uint8_t> readerPack = MakeBookPack({{77, Bytes("reader")}});
    struct Case {
        const PlatformProgram* program;
        const std::vector<uint8_t>* pack;
        const char* problem;  // null: installed
    };
    // The accepted case comes last: until then the marker must stay installed, and that case
    // replaces it.
    for (const Case& c : {Case{&platformtest::OtherNames, &readerPack, "not a OTHERPAK book pack"},
                          Case{&platformtest::BareNames, &readerPack, "reads no book packs"},
                          Case{&platformtest::BareNames, &otherPack, "reads no book packs"},
                          Case{&platformtest::OtherNames, &otherPack, nullptr}}) {
        platformtest::ProgramScope scope(*c.program);
        char error[256] = "";
        const bool installed = Platform_InstallBookPack(c.pack->data(), c.pack->size(), error, sizeof error);
        // The trace comes after the install but still labels every expectation below it.
        SCOPED_TRACE(std::string(c.program->name) + (c.pack == &readerPack ? " reader's pack" : " other pack"));
        if (c.problem) {
            EXPECT_FALSE(installed);
            EXPECT_NE(std::string(error).find(c.problem), std::string::npos) << error;
            ExpectMarkerStillInstalled();
        } else {
            EXPECT_TRUE(installed) << error;
            std::vector<uint8_t> bytes;
            EXPECT_TRUE(FindBookResource(77, bytes));
            EXPECT_EQ(bytes, Bytes("other"));
        }
    }
}

TEST(BookPack, ErrorTextIsCutToItsBufferAndOptional)
{
    const std::vector<uint8_t> bad = Bytes("not a book pack at all");
    char error[8];
    // Filled with 'x' and no zero byte, so a length of 7 shows the message was cut to the buffer
    // and terminated inside it.
    std::memset(error, 'x', sizeof error);
    EXPECT_FALSE(Platform_InstallBookPack(bad.data(), bad.size(), error, sizeof error));
    EXPECT_EQ(std::strlen(error), sizeof error - 1);
    // No buffer and a size of 0 is allowed and still refuses.
    EXPECT_FALSE(Platform_InstallBookPack(bad.data(), bad.size(), nullptr, 0));
    char untouched = 'u';
    // A size of 0 means the buffer must not be written, not even its first byte.
    EXPECT_FALSE(Platform_InstallBookPack(bad.data(), bad.size(), &untouched, 0));
    EXPECT_EQ(untouched, 'u');
    // Missing data with a nonzero size is refused, not read.
    EXPECT_FALSE(Platform_InstallBookPack(nullptr, 12, error, sizeof error));
}

class BookPackFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/tavrel-book-XXXXXX";
        // mkstemp creates the file; the descriptor is closed because Write reopens the file by its
        // path.
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        path = name;
    }
    void TearDown() override { std::remove(path.c_str()); }

    void Write(const std::vector<uint8_t>& bytes)
    {
        // "wb" truncates, so each Write replaces what the file held.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        ASSERT_EQ(std::fclose(file), 0);
    }

    std::string path;
};

TEST_F(BookPackFileTest, InstallsAPackFromAFile)
{
    Write(MakeBookPack({{1001, Bytes("from a file")}}));
    char error[256] = "";
    ASSERT_TRUE(Platform_InstallBookPackFile(path.c_str(), error, sizeof error)) << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(FindBookResource(1001, bytes));
    EXPECT_EQ(bytes, Bytes("from a file"));
}

// The installed book's identity: its file (resolved, none from memory) and a
// fingerprint of its bytes alone. The same bytes installed again become the
// book once more from the copy kept, not a new one.
TEST_F(BookPackFileTest, TheBookIsKnownByItsFileAndTheFingerprintOfItsBytes)
{
    const std::vector<uint8_t> first = MakeBookPack({{1001, Bytes("first")}});
    const std::vector<uint8_t> second = MakeBookPack({{1001, Bytes("second")}});
    InstallOrFail(first);
    // A pack installed from memory has no file.
    EXPECT_EQ(Platform_BookPackFile(), nullptr);
    const std::string firstPrint = Platform_BookPackFingerprint();
    // The fingerprint is 16 lowercase hex digits.
    EXPECT_EQ(firstPrint.size(), 16u);
    EXPECT_EQ(firstPrint.find_first_not_of("0123456789abcdef"), std::string::npos) << firstPrint;
    // This handle is kept so later installs can be checked against the same copy.
    HRSRC firstCopy = FindResourceW(nullptr, MAKEINTRESOURCEW(1001), RT_RCDATA);

    Write(first);
    const std::string link = path + ".link";
    // Installing through a symlink checks that the reported file is the target path, not the link.
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    char error[256] = "";
    ASSERT_TRUE(Platform_InstallBookPackFile(link.c_str(), error, sizeof error)) << error;
    ASSERT_NE(Platform_BookPackFile(), nullptr);
    EXPECT_EQ(std::string(Platform_BookPackFile()), path) << "the link resolved";
    EXPECT_EQ(Platform_BookPackFingerprint(), firstPrint) << "the same bytes wherever they come from";
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(1001), RT_RCDATA), firstCopy) << "the copy kept";

    InstallOrFail(second);
    EXPECT_NE(Platform_BookPackFingerprint(), firstPrint);
    // Different bytes give a different copy and a different fingerprint.
    EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(1001), RT_RCDATA), firstCopy);
    InstallOrFail(first);
    // Installing the first bytes from memory again clears the file and brings back the first copy,
    // which survived the replacement.
    EXPECT_EQ(Platform_BookPackFile(), nullptr);
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(1001), RT_RCDATA), firstCopy);
    // TearDown removes only path, so the link is removed here.
    std::remove(link.c_str());
}

// Checking a file says what installing it would say and installs nothing.
TEST_F(BookPackFileTest, CheckingAFileInstallsNothing)
{
    InstallOrFail(MarkerPack);
    Write(MakeBookPack({{1001, Bytes("checked")}}));
    char error[512] = "";
    EXPECT_TRUE(Platform_CheckBookPackFile(path.c_str(), error, sizeof error)) << error;
    // A complete header with the wrong magic and a count of 1.
    Write(Bytes("TVRLBOOX\1\0\0\0"));
    char installError[512] = "";
    EXPECT_FALSE(Platform_CheckBookPackFile(path.c_str(), error, sizeof error));
    EXPECT_FALSE(Platform_InstallBookPackFile(path.c_str(), installError, sizeof installError));
    // Checking and installing the same bad file must give the same message.
    EXPECT_STREQ(error, installError);
    ExpectMarkerStillInstalled();
}

TEST_F(BookPackFileTest, RefusalsNameTheFileAndTheProblem)
{
    InstallOrFail(MarkerPack);
    char error[512] = "";
    Write(Bytes("TVRLBOOX\1\0\0\0"));
    EXPECT_FALSE(Platform_InstallBookPackFile(path.c_str(), error, sizeof error));
    EXPECT_NE(std::string(error).find(path), std::string::npos) << error;
    EXPECT_NE(std::string(error).find("wrong magic"), std::string::npos) << error;

    const std::string missing = path + ".missing";
    EXPECT_FALSE(Platform_InstallBookPackFile(missing.c_str(), error, sizeof error));
    EXPECT_NE(std::string(error).find(missing), std::string::npos) << error;

    // A directory is refused, and the message names it.
    EXPECT_FALSE(Platform_InstallBookPackFile("/", error, sizeof error));
    EXPECT_NE(std::string(error).find("/"), std::string::npos) << error;

    // A null path is refused with a message.
    EXPECT_FALSE(Platform_InstallBookPackFile(nullptr, error, sizeof error));
    EXPECT_NE(std::string(error), "");
    ExpectMarkerStillInstalled();
}

// Files larger than any pack, and files that never end, are refused by their
// size or after the first bytes past the limit; nothing waits for their end.
TEST_F(BookPackFileTest, FilesLargerThanAPackAreRefusedWithoutReadingThemWhole)
{
    InstallOrFail(MarkerPack);
    const size_t limit = platform::resources::MaxBookPackSize;
    struct Case {
        std::string file;
        off_t sparseSize;  // the test file is made this large first; -1: file used as it is
        std::string message;
    };
    // /dev/zero never ends, so its size is unknown and the message says only "more than" the
    // limit. 300 × 1024 × 1024 = 314572800 bytes is well past the limit. limit + 1 is just one
    // byte over.
    const Case cases[] = {
        {"/dev/zero", -1, "more than " + std::to_string(limit) + " bytes, more than a book pack can hold"},
        {path, 300L * 1024 * 1024, "314572800 bytes, more than a book pack can hold"},
        {path, static_cast<off_t>(limit) + 1, std::to_string(limit + 1) + " bytes, more than"},
    };
    for (const Case& c : cases) {
        if (c.sparseSize >= 0) {
            // truncate gives the file its size without writing data.
            ASSERT_EQ(truncate(c.file.c_str(), c.sparseSize), 0);
        }
        char error[512] = "";
        EXPECT_FALSE(Platform_InstallBookPackFile(c.file.c_str(), error, sizeof error)) << c.file;
        EXPECT_NE(std::string(error).find(c.file), std::string::npos) << error;
        EXPECT_NE(std::string(error).find(c.message), std::string::npos) << error;
    }
    ExpectMarkerStillInstalled();

    // The same limit holds for a pack handed over in memory.
    std::vector<uint8_t> big = MakeBookPack({{1001, std::vector<uint8_t>(limit, 'a')}});
    char error[512] = "";
    EXPECT_FALSE(Platform_InstallBookPack(big.data(), big.size(), error, sizeof error));
    EXPECT_NE(std::string(error).find("more than a book pack can hold"), std::string::npos) << error;
    ExpectMarkerStillInstalled();
}

// Every random pack must be refused with a message, leaving the book as it
// was, or be installed with exactly the entries it holds.
TEST(BookPack, RandomPacksAreRefusedOrInstalledExactly)
{
    // The fixed seed gives the same 3000 packs on every run, so a failing round can be reproduced.
    std::mt19937 random(777);
    int installed = 0;
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::map<uint32_t, std::vector<uint8_t>> resources;
        // Up to 4 entries of 0 to 19 bytes, with ids below 70000 so some exceed 65535. The map
        // merges repeated ids, so MakeBookPack never sees a duplicate.
        for (unsigned n = random() % 5; n > 0; --n)
            resources[random() % 70000] = std::vector<uint8_t>(random() % 20, static_cast<uint8_t>(n));
        std::vector<uint8_t> pack = MakeBookPack(resources);
        // Up to 3 edits: overwrite a byte, flip one bit, cut the pack at a position, or insert a
        // byte. A cut can empty the pack, which ends the edits.
        for (unsigned edits = random() % 4; edits > 0 && !pack.empty(); --edits) {
            const size_t at = random() % pack.size();
            switch (random() % 4) {
            case 0: pack[at] = static_cast<uint8_t>(random()); break;
            case 1: pack[at] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
            case 2: pack.resize(at); break;
            default: pack.insert(pack.begin() + static_cast<long>(at), static_cast<uint8_t>(random())); break;
            }
        }
        // Reinstalled every round, because the previous round may have replaced it.
        InstallOrFail(MarkerPack);
        // An exact-size copy so that a read past the pack is caught.
        const std::vector<uint8_t> exact = pack;
        char error[256] = "";
        if (!Platform_InstallBookPack(exact.data(), exact.size(), error, sizeof error)) {
            ++refused;
            EXPECT_NE(std::string(error), "") << "round " << round;
            ExpectMarkerStillInstalled();
        } else {
            ++installed;
            // Walk the pack as written; it must be sound and match the table.
            ASSERT_GE(pack.size(), 12u) << "round " << round;
            const uint32_t count = ReadU32(pack, 8);
            size_t at = 12;
            for (uint32_t i = 0; i < count; ++i) {
                ASSERT_LE(at + 8, pack.size()) << "round " << round;
                const uint32_t id = ReadU32(pack, at);
                const uint32_t length = ReadU32(pack, at + 4);
                at += 8;
                ASSERT_LE(id, 65535u) << "round " << round;
                // Written as pack.size() - at, which cannot overflow where at + length could.
                ASSERT_LE(length, pack.size() - at) << "round " << round;
                std::vector<uint8_t> bytes;
                ASSERT_TRUE(FindBookResource(id, bytes)) << "round " << round;
                const auto first = pack.begin() + static_cast<long>(at);
                EXPECT_EQ(bytes, std::vector<uint8_t>(first, first + length)) << "round " << round;
                at += length;
            }
            // The entries must use up the pack exactly; trailing bytes should have been refused.
            EXPECT_EQ(at, pack.size()) << "round " << round;
        }
        // The test stops at the first failing round instead of repeating failures for thousands of
        // rounds.
        if (HasFailure()) break;
    }
    // Both outcomes must have been exercised for the test to mean anything.
    EXPECT_GT(installed, 100);
    EXPECT_GT(refused, 100);
}

}  // namespace
