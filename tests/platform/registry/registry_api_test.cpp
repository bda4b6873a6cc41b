// The Reg* functions against a real file in a temporary folder: what is
// stored comes back byte for byte, names ignore case, handles and access are
// checked, writes survive other processes and fail cleanly.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "program_for_tests.h"
#include "registry/registry_file.h"
#include "registry/registry_path.h"
#include "registry_test_support.h"

using namespace registry_test;
using platform::registry::ParseRegistryText;

namespace {

// The program's own key. Its section header is what the file must show for values stored under it.
constexpr const char16_t* kAppKey = u"Software\\Quillmark\\Tavrel (Selvandor)";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The search restarts one character past each match, so overlapping matches are counted. Tests use
// it to prove a name appears only once in the file.
std::size_t countOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// ---- Round trips ----------------------------------------------------------

struct RoundTripCase {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> data;
    // Null when the value is too long to spell out; such a value is checked only by its round
    // trip.
    const char* line;  // how the value must appear in the file
};

// Every case is written, then the file's header, each expected line and the parser's verdict are
// checked. After a reload every value must come back with the same type and bytes.
TEST_F(RegistryTest, EveryTypeSurvivesTheFileExactly)
{
    std::vector<BYTE> big(70000);
    // i * 7 wraps modulo 256, which gives 70000 bytes of varied content and no single repeated
    // byte.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<BYTE>(i * 7);
    // The expected lines show the format's choices. A REG_SZ is written as a quoted string only
    // when it is whole UTF-16 text ending in one zero, with no line break, embedded zero or lone
    // surrogate; otherwise it is written as hex(1). A REG_DWORD is written as dword: only when it
    // is exactly four bytes. Expand and multi strings always use hex(2) and hex(7). Other types
    // use hex(n) with n in lower-case hex without padding, so type 11 becomes hex(b). The empty
    // name is @, while a value named "@" stays quoted.
    const std::vector<RoundTripCase> cases = {
        {u"FontName", REG_SZ, sz(u"DejaVu Sans"), "\"FontName\"=\"DejaVu Sans\"\n"},
        {u"Escapes", REG_SZ, sz(u"say \"hi\" in C:\\dir\\"), "\"Escapes\"=\"say \\\"hi\\\" in C:\\\\dir\\\\\"\n"},
        {u"Unicode", REG_SZ, sz(u"Ünïcode שלום 𝄞"), "\"Unicode\"=\"Ünïcode שלום 𝄞\"\n"},
        {u"EmptyText", REG_SZ, sz(u""), "\"EmptyText\"=\"\"\n"},
        {u"OddLength", REG_SZ, {0x61, 0x00, 0x62}, "\"OddLength\"=hex(1):61,00,62\n"},
        {u"EmbeddedZero", REG_SZ, sz(std::u16string_view(u"a\0b", 3)), "\"EmbeddedZero\"=hex(1):61,00,00,00,62,00,00,00\n"},
        {u"NoTerminator", REG_SZ, {0x61, 0x00, 0x62, 0x00}, "\"NoTerminator\"=hex(1):61,00,62,00\n"},
        {u"LoneSurrogate", REG_SZ, {0x00, 0xD8, 0x41, 0x00, 0x00, 0x00}, "\"LoneSurrogate\"=hex(1):00,d8,41,00,00,00\n"},
        {u"LineBreak", REG_SZ, sz(u"a\nb"), "\"LineBreak\"=hex(1):61,00,0a,00,62,00,00,00\n"},
        {u"NoText", REG_SZ, {}, "\"NoText\"=hex(1):\n"},
        {u"Flags", REG_DWORD, dword(0xD1140040), "\"Flags\"=dword:d1140040\n"},
        {u"Small", REG_DWORD, dword(1), "\"Small\"=dword:00000001\n"},
        {u"ShortDword", REG_DWORD, {1, 2, 3}, "\"ShortDword\"=hex(4):01,02,03\n"},
        {u"LongDword", REG_DWORD, {1, 2, 3, 4, 5}, "\"LongDword\"=hex(4):01,02,03,04,05\n"},
        {u"Bookmarks", REG_BINARY, {3, 0, 5, 0, 0, 0}, "\"Bookmarks\"=hex:03,00,05,00,00,00\n"},
        {u"EmptyBinary", REG_BINARY, {}, "\"EmptyBinary\"=hex:\n"},
        {u"Big", REG_BINARY, big, nullptr},
        {u"Expand", REG_EXPAND_SZ, sz(u"%HOME%"), "\"Expand\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,00,00\n"},
        {u"Multi", REG_MULTI_SZ, sz(std::u16string_view(u"a\0b\0", 4)), "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\n"},
        {u"Qword", 11, {1, 2, 3, 4, 5, 6, 7, 8}, "\"Qword\"=hex(b):01,02,03,04,05,06,07,08\n"},
        {u"Nothing", REG_NONE, {}, "\"Nothing\"=hex(0):\n"},
        {u"Custom", 0x12345678, {0xFF}, "\"Custom\"=hex(12345678):ff\n"},
        {u"", REG_SZ, sz(u"default"), "@=\"default\"\n"},
        {u"@", REG_SZ, sz(u"at"), "\"@\"=\"at\"\n"},
    };
    HKEY key = create(kAppKey);
    for (const auto& c : cases) ASSERT_EQ(set(key, c.name, c.type, c.data), ERROR_SUCCESS);

    const std::string text = readFile(path_);
    // The header line, a blank line, and then the app key's section head the file.
    EXPECT_TRUE(text.starts_with(
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quillmark\\Tavrel (Selvandor)]\n"))
        << text.substr(0, 200);
    // The writer's own output must parse back without being judged damaged.
    EXPECT_FALSE(ParseRegistryText(text).damaged);
    for (const auto& c : cases) {
        if (c.line) {
            EXPECT_TRUE(contains(text, c.line)) << c.line;
        }
    }

    reload();
    for (const auto& c : cases) {
        const auto stored = query(key, c.name);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(*stored, (Stored{c.type, c.data})) << std::string(c.line ? c.line : "big value");
    }
    // No .bad copy was made, so nothing that was written was taken for damage when it was read
    // again.
    EXPECT_FALSE(fileExists(path_ + ".bad"));
}

// Setting a name that exists, here with a new type, replaces the whole value and leaves the others
// alone. countOf proves that only one "Lesson" line remains.
TEST_F(RegistryTest, RewritingAValueReplacesItAndKeepsOthers)
{
    HKEY key = create(kAppKey);
    ASSERT_EQ(set(key, u"Lesson", REG_DWORD, dword(5)), ERROR_SUCCESS);
    ASSERT_EQ(set(key, u"Flags", REG_DWORD, dword(7)), ERROR_SUCCESS);
    ASSERT_EQ(set(key, u"Lesson", REG_SZ, sz(u"12")), ERROR_SUCCESS);
    reload();
    EXPECT_EQ(query(key, u"Lesson"), (Stored{REG_SZ, sz(u"12")}));
    EXPECT_EQ(query(key, u"Flags"), (Stored{REG_DWORD, dword(7)}));
    EXPECT_EQ(countOf(readFile(path_), "\"Lesson\""), 1u);
}

// ---- Values waiting in an open key ----------------------------------------

TEST_F(RegistryTest, ValuesSetThroughAnOpenKeyReachTheFileTogetherWhenItIsClosed)
{
    HKEY first = create(kAppKey);
    ASSERT_EQ(set(first, u"Lesson", REG_DWORD, dword(1)), ERROR_SUCCESS);
    // before is the file as it stood before the open handle sets anything; every later comparison
    // measures against it.
    const std::string before = readFile(path_);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kAppKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"Lesson", 0, REG_DWORD, dword(2).data(), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"Flags", 0, REG_DWORD, dword(7).data(), 4), ERROR_SUCCESS);
    const std::vector<BYTE> marks = {3, 0, 5, 0, 0, 0};
    ASSERT_EQ(RegSetValueExW(key, u"Bookmarks", 0, REG_BINARY, marks.data(), 6), ERROR_SUCCESS);
    // "lesson" matches "Lesson" regardless of case, so this overwrites it with 3 instead of adding
    // a fourth value.
    ASSERT_EQ(RegSetValueExW(key, u"lesson", 0, REG_DWORD, dword(3).data(), 4), ERROR_SUCCESS);
    EXPECT_EQ(readFile(path_), before) << "nothing is written while the key is open";

