// The scale factor: which source wins (the environment's variables in their
// order, the X resources), which values are refused or brought into range,
// and the mapping between logical and device pixels, whose edges must tile
// and whose inverse must find the logical pixel drawn at a device pixel.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "backend/scale_factor.h"

namespace {

using namespace platform::backend;

TEST(ScaleFactor, ParsesPlainDecimalsOnly)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1", true, 1},       {"2", true, 2},    {"1.5", true, 1.5}, {"1.25", true, 1.25},
        {"1.75", true, 1.75}, {"3.", true, 3},   {".5", true, 0.5},  {"0", true, 0},
        {"", false, 0},       {"-1", false, 0},  {"+2", false, 0},   {"nan", false, 0},
        {"inf", false, 0},    {"1e3", false, 0}, {"1.5x", false, 0}, {" 2", false, 0},
        {"1.2.3", false, 0},  {".", false, 0},   {"0x2", false, 0},  {"99999999999999999999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        double value = -1;
        EXPECT_EQ(ParseScale(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
}

TEST(ScaleFactor, EnvironmentSourcesInTheirOrderAndBadValuesIgnoredOrClamped)
{
    struct Case {
        std::map<std::string, std::string> env;
        double scale;
        std::string source;
        std::string warning;  // a part of it; empty: none expected
    };
    const Case cases[] = {
        {{}, 0, "", ""},
        {{{"GDK_SCALE", "2"}}, 2, "GDK_SCALE", ""},
        {{{"GDK_SCALE", "2"}, {"GDK_DPI_SCALE", "0.75"}}, 1.5, "GDK_SCALE x GDK_DPI_SCALE", ""},
        {{{"GDK_DPI_SCALE", "1.25"}}, 1.25, "GDK_DPI_SCALE", ""},
        // GDK's settings come before Qt's.
        {{{"GDK_SCALE", "2"}, {"QT_SCALE_FACTOR", "3"}}, 2, "GDK_SCALE", ""},
        {{{"QT_SCALE_FACTOR", "1.75"}}, 1.75, "QT_SCALE_FACTOR", ""},
        // A bad GDK value is skipped and the next source is asked.
        {{{"GDK_SCALE", "two"}, {"QT_SCALE_FACTOR", "1.5"}}, 1.5, "QT_SCALE_FACTOR", "GDK_SCALE=two is not a scale factor"},
        {{{"GDK_SCALE", "0"}}, 0, "", "GDK_SCALE=0 is not a scale factor"},
        {{{"QT_SCALE_FACTOR", "-2"}}, 0, "", "QT_SCALE_FACTOR=-2 is not a scale factor"},
        {{{"QT_SCALE_FACTOR", "nan"}}, 0, "", "is not a scale factor"},
        // Out of range: brought into it, and said so.
        {{{"GDK_SCALE", "1000"}}, MaxScale, "GDK_SCALE", "taken as 4"},
        {{{"GDK_DPI_SCALE", "0.5"}}, MinScale, "GDK_DPI_SCALE", "taken as 1"},
        // An empty variable says nothing.
        {{{"GDK_SCALE", ""}, {"QT_SCALE_FACTOR", "2"}}, 2, "QT_SCALE_FACTOR", ""},
    };
    for (const Case& c : cases) {
        const ScaleChoice choice = ScaleFromEnvironment([&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        });
        std::string label;
        for (const auto& [k, v] : c.env) label += k + "=" + v + " ";
        EXPECT_DOUBLE_EQ(choice.scale, c.scale) << label;
        EXPECT_EQ(choice.source, c.source) << label;
        if (c.warning.empty()) {
            EXPECT_EQ(choice.warning, "") << label;
        } else {
            EXPECT_NE(choice.warning.find(c.warning), std::string::npos) << label << ": " << choice.warning;
        }
    }
}

TEST(ScaleFactor, XftDpiFromTheResourceString)
{
    // The dots per inch as written, and the scale they ask for.
    struct Case {
        const char* resources;
        double dpi;
        double scale;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"Xft.dpi:\t192\n", 192, 2},
        {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144, 1.5},
        {"Xft.dpi: 120", 120, 1.25},
        {"Xft.dpi:\t96\n", 96, 1},
        {"Xft.dpi:\t48\n", 48, MinScale},          // below 96: never smaller than 1
        {"Xft.dpi:\t100000\n", 100000, MaxScale},  // brought into range
        {"Xft.dpi:\tlarge\n", 0, 0},
        {"Xft.dpi:\t-192\n", 0, 0},
        {"Xft.dpi:\t0\n", 0, 0},
        {"xterm*Xft.dpi:\t192\n", 0, 0},            // another program's resource
        {"Xft.dpi:\t96\nXft.dpi:\t192\n", 192, 2},  // the last one wins
        {"Xft.dpi:\t192\nXft.dpi:\tlarge\n", 192, 2},
        {"Xft.dpi", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(DpiFromResources(c.resources), c.dpi) << c.resources;
        EXPECT_DOUBLE_EQ(ScaleFromResources(c.resources), c.scale) << c.resources;
    }
}

TEST(ScaleFactor, DeviceEdgesTileAndEveryDevicePixelMapsBackToItsLogicalPixel)
{
    for (double scale : {1.0, 1.25, 1.5, 1.75, 2.0, 3.0, 4.0}) {
        int previous = DeviceEdge(0, scale);
        EXPECT_EQ(previous, 0);
        for (int logical = 0; logical < 500; ++logical) {
            const int left = DeviceEdge(logical, scale), right = DeviceEdge(logical + 1, scale);
            // Every logical pixel covers at least one device pixel and the
            // next begins where it ends.
            ASSERT_GE(right - left, 1) << scale << " at " << logical;
            ASSERT_EQ(left, previous);
            previous = right;
            for (int device = left; device < right; ++device)
                ASSERT_EQ(LogicalPixel(device, scale), logical) << "scale " << scale << " device " << device;
        }
    }
    // Whole scales: plain multiplication and division.
    EXPECT_EQ(DeviceEdge(7, 2.0), 14);
    EXPECT_EQ(LogicalPixel(15, 2.0), 7);
    EXPECT_EQ(DeviceEdge(3, 1.5), 5);  // 4.5 rounds up
    EXPECT_EQ(FormatScale(1.5), "1.5");
    EXPECT_EQ(FormatScale(2), "2");
    EXPECT_EQ(FormatScale(1.25), "1.25");
}

}  // namespace
