// Accelerator tables: a key held with exactly the entry's modifiers becomes
// the entry's command for the window the loop names, whichever window the
// key went to; other keys and other modifier sets pass through untouched.
#include <cstdint>
#include <vector>

#include "platform/resources.h"
#include "platform/runtime.h"
#include "scripted_screen.h"

namespace {

using uitest::ScriptedScreen;
using uitest::Seen;

constexpr WORD FindCommand = 40001;
constexpr WORD AgainCommand = 40002;
constexpr WORD SearchCommand = 40003;
constexpr WORD FullCommand = 40004;
constexpr WORD BiggerCommand = 40005;
constexpr WORD TestTableId = 77;

class Accelerators : public ScriptedScreen {
protected:
    void SetUp() override
    {
        ScriptedScreen::SetUp();
        main_ = makeMainWindow();
    }
    // Runs the loop as a program does: every message offered to the table
    // first, with the main window as the target; returns the commands that
    // reached the main window and the key-downs that were left to it.
    void pump(HACCEL table)
    {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
            if (!TranslateAcceleratorW(main_, table, &m)) DispatchMessageW(&m);
    }
    std::vector<int> commands() const
    {
        std::vector<int> out;
        for (const MSG& m : seen(WM_COMMAND, main_)) out.push_back(LOWORD(m.wParam) | (HIWORD(m.wParam) << 16));
        return out;
    }
    std::vector<WPARAM> keysLeft() const
    {
        std::vector<WPARAM> out;
        for (const MSG& m : seen(WM_KEYDOWN)) out.push_back(m.wParam);
        return out;
    }
    // Presses key with the modifiers held around it.
    static void chord(std::vector<unsigned> modifiers, unsigned key)
    {
        for (unsigned m : modifiers) input()->key(m, true);
        ScriptedScreen::key(key);
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) input()->key(*it, false);
    }
    HWND main_ = nullptr;
};

const ACCEL Table[] = {
    {FVIRTKEY | FCONTROL, 'F', FindCommand},
    {FVIRTKEY, VK_F3, AgainCommand},
    {FVIRTKEY | FALT, VK_F3, SearchCommand},
    {FVIRTKEY, VK_F11, FullCommand},
    {FVIRTKEY | FCONTROL | FSHIFT, VK_OEM_PLUS, BiggerCommand},
};

TEST_F(Accelerators, AKeyWithExactlyItsModifiersBecomesItsCommandAndEveryOtherKeyPassesThrough)
{
    HACCEL table = CreateAcceleratorTableW(Table, static_cast<int>(std::size(Table)));
    ASSERT_NE(table, nullptr);
    struct Case {
        std::vector<unsigned> modifiers;
        unsigned key;
        int command;  // 0: the key is left to the window
    };
    const Case cases[] = {
        {{VK_CONTROL}, 'F', FindCommand},
        {{}, 'F', 0},
        {{VK_CONTROL, VK_SHIFT}, 'F', 0},  // more modifiers than the entry's
        {{VK_SHIFT}, 'F', 0},
        {{}, VK_F3, AgainCommand},
        {{VK_MENU}, VK_F3, SearchCommand},
        {{VK_CONTROL}, VK_F3, 0},
        {{}, VK_F11, FullCommand},
        {{VK_CONTROL, VK_SHIFT}, VK_OEM_PLUS, BiggerCommand},
        {{VK_CONTROL}, VK_OEM_PLUS, 0},
        {{}, VK_RETURN, 0},
    };
    for (const Case& c : cases) {
        Seen().clear();
        chord(c.modifiers, c.key);
        pump(table);
        if (c.command) {
            EXPECT_EQ(commands(), std::vector<int>{c.command | 1 << 16}) << "key " << c.key;
            EXPECT_TRUE(keysLeft().empty() || keysLeft().back() != c.key) << "key " << c.key;
        } else {
            EXPECT_TRUE(commands().empty()) << "key " << c.key;
            ASSERT_FALSE(keysLeft().empty()) << "key " << c.key;
            EXPECT_EQ(keysLeft().back(), c.key);
        }
    }
    EXPECT_TRUE(DestroyAcceleratorTable(table));
}

TEST_F(Accelerators, ATableFromTheResourcesEndsAtItsLastEntryAndStaysLoaded)
{
    // Two entries, the second marked last, then one more that must not count.
    const uint8_t bytes[] = {
        FVIRTKEY | FCONTROL,
        0,
        'D',
        0,
        0x41,
        0x9C,
        0,
        0,  // Ctrl+D: 40001
        FVIRTKEY | FACCEL_LAST,
        0,
        0x72,
        0,
        0x42,
        0x9C,
        0,
        0,  // F3: 40002
        FVIRTKEY,
        0,
        'X',
        0,
        0x43,
        0x9C,
        0,
        0,  // after the end
    };
    Platform_RegisterResource(RT_ACCELERATOR, TestTableId, bytes, sizeof bytes);
    HACCEL table = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(TestTableId));
    ASSERT_NE(table, nullptr);
    chord({VK_CONTROL}, 'D');
    chord({}, VK_F3);
    chord({}, 'X');
    pump(table);
    EXPECT_EQ(commands(), (std::vector<int>{40001 | 1 << 16, 40002 | 1 << 16}));
    EXPECT_EQ(keysLeft().back(), static_cast<WPARAM>('X'));
    // A loaded table belongs to the resources: it cannot be destroyed.
    EXPECT_FALSE(DestroyAcceleratorTable(table));
    EXPECT_EQ(LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(TestTableId + 1)), nullptr);
}

TEST_F(Accelerators, AKeyToAChildGoesAsACommandToTheWindowTheLoopNames)
{
    HACCEL table = CreateAcceleratorTableW(Table, static_cast<int>(std::size(Table)));
    HWND child = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, main_, nullptr, nullptr, nullptr);
    SetFocus(child);
    drain();
    Seen().clear();
    chord({}, VK_F3);
    pump(table);
    EXPECT_EQ(commands(), std::vector<int>{AgainCommand | 1 << 16});
    DestroyAcceleratorTable(table);
}

}  // namespace