    // The process reads them at once, through this handle and any other.
    EXPECT_EQ(query(key, u"Lesson"), (Stored{REG_DWORD, dword(3)}));
    // A different handle, with the name in different case, already sees the waiting value, so
    // waiting values are shared by the whole process rather than held per handle.
    EXPECT_EQ(query(first, u"FLAGS"), (Stored{REG_DWORD, dword(7)}));
    HKEY reader = nullptr;
    // The path spelled in other case opens the same key.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\quillmark\\TAVREL (Selvandor)", 0, KEY_READ, &reader), ERROR_SUCCESS);
    EXPECT_EQ(query(reader, u"Bookmarks"), (Stored{REG_BINARY, marks}));
    // Closing another handle of the key writes nothing of this one's.
    EXPECT_EQ(RegCloseKey(reader), ERROR_SUCCESS);
    // The file is still unchanged: only closing the handle that set the values writes them.
    EXPECT_EQ(readFile(path_), before);

    // Closing the writing handle puts all three waiting values into the file in one write.
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    const std::string after = readFile(path_);
    EXPECT_TRUE(contains(after, "\"Lesson\"=dword:00000003")) << after;
    EXPECT_TRUE(contains(after, "\"Flags\"=dword:00000007")) << after;
    EXPECT_TRUE(contains(after, "\"Bookmarks\"=hex:03,00,05,00,00,00")) << after;
    // The value set as "lesson" is written under the spelling "Lesson", which it had before.
    EXPECT_EQ(countOf(after, "\"Lesson\""), 1u) << "the name keeps the case first written";
    reload();
    EXPECT_EQ(query(first, u"Lesson"), (Stored{REG_DWORD, dword(3)}));
}

TEST_F(RegistryTest, FlushWritesWhatWaitsAndKeepsTheKeyOpen)
{
    HKEY key = create(kAppKey);
    ASSERT_EQ(RegSetValueExW(key, u"Lesson", 0, REG_DWORD, dword(4).data(), 4), ERROR_SUCCESS);
    // The bare RegSetValueExW leaves the value waiting, so the file does not have it yet.
    EXPECT_FALSE(contains(readFile(path_), "Lesson"));
    ASSERT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    EXPECT_TRUE(contains(readFile(path_), "\"Lesson\"=dword:00000004"));
    // Nothing waits: a second flush writes nothing.
    const std::string once = readFile(path_);
    // The inode is taken before the second flush. An unchanged inode after it shows the file was
    // not replaced by a new one, so nothing was written.
    const struct stat before = [&] {
        struct stat st { };
        ::stat(path_.c_str(), &st);
        return st;
    }();
    ASSERT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    struct stat again { };
    ::stat(path_.c_str(), &again);
    EXPECT_EQ(again.st_ino, before.st_ino) << "the file was not replaced";
    // The handle is still good for more.
    ASSERT_EQ(RegSetValueExW(key, u"Flags", 0, REG_DWORD, dword(5).data(), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    EXPECT_TRUE(contains(readFile(path_), "\"Flags\"=dword:00000005"));
    // Flushing the root handle succeeds, while a number that is no handle is refused.
    EXPECT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    HKEY notAKey = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x1234));
    EXPECT_EQ(RegFlushKey(notAKey), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, AFailedCloseReportsTheErrorDropsWhatWaitedAndStillClosesTheKey)
{
    HKEY first = create(kAppKey);
    ASSERT_EQ(set(first, u"Lesson", REG_DWORD, dword(1)), ERROR_SUCCESS);
    const std::string before = readFile(path_);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kAppKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"Lesson", 0, REG_DWORD, dword(2).data(), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"Flags", 0, REG_DWORD, dword(3).data(), 4), ERROR_SUCCESS);

    // A folder where the lock file belongs makes every write fail.
    const std::string lock = path_ + ".lock";
    // The lock file exists from the earlier write, which is why removing it must succeed. A folder
    // in its place makes the lock fail, and the failure is reported as ERROR_ACCESS_DENIED.
    ASSERT_TRUE(std::filesystem::remove(lock));
    ASSERT_TRUE(std::filesystem::create_directory(lock));
    EXPECT_EQ(RegCloseKey(key), ERROR_ACCESS_DENIED);
    // The failed close still released the handle, so closing it again finds no such handle.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE) << "closed all the same";
    // The waiting values were dropped, not kept for later: Lesson is still 1, Flags was never
    // stored, and the file did not change.
    EXPECT_EQ(query(first, u"Lesson"), (Stored{REG_DWORD, dword(1)}));
    EXPECT_FALSE(query(first, u"Flags").has_value());
    EXPECT_EQ(readFile(path_), before);
}

