// The Wayland screen's keyboard: the compositor's keymap read through
// libxkbcommon, and what a key means to the platform (its virtual key and
// the characters it types), with the same virtual keys as on X11.
//
// Key repeat is the compositor's to set (rate and delay) and the client's to
// do: the keyboard says which key repeats and when; the screen keeps the
// time with a timer.
#pragma once

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <string>

namespace platform::backend::wayland {

class Keyboard {
public:
    Keyboard() = default;
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;
    ~Keyboard();

    // Takes a keymap in the text format from the compositor's file (size
    // bytes, mapped read-only and closed here). False when it cannot be read
    // or compiled; the previous keymap then stays.
    bool loadKeymap(int fd, uint32_t size);
    // Takes a keymap given as text (tests).
    bool loadKeymapText(const std::string& text);
    bool ready() const { return state_ != nullptr; }

    void updateModifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);

    // The virtual key of an evdev key code (the protocol's key + 8); 0 when
    // the key names none.
    unsigned virtualKeyOf(uint32_t keycode) const;
    // The characters a key press types now.
    std::u32string textOf(uint32_t keycode) const;
    bool repeats(uint32_t keycode) const;

    // The compositor's repeat settings: characters a second and the delay
    // before the first repeat; a rate of 0 turns repeat off.
    void setRepeat(int32_t rate, int32_t delay)
    {
        repeatRate_ = rate < 0 ? 0 : rate;
        repeatDelay_ = delay < 0 ? 0 : delay;
    }
    int32_t repeatRate() const { return repeatRate_; }
    int32_t repeatDelay() const { return repeatDelay_; }

private:
    bool take(xkb_keymap* keymap);

    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    // The defaults of most compositors until they say otherwise.
    int32_t repeatRate_ = 25;
    int32_t repeatDelay_ = 600;
};

}  // namespace platform::backend::wayland
