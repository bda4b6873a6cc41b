// The default book from source to pack to source: the dump compiles back to
// the very same pack, and its text is the source's text, in reading order,
// up to the order of the marks on a letter and the documented substitutions.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "book.h"
#include "book_code.h"
#include "markup.h"

namespace {

// The canonical text of each record of a lesson source.
std::vector<std::u32string> BlockTexts(const std::string& source)
{
    std::vector<std::u32string> texts;
    for (const bookc::Block& block : bookc::SplitBlocks(bookc::DecodeSourceLines(source))) {
        std::u32string text;
        for (const bookc::SourceChar& c : block.text) text += c.ch;
        texts.push_back(bookc::CanonicalText(text));
    }
    return texts;
}

// The canonical titles of an index source, one per record line.
std::vector<std::u32string> IndexTitles(const std::string& source)
{
    std::vector<std::u32string> titles;
    for (const bookc::SourceLine& line : bookc::DecodeSourceLines(source)) {
        const bookc::SourceLine trimmed = bookc::Trim(line);
        if (trimmed.empty() || trimmed[0].ch == '#') continue;
        bookc::AttributeGroup group;
        size_t i = bookc::ParseAttributeGroup(trimmed, group);
        while (i < trimmed.size() && trimmed[i].ch == ' ') ++i;
        std::u32string title;
        for (; i < trimmed.size(); ++i) title += trimmed[i].ch;
        titles.push_back(bookc::CanonicalText(title));
    }
    return titles;
}

TEST(RoundTrip, DefaultBookComesBackFromItsDump)
{
    std::vector<uint8_t> pack;
    std::vector<std::string> errors;
    ASSERT_TRUE(bookc::BuildBook(TAVREL_BOOK_SOURCE, pack, errors)) << errors.front();

    std::map<std::string, std::string> dumped;
    ASSERT_TRUE(bookc::DumpBook(pack, dumped, errors)) << errors.front();
    ASSERT_EQ(dumped.size(), 37u);

    std::vector<uint8_t> again;
    ASSERT_TRUE(bookc::BuildBookFromSources(dumped, "dump", again, errors)) << errors.front();
    EXPECT_EQ(again, pack);

    for (const auto& [name, text] : dumped) {
        std::string original;
        std::string error;
        ASSERT_TRUE(bookc::ReadWholeFile(std::string(TAVREL_BOOK_SOURCE) + "/" + name, original, error, bookc::MaxSourceFileSize))
            << error;
        // Nothing fell back to stored order or raw bytes.
        EXPECT_EQ(text.find("visual"), std::string::npos) << name;
        EXPECT_EQ(text.find("attr="), std::string::npos) << name;
        if (name == bookc::IndexFileName) EXPECT_EQ(IndexTitles(text), IndexTitles(original)) << name;
        else EXPECT_EQ(BlockTexts(text), BlockTexts(original)) << name;
    }
}

}  // namespace