// ---- Names ---------------------------------------------------------------

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheCaseFirstWritten)
{
    HKEY key = create(kAppKey);
    ASSERT_EQ(set(key, u"FontName", REG_SZ, sz(u"first")), ERROR_SUCCESS);
    // FONTNAME matches FontName regardless of case, so it replaces that value but keeps the name
    // as first written.
    ASSERT_EQ(set(key, u"FONTNAME", REG_SZ, sz(u"second")), ERROR_SUCCESS);
    // Names outside ASCII show that case is folded beyond A to Z: Ärger is found as äRGER and
    // ПРИВЕТ as привет.
    ASSERT_EQ(set(key, u"Ärger", REG_DWORD, dword(1)), ERROR_SUCCESS);
    ASSERT_EQ(set(key, u"ПРИВЕТ", REG_DWORD, dword(2)), ERROR_SUCCESS);

    // The shared key of the program is spelled in lower case.
    HKEY shared = nullptr;
    DWORD disposition = 0;
    // Software\Quillmark already exists as a parent of the app key, so this lower- and upper-case
    // spelling opens it and reports REG_OPENED_EXISTING_KEY.
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, u"software\\QUILLMARK", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &shared, &disposition),
        ERROR_SUCCESS);
    keep(shared);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));

    reload();
    HKEY other = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\quillmark\\tAVREL (sELVANDOR)", 0, KEY_READ, &other), ERROR_SUCCESS);
    keep(other);
    EXPECT_EQ(query(other, u"fontname"), (Stored{REG_SZ, sz(u"second")}));
    EXPECT_EQ(query(other, u"äRGER"), (Stored{REG_DWORD, dword(1)}));
    EXPECT_EQ(query(other, u"привет"), (Stored{REG_DWORD, dword(2)}));
    // A longer name is not a case variant, so nothing is found.
    EXPECT_FALSE(query(other, u"FontNames").has_value());

    const std::string text = readFile(path_);
    // The file holds one section for the key, the value under its first spelling, and none of the
    // spellings used only for opening.
    EXPECT_EQ(countOf(text, "[HKEY_CURRENT_USER\\Software\\Quillmark\\Tavrel (Selvandor)]"), 1u) << text;
    EXPECT_TRUE(contains(text, "\"FontName\"=\"second\"")) << text;
    EXPECT_FALSE(contains(text, "FONTNAME")) << text;
    EXPECT_TRUE(contains(text, "\"Ärger\"=dword:00000001")) << text;
    EXPECT_FALSE(contains(text, "software")) << text;
}

TEST_F(RegistryTest, ValueNamesTheFileCannotHoldAreRefused)
{
    HKEY key = create(kAppKey);
    // A high surrogate with no low one after it cannot be written as text.
    const char16_t loneSurrogate[] = {u'a', 0xD800, 0};
    // A line break in a name is refused, as the file puts one entry on each line. A refused name
    // stores nothing.
    EXPECT_EQ(set(key, u"two\nlines", REG_DWORD, dword(1)), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(set(key, loneSurrogate, REG_DWORD, dword(1)), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(query(key, u"two\nlines").has_value());
    // Quotes and backslashes are fine: they are escaped.
    ASSERT_EQ(set(key, u"a \"quoted\\name\"", REG_DWORD, dword(3)), ERROR_SUCCESS);
    reload();
    // Escaped names round-trip through the file and still match regardless of case.
    EXPECT_EQ(query(key, u"A \"QUOTED\\NAME\""), (Stored{REG_DWORD, dword(3)}));
}

// ---- Keys ----------------------------------------------------------------

TEST_F(RegistryTest, CreateMakesParentsAndReportsDisposition)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    // All three levels are missing, so the disposition is REG_CREATED_NEW_KEY even though parents
    // were made too.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"A\\B\\C", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    keep(key);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));

    struct Case {
        const char16_t* path;
        DWORD disposition;
    };
    // A and a\b exist as parents of A\B\C and report REG_OPENED_EXISTING_KEY; A\B\D and Empty are
    // new.
    for (const Case& c :
         {Case{u"A", REG_OPENED_EXISTING_KEY}, Case{u"a\\b", REG_OPENED_EXISTING_KEY}, Case{u"A\\B\\C", REG_OPENED_EXISTING_KEY},
          Case{u"A\\B\\D", REG_CREATED_NEW_KEY}, Case{u"Empty", REG_CREATED_NEW_KEY}}) {
        HKEY h = nullptr;
        disposition = 0;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, c.path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, &disposition),
                  ERROR_SUCCESS);
        keep(h);
        EXPECT_EQ(disposition, c.disposition) << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
    }

    // Empty keys are sections alone; the parents that only hold them are not written.
    const std::string text = readFile(path_);
    // A key with no values and no subkeys is written as a section head followed by a blank line.
    // A, which holds only subkeys, gets no section.
    EXPECT_TRUE(contains(text, "\n[HKEY_CURRENT_USER\\A\\B\\C]\n\n")) << text;
    EXPECT_TRUE(contains(text, "\n[HKEY_CURRENT_USER\\Empty]\n\n")) << text;
    EXPECT_FALSE(contains(text, "[HKEY_CURRENT_USER\\A]")) << text;

    reload();
    // After the reload, A and A\B still open, as keys named only as parents of sections. The last
    // path shows that leading, doubled and trailing backslashes are ignored.
    for (const char16_t* path : {u"A", u"A\\B", u"A\\B\\C", u"A\\B\\D", u"Empty", u"\\A\\\\B\\"}) {
        HKEY h = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &h), ERROR_SUCCESS);
        keep(h);
    }
}

TEST_F(RegistryTest, SubkeysAreRelativeToAnOpenHandle)
{
    create(u"Software\\Quillmark");
    HKEY parent = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &parent), ERROR_SUCCESS);
    keep(parent);
    HKEY child = nullptr;
    // The subkey path is taken relative to the open Software handle, so this reaches the app key.
    ASSERT_EQ(RegCreateKeyExW(parent, u"Quillmark\\Tavrel (Selvandor)", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
              ERROR_SUCCESS);
    keep(child);
    ASSERT_EQ(set(child, u"Lesson", REG_DWORD, dword(9)), ERROR_SUCCESS);

    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kAppKey, 0, KEY_READ, &again), ERROR_SUCCESS);
    keep(again);
    EXPECT_EQ(query(again, u"Lesson"), (Stored{REG_DWORD, dword(9)}));

    // No subkey: a second handle to the same key.
    HKEY same = nullptr;
    // A null subkey gives a new handle to the same key rather than returning the same handle.
    ASSERT_EQ(RegOpenKeyExW(child, nullptr, 0, KEY_READ, &same), ERROR_SUCCESS);
    keep(same);
    EXPECT_NE(same, child);
    EXPECT_EQ(query(same, u"Lesson"), (Stored{REG_DWORD, dword(9)}));
}

