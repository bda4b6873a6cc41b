// The Wayland screen's keyboard on keymaps compiled from the system's XKB
// data: the same virtual keys as on X11 on an English, a Hebrew and a mixed
// layout (Ctrl+C stays 'C' on Hebrew), the characters each key types with
// Shift, Control and Num Lock, and keymaps the compositor could send wrong.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <string>

#include "backend/keysyms.h"
#include "backend/wayland/wayland_keyboard.h"

namespace platform::backend::wayland {
namespace {

// evdev key codes + 8, as the keyboard takes them.
constexpr uint32_t KeyTab = 23;
constexpr uint32_t KeyA = 38;
constexpr uint32_t KeyC = 54;
constexpr uint32_t KeyReturn = 36;
constexpr uint32_t KeyDelete = 119;
constexpr uint32_t KeyPad9 = 81;
constexpr uint32_t KeyF5 = 71;

// The keymap of the layouts as text, as a compositor sends it, and the
// masks of its modifiers.
struct Layout {
    std::string text;
    uint32_t shift = 0;
    uint32_t control = 0;
    uint32_t numLock = 0;
};

Layout Compile(const char* layouts)
{
    Layout layout;
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_rule_names names{"evdev", "pc105", layouts, "", ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap) {
        char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
        layout.text = text;
        free(text);
        layout.shift = 1u << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
        layout.control = 1u << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_CTRL);
        layout.numLock = 1u << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_NUM);
        xkb_keymap_unref(keymap);
    }
    xkb_context_unref(context);
    return layout;
}

TEST(WaylandKeyboard, GivesTheVirtualKeysAndCharactersOfX11)
{
    struct Case {
        const char* layouts;
        uint32_t group;         // the locked layout
        const char* modifiers;  // s: Shift, c: Control, n: Num Lock
        uint32_t keycode;
        unsigned virtualKey;
        std::u32string text;
    };
    const Case cases[] = {
        {"us", 0, "", KeyA, 'A', U"a"},
        {"us", 0, "s", KeyA, 'A', U"A"},
        {"us", 0, "c", KeyA, 'A', U"\x01"},
        {"us", 0, "", KeyReturn, vk::Return, U"\r"},
        {"us", 0, "s", KeyTab, vk::Tab, U"\t"},
        {"us", 0, "", KeyDelete, vk::Delete, U"\x7F"},  // the screen drops it
        {"us", 0, "", KeyF5, vk::F1 + 4, U""},
        {"us", 0, "n", KeyPad9, vk::Numpad0 + 9, U"9"},
        {"us", 0, "", KeyPad9, vk::Prior, U""},
        // Hebrew in front of English: letters type Hebrew, keys stay Latin.
        {"us,il", 1, "", KeyA, 'A', U"\u05E9"},
        {"us,il", 1, "c", KeyC, 'C', U""},
        {"us,il", 0, "", KeyA, 'A', U"a"},
        // Hebrew alone: the key's position gives the letter.
        {"il", 0, "", KeyA, 'A', U"\u05E9"},
        {"il", 0, "", KeyC, 'C', U"\u05D1"},
    };
    for (const Case& c : cases) {
        const Layout layout = Compile(c.layouts);
        ASSERT_FALSE(layout.text.empty()) << "no XKB data for " << c.layouts;
        Keyboard keyboard;
        ASSERT_TRUE(keyboard.loadKeymapText(layout.text));
        uint32_t depressed = 0, locked = 0;
        for (const char* m = c.modifiers; *m; ++m) {
            if (*m == 's') depressed |= layout.shift;
            if (*m == 'c') depressed |= layout.control;
            if (*m == 'n') locked |= layout.numLock;
        }
        keyboard.updateModifiers(depressed, 0, locked, c.group);
        const std::string what = std::string(c.layouts) + " group " + std::to_string(c.group) + " [" + c.modifiers + "] key " +
                                 std::to_string(c.keycode);
        EXPECT_EQ(keyboard.virtualKeyOf(c.keycode), c.virtualKey) << what;
        const std::u32string text = keyboard.textOf(c.keycode);
        if (c.text.empty() && !text.empty()) {
            // Ctrl+C on Hebrew may type a control character or nothing;
            // any printable character would be wrong.
            EXPECT_LT(static_cast<unsigned>(text[0]), 0x20u) << what;
        } else {
            EXPECT_EQ(text, c.text) << what;
        }
    }
}

TEST(WaylandKeyboard, RepeatsWhatTheKeymapRepeatsAndTakesTheCompositorsRate)
{
    Keyboard keyboard;
    ASSERT_TRUE(keyboard.loadKeymapText(Compile("us").text));
    EXPECT_TRUE(keyboard.repeats(KeyA));
    EXPECT_FALSE(keyboard.repeats(50));  // Shift
    keyboard.setRepeat(40, 200);
    EXPECT_EQ(keyboard.repeatRate(), 40);
    EXPECT_EQ(keyboard.repeatDelay(), 200);
    keyboard.setRepeat(-1, -5);  // nonsense from the compositor: no repeat
    EXPECT_EQ(keyboard.repeatRate(), 0);
    EXPECT_EQ(keyboard.repeatDelay(), 0);
}

TEST(WaylandKeyboard, KeepsItsKeymapWhenTheCompositorSendsABadOne)
{
    Keyboard keyboard;
    EXPECT_FALSE(keyboard.ready());
    // Without a keymap a key still has its position's code and types nothing.
    EXPECT_EQ(keyboard.virtualKeyOf(KeyA), static_cast<unsigned>('A'));
    EXPECT_TRUE(keyboard.textOf(KeyA).empty());
    ASSERT_TRUE(keyboard.loadKeymapText(Compile("us").text));

    struct Bad {
        const char* what;
        std::string content;
        uint32_t size;
    };
    const Bad bad[] = {
        {"not a keymap", "xkb_keymap { this is not one", 0},
        {"size zero", "", 0},
        {"size beyond the file", std::string(8192, 'x'), 1u << 16},
        {"size beyond what a keymap needs", "x", 1u << 30},
    };
    for (const Bad& b : bad) {
        const int fd = memfd_create("keymap", MFD_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, b.content.data(), b.content.size()), static_cast<ssize_t>(b.content.size()));
        const uint32_t size = b.size ? b.size : static_cast<uint32_t>(b.content.size());
        EXPECT_FALSE(keyboard.loadKeymap(fd, size)) << b.what;  // closes fd
        EXPECT_TRUE(keyboard.ready()) << b.what;
        EXPECT_EQ(keyboard.textOf(KeyA), U"a") << b.what;
    }
    // A good one through a file, NUL-terminated as compositors send it.
    const std::string text = Compile("il").text;
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.c_str(), text.size() + 1), static_cast<ssize_t>(text.size() + 1));
    EXPECT_TRUE(keyboard.loadKeymap(fd, static_cast<uint32_t>(text.size() + 1)));
    EXPECT_EQ(keyboard.textOf(KeyA), U"\u05E9");
}

}  // namespace
}  // namespace platform::backend::wayland
