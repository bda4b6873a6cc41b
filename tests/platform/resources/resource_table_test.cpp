// The resource table: compiled-in resources registered by other modules,
// their precedence against book resources, and the module handle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/runtime.h"
#include "resources/resource_table.h"
#include "support/palmdoc_writer.h"

namespace {

// The registry keeps this pointer itself, so the array must outlive every lookup; it has static
// storage for that reason.
const uint8_t BitmapBytes[] = {'B', 'M', 1, 2, 3};
const uint8_t OtherBitmapBytes[] = {'B', 'M', 9};

TEST(ResourceTable, ModuleInstanceIsFixedAndNotNull)
{
    EXPECT_NE(Platform_ModuleInstance(), nullptr);
    EXPECT_EQ(Platform_ModuleInstance(), Platform_ModuleInstance());
}

TEST(ResourceTable, RegisteredResourcesAreFoundWithoutCopying)
{
    RegisterResource(RT_BITMAP, 77, BitmapBytes, sizeof BitmapBytes);
    // A null module and the module instance both name this module, so each lookup must find the
    // same entry.
    for (HMODULE module : {static_cast<HMODULE>(nullptr), Platform_ModuleInstance()}) {
        HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(77), RT_BITMAP);
        ASSERT_NE(resource, nullptr);
        // LoadResource hands back the registered pointer itself and LockResource passes it
        // through, so both compare equal to the array's address.
        EXPECT_EQ(LoadResource(module, resource), BitmapBytes);
        EXPECT_EQ(LockResource(LoadResource(module, resource)), BitmapBytes);
        EXPECT_EQ(SizeofResource(module, resource), sizeof BitmapBytes);
    }
    // The lookup matches on the type as well as the id: the same id under another type finds
    // nothing.
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(77), RT_ICON), nullptr);
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(78), RT_BITMAP), nullptr);
}

TEST(ResourceTable, ForeignModulesNamesAndNullHandlesFindNothing)
{
    RegisterResource(RT_BITMAP, 80, BitmapBytes, sizeof BitmapBytes);
    int other = 0;
    // Any handle other than null or the module instance counts as foreign; the address of a local
    // is one such value.
    const auto foreign = reinterpret_cast<HMODULE>(&other);
    EXPECT_EQ(FindResourceW(foreign, MAKEINTRESOURCEW(80), RT_BITMAP), nullptr);
    // Only integer ids are registered, so a string name never matches.
    EXPECT_EQ(FindResourceW(nullptr, u"SOMEBITMAP", RT_BITMAP), nullptr);
    // A type given as a string does not match the integer type the entry was registered under.
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(80), u"BITMAP"), nullptr);
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(80), RT_BITMAP);
    ASSERT_NE(resource, nullptr);
    // A handle found through this module still yields no data or size when a foreign module is
    // passed with it.
    EXPECT_EQ(LoadResource(foreign, resource), nullptr);
    EXPECT_EQ(SizeofResource(foreign, resource), 0u);
    // Null handles give null data and zero size rather than failing in another way.
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
    EXPECT_EQ(LockResource(nullptr), nullptr);
}

TEST(ResourceTable, RegisteringAgainUpdatesEarlierHandles)
{
    RegisterResource(RT_BITMAP, 90, BitmapBytes, sizeof BitmapBytes);
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(90), RT_BITMAP);
    ASSERT_NE(resource, nullptr);
    // Registering the same type and id again replaces the entry in place, so the handle taken
    // before stays valid and now reads the new bytes.
    RegisterResource(RT_BITMAP, 90, OtherBitmapBytes, sizeof OtherBitmapBytes);
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(90), RT_BITMAP), resource);
    EXPECT_EQ(LoadResource(nullptr, resource), OtherBitmapBytes);
    EXPECT_EQ(SizeofResource(nullptr, resource), sizeof OtherBitmapBytes);
}

TEST(ResourceTable, BookResourcesComeFirstForRawData)
{
    // Static, so the registered pointer stays valid after the test returns.
    static const char compiledIn[] = "compiled in";
    RegisterResource(RT_RCDATA, 500, compiledIn, sizeof compiledIn);
    // The book pack holds id 500 with the four bytes of "book" and no terminator.
    const std::vector<uint8_t> pack = MakeBookPack({{500, {'b', 'o', 'o', 'k'}}});
    char error[256] = "";
    ASSERT_TRUE(Platform_InstallBookPack(pack.data(), pack.size(), error, sizeof error)) << error;
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(500), RT_RCDATA);
    ASSERT_NE(resource, nullptr);
    // Only four bytes are compared because the book's data has no terminating zero.
    EXPECT_EQ(std::string(static_cast<const char*>(LoadResource(nullptr, resource)), 4), "book");

    // Without that id in the book the compiled-in resource shows through.
    const std::vector<uint8_t> empty = MakeBookPack({});
    // Installing a second pack replaces the first, so id 500 is no longer in the book.
    ASSERT_TRUE(Platform_InstallBookPack(empty.data(), empty.size(), error, sizeof error)) << error;
    resource = FindResourceW(nullptr, MAKEINTRESOURCEW(500), RT_RCDATA);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(LoadResource(nullptr, resource), compiledIn);
}

}  // namespace