TEST_F(RegistryTest, MissingKeysAndFilesAreNotErrorsOfTheFile)
{
    // key starts as a junk value to show that a failed open sets it to null.
    HKEY key = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x1234));
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kAppKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    EXPECT_FALSE(query(HKEY_CURRENT_USER, u"Anything").has_value());
    // Reading never creates the file.
    EXPECT_FALSE(fileExists(path_));

    create(u"Software");
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Missing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // A name too long to be stored cannot exist.
    const std::u16string longName(300, u'x');
    // A 300-character name cannot be stored. Opening it says not found, while creating it is
    // refused as a bad parameter.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, longName.c_str(), 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, longName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, TheRootKeyHoldsValuesToo)
{
    ASSERT_EQ(set(HKEY_CURRENT_USER, u"AtRoot", REG_DWORD, dword(4)), ERROR_SUCCESS);
    // Values of the root go into a section named just [HKEY_CURRENT_USER].
    EXPECT_TRUE(contains(readFile(path_), "\n[HKEY_CURRENT_USER]\n\"AtRoot\"=dword:00000004\n")) << readFile(path_);
    reload();
    EXPECT_EQ(query(HKEY_CURRENT_USER, u"atroot"), (Stored{REG_DWORD, dword(4)}));
    // Closing the root handle is accepted, as it is for an opened key.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

TEST_F(RegistryTest, OtherRootsDoNotExist)
{
    // Only HKEY_CURRENT_USER is backed by the file. Reads under the other roots find nothing, and
    // writes are denied.
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT}) {
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExW(root, u"Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(RegCreateKeyExW(root, u"Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_ACCESS_DENIED);
        EXPECT_EQ(key, nullptr);
        EXPECT_EQ(set(root, u"Value", REG_DWORD, dword(1)), ERROR_ACCESS_DENIED);
        DWORD size = 0;
        EXPECT_EQ(RegQueryValueExW(root, u"Value", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    }
    // None of these calls created the file.
    EXPECT_FALSE(fileExists(path_));
}

TEST_F(RegistryTest, NullResultPointersAreRefused)
{
    // Both calls are refused before any key is looked up, and the file is not created.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, nullptr, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(fileExists(path_));
}

// ---- Handles -------------------------------------------------------------

TEST_F(RegistryTest, BadHandlesAreRefusedWithoutBeingTouched)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kAppKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(set(key, u"Lesson", REG_DWORD, dword(1)), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    int notAKey = 0;
    // The four bad handles are a closed key, null, a pointer to a plain int, and an arbitrary
    // number. Each is refused by every call.
    const HKEY bad[] = {key, nullptr, reinterpret_cast<HKEY>(&notAKey),
                        reinterpret_cast<HKEY>(static_cast<uintptr_t>(0xDEADBEEF))};
    for (HKEY handle : bad) {
        HKEY result = nullptr;
        DWORD size = 0;
        EXPECT_EQ(RegQueryValueExW(handle, u"Lesson", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
        EXPECT_EQ(set(handle, u"Lesson", REG_DWORD, dword(2)), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegOpenKeyExW(handle, u"Sub", 0, KEY_READ, &result), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegCreateKeyExW(handle, u"Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &result, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(RegCloseKey(handle), ERROR_INVALID_HANDLE);
    }
    // The int behind the fake handle is still zero, so a bad handle is never written through.
    EXPECT_EQ(notAKey, 0);

    HKEY reopened = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kAppKey, 0, KEY_READ, &reopened), ERROR_SUCCESS);
    // The value stays 1: the set through the closed handle did not reach the key.
    EXPECT_EQ(query(reopened, u"Lesson"), (Stored{REG_DWORD, dword(1)}));
    EXPECT_EQ(RegCloseKey(reopened), ERROR_SUCCESS);
}

// ---- Access --------------------------------------------------------------

TEST_F(RegistryTest, SettingNeedsTheSetValueRight)
{
    create(kAppKey);
    struct Case {
        REGSAM access;
        LONG expected;
    };
    // Setting needs the KEY_SET_VALUE bit, which KEY_WRITE and KEY_ALL_ACCESS include and KEY_READ
    // lacks. Access 0 still opens the key but cannot set values.
    const Case cases[] = {
        {KEY_READ, ERROR_ACCESS_DENIED},
        {KEY_QUERY_VALUE, ERROR_ACCESS_DENIED},
        {0, ERROR_ACCESS_DENIED},
        {KEY_SET_VALUE, ERROR_SUCCESS},
        {KEY_WRITE, ERROR_SUCCESS},
        {KEY_ALL_ACCESS, ERROR_SUCCESS},
        {KEY_READ | KEY_WRITE, ERROR_SUCCESS},
    };
    DWORD n = 0;
    for (const Case& c : cases) {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kAppKey, 0, c.access, &key), ERROR_SUCCESS);
        keep(key);
        // Each case uses its own name, ValueA, ValueB and so on. n++ makes case k store the value
        // k + 1, so a refused case cannot be hidden by an earlier one.
        const std::u16string name = u"Value" + std::u16string(1, static_cast<char16_t>(u'A' + n++));
        EXPECT_EQ(set(key, name.c_str(), REG_DWORD, dword(n)), c.expected) << "access " << std::hex << c.access;
        // A refused set leaves nothing behind to query.
        EXPECT_EQ(query(key, name.c_str()).has_value(), c.expected == ERROR_SUCCESS);
    }
    // The access given to create counts the same way.
    HKEY readOnly = create(kAppKey, KEY_READ);
    EXPECT_EQ(set(readOnly, u"Refused", REG_DWORD, dword(1)), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(contains(readFile(path_), "Refused"));
}

// ---- Query sizes ---------------------------------------------------------

TEST_F(RegistryTest, QueryReportsSizesAndShortBuffers)
{
    HKEY key = create(kAppKey);
    // Five characters plus the terminator are six UTF-16 units, which is 12 bytes.
    const std::vector<BYTE> hello = sz(u"hello");  // 12 bytes
    ASSERT_EQ(set(key, u"Text", REG_SZ, hello), ERROR_SUCCESS);
    ASSERT_EQ(set(key, u"Empty", REG_BINARY, {}), ERROR_SUCCESS);

    struct Case {
        const char16_t* name;
        bool withBuffer;
        DWORD capacity;
        LONG expected;
        DWORD expectedSize;
    };
    // Without a buffer the size is reported whatever the capacity. With a buffer, capacities 0 and
    // 11 give ERROR_MORE_DATA and the needed 12, while 12 and 64 succeed. An empty value fits any
    // capacity.
    const Case cases[] = {
        {u"Text", false, 0, ERROR_SUCCESS, 12},   {u"Text", true, 0, ERROR_MORE_DATA, 12},
        {u"Text", true, 11, ERROR_MORE_DATA, 12}, {u"Text", true, 12, ERROR_SUCCESS, 12},
        {u"Text", true, 64, ERROR_SUCCESS, 12},   {u"Empty", true, 0, ERROR_SUCCESS, 0},
        {u"Empty", false, 99, ERROR_SUCCESS, 0},
    };
    for (const Case& c : cases) {
        // The 0xEE fill shows that a successful read writes exactly 12 bytes, with byte 12 left
        // untouched.
        std::vector<BYTE> buffer(64, 0xEE);
        DWORD type = 0;
        DWORD size = c.capacity;
        EXPECT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, c.withBuffer ? buffer.data() : nullptr, &size), c.expected);
        EXPECT_EQ(size, c.expectedSize);
        // The type is reported even when the data does not fit.
        EXPECT_NE(type, 0u);
        if (c.withBuffer && c.expected == ERROR_SUCCESS && c.expectedSize == 12) {
            EXPECT_TRUE(std::equal(hello.begin(), hello.end(), buffer.begin()));
            EXPECT_EQ(buffer[12], 0xEE);
        }
    }

    BYTE buffer[16];
    DWORD type = 0;
    // A buffer without a size is refused. Asking only for the type, with neither buffer nor size,
    // succeeds.
    EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, &type, buffer, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    DWORD size = 77;
    EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, &type, buffer, &size), ERROR_FILE_NOT_FOUND);
    // Null data is refused when the size is nonzero. With size zero it stores an empty value.
    EXPECT_EQ(RegSetValueExW(key, u"NullData", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExW(key, u"NullEmpty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    EXPECT_EQ(query(key, u"NullEmpty"), (Stored{REG_BINARY, {}}));
}

// ---- The file on disk ------------------------------------------------------

TEST_F(RegistryTest, ReadsAHandWrittenFile)
{
    // The hand-written file uses a byte-order mark, CRLF line ends, a comment line, a lower-case
    // root name, and escaped quotes and backslashes. It also has an unescaped backslash in
    // C:\Program Files that is kept as written, upper-case hex digits, continuation lines indented
    // with spaces or a tab, and spaces around = plus trailing spaces.
    writeExternally("\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
                    "\r\n"
                    "; settings written by hand\r\n"
                    "[hkey_current_user\\Software\\Quillmark\\Tavrel (Selvandor)]\r\n"
                    "\"FontName\"=\"DejaVu \\\"Sans\\\" \\\\ Mono\"\r\n"
                    "\"Path\"=\"C:\\Program Files\"\r\n"
                    "\"Flags\"=dword:D1140040\r\n"
                    "\"Bookmarks\"=hex:03,00,05,00,\\\r\n"
                    "  07,00,\\\r\n"
                    "\t00,00\r\n"
                    "\"Multi\"=hex(7):61,00,00,00,\\\r\n"
                    "  00,00\r\n"
                    "@=\"default\"\r\n"
                    "\"Spaced\" = dword:0000000a   \r\n"
                    "\r\n"
                    "[HKEY_CURRENT_USER\\Software\\Quillmark\\Tavrel (Selvandor)\\Sub]\r\n"
                    "\"Deep\"=hex(b):01,02,03,04,05,06,07,08\r\n");

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kAppKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    keep(key);
    EXPECT_EQ(query(key, u"FontName"), (Stored{REG_SZ, sz(u"DejaVu \"Sans\" \\ Mono")}));
    EXPECT_EQ(query(key, u"Path"), (Stored{REG_SZ, sz(u"C:\\Program Files")}));
    EXPECT_EQ(query(key, u"Flags"), (Stored{REG_DWORD, dword(0xD1140040)}));
    EXPECT_EQ(query(key, u"Bookmarks"), (Stored{REG_BINARY, {3, 0, 5, 0, 7, 0, 0, 0}}));
    EXPECT_EQ(query(key, u"Multi"), (Stored{REG_MULTI_SZ, {0x61, 0, 0, 0, 0, 0}}));
    // A null name reads the default value written as @.
    EXPECT_EQ(query(key, nullptr), (Stored{REG_SZ, sz(u"default")}));
    EXPECT_EQ(query(key, u"Spaced"), (Stored{REG_DWORD, dword(10)}));

    HKEY sub = nullptr;
    ASSERT_EQ(RegOpenKeyExW(key, u"sub", 0, KEY_READ, &sub), ERROR_SUCCESS);
    keep(sub);
    // hex(b) is read back as type 11.
    EXPECT_EQ(query(sub, u"Deep"), (Stored{11, {1, 2, 3, 4, 5, 6, 7, 8}}));
    // Keys named only as parents exist too.
    HKEY parent = nullptr;
    // Software\Quillmark has no section in the file yet still opens, because it is named as a
    // parent.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Quillmark", 0, KEY_READ, &parent), ERROR_SUCCESS);
    keep(parent);
    // No .bad copy was made: none of these forms counts as damage.
    EXPECT_FALSE(fileExists(path_ + ".bad"));
}

TEST_F(RegistryTest, ADamagedFileKeepsWhatCanBeReadAndIsCopiedAside)
{
    // Each bad line tests one kind of damage: a wrong version line, a garbage line, a hex
    // continuation that a new entry cuts off, a bad dword, an unclosed string, a "-" entry, a
    // section under another root, an unclosed section bracket with a value after it, a byte that
    // is not UTF-8, raw bytes including a NUL, and a continuation at the very end of the file.
    const std::string damaged = "Windows Registry Editor Version 4.99 (wrong)\n"
                                "[HKEY_CURRENT_USER\\Good]\n"
                                "\"Kept\"=\"yes\"\n"
                                "this line is garbage\n"
                                "\"Truncated\"=hex:01,02,\\\n"
                                "\"AfterTruncated\"=dword:00000007\n"
                                "\"BadDword\"=dword:xyz\n"
                                "\"BadString\"=\"no end\n"
                                "\"Deleted\"=-\n"
                                "[HKEY_LOCAL_MACHINE\\Software\\Foreign]\n"
                                "\"Foreign\"=\"skipped\"\n"
                                "[HKEY_CURRENT_USER\\Broken\n"
                                "\"Orphan\"=\"skipped\"\n"
                                "[HKEY_CURRENT_USER\\Good\\Child]\n"
                                "\"Latin1\"=\"a\xff b\"\n"
                                "\"Binary\"=hex:0a,\\\n"
                                "  0b\n"
                                "\x01\x02\x00\x03 random bytes\n"
                                "\"Last\"=hex:01,02,\\";
    writeExternally(damaged);

    HKEY good = nullptr;
    // KEY_ALL_ACCESS lets the later set write through this handle.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Good", 0, KEY_ALL_ACCESS, &good), ERROR_SUCCESS);
    keep(good);
    HKEY child = nullptr;
    ASSERT_EQ(RegOpenKeyExW(good, u"Child", 0, KEY_READ, &child), ERROR_SUCCESS);
    keep(child);

    auto checkReadable = [&] {
        EXPECT_EQ(query(good, u"Kept"), (Stored{REG_SZ, sz(u"yes")}));
        EXPECT_EQ(query(good, u"AfterTruncated"), (Stored{REG_DWORD, dword(7)}));
        // The byte that is not UTF-8 is read as U+FFFD, and the rest of the string is kept.
        EXPECT_EQ(query(child, u"Latin1"), (Stored{REG_SZ, sz(u"a\uFFFD b")}));
        // A continuation that is finished properly is read whole, even in a damaged file.
        EXPECT_EQ(query(child, u"Binary"), (Stored{REG_BINARY, {0x0A, 0x0B}}));
        for (const char16_t* name : {u"Truncated", u"BadDword", u"BadString", u"Deleted", u"Foreign", u"Orphan"})
            EXPECT_FALSE(query(good, name).has_value());
        EXPECT_FALSE(query(child, u"Last").has_value());
        HKEY broken = nullptr;
        // The unclosed section head makes no key, and the value under it is dropped too.
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Broken", 0, KEY_READ, &broken), ERROR_FILE_NOT_FOUND);
    };
    checkReadable();
    ASSERT_TRUE(fileExists(path_ + ".bad"));
    // The .bad copy holds the damaged bytes exactly as they were found.
    EXPECT_EQ(readFile(path_ + ".bad"), damaged);

    // The next write leaves a clean file with everything that was readable,
    // and the copy of the damaged one stays as it was.
    ASSERT_EQ(set(good, u"New", REG_DWORD, dword(1)), ERROR_SUCCESS);
    const std::string rewritten = readFile(path_);
    EXPECT_TRUE(rewritten.starts_with("Windows Registry Editor Version 5.00\n"));
    EXPECT_FALSE(ParseRegistryText(rewritten).damaged) << rewritten;
    EXPECT_EQ(readFile(path_ + ".bad"), damaged);
    reload();
    checkReadable();
    EXPECT_EQ(query(good, u"New"), (Stored{REG_DWORD, dword(1)}));
}

TEST_F(RegistryTest, ChangesOfAnotherProcessAreSeenAndNotLost)
{
    HKEY key = create(kAppKey);
    ASSERT_EQ(set(key, u"Mine", REG_DWORD, dword(1)), ERROR_SUCCESS);
    ASSERT_EQ(query(key, u"Mine"), (Stored{REG_DWORD, dword(1)}));

    // The file is rewritten outside the Reg* calls, and the next query sees the new value without
    // a reload.
    writeExternally("Windows Registry Editor Version 5.00\n\n"
                    "[HKEY_CURRENT_USER\\Software\\Quillmark\\Tavrel (Selvandor)]\n"
                    "\"Mine\"=dword:00000001\n"
                    "\"Theirs\"=dword:00000002\n");
    EXPECT_EQ(query(key, u"Theirs"), (Stored{REG_DWORD, dword(2)}));

    // Changed again behind our back, and this time we write without reading.
    writeExternally("Windows Registry Editor Version 5.00\n\n"
                    "[HKEY_CURRENT_USER\\Other]\n"
                    "\"Later\"=\"3\"\n\n"
                    "[HKEY_CURRENT_USER\\Software\\Quillmark\\Tavrel (Selvandor)]\n"
                    "\"Mine\"=dword:00000001\n"
                    "\"Theirs\"=dword:00000022\n");
    // This set runs without a read after the second rewrite, yet the file keeps Theirs at 0x22 and
    // the Other key, so a write merges onto the latest file instead of overwriting it from memory.
    ASSERT_EQ(set(key, u"Ours", REG_DWORD, dword(4)), ERROR_SUCCESS);

    const std::string text = readFile(path_);
    EXPECT_TRUE(contains(text, "\"Theirs\"=dword:00000022")) << text;
    EXPECT_TRUE(contains(text, "\"Later\"=\"3\"")) << text;
    EXPECT_TRUE(contains(text, "\"Ours\"=dword:00000004")) << text;
    EXPECT_EQ(query(key, u"Theirs"), (Stored{REG_DWORD, dword(0x22)}));

    // The key of an open handle removed by another process comes back on
    // the next write instead of failing.
    writeExternally("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Other]\n");
    EXPECT_FALSE(query(key, u"Mine").has_value());
    ASSERT_EQ(set(key, u"Again", REG_DWORD, dword(5)), ERROR_SUCCESS);
    EXPECT_EQ(query(key, u"Again"), (Stored{REG_DWORD, dword(5)}));
    HKEY other = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Other", 0, KEY_READ, &other), ERROR_SUCCESS);
    keep(other);
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing)
{
    HKEY key = create(kAppKey);
    constexpr int kWrites = 25;
    // ok is computed as the set result && ok, so every write still runs after one fails.
    auto writeAll = [&](const std::u16string& prefix) {
        bool ok = true;
        for (int i = 0; i < kWrites; ++i) {
            const std::u16string name = prefix + static_cast<char16_t>(u'A' + i);
            ok = set(key, name.c_str(), REG_DWORD, dword(static_cast<DWORD>(i))) == ERROR_SUCCESS && ok;
        }
        return ok;
    };
    // The child inherits the same handle and path, and _exit ends it without running the test
    // framework's teardown a second time.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) ::_exit(writeAll(u"Child") ? 0 : 1);
    EXPECT_TRUE(writeAll(u"Parent"));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // After the reload all 50 values from both processes must be present, so no write overwrote
    // the other's.
    reload();
    for (const char16_t* prefix : {u"Child", u"Parent"}) {
        for (int i = 0; i < kWrites; ++i) {
            const std::u16string name = prefix + std::u16string(1, static_cast<char16_t>(u'A' + i));
            EXPECT_EQ(query(key, name.c_str()), (Stored{REG_DWORD, dword(static_cast<DWORD>(i))}));
        }
    }
}

TEST_F(RegistryTest, AWriteIntoAnImpossiblePlaceFailsCleanly)
{
    // A regular file stands where a folder must be, so the registry's folder can never be made.
    const std::string blocker = dir_ + "/not-a-folder";
    std::ofstream(blocker) << "a regular file";
    Registry_SetPath(blocker + "/registry.reg");

    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kAppKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(set(HKEY_CURRENT_USER, u"Value", REG_DWORD, dword(1)), ERROR_ACCESS_DENIED);
    // A failed write leaves nothing stored in memory either.
    EXPECT_FALSE(query(HKEY_CURRENT_USER, u"Value").has_value());
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kAppKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, AFailedWriteLeavesTheRegistryAsItWas)
{
    HKEY key = create(kAppKey);
    ASSERT_EQ(set(key, u"Lesson", REG_DWORD, dword(1)), ERROR_SUCCESS);
    const std::string before = readFile(path_);

    // A folder where the lock file belongs makes every write fail.
    const std::string lock = path_ + ".lock";
    ASSERT_TRUE(std::filesystem::remove(lock));
    ASSERT_TRUE(std::filesystem::create_directory(lock));

    // Both sets and the create are denied because the lock cannot be taken. None of them changes
    // the stored values, the keys or the file.
    EXPECT_EQ(set(key, u"Lesson", REG_DWORD, dword(2)), ERROR_ACCESS_DENIED);
    EXPECT_EQ(set(key, u"Flags", REG_DWORD, dword(3)), ERROR_ACCESS_DENIED);
    HKEY created = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr),
              ERROR_ACCESS_DENIED);

    EXPECT_EQ(query(key, u"Lesson"), (Stored{REG_DWORD, dword(1)}));
    EXPECT_FALSE(query(key, u"Flags").has_value());
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"New", 0, KEY_READ, &created), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(readFile(path_), before);

    // Nothing but the file and the lock is left in the folder.
    std::vector<std::string> names;
    // Only the file and the lock folder remain, so a failed write leaves no temporary file.
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
}

