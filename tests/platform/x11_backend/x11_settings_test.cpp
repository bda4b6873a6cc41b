// The settings property of an X settings manager, as the screen reads it
// for the pointer: written here byte by byte, in both byte orders.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "backend/x11/x11_settings.h"
#include "xsettings_property.h"

namespace platform::backend::x11 {
namespace {

// Five settings of all three types, with the integers placed around a string and a colour, so the
// readers must step over entries they do not use.
std::string Desktop(bool bigEndian)
{
    return SettingsProperty(bigEndian)
        .string("Net/ThemeName", "Mint-Y")
        .integer("Net/DoubleClickTime", 250)
        .color("Gtk/ColorScheme")
        .integer("Net/DndDragThreshold", 8)
        .integer("Xft/DPI", 98304)
        .bytes();
}

TEST(X11Settings, PointerSettingsAreReadInEitherByteOrderAndOnlyWhenTheWholePropertyIsSound)
{
    // Built once so that the cut-short case drops exactly the last byte of this same little-endian
    // property.
    const std::string desktop = Desktop(false);
    struct Case {
        const char* what;
        std::string property;
        PointerSettings expected;
    } cases[] = {
        {"a desktop's settings", desktop, {250, 8}},
        {"big-endian", Desktop(true), {250, 8}},
        {"only the double-click time", SettingsProperty().integer("Net/DoubleClickTime", 600).bytes(), {600, 0}},
        {"no settings", SettingsProperty().bytes(), {}},
        {"out of range",
         SettingsProperty().integer("Net/DoubleClickTime", -1).integer("Net/DndDragThreshold", 100000).bytes(),
         {}},
        {"the same name twice: the last",
         SettingsProperty().integer("Net/DndDragThreshold", 3).integer("Net/DndDragThreshold", 9).bytes(),
         {0, 9}},
        {"cut short", desktop.substr(0, desktop.size() - 1), {}},
        {"more settings claimed than there are", SettingsProperty().integer("Net/DoubleClickTime", 250).bytes(2), {}},
        {"a byte order X does not have", std::string(1, '\x02') + desktop.substr(1), {}},
        {"empty", "", {}},
    };
    // A property cut short, one claiming more settings than it holds, or one with a byte order
    // other than 0 or 1 must give the default fields, even though its leading settings are whole.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PointerSettings got = PointerSettingsFromXSettings(c.property);
        EXPECT_EQ(got.doubleClickMs, c.expected.doubleClickMs);
        EXPECT_EQ(got.dragThreshold, c.expected.dragThreshold);
    }
}

TEST(X11Settings, TheDpiForTextIsReadInEitherByteOrderWhenItIsOneADesktopCouldMean)
{
    struct Case {
        const char* what;
        std::string property;
        double dpi;
    } cases[] = {
        {"a desktop's settings", Desktop(false), 96},
        {"big-endian", Desktop(true), 96},
        {"scale 2 and larger text", SettingsProperty().integer("Xft/DPI", 245760).bytes(), 240},
        {"a fraction of a dot", SettingsProperty().integer("Xft/DPI", 98304 + 512).bytes(), 96.5},
        {"none given", SettingsProperty().integer("Net/DoubleClickTime", 250).bytes(), 0},
        {"-1: the desktop's default", SettingsProperty().integer("Xft/DPI", -1).bytes(), 0},
        {"far too large", SettingsProperty().integer("Xft/DPI", 100000 * 1024).bytes(), 0},
        {"cut short", Desktop(false).substr(0, Desktop(false).size() - 1), 0},
    };
    // Xft/DPI holds 1024ths of a dot, so 98304 / 1024 = 96 and 245760 / 1024 = 240, and 98304 +
    // 512 gives 96.5; 0 means no usable value.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(DpiFromXSettings(c.property), c.dpi) << c.what;
}

TEST(X11Settings, ASettingOfAnUnknownTypeOrALengthPastTheEndRejectsTheProperty)
{
    std::map<std::string, int32_t, std::less<>> integers;
    ASSERT_TRUE(ParseXSettings(Desktop(false), integers));
    EXPECT_EQ(integers.size(), 3u) << "strings and colours are passed over";
    EXPECT_EQ(integers["Xft/DPI"], 98304);

    std::string unknownType = SettingsProperty().integer("Net/DoubleClickTime", 250).bytes();
    // Bytes 0 to 11 are the header (byte order, three pad bytes, serial, count), so byte 12 is the
    // first setting's type, and 3 is none of the 0, 1 and 2 the writer uses.
    unknownType[12] = 3;
    EXPECT_FALSE(ParseXSettings(unknownType, integers));
    // A failed parse leaves the map empty rather than holding what was read before the fault.
    EXPECT_TRUE(integers.empty());

    std::string longName = SettingsProperty().integer("Net/DoubleClickTime", 250).bytes();
    longName[14] = '\xFF';  // a name of 255 bytes, past the end
    EXPECT_FALSE(ParseXSettings(longName, integers));

    std::string longString = SettingsProperty().string("Net/ThemeName", "Mint").integer("Net/DoubleClickTime", 250).bytes();
    // After the 12-byte header come the type and name length (4 bytes), the 13-byte name padded to
    // 16, and the serial (4); the string's length follows, and +3 is its top byte in little-endian
    // order.
    longString[12 + 4 + 16 + 4 + 3] = '\x7F';  // the string's length: 0x7F000004
    EXPECT_FALSE(ParseXSettings(longString, integers));
}

}  // namespace
}  // namespace platform::backend::x11
