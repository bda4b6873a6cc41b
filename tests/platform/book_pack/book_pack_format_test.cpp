// The shared pack writer and reader on their own: the exact bytes the writer
// lays out (against a pack spelled out by hand), that whatever it writes the
// reader finds again where it was put, and that the magic is the caller's.
// Every reason a pack is refused is in tests/platform/resources, through the
// program's installer.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "book_pack_format.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr std::string_view Magic = "ABCDPACK";

Bytes Text(std::string_view text) { return {text.begin(), text.end()}; }

Bytes Write(const std::vector<std::pair<uint32_t, Bytes>>& resources)
{
    std::vector<book_pack::Piece> pieces;
    for (const auto& [id, bytes] : resources) pieces.push_back({id, bytes});
    return book_pack::WritePack(Magic, pieces);
}

struct LayoutCase {
    const char* name;
    std::vector<std::pair<uint32_t, Bytes>> resources;
    Bytes expected;  // after the magic
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// Counts, ids and lengths are little-endian u32; pieces go in the order given,
// ids above 65535 and repeated ids included, for tests of the refusal.
const LayoutCase LayoutCases[] = {
    {"Empty", {}, {0, 0, 0, 0}},
    {"OneEmptyResource", {{7, {}}}, {1, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0}},
    {"TwoInTheOrderGiven", {{0x0302, Text("ab")}, {1, Text("c")}}, {2,   0,   0, 0, 0x02, 0x03, 0, 0, 2, 0, 0,  0,
                                                                    'a', 'b', 1, 0, 0,    0,    1, 0, 0, 0, 'c'}},
    {"IdAbove65535AndRepeated", {{0x01020304, Text("x")}, {0x01020304, Text("y")}}, {2, 0,   0, 0, 4, 3, 2, 1, 1, 0, 0,
                                                                                     0, 'x', 4, 3, 2, 1, 1, 0, 0, 0, 'y'}},
};

class PackLayoutTest : public ::testing::TestWithParam<LayoutCase> { };

TEST_P(PackLayoutTest, WritesTheFieldsLittleEndianAfterTheMagic)
{
    const LayoutCase& c = GetParam();
    Bytes expected = Text(Magic);
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(Write(c.resources), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PackLayoutTest, ::testing::ValuesIn(LayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BookPackFormat, ReadsBackWhatWasWritten)
{
    const std::vector<std::pair<uint32_t, Bytes>> resources = {
        {65535, Text("last id")}, {0, {}}, {1001, Bytes(300, 0xA5)}, {32767, Text("index")}};
    const Bytes pack = Write(resources);
    std::vector<book_pack::Entry> entries;
    std::string error = "stale";
    ASSERT_TRUE(book_pack::ParsePack(Magic, pack.data(), pack.size(), entries, error)) << error;
    EXPECT_EQ(error, "");
    ASSERT_EQ(entries.size(), resources.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(entries[i].id, resources[i].first);
        ASSERT_LE(entries[i].offset + entries[i].size, pack.size());
        EXPECT_EQ(Bytes(pack.begin() + static_cast<long>(entries[i].offset),
                        pack.begin() + static_cast<long>(entries[i].offset + entries[i].size)),
                  resources[i].second);
    }
}

TEST(BookPackFormat, TheMagicIsTheCallers)
{
    const Bytes pack = Write({{5, Text("five")}});
    std::vector<book_pack::Entry> entries;
    std::string error;
    EXPECT_FALSE(book_pack::ParsePack("OTHERPAK", pack.data(), pack.size(), entries, error));
    EXPECT_NE(error.find("not a OTHERPAK book pack"), std::string::npos) << error;
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(book_pack::ParsePack("", pack.data(), pack.size(), entries, error));
    EXPECT_NE(error.find("magic"), std::string::npos) << error;
    for (const std::string_view bad : {std::string_view(""), std::string_view("SHORT"), std::string_view("NINEBYTES")})
        EXPECT_THROW(book_pack::WritePack(bad, {}), std::invalid_argument) << bad;
}

}  // namespace