// A run killed in the middle of a write leaves its temporary file behind. The
// next start removes such files, but only while no live run holds the lock:
// a run that is writing holds it for as long as its temporary file exists.
TEST_F(RegistryTest, TemporaryFilesOfKilledWritesAreRemovedWhenNoRunHoldsTheLock)
{
    // Leftovers are names ending in .tmp- plus six characters, after the file or after its .bad
    // copy. The others must survive: five or seven characters, .tmpx-, a plain .bad, and another
    // file's temporary.
    const std::vector<std::string> leftovers = {path_ + ".tmp-Ab12Cd", path_ + ".bad.tmp-XYZ789"};
    const std::vector<std::string> others = {path_ + ".tmp-short", path_ + ".tmp-Ab12Cd7", path_ + ".tmpx-Ab12Cd", path_ + ".bad",
                                             dir_ + "/other.reg.tmp-Ab12Cd"};
    for (const std::vector<std::string>* names : {&leftovers, &others}) {
        for (const std::string& name : *names) {
            // O_EXCL makes the test fail if one of these files already exists.
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            ASSERT_GE(fd, 0) << name;
            ::close(fd);
        }
    }
    const int lock = ::open((path_ + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(lock, 0);
    // flock locks belong to an open file description, so this lock blocks the registry's own open
    // of the lock file even within this process.
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);  // another run, writing now
    reload();
    // Reading works while another run holds the lock, but the leftovers must stay because that run
    // may still own them.
    EXPECT_FALSE(query(HKEY_CURRENT_USER, u"Value").has_value());
    for (const std::string& name : leftovers) EXPECT_TRUE(fileExists(name)) << name;
    ::close(lock);

    // With the lock released, this start removes the leftovers and only them.
    reload();  // the next start
    EXPECT_FALSE(query(HKEY_CURRENT_USER, u"Value").has_value());
    for (const std::string& name : leftovers) EXPECT_FALSE(fileExists(name)) << name;
    for (const std::string& name : others) EXPECT_TRUE(fileExists(name)) << name;
}

// Limits the size of files this process may write, as a full disk would,
// for the lifetime of the object.
class FileSizeLimit {
public:
    // Only the soft limit is lowered. SIGXFSZ is ignored so that a write past the limit fails with
    // an error instead of ending the process.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The old limit and the old signal handler are both restored, so later tests can write freely.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(RegistryTest, AWriteThatRunsOutOfSpaceLeavesTheRegistryAsItWas)
{
    HKEY key = create(kAppKey);
    ASSERT_EQ(set(key, u"Lesson", REG_DWORD, dword(1)), ERROR_SUCCESS);
    const std::string before = readFile(path_);
    {
        // The limit gives 16 bytes beyond the current file. Both the 1000 bytes of binary and the
        // longer Lesson text need more than that once written out.
        const FileSizeLimit limit(before.size() + 16);
        // Running out of room is reported as ErrorDiskFull, kept apart from ERROR_ACCESS_DENIED.
        EXPECT_EQ(set(key, u"Bookmarks", REG_BINARY, std::vector<BYTE>(1000, 0x42)), platform::registry::ErrorDiskFull);
        EXPECT_EQ(set(key, u"Lesson", REG_SZ, sz(u"a long text that no longer fits in the file")),
                  platform::registry::ErrorDiskFull);
    }
    EXPECT_FALSE(query(key, u"Bookmarks").has_value());
    EXPECT_EQ(query(key, u"Lesson"), (Stored{REG_DWORD, dword(1)}));
    // After both failures the stored values, the file and the folder are all as before, with no
    // temporary file left.
    EXPECT_EQ(readFile(path_), before);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));

    // With room again the same write goes through.
    EXPECT_EQ(set(key, u"Bookmarks", REG_BINARY, std::vector<BYTE>(1000, 0x42)), ERROR_SUCCESS);
    reload();
    EXPECT_EQ(query(key, u"Bookmarks"), (Stored{REG_BINARY, std::vector<BYTE>(1000, 0x42)}));
}

