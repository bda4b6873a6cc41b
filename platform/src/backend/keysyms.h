// Keyboard translation shared by the desktop screens (X11 and Wayland):
// keysyms to the platform's virtual key codes and to the characters they
// type.
//
// Keysyms are passed as plain integers so that this header stays free of
// any windowing library; the values are the common ones of X and of
// xkbcommon (<xkbcommon/xkbcommon-keysyms.h>).
#pragma once

namespace platform::backend {

// Virtual key codes the keyboard produces (the platform's VK_* values).
namespace vk {
inline constexpr unsigned Back = 0x08;
inline constexpr unsigned Tab = 0x09;
inline constexpr unsigned Clear = 0x0C;
inline constexpr unsigned Return = 0x0D;
inline constexpr unsigned Shift = 0x10;
inline constexpr unsigned Control = 0x11;
inline constexpr unsigned Menu = 0x12;
inline constexpr unsigned Pause = 0x13;
inline constexpr unsigned Capital = 0x14;
inline constexpr unsigned Escape = 0x1B;
inline constexpr unsigned Space = 0x20;
inline constexpr unsigned Prior = 0x21;
inline constexpr unsigned Next = 0x22;
inline constexpr unsigned End = 0x23;
inline constexpr unsigned Home = 0x24;
inline constexpr unsigned Left = 0x25;
inline constexpr unsigned Up = 0x26;
inline constexpr unsigned Right = 0x27;
inline constexpr unsigned Down = 0x28;
inline constexpr unsigned Snapshot = 0x2C;
inline constexpr unsigned Insert = 0x2D;
inline constexpr unsigned Delete = 0x2E;
inline constexpr unsigned Help = 0x2F;
inline constexpr unsigned LeftWin = 0x5B;
inline constexpr unsigned RightWin = 0x5C;
inline constexpr unsigned Apps = 0x5D;
inline constexpr unsigned Numpad0 = 0x60;
inline constexpr unsigned Multiply = 0x6A;
inline constexpr unsigned Add = 0x6B;
inline constexpr unsigned Separator = 0x6C;
inline constexpr unsigned Subtract = 0x6D;
inline constexpr unsigned Decimal = 0x6E;
inline constexpr unsigned Divide = 0x6F;
inline constexpr unsigned F1 = 0x70;
inline constexpr unsigned NumLock = 0x90;
inline constexpr unsigned Scroll = 0x91;
inline constexpr unsigned Oem1 = 0xBA;       // ;:
inline constexpr unsigned OemPlus = 0xBB;    // =+
inline constexpr unsigned OemComma = 0xBC;   // ,<
inline constexpr unsigned OemMinus = 0xBD;   // -_
inline constexpr unsigned OemPeriod = 0xBE;  // .>
inline constexpr unsigned Oem2 = 0xBF;       // /?
inline constexpr unsigned Oem3 = 0xC0;       // `~
inline constexpr unsigned Oem4 = 0xDB;       // [{
inline constexpr unsigned Oem5 = 0xDC;       // \|
inline constexpr unsigned Oem6 = 0xDD;       // ]}
inline constexpr unsigned Oem7 = 0xDE;       // '"
}  // namespace vk

// The virtual key of a keysym, or 0 when the keysym names no key the
// platform knows. Letters give 'A'..'Z' whatever their case.
unsigned VirtualKeyFromKeysym(unsigned long keysym);

// The virtual key of a physical key position, for layouts whose keysyms say
// nothing useful (a Hebrew-only layout has no Latin letters). Assumes the
// usual evdev keycodes (kernel key code + 8); 0 for keys outside the
// alphanumeric block.
unsigned VirtualKeyFromKeycode(unsigned keycode);

// The character a keysym types, or 0. Used when no input method is at hand.
char32_t KeysymToUnicode(unsigned long keysym);

}  // namespace platform::backend
