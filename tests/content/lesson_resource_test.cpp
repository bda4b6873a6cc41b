// The lesson resource framing read back: every header field comes back from
// where the writer put it, and a resource too short for the header is
// refused without being read.
#include <gtest/gtest.h>

#include <vector>

#include "content/lesson_resource.h"

namespace {

TEST(LessonResource, ReadsTheHeaderTheFramingWrites)
{
    // Every field differs from the others, so a field read from the wrong
    // place shows.
    const std::vector<uint8_t> compressed(0x0123, 'q');
    const std::vector<uint8_t> resource = FrameLessonResource(0x0A0B, 0x0C0D, compressed, 0x1E1F);
    ASSERT_EQ(resource.size(), LessonResourceHeaderSize + LessonBlockHeaderSize + compressed.size() + LessonTrailerSize);
    LessonResourceHeader header;
    ASSERT_TRUE(ReadLessonResourceHeader(resource.data(), resource.size(), header));
    EXPECT_EQ(header.payloadLength, LessonBlockHeaderSize + compressed.size() + LessonTrailerSize);
    EXPECT_EQ(header.first, 0x0A0B);
    EXPECT_EQ(header.second, 0x0C0D);
    EXPECT_EQ(header.compressedLength, compressed.size());
    EXPECT_EQ(header.unpackedLength, 0x1E1F);
}

TEST(LessonResource, RefusesAResourceShorterThanItsHeader)
{
    const std::vector<uint8_t> resource = FrameLessonResource(1, 1, {'a'}, 1);
    const size_t headerBytes = LessonResourceHeaderSize + LessonBlockHeaderSize;
    LessonResourceHeader header;
    header.first = 77;
    EXPECT_FALSE(ReadLessonResourceHeader(resource.data(), headerBytes - 1, header));
    EXPECT_FALSE(ReadLessonResourceHeader(nullptr, headerBytes, header));
    EXPECT_EQ(header.first, 77);
    EXPECT_TRUE(ReadLessonResourceHeader(resource.data(), headerBytes, header));
    EXPECT_EQ(header.first, 1);
}

}  // namespace
