// The name a pack's index gives its book: the top line's title in reading
// order, up to its colon; nothing when the index does not start with a
// plain line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chooser/index_text.h"
#include "shell/books.h"

namespace {

constexpr uint8_t Alef = 97, Bet = 98, Gimel = 99;
constexpr uint8_t Visible = RowVisible | 1;

// One record and the end record, as the loader leaves an index.
std::vector<uint8_t> Index(uint16_t key, const std::vector<uint8_t>& title)
{
    std::vector<uint8_t> index{static_cast<uint8_t>(key & 0xFF), static_cast<uint8_t>(key >> 8), Visible, 0};
    index.insert(index.end(), title.begin(), title.end());
    index.push_back(0);
    index.insert(index.end(), IndexEndSize + 5, 0);
    return index;
}

TEST(Books, TheIndexTopLineNamesTheBook)
{
    const struct {
        const char* what;
        uint16_t key;
        std::vector<uint8_t> stored;  // as it looks, left to right
        std::u16string name;
    } cases[] = {
        {"letters reversed", 3001, {Gimel, Bet, Alef}, u"\u05D0\u05D1\u05D2"},
        {"digits keep their order", 3001, {'1', '2', ' ', Bet, Alef}, u"\u05D0\u05D1 12"},
        {"cut at the colon, trimmed", 3001, {Gimel, ' ', ':', Bet, Alef, ' '}, u"\u05D0\u05D1"},
        {"brackets open towards what they enclose", 3001, {'(', Alef, ')'}, u"(\u05D0)"},
        {"a group is no name", 1001 | KeyGroup, {Bet, Alef}, u""},
        {"an entry is no name", 1 | KeySelectable, {Bet, Alef}, u""},
        {"nothing before the colon", 3001, {Bet, ':'}, u""},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> index = Index(c.key, c.stored);
        EXPECT_EQ(Books_TitleOfIndex(index.data()), c.name) << c.what;
    }
    const std::vector<uint8_t> empty(IndexEndSize + 5, 0);
    EXPECT_EQ(Books_TitleOfIndex(empty.data()), u"") << "an index with no record";
    EXPECT_EQ(Books_TitleOfIndex(nullptr), u"");
}

// What arrives from another process is a path only when it is one.
TEST(Books, TheHandOverTakesOnlyAnAbsoluteFileName)
{
    std::string path;
    const std::string good = "/home/reader/Books/other book.tvb";
    EXPECT_TRUE(Books_ParseHandOver(HandOverBookTag, good.data(), good.size(), path));
    EXPECT_EQ(path, good);
    const std::string longest = "/" + std::string(MaxHandOverPath - 1, 'a');
    EXPECT_TRUE(Books_ParseHandOver(HandOverBookTag, longest.data(), longest.size(), path));
    const struct {
        const char* what;
        ULONG_PTR tag;
        std::string data;
    } refused[] = {
        {"another tag", HandOverBookTag + 1, good},
        {"a relative name", HandOverBookTag, "other.tvb"},
        {"nothing", HandOverBookTag, ""},
        {"a 0 byte inside", HandOverBookTag, std::string("/a\0b", 4)},
        {"too long", HandOverBookTag, longest + "a"},
    };
    for (const auto& r : refused) {
        path = "untouched";
        EXPECT_FALSE(Books_ParseHandOver(r.tag, r.data.data(), r.data.size(), path)) << r.what;
    }
    EXPECT_FALSE(Books_ParseHandOver(HandOverBookTag, nullptr, 4, path));
}

}  // namespace
