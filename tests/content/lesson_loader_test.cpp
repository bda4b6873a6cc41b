// LoadLesson against book packs installed in the platform's resource table:
// the lesson-to-resource mapping, the fixture book, and resources whose
// headers or sizes are wrong.
#include <climits>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "content/lesson_loader.h"
#include "headless_session.h"
#include "state/app_state.h"
#include "support/fixture_book.h"
#include "support/palmdoc_writer.h"
#include "token_bytes.h"

namespace {

// Starting value for the error slot, so a test can tell whether LoadLesson wrote a code into it:
// successful loads and lessons below one leave it as it was.
constexpr int32_t Untouched = -77;

std::vector<uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

// SetUp starts the headless platform first and only then takes its module instance for appState,
// so resource lookups see the packs installed later. TearDown clears the instance before stopping
// the platform.
class LessonLoaderTest : public HeadlessSession {
protected:
    void SetUp() override
    {
        HeadlessSession::SetUp();
        appState.instance = Platform_ModuleInstance();
    }

    void TearDown() override
    {
        appState.instance = nullptr;
        HeadlessSession::TearDown();
    }

    static void Install(const std::map<uint32_t, std::vector<uint8_t>>& resources)
    {
        const std::vector<uint8_t> pack = MakeBookPack(resources);
        char error[256] = "";
        ASSERT_TRUE(Platform_InstallBookPack(pack.data(), pack.size(), error, sizeof error)) << error;
    }

