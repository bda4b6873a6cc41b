// Seeded random inputs for the unpacker and LoadLesson: mutated compressed
// blocks and lesson resources, checked against a plain byte-at-a-time
// decoder written here. Under the address sanitizer this also shows that no
// input makes the unpacker read or write outside its buffers.
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "content/lesson_loader.h"
#include "headless_session.h"
#include "state/app_state.h"
#include "support/fixture_book.h"
#include "support/palmdoc_writer.h"

namespace {

constexpr int32_t Untouched = -77;

struct Decoded {
    int32_t code;  // 0 for success
    std::vector<uint8_t> output;
};

// The token scheme decoded one byte at a time, with every check spelled out.
Decoded ReferenceDecode(const std::vector<uint8_t>& source, uint32_t unpackedLength)
{
    if (unpackedLength == 0) return {4, {}};
    std::vector<uint8_t> out;
    size_t s = 0;
    while (out.size() < unpackedLength && s < source.size()) {
        const uint8_t t = source[s++];
        if (t >= 1 && t <= 8) {
            for (unsigned k = 0; k < t && out.size() < unpackedLength; ++k) {
                if (s == source.size()) return {6, {}};
                out.push_back(source[s++]);
            }
        } else if (t < 0x80) {
            out.push_back(t);
        } else if (t >= 0xC0) {
            out.push_back(' ');
            if (out.size() == unpackedLength) break;
            out.push_back(t ^ 0x80);
        } else {
            if (s == source.size()) return {6, {}};
            const unsigned x = static_cast<unsigned>(t) << 8 | source[s++];
            const size_t distance = (x >> 3) & 0x7FF;
            const size_t length = (x & 7) + 3;
            if (distance == 0 || distance > out.size()) return {6, {}};
            for (size_t k = 0; k < length && out.size() < unpackedLength; ++k) out.push_back(out[out.size() - distance]);
        }
    }
    if (out.size() != unpackedLength) return {5, {}};
    return {0, out};
}

class RandomInputTest : public HeadlessSession {
protected:
    void SetUp() override
    {
        HeadlessSession::SetUp();
        appState.instance = Platform_ModuleInstance();
        Platform_QueueMessageBoxAnswer(IDOK);
    }

    void TearDown() override
    {
        appState.instance = nullptr;
        HeadlessSession::TearDown();
    }

    // Keeps exactly one answer queued for the next message box.
    void RefillAnswer(size_t& boxesSeen)
    {
        const size_t boxes = messageBoxLines().size();
        for (; boxesSeen < boxes; ++boxesSeen) Platform_QueueMessageBoxAnswer(IDOK);
    }

    // A compressed block of some kind of text, and its length unpacked.
    std::vector<uint8_t> MakeSeed(size_t& unpackedLength)
    {
        const size_t size = 1 + random_() % 1500;
        std::vector<uint8_t> text;
        if (random_() % 2 == 0) {
            text = MakeBookLikeText(size, static_cast<uint32_t>(random_()));
        } else {
            text.resize(size);
            // Mostly a tiny alphabet, which makes long matches, with the odd
            // byte of any value.
            for (uint8_t& b : text) b = static_cast<uint8_t>(random_() % 8 == 0 ? random_() : 'a' + random_() % 3);
        }
        unpackedLength = text.size();
        return PalmDocCompress(text.data(), text.size());
    }

    // Flips, inserts, deletes or cuts a few bytes.
    void Mutate(std::vector<uint8_t>& bytes)
    {
        const unsigned edits = 1 + random_() % 4;
        for (unsigned e = 0; e < edits; ++e) {
            const size_t at = bytes.empty() ? 0 : random_() % bytes.size();
            switch (random_() % 5) {
            case 0:
            case 1:
                if (!bytes.empty()) bytes[at] = static_cast<uint8_t>(random_());
                break;
            case 2: bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<uint8_t>(random_())); break;
            case 3:
                if (!bytes.empty()) bytes.erase(bytes.begin() + static_cast<long>(at));
                break;
            default: bytes.resize(at); break;
            }
        }
    }

    std::mt19937 random_{4242};
};

TEST_F(RandomInputTest, UnCompressAgreesWithAPlainDecoder)
{
    size_t boxesSeen = 0;
    size_t failures = 0;
    size_t sourceEndedCount = 0;
    for (int round = 0; round < 4000 && failures < 5; ++round) {
        size_t unpacked = 0;
        std::vector<uint8_t> source = MakeSeed(unpacked);
        if (round % 8 != 0) Mutate(source);
        if (round % 3 == 0) unpacked = random_() % (unpacked + 40);
        if (round % 50 == 0) {
            source.resize(random_() % 64);
            for (uint8_t& b : source) b = static_cast<uint8_t>(random_());
        }
        // The source is copied into a buffer of its exact size, so a read
        // past it is caught; an empty source still needs a real address.
        std::vector<uint8_t> exact = source;
        exact.reserve(1);
        const CompressedBlock block{exact.data(), static_cast<uint32_t>(exact.size()), static_cast<uint32_t>(unpacked)};
        const Decoded expected = ReferenceDecode(source, static_cast<uint32_t>(unpacked));
        int32_t slot = Untouched;
        uint8_t* out = UnCompress(&block, &slot);
        RefillAnswer(boxesSeen);
        if (expected.code == 5) ++sourceEndedCount;
        if (expected.code == 0) {
            EXPECT_EQ(slot, Untouched) << "round " << round;
            EXPECT_NE(out, nullptr) << "round " << round;
            if (out != nullptr) {
                EXPECT_EQ(std::vector<uint8_t>(out, out + unpacked), expected.output) << "round " << round;
                EXPECT_EQ(out[unpacked], 0) << "round " << round;
            }
        } else {
            EXPECT_EQ(out, nullptr) << "round " << round;
            EXPECT_EQ(slot, expected.code) << "round " << round;
        }
        std::free(out);
        if (HasFailure()) ++failures;
    }
    // Every run-out showed its message box and nothing else did.
    EXPECT_EQ(messageBoxLines().size(), sourceEndedCount);
}

TEST_F(RandomInputTest, LoadLessonSurvivesMutatedResources)
{
    size_t boxesSeen = 0;
    const std::vector<uint8_t> good = FixtureBookResources().at(1036);
    for (int round = 0; round < 600; ++round) {
        std::vector<uint8_t> resource = good;
        Mutate(resource);
        // Damage the header more often than its share of the bytes would.
        if (round % 2 == 0 && resource.size() > 10) resource[random_() % 10] = static_cast<uint8_t>(random_());
        const std::vector<uint8_t> pack = MakeBookPack({{1036, resource}});
        char error[256] = "";
        ASSERT_TRUE(Platform_InstallBookPack(pack.data(), pack.size(), error, sizeof error)) << error;
        int32_t slot = Untouched;
        uint8_t* out = LoadLesson(36, &slot);
        RefillAnswer(boxesSeen);
        EXPECT_EQ(out == nullptr, slot != Untouched) << "round " << round;
        if (out != nullptr && resource.size() >= 10) {
            const size_t unpacked = static_cast<size_t>(resource[8]) << 8 | resource[9];
            EXPECT_EQ(out[unpacked], 0) << "round " << round;
        }
        std::free(out);
        if (HasFailure()) break;
    }
}

}  // namespace
