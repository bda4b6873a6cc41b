// Keysym tables of the desktop screens. The virtual keys follow the layout-
// independent meaning of each key: the keypad's navigation keys give the same
// codes as the dedicated ones, both Shift keys give one code, and letters give
// the upper-case code whether or not Shift is held.
#include "backend/keysyms.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <array>
#include <utility>

namespace platform::backend {

// Ranges come first, then single keysyms. A lower-case letter is shifted to upper case (XKB_KEY_b
// gives 'B'). Upper-case letters and digits are returned unchanged, because their xkb keysyms
// equal their ASCII codes, which are also their virtual keys.
unsigned VirtualKeyFromKeysym(unsigned long keysym)
{
    if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z) return static_cast<unsigned>('A' + (keysym - XKB_KEY_a));
    if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z) return static_cast<unsigned>(keysym);
    if (keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9) return static_cast<unsigned>(keysym);
    // F1 to F24 are consecutive on both sides, so F5 gives vk::F1 + 4, which is 0x74.
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F24) return vk::F1 + static_cast<unsigned>(keysym - XKB_KEY_F1);
    // Keypad digits, which are typed with Num Lock on, keep distinct codes; with it off, the
    // keypad sends the navigation keysyms handled in the switch below.
    if (keysym >= XKB_KEY_KP_0 && keysym <= XKB_KEY_KP_9) return vk::Numpad0 + static_cast<unsigned>(keysym - XKB_KEY_KP_0);

    switch (keysym) {
    case XKB_KEY_BackSpace: return vk::Back;
    // Shift+Tab arrives as ISO_Left_Tab, so it reads as Tab with Shift held rather than as an
    // unknown key.
    case XKB_KEY_Tab:
    case XKB_KEY_ISO_Left_Tab:
    case XKB_KEY_KP_Tab: return vk::Tab;
    case XKB_KEY_Clear:
    // The keypad's middle key without Num Lock.
    case XKB_KEY_KP_Begin: return vk::Clear;
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter: return vk::Return;
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R: return vk::Shift;
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R: return vk::Control;
    // Alt, Meta, AltGr and Mode_switch all become Menu, so AltGr cannot be told apart from Alt.
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R:
    case XKB_KEY_Meta_L:
    case XKB_KEY_Meta_R:
    case XKB_KEY_ISO_Level3_Shift:
    case XKB_KEY_Mode_switch: return vk::Menu;
    case XKB_KEY_Pause:
    case XKB_KEY_Break: return vk::Pause;
    case XKB_KEY_Caps_Lock: return vk::Capital;
    case XKB_KEY_Escape: return vk::Escape;
    case XKB_KEY_space:
    case XKB_KEY_KP_Space: return vk::Space;
    case XKB_KEY_Prior:
    case XKB_KEY_KP_Prior: return vk::Prior;
    case XKB_KEY_Next:
    case XKB_KEY_KP_Next: return vk::Next;
    case XKB_KEY_End:
    case XKB_KEY_KP_End: return vk::End;
    case XKB_KEY_Home:
    case XKB_KEY_KP_Home: return vk::Home;
    case XKB_KEY_Left:
    case XKB_KEY_KP_Left: return vk::Left;
    case XKB_KEY_Up:
    case XKB_KEY_KP_Up: return vk::Up;
    case XKB_KEY_Right:
    case XKB_KEY_KP_Right: return vk::Right;
    case XKB_KEY_Down:
    case XKB_KEY_KP_Down: return vk::Down;
    case XKB_KEY_Print:
    case XKB_KEY_Sys_Req: return vk::Snapshot;
    case XKB_KEY_Insert:
    case XKB_KEY_KP_Insert: return vk::Insert;
    case XKB_KEY_Delete:
    case XKB_KEY_KP_Delete: return vk::Delete;
    case XKB_KEY_Help: return vk::Help;
    // Unlike Shift and Control, the two Super keys keep separate codes.
    case XKB_KEY_Super_L: return vk::LeftWin;
    case XKB_KEY_Super_R: return vk::RightWin;
    case XKB_KEY_Menu: return vk::Apps;
    case XKB_KEY_KP_Multiply: return vk::Multiply;
    case XKB_KEY_KP_Add: return vk::Add;
    case XKB_KEY_KP_Separator: return vk::Separator;
    case XKB_KEY_KP_Subtract: return vk::Subtract;
    case XKB_KEY_KP_Decimal: return vk::Decimal;
    case XKB_KEY_KP_Divide: return vk::Divide;
    case XKB_KEY_Num_Lock: return vk::NumLock;
    case XKB_KEY_Scroll_Lock: return vk::Scroll;
    // Each pair is the unshifted and shifted keysym of one key on a US arrangement, so Shift does
    // not change the code; on other layouts these characters may sit on other keys.
    case XKB_KEY_semicolon:
    case XKB_KEY_colon: return vk::Oem1;
    case XKB_KEY_equal:
    case XKB_KEY_plus: return vk::OemPlus;
    case XKB_KEY_comma:
    case XKB_KEY_less: return vk::OemComma;
    case XKB_KEY_minus:
    case XKB_KEY_underscore: return vk::OemMinus;
    case XKB_KEY_period:
    case XKB_KEY_greater: return vk::OemPeriod;
    case XKB_KEY_slash:
    case XKB_KEY_question: return vk::Oem2;
    case XKB_KEY_grave:
    case XKB_KEY_asciitilde: return vk::Oem3;
    case XKB_KEY_bracketleft:
    case XKB_KEY_braceleft: return vk::Oem4;
    case XKB_KEY_backslash:
    case XKB_KEY_bar: return vk::Oem5;
    case XKB_KEY_bracketright:
    case XKB_KEY_braceright: return vk::Oem6;
    case XKB_KEY_apostrophe:
    case XKB_KEY_quotedbl: return vk::Oem7;
    // Keysyms not listed give 0, which callers read as no key.
    default: return 0;
    }
}

