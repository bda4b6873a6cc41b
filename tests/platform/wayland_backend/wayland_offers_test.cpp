// What the Wayland screen takes from another program's clipboard offer: the
// type it asks for each kind whatever order the owner lists them in, the
// limits on the types kept, and the limit on the data read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/wayland/wayland_offers.h"

namespace platform::backend::wayland {
namespace {

TEST(WaylandOffers, PicksTheWantedTypeOfEachKind)
{
    struct Case {
        std::vector<std::string> offered;
        const char* text;
        const char* rtf;
    };
    const Case cases[] = {
        {{"UTF8_STRING", "text/plain;charset=utf-8"}, "text/plain;charset=utf-8", nullptr},
        {{"TEXT", "STRING", "UTF8_STRING"}, "UTF8_STRING", nullptr},
        // Plain text/plain names no character set: not read.
        {{"text/plain", "text/html"}, nullptr, nullptr},
        {{"application/rtf", "text/rtf"}, nullptr, "text/rtf"},
        {{"application/rtf", "text/plain"}, nullptr, "application/rtf"},
        {{}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        OfferTypes types;
        for (const std::string& type : c.offered) types.add(type);
        const char* text = types.pick(ClipboardKind::Text);
        const char* rtf = types.pick(ClipboardKind::Rtf);
        EXPECT_EQ(text ? std::string(text) : "-", c.text ? std::string(c.text) : "-") << c.offered.size();
        EXPECT_EQ(rtf ? std::string(rtf) : "-", c.rtf ? std::string(c.rtf) : "-") << c.offered.size();
    }
}

TEST(WaylandOffers, KeepsTypesWithinTheLimits)
{
    OfferTypes types;
    EXPECT_FALSE(types.add(""));
    EXPECT_FALSE(types.add(std::string(OfferTypes::MaxTypeLength + 1, 'a')));
    EXPECT_FALSE(types.add(std::string("UTF8_STRING\0x", 13)));
    EXPECT_TRUE(types.add(std::string(OfferTypes::MaxTypeLength, 'a')));
    EXPECT_FALSE(types.add(std::string(OfferTypes::MaxTypeLength, 'a')));  // listed again
    while (types.size() < OfferTypes::MaxTypes) ASSERT_TRUE(types.add("type/" + std::to_string(types.size())));
    // An owner that lists thousands: the wanted one past the limit is not kept.
    EXPECT_FALSE(types.add("UTF8_STRING"));
    EXPECT_EQ(types.pick(ClipboardKind::Text), nullptr);
}

TEST(WaylandOffers, ReadsDataUpToItsLimit)
{
    IncomingBytes within(8);
    EXPECT_EQ(within.add("abcd"), IncomingBytes::Step::More);
    EXPECT_EQ(within.add("efgh"), IncomingBytes::Step::More);
    EXPECT_EQ(within.add(""), IncomingBytes::Step::Done);
    EXPECT_EQ(within.data(), "abcdefgh");

    IncomingBytes beyond(8);
    EXPECT_EQ(beyond.add("abcde"), IncomingBytes::Step::More);
    EXPECT_EQ(beyond.add("fghi"), IncomingBytes::Step::Failed);
    EXPECT_TRUE(beyond.data().empty());
    EXPECT_EQ(beyond.add(""), IncomingBytes::Step::Failed);  // over: nothing more is taken
}

}  // namespace
}  // namespace platform::backend::wayland
