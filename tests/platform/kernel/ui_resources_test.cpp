// Bitmaps and strings from the program's resources.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "platform/runtime.h"
#include "resources/resource_table.h"

namespace {

TEST(UiResources, BitmapsLoadTheirPixels)
{
    // 2 x 1: a red pixel and a blue one.
    static const uint8_t data[] = {2, 0, 1, 0, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00};
    // The first four bytes give width 2 and height 1 as little-endian 16-bit numbers, followed by
    // four bytes for each pixel. The expected colours show that the bytes run blue, green, red,
    // and then a fourth byte.
    RegisterResource(RT_BITMAP, 901, data, sizeof data);
    HBITMAP bitmap = LoadBitmapW(Platform_ModuleInstance(), MAKEINTRESOURCEW(901));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    // GetObjectW returns the number of bytes it filled, which here is the whole BITMAP.
    ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 2);
    EXPECT_EQ(info.bmHeight, 1);
    HDC dc = CreateCompatibleDC(nullptr);
    // GetPixel reads through a device context, so the bitmap is selected into one first. The old
    // object is put back before the bitmap is deleted.
    HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 255));
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(bitmap));
    DeleteDC(dc);
}

TEST(UiResources, DamagedOrMissingBitmapsGiveNone)
{
    // shortData claims 4 x 4, which needs 64 pixel bytes, but it carries three. emptyData has
    // width 0 and height 5, so it holds no pixels. Id 904 is never registered.
    static const uint8_t shortData[] = {4, 0, 4, 0, 1, 2, 3};
    static const uint8_t emptyData[] = {0, 0, 5, 0};
    RegisterResource(RT_BITMAP, 902, shortData, sizeof shortData);
    RegisterResource(RT_BITMAP, 903, emptyData, sizeof emptyData);
    EXPECT_EQ(LoadBitmapW(Platform_ModuleInstance(), MAKEINTRESOURCEW(902)), nullptr);
    EXPECT_EQ(LoadBitmapW(Platform_ModuleInstance(), MAKEINTRESOURCEW(903)), nullptr);
    EXPECT_EQ(LoadBitmapW(Platform_ModuleInstance(), MAKEINTRESOURCEW(904)), nullptr);
}

TEST(UiResources, StringsAreCutToTheBuffer)
{
    static const char16_t text[] = u"Go";
    // Four bytes are two UTF-16 units with no terminator stored.
    RegisterResource(RT_STRING, 302, text, 4);
    WCHAR buffer[8];
    // With room for eight, both characters and a terminator fit, and the count excludes the
    // terminator.
    EXPECT_EQ(LoadStringW(Platform_ModuleInstance(), 302, buffer, 8), 2);
    EXPECT_EQ(std::u16string(buffer), u"Go");
    // A buffer of two holds one character and the terminator, so the text is cut to "G" and the
    // count is 1.
    EXPECT_EQ(LoadStringW(Platform_ModuleInstance(), 302, buffer, 2), 1);
    EXPECT_EQ(std::u16string(buffer), u"G");
    // A missing string returns 0 and still leaves an empty string in the buffer.
    EXPECT_EQ(LoadStringW(Platform_ModuleInstance(), 399, buffer, 8), 0);
    EXPECT_EQ(buffer[0], 0);
}

}  // namespace