// Rows are checked before Punctuation. Keycode 38 is index 0 of the row starting at 38, giving
// 'A'; 19 is index 9 of the row starting at 10, giving '0'; 20 matches no row and gives OemMinus.
unsigned VirtualKeyFromKeycode(unsigned keycode)
{
    // The rows of the main block in evdev keycodes, each listed from its
    // first key; a 0 marks a position with no fixed virtual key.
    struct Row {
        // Keycode of the row's first key; the n-th character sits at first + n.
        unsigned first;
        // Each character's ASCII code is its virtual key.
        const char* keys;
    };
    // Keycodes of the punctuation keys that lie between and after the rows, each with its virtual
    // key.
    static constexpr std::array<std::pair<unsigned, unsigned>, 11> Punctuation{{
        {20, vk::OemMinus},
        {21, vk::OemPlus},
        {34, vk::Oem4},
        {35, vk::Oem6},
        {47, vk::Oem1},
        {48, vk::Oem7},
        {49, vk::Oem3},
        {51, vk::Oem5},
        {59, vk::OemComma},
        {60, vk::OemPeriod},
        {61, vk::Oem2},
    }};
    static constexpr std::array<Row, 4> Rows{{
        {10, "1234567890"},
        {24, "QWERTYUIOP"},
        {38, "ASDFGHJKL"},
        {52, "ZXCVBNM"},
    }};
    for (const Row& row : Rows) {
        unsigned index = 0;
        for (const char* key = row.keys; *key; ++key, ++index) {
            if (keycode == row.first + index) return static_cast<unsigned char>(*key);
        }
    }
    for (const auto& [code, virtualKey] : Punctuation) {
        if (code == keycode) return virtualKey;
    }
    // Function keys, modifiers, the keypad and anything else give 0.
    return 0;
}

char32_t KeysymToUnicode(unsigned long keysym)
{
    // Keysyms made for Unicode carry the code point below a fixed marker.
    if (keysym >= 0x01000100 && keysym <= 0x0110FFFF) return static_cast<char32_t>(keysym - 0x01000000);
    // Latin-1 keysyms are their own code points.
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) {
        // For example, XKB_KEY_eacute is 0xE9, the same as U+00E9.
        return static_cast<char32_t>(keysym);
    }
    if (keysym >= XKB_KEY_hebrew_aleph && keysym <= XKB_KEY_hebrew_taw) {
        // The Hebrew letter keysyms are consecutive, so the n-th one after hebrew_aleph types
        // 0x05D0 + n.
        return static_cast<char32_t>(0x05D0 + (keysym - XKB_KEY_hebrew_aleph));
    }
    // Keypad digits type plain digits, so KP_7 gives '7'.
    if (keysym >= XKB_KEY_KP_0 && keysym <= XKB_KEY_KP_9) return static_cast<char32_t>('0' + (keysym - XKB_KEY_KP_0));

    // Keys outside the ranges above that still type something: BackSpace and Escape give their
    // control characters, and Return gives '\r' rather than '\n'.
    switch (keysym) {
    case XKB_KEY_BackSpace: return 0x08;
    case XKB_KEY_Tab:
    case XKB_KEY_ISO_Left_Tab:
    case XKB_KEY_KP_Tab: return U'\t';
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter: return U'\r';
    case XKB_KEY_Escape: return 0x1B;
    case XKB_KEY_KP_Space: return U' ';
    case XKB_KEY_KP_Multiply: return U'*';
    case XKB_KEY_KP_Add: return U'+';
    case XKB_KEY_KP_Separator: return U',';
    case XKB_KEY_KP_Subtract: return U'-';
    case XKB_KEY_KP_Decimal: return U'.';
    case XKB_KEY_KP_Divide: return U'/';
    case XKB_KEY_KP_Equal: return U'=';
    case XKB_KEY_hebrew_doublelowline: return 0x2017;
    case XKB_KEY_EuroSign: return 0x20AC;
    // Arrows, function keys and modifiers type nothing.
    default: return 0;
    }
}

}  // namespace platform::backend