TEST_F(RegistryTest, AFileThatIsAFolderIsNeitherReadNorReplaced)
{
    // A folder at the file's path is not read as a registry, and a write neither replaces nor
    // removes it.
    ASSERT_TRUE(std::filesystem::create_directory(path_));
    EXPECT_FALSE(query(HKEY_CURRENT_USER, u"Value").has_value());
    EXPECT_EQ(set(HKEY_CURRENT_USER, u"Value", REG_DWORD, dword(1)), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(std::filesystem::is_directory(path_));
}

TEST_F(RegistryTest, MissingFoldersAreMadeOnFirstWrite)
{
    const std::string nested = dir_ + "/a/b/c/registry.reg";
    Registry_SetPath(nested);
    // A read leaves the missing folders missing. Only the first write makes them.
    EXPECT_FALSE(query(HKEY_CURRENT_USER, u"Value").has_value());
    EXPECT_FALSE(fileExists(dir_ + "/a"));
    HKEY key = create(kAppKey);
    ASSERT_EQ(set(key, u"Value", REG_DWORD, dword(1)), ERROR_SUCCESS);
    EXPECT_TRUE(contains(readFile(nested), "\"Value\"=dword:00000001"));
}

// ---- Where the file is -----------------------------------------------------

// Sets or clears environment variables for one test and restores them after.
class EnvironmentGuard {
public:
    // The value of each name, or the fact that it was absent, is saved so the destructor can
    // restore it exactly.
    explicit EnvironmentGuard(std::vector<std::string> names) : names_(std::move(names))
    {
        for (const auto& name : names_) {
            const char* value = ::getenv(name.c_str());
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~EnvironmentGuard()
    {
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (saved_[i]) {
                ::setenv(names_[i].c_str(), saved_[i]->c_str(), 1);
            } else {
                ::unsetenv(names_[i].c_str());
            }
        }
    }
    // A null value unsets the variable rather than setting it to an empty string.
    static void set(const char* name, const char* value)
    {
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }

private:
    std::vector<std::string> names_;
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(RegistryTest, ThePathComesFromTheOptionThenTheEnvironment)
{
    EnvironmentGuard guard({"TAVREL_REGISTRY", "XDG_CONFIG_HOME", "HOME"});
    // An empty path clears the option, so the cases below resolve the path from the environment.
    Registry_SetPath("");
    struct Case {
        const char* registry;
        const char* config;
        const char* home;
        const char* expected;
    };
    // The order traced by the cases: TAVREL_REGISTRY when it is non-empty; otherwise
    // XDG_CONFIG_HOME plus tavrel/registry.reg when it is absolute; otherwise HOME plus
    // .config/tavrel/registry.reg. An empty or relative XDG_CONFIG_HOME is skipped.
    const Case cases[] = {
        {"/x/file.reg", "/cfg", "/home/u", "/x/file.reg"},
        {nullptr, "/cfg", "/home/u", "/cfg/tavrel/registry.reg"},
        {"", "/cfg", "/home/u", "/cfg/tavrel/registry.reg"},
        {nullptr, nullptr, "/home/u", "/home/u/.config/tavrel/registry.reg"},
        {nullptr, "", "/home/u", "/home/u/.config/tavrel/registry.reg"},
        {nullptr, "relative", "/home/u", "/home/u/.config/tavrel/registry.reg"},
    };
    for (const Case& c : cases) {
        EnvironmentGuard::set("TAVREL_REGISTRY", c.registry);
        EnvironmentGuard::set("XDG_CONFIG_HOME", c.config);
        EnvironmentGuard::set("HOME", c.home);
        EXPECT_EQ(Registry_GetPath(), c.expected);
    }
    // A path set as the option wins over every variable.
    Registry_SetPath("/from/option.reg");
    EXPECT_EQ(Registry_GetPath(), "/from/option.reg");

    // Without the option the environment's file is the one written.
    Registry_SetPath("");
    const std::string fromEnvironment = dir_ + "/env/registry.reg";
    EnvironmentGuard::set("TAVREL_REGISTRY", fromEnvironment.c_str());
    ASSERT_EQ(set(HKEY_CURRENT_USER, u"Where", REG_DWORD, dword(1)), ERROR_SUCCESS);
    EXPECT_TRUE(contains(readFile(fromEnvironment), "\"Where\"=dword:00000001"));
    EnvironmentGuard::set("TAVREL_REGISTRY", nullptr);
    EnvironmentGuard::set("XDG_CONFIG_HOME", (dir_ + "/config").c_str());
    // The path is resolved again at each write. The second write goes to the config folder, and
    // the file chosen by the variable keeps the first value.
    ASSERT_EQ(set(HKEY_CURRENT_USER, u"Where", REG_DWORD, dword(2)), ERROR_SUCCESS);
    EXPECT_TRUE(contains(readFile(dir_ + "/config/tavrel/registry.reg"), "\"Where\"=dword:00000002"));
    EXPECT_TRUE(contains(readFile(fromEnvironment), "\"Where\"=dword:00000001"));
}

// The variable and the folder are the program's own: another program's
// prefix and name, and no variable at all for a program without a prefix.
TEST_F(RegistryTest, ThePathIsNamedAfterTheProgram)
{
    EnvironmentGuard guard({"TAVREL_REGISTRY", "OTHER_REGISTRY", "XDG_CONFIG_HOME", "HOME"});
    Registry_SetPath("");
    EnvironmentGuard::set("TAVREL_REGISTRY", "/tavrel.reg");
    EnvironmentGuard::set("XDG_CONFIG_HOME", "/cfg");
    struct Case {
        const PlatformProgram* program;
        const char* other;
        const char* expected;
    };
    // OtherNames reads OTHER_REGISTRY and otherwise uses the folder "other". BareNames has no
    // prefix, so it ignores both variables and uses "bare". ReaderNames still reads
    // TAVREL_REGISTRY, whatever OTHER_REGISTRY holds.
    const Case cases[] = {
        {&platformtest::OtherNames, "/other.reg", "/other.reg"},
        {&platformtest::OtherNames, nullptr, "/cfg/other/registry.reg"},
        {&platformtest::BareNames, "/other.reg", "/cfg/bare/registry.reg"},
        {&platformtest::ReaderNames, "/other.reg", "/tavrel.reg"},
    };
    for (const Case& c : cases) {
        // The scope restores the reader's names after each case, so a program change cannot leak
        // into the next case or test.
        platformtest::ProgramScope scope(*c.program);
        EnvironmentGuard::set("OTHER_REGISTRY", c.other);
        EXPECT_EQ(Registry_GetPath(), c.expected) << c.program->name;
    }
}

}  // namespace
