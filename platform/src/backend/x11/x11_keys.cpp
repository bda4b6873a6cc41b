// Keysym tables of the X11 screen. The virtual keys follow the layout-
// independent meaning of each key: the keypad's navigation keys give the same
// codes as the dedicated ones, both Shift keys give one code, and letters give
// the upper-case code whether or not Shift is held.
#include "backend/x11/x11_keys.h"

#include <X11/keysym.h>

#include <array>
#include <utility>

namespace platform::backend::x11 {

// The ranges are tested before the switch. Letters, digits, F-keys and keypad digits are mapped by
// arithmetic on contiguous keysym runs. The switch then handles single keys.
unsigned VirtualKeyFromKeysym(unsigned long keysym)
{
    // Lower-case letters map to their upper-case code. For example, XK_c gives 'A' + 2 = 'C', the
    // same code that XK_C returns on the next line.
    if (keysym >= XK_a && keysym <= XK_z) return static_cast<unsigned>('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z) return static_cast<unsigned>(keysym);
    if (keysym >= XK_0 && keysym <= XK_9) return static_cast<unsigned>(keysym);
    // An F-key is offset from vk::F1 by its distance from XK_F1, so XK_F5 gives vk::F1 + 4.
    if (keysym >= XK_F1 && keysym <= XK_F24) return vk::F1 + static_cast<unsigned>(keysym - XK_F1);
    // Only the keypad digits reach the Numpad codes. The keypad's navigation keysyms (Num Lock
    // off) fall through to the switch and share the dedicated keys' codes.
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return vk::Numpad0 + static_cast<unsigned>(keysym - XK_KP_0);

    // Cases are grouped so that both keysyms a key can produce give one code. This covers the
    // shifted and unshifted punctuation pairs, left and right modifiers, and keypad and dedicated
    // keys. As a result the code does not depend on Shift.
    switch (keysym) {
    case XK_BackSpace: return vk::Back;
    case XK_Tab:
    case XK_ISO_Left_Tab:
    case XK_KP_Tab: return vk::Tab;
    case XK_Clear:
    case XK_KP_Begin: return vk::Clear;
    case XK_Return:
    case XK_KP_Enter: return vk::Return;
    case XK_Shift_L:
    case XK_Shift_R: return vk::Shift;
    case XK_Control_L:
    case XK_Control_R: return vk::Control;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift:
    // Alt, Meta, ISO_Level3_Shift and Mode_switch all report as vk::Menu, so the two sides and the
    // layout's third-level key are indistinguishable here.
    case XK_Mode_switch: return vk::Menu;
    case XK_Pause:
    case XK_Break: return vk::Pause;
    case XK_Caps_Lock: return vk::Capital;
    case XK_Escape: return vk::Escape;
    case XK_space:
    case XK_KP_Space: return vk::Space;
    case XK_Prior:
    case XK_KP_Prior: return vk::Prior;
    case XK_Next:
    case XK_KP_Next: return vk::Next;
    case XK_End:
    case XK_KP_End: return vk::End;
    case XK_Home:
    case XK_KP_Home: return vk::Home;
    case XK_Left:
    case XK_KP_Left: return vk::Left;
    case XK_Up:
    case XK_KP_Up: return vk::Up;
    case XK_Right:
    case XK_KP_Right: return vk::Right;
    case XK_Down:
    case XK_KP_Down: return vk::Down;
    case XK_Print:
    case XK_Sys_Req: return vk::Snapshot;
    case XK_Insert:
    case XK_KP_Insert: return vk::Insert;
    case XK_Delete:
    case XK_KP_Delete: return vk::Delete;
    case XK_Help: return vk::Help;
    case XK_Super_L: return vk::LeftWin;
    case XK_Super_R: return vk::RightWin;
    case XK_Menu: return vk::Apps;
    case XK_KP_Multiply: return vk::Multiply;
    case XK_KP_Add: return vk::Add;
    case XK_KP_Separator: return vk::Separator;
    case XK_KP_Subtract: return vk::Subtract;
    case XK_KP_Decimal: return vk::Decimal;
    case XK_KP_Divide: return vk::Divide;
    case XK_Num_Lock: return vk::NumLock;
    case XK_Scroll_Lock: return vk::Scroll;
    case XK_semicolon:
    case XK_colon: return vk::Oem1;
    case XK_equal:
    case XK_plus: return vk::OemPlus;
    case XK_comma:
    case XK_less: return vk::OemComma;
    case XK_minus:
    case XK_underscore: return vk::OemMinus;
    case XK_period:
    case XK_greater: return vk::OemPeriod;
    case XK_slash:
    case XK_question: return vk::Oem2;
    case XK_grave:
    case XK_asciitilde: return vk::Oem3;
    case XK_bracketleft:
    case XK_braceleft: return vk::Oem4;
    case XK_backslash:
    case XK_bar: return vk::Oem5;
    case XK_bracketright:
    case XK_braceright: return vk::Oem6;
    case XK_apostrophe:
    case XK_quotedbl: return vk::Oem7;
    // Any keysym not listed, such as a non-Latin letter, has no virtual key.
    default: return 0;
    }
}

// The key is found by its physical position rather than by the layout's keysym. For example,
// keycode 26 lies in the row starting at 24 at index 2, so it gives 'E'.
unsigned VirtualKeyFromKeycode(unsigned keycode)
{
    // The rows of the main block in evdev keycodes, each listed from its
    // first key; a 0 marks a position with no fixed virtual key.
    struct Row {
        // Keycode of the row's first key; each later character is one keycode further.
        unsigned first;
        // The virtual keys as characters, in keycode order; the terminating nul ends the row.
        const char* keys;
    };
    // Keycodes outside the letter and digit rows; searched only after every row misses.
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
    // The rows cover 10–19, 24–33, 38–46 and 52–58, and no punctuation keycode falls inside them,
    // so the search order never changes a result.
    for (const Row& row : Rows) {
        unsigned index = 0;
        for (const char* key = row.keys; *key; ++key, ++index) {
            // Going through unsigned char yields the character's code, so '1' gives 0x31.
            if (keycode == row.first + index) return static_cast<unsigned char>(*key);
        }
    }
    for (const auto& [code, virtualKey] : Punctuation) {
        if (code == keycode) return virtualKey;
    }
    // Keycodes in neither table, such as 50, give 0.
    return 0;
}

// Returns 0 when the keysym types no character this function knows. For example, the Unicode
// keysym 0x010020AC gives U+20AC.
char32_t KeysymToUnicode(unsigned long keysym)
{
    // Keysyms made for Unicode carry the code point below a fixed marker.
    if (keysym >= 0x01000100 && keysym <= 0x0110FFFF) return static_cast<char32_t>(keysym - 0x01000000);
    // Latin-1 keysyms are their own code points.
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) {
        return static_cast<char32_t>(keysym);
    }
    // The Hebrew letter keysyms are consecutive, so aleph gives U+05D0 and each following keysym
    // the next code point.
    if (keysym >= XK_hebrew_aleph && keysym <= XK_hebrew_taw) {
        return static_cast<char32_t>(0x05D0 + (keysym - XK_hebrew_aleph));
    }
    // Keypad digits type their ASCII digit whatever their virtual key, so KP_7 gives '7'.
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return static_cast<char32_t>('0' + (keysym - XK_KP_0));

    // Editing keys give control characters: Return and KP_Enter give a carriage return, BackSpace
    // 0x08 and Escape 0x1B.
    switch (keysym) {
    case XK_BackSpace: return 0x08;
    case XK_Tab:
    case XK_ISO_Left_Tab:
    case XK_KP_Tab: return U'\t';
    case XK_Return:
    case XK_KP_Enter: return U'\r';
    case XK_Escape: return 0x1B;
    case XK_KP_Space: return U' ';
    case XK_KP_Multiply: return U'*';
    case XK_KP_Add: return U'+';
    case XK_KP_Separator: return U',';
    case XK_KP_Subtract: return U'-';
    case XK_KP_Decimal: return U'.';
    case XK_KP_Divide: return U'/';
    case XK_KP_Equal: return U'=';
    case XK_hebrew_doublelowline: return 0x2017;
    case XK_EuroSign: return 0x20AC;
    // Modifiers, arrows and function keys type nothing and give 0.
    default: return 0;
    }
}

}  // namespace platform::backend::x11