    // Loads lesson; on success returns the text and checks the 0 after it.
    static std::vector<uint8_t> Load(int lesson, size_t expectedLength, int32_t& slot)
    {
        // The caller owns the returned buffer and frees it. expectedLength must equal the text's
        // length, because the byte after it is checked to be the 0. A null result becomes an empty
        // vector, which the failure cases compare against.
        uint8_t* out = LoadLesson(lesson, &slot);
        if (out == nullptr) return {};
        std::vector<uint8_t> text(out, out + expectedLength);
        EXPECT_EQ(out[expectedLength], 0);
        std::free(out);
        return text;
    }
};

// Even INT_MIN gives null without writing a code, so no resource lookup and no wrap happen for
// these lessons.
TEST_F(LessonLoaderTest, LessonBelowOneIsNothingAndLeavesTheSlot)
{
    Install({{1000, MakeLessonResource(0, Text("zero"))}});
    for (int lesson : {0, -1, -1000, INT_MIN}) {
        int32_t slot = Untouched;
        EXPECT_EQ(LoadLesson(lesson, &slot), nullptr) << lesson;
        EXPECT_EQ(slot, Untouched) << lesson;
    }
}

// Lesson n maps to resource 1000 + n, so lesson 2 looks for 1002. Only 1001 exists, so the slot
// receives 1.
TEST_F(LessonLoaderTest, MissingResourceIsCode1)
{
    Install({{1001, MakeLessonResource(1, Text("one"))}});
    int32_t slot = Untouched;
    EXPECT_EQ(LoadLesson(2, &slot), nullptr);
    EXPECT_EQ(slot, 1);
}

TEST_F(LessonLoaderTest, UnpacksEveryLessonAndTheIndexOfTheFixtureBook)
{
    const std::vector<uint8_t> pack = MakeFixtureBook();
    char error[256] = "";
    ASSERT_TRUE(Platform_InstallBookPack(pack.data(), pack.size(), error, sizeof error)) << error;
    for (int lesson = 1; lesson <= FixtureLessonCount; ++lesson) {
        const std::vector<uint8_t> expected = FixtureLessonText(lesson);
        int32_t slot = Untouched;
        EXPECT_EQ(Load(lesson, expected.size(), slot), expected) << "lesson " << lesson;
        EXPECT_EQ(slot, Untouched);
    }
    // Lesson 31767 is resource 32767, the index.
    const std::vector<uint8_t> index = FixtureIndexText();
    int32_t slot = Untouched;
    EXPECT_EQ(Load(31767, index.size(), slot), index);
    EXPECT_EQ(slot, Untouched);
    EXPECT_TRUE(messageBoxLines().empty());
}

// The resource id is cut to 16 bits. 64536 + 1000 = 65536 wraps to 0. INT_MAX leaves 65535 in the
// low 16 bits, and adding 1000 gives 66535, which wraps to 999.
TEST_F(LessonLoaderTest, ResourceIdWrapsTo16Bits)
{
    Install({{0, MakeLessonResource(0, Text("wrapped to zero"))}, {999, MakeLessonResource(999, Text("wrapped to 999"))}});
    int32_t slot = Untouched;
    EXPECT_EQ(Load(64536, 15, slot), Text("wrapped to zero"));
    EXPECT_EQ(Load(INT_MAX, 14, slot), Text("wrapped to 999"));
    EXPECT_EQ(slot, Untouched);
}

struct ResourceCase {
    const char* name;
    std::vector<uint8_t> resource;
    // 0 for success with the text "hello hello hello".
    int32_t code;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const ResourceCase& c, std::ostream* os) { *os << c.name; }

const std::vector<uint8_t> GoodLesson = MakeLessonResource(1, Text("hello hello hello"));

// Overwrites bytes in place from offset at. It does no bounds check, so at + with.size() must fit
// in the resource.
std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t at, std::vector<uint8_t> with)
{
    for (size_t i = 0; i < with.size(); ++i) bytes[at + i] = with[i];
    return bytes;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

// Header fields as these cases use them: bytes 0–1 hold the payload length, 2–5 are ignored, 6–7
// the compressed length and 8–9 the unpacked length, so 9 bytes is too short. Cutting 4 trailing
// bytes still loads, but cutting 5 reaches into the compressed data (code 6). An unpacked length
// of 64 exceeds what the data yields for 17 bytes, giving code 5.
const ResourceCase ResourceCases[] = {
    {"Good", GoodLesson, 0},
    {"HeaderNumbersAreNotRead", Patched(GoodLesson, 2, {0xAB, 0xCD, 0x12, 0x34}), 0},
    {"TrailingBytesMissing", Cut(GoodLesson, GoodLesson.size() - 4), 0},
    {"Empty", {}, 2},
    {"OneByte", {0}, 3},
    {"HeaderCutShort", Cut(GoodLesson, 9), 3},
    {"PayloadLengthBelowFive", Patched(GoodLesson, 0, {0x00, 0x04}), 3},
    {"CompressedLengthZero", Patched(GoodLesson, 6, {0x00, 0x00}), 3},
    {"UnpackedLengthZero", Patched(GoodLesson, 8, {0x00, 0x00}), 4},
    {"CompressedLengthPastTheResource", Cut(GoodLesson, GoodLesson.size() - 5), 6},
    {"CompressedLengthHuge", Patched(GoodLesson, 6, {0xFF, 0xFF}), 6},
    {"DataRunsOut", Patched(GoodLesson, 8, {0x00, 0x40}), 5},
};

class ResourceCaseTest : public LessonLoaderTest, public ::testing::WithParamInterface<ResourceCase> { };

TEST_P(ResourceCaseTest, LoadLesson)
{
    const ResourceCase& c = GetParam();
    Install({{1001, c.resource}});
    // Only the out-of-data case shows a box, and a queued OK answer makes the headless box return
    // 1, as BufferErrorLine expects. Every other case must show none.
    if (c.code == 5) Platform_QueueMessageBoxAnswer(IDOK);
    int32_t slot = Untouched;
    // 17 is the length of "hello hello hello".
    const std::vector<uint8_t> text = Load(1, 17, slot);
    if (c.code == 0) {
        EXPECT_EQ(text, Text("hello hello hello"));
        EXPECT_EQ(slot, Untouched);
    } else {
        EXPECT_TRUE(text.empty());
        EXPECT_EQ(slot, c.code);
    }
    if (c.code == 5) EXPECT_EQ(messageBoxLines(), std::vector<std::string>{BufferErrorLine});
    else EXPECT_TRUE(messageBoxLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ResourceCaseTest, ::testing::ValuesIn(ResourceCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
