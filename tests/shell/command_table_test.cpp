// The command table against what is made from it and what is written about
// it: each number is one row and runs its row's function, the plain keys
// reach their rows, --help names every key, and the manual page's key list
// and the README's key table name the same keys as the table, no more and
// no fewer.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell/commands.h"
#include "state/resource_ids.h"

namespace {

std::string ReadSource(const std::string& path)
{
    std::ifstream in(std::string(TAVREL_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The keys of the rows that have help, as the documents write them. A
// plain key taken with Shift or without may be written with Shift too.
std::set<std::string> TableKeys()
{
    std::set<std::string> keys;
    for (const Command& row : CommandTable()) {
        if (!row.help) continue;
        for (const std::string& name : Commands_KeyNames(row)) keys.insert(name);
    }
    return keys;
}

std::set<std::string> KeysTakenWithEitherShift()
{
    std::set<std::string> keys;
    for (const Command& row : CommandTable())
        for (const CommandPlainKey& key : row.plainKeys)
            if (key.shift == ShiftState::Either) keys.insert("Shift+" + Commands_PlainKeyName(key));
    return keys;
}

// What a document names beyond the table and what it leaves out of it.
void ExpectSameKeys(const std::set<std::string>& written, const std::string& where)
{
    const std::set<std::string> table = TableKeys(), withShift = KeysTakenWithEitherShift();
    for (const std::string& key : table) EXPECT_TRUE(written.count(key)) << where << " does not name " << key;
    for (const std::string& key : written)
        EXPECT_TRUE(table.count(key) || withShift.count(key)) << where << " names " << key << ", a key no command has";
}

// The manual's reading keys: the words in bold that head each item of its
// READING section (".BR Left \", \" Right"), the mouse left out.
std::set<std::string> ManualKeys(const std::string& page)
{
    const size_t start = page.find("\n.SH READING\n");
    const size_t end = page.find("\n.SH ", start + 1);
    std::istringstream section(page.substr(start, end - start));
    std::set<std::string> keys;
    std::string line;
    bool heading = false;
    while (std::getline(section, line)) {
        if (line == ".TP") {
            heading = true;
            continue;
        }
        if (!heading) continue;
        heading = false;
        if (line.rfind(".B", 0) != 0) continue;
        const std::string rest = line.substr(line.find(' ') + 1);
        // ".B" sets the rest of the line in bold: one key.
        if (line.rfind(".B ", 0) == 0) {
            keys.insert(rest.front() == '"' ? rest.substr(1, rest.size() - 2) : rest);
            continue;
        }
        // ".BR": the words, each quoted or not, and the ", " between them.
        static const std::regex word(R"re("([^"]*)"|(\S+))re");
        for (auto it = std::sregex_iterator(rest.begin(), rest.end(), word); it != std::sregex_iterator(); ++it) {
            std::string key = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
            if (key == ", " || key == ",") continue;
            // "\-" is how the page writes a hyphen.
            for (size_t at; (at = key.find("\\-")) != std::string::npos;) key.replace(at, 2, "-");
            keys.insert(key);
        }
    }
    keys.erase("Mouse wheel");
    keys.erase("Ctrl+wheel");
    return keys;
}

// The README's key table: the first column of each row, split at ", ".
std::set<std::string> ReadmeKeys(const std::string& readme)
{
    const size_t start = readme.find("| Key or mouse | What it does |");
    std::istringstream table(readme.substr(start));
    std::set<std::string> keys;
    std::string line;
    std::getline(table, line);
    std::getline(table, line);  // |---|---|
    while (std::getline(table, line) && line.rfind("| ", 0) == 0) {
        const std::string cell = line.substr(2, line.find(" |", 2) - 2);
        size_t at = 0;
        while (at <= cell.size()) {
            size_t comma = cell.find(", ", at);
            if (comma == std::string::npos) comma = cell.size();
            keys.insert(cell.substr(at, comma - at));
            at = comma + 2;
        }
    }
    keys.erase("mouse wheel");
    keys.erase("Ctrl+wheel");
    return keys;
}

TEST(CommandTable, EachNumberAndEachKeyBelongsToOneRow)
{
    std::set<int> numbers;
    std::set<std::string> names, keys;
    for (const Command& row : CommandTable()) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.name, nullptr);
        EXPECT_TRUE(names.insert(row.name).second) << "a second row named so";
        EXPECT_NE(row.run, nullptr);
        if (row.number) {
            EXPECT_TRUE(numbers.insert(row.number).second) << "a second row for " << row.number;
            EXPECT_EQ(Commands_Find(row.number), &row);
        } else {
            EXPECT_TRUE(row.accelerators.empty() && !row.plainKeys.empty()) << "a row without a number is a key's";
        }
        if (row.menu != MenuPlace::None) {
            EXPECT_NE(row.menuLabel, nullptr);
        }
        for (const CommandAccelerator& key : row.accelerators)
            EXPECT_TRUE(
                keys.insert(Commands_AcceleratorName(key) + "/" + std::to_string(key.modifiers) + "/" + std::to_string(key.key))
                    .second)
                << Commands_AcceleratorName(key) << " runs two commands";
        for (const CommandPlainKey& key : row.plainKeys)
            EXPECT_TRUE(keys.insert(Commands_PlainKeyName(key)).second) << Commands_PlainKeyName(key) << " runs two rows";
    }
    // The numbers scripts and stored data use stay where they were.
    for (int number : {CommandNextArticle, CommandIndex, CommandIndexAlias, CommandExit, CommandNight, CommandSplitNone,
                       CommandSplitThreeQuarters, CommandJustify})
        EXPECT_TRUE(numbers.count(number)) << number;
    EXPECT_EQ(Commands_Find(0), nullptr);
    EXPECT_EQ(Commands_Find(9999), nullptr);
    EXPECT_FALSE(Commands_Run(nullptr, 9999));
}

TEST(CommandTable, KeysAreNamedAsTheDocumentsWriteThem)
{
    struct Case {
        CommandAccelerator key;
        const char* name;
    };
    for (const Case& c : {Case{{FCONTROL | FSHIFT, 'P'}, "Ctrl+Shift+P"}, Case{{FALT, VK_F3}, "Alt+F3"}, Case{{0, VK_F11}, "F11"},
                          Case{{FCONTROL | FSHIFT, VK_OEM_PLUS}, "Ctrl++"}, Case{{FCONTROL, VK_SUBTRACT}, "Ctrl+-"},
                          Case{{FCONTROL, '0'}, "Ctrl+0"}})
        EXPECT_EQ(Commands_AcceleratorName(c.key), c.name);
    EXPECT_EQ(Commands_PlainKeyName({VK_SPACE, ShiftState::Held}), "Shift+Space");
    EXPECT_EQ(Commands_PlainKeyName({VK_NEXT, ShiftState::Either}), "Page Down");
}

// Every key of a row with help is in --help, on the line of its help.
TEST(CommandTable, HelpNamesEveryKeyBesideItsText)
{
    const std::string help = Commands_HelpText();
    for (const Command& row : CommandTable()) {
        if (!row.help) continue;
        const std::vector<std::string> keys = Commands_KeyNames(row);
        std::string first;
        for (size_t i = 0; i < keys.size(); ++i) first += (i ? ", " : "") + keys[i];
        const size_t at = help.find("  " + first);
        ASSERT_NE(at, std::string::npos) << row.name << ": " << first << "\n" << help;
        const std::string firstWord = std::string(row.help).substr(0, std::string(row.help).find(' '));
        const size_t text = help.find(firstWord, at + 2 + first.size());
        EXPECT_NE(text, std::string::npos) << row.name;
        // The next line that names keys starts after the text.
        static const std::regex nextKeys("\n  \\S");
        std::smatch next;
        const std::string after = help.substr(at + 2);
        const size_t nextAt = std::regex_search(after, next, nextKeys) ? at + 2 + next.position(0) : help.size();
        EXPECT_LT(text, nextAt) << row.name << ": its text is on another's line";
    }
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

TEST(CommandTable, TheManualListsTheKeysOfTheTable)
{
    const std::string page = ReadSource("man/tavrel.1.in");
    ASSERT_NE(page.find("\n.SH READING\n"), std::string::npos);
    ExpectSameKeys(ManualKeys(page), "tavrel.1");
}

TEST(CommandTable, TheReadmeKeyTableListsTheKeysOfTheTable)
{
    const std::string readme = ReadSource("README.md");
    ASSERT_NE(readme.find("| Key or mouse | What it does |"), std::string::npos);
    ExpectSameKeys(ReadmeKeys(readme), "README.md");
}

// The document parsers find a key that is missing and one that is too many.
TEST(CommandTable, ADocumentWithAKeyTooManyOrTooFewIsFound)
{
    const std::set<std::string> manual =
        ManualKeys(".TH X\n.SH READING\n.TP\n.BR \"Page Up\" \", \" Ctrl+\\-\n"
                   "Text.\n.TP\n.B Mouse wheel\nRows.\n.TP\n.B F1\nAbout.\n.SH FILES\n.TP\n.B F9\n");
    EXPECT_EQ(manual, (std::set<std::string>{"Page Up", "Ctrl+-", "F1"}));
    const std::set<std::string> readme =
        ReadmeKeys("| Key or mouse | What it does |\n|---|---|\n| Left, Right | steps |\n| mouse wheel | rows |\n\nF9\n");
    EXPECT_EQ(readme, (std::set<std::string>{"Left", "Right"}));
    std::set<std::string> tooFew = TableKeys();
    tooFew.erase("Ctrl+Q");
    EXPECT_NONFATAL_FAILURE(ExpectSameKeys(tooFew, "a short table"), "does not name Ctrl+Q");
    std::set<std::string> tooMany = TableKeys();
    tooMany.insert("Ctrl+K");
    EXPECT_NONFATAL_FAILURE(ExpectSameKeys(tooMany, "a long table"), "names Ctrl+K");
}

}  // namespace
