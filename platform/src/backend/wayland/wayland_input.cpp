// The seat's pointer and keyboard on the Wayland screen. The left button is
// the pen, the right and middle ones are passed on with the time of each
// press (for double clicks), and the vertical wheel gives the platform's
// 120 a notch: from axis_value120 where the seat has it (version 8), from
// axis_discrete before that, else from the continuous axis at the usual 10
// units a notch. Keys become the platform's virtual keys followed by the
// characters they type (wayland_keyboard.cpp); a held key repeats at the
// compositor's rate and delay, kept by a timer the screen watches.
//
// Each event is looked up when it arrives (the keyboard's state moves on
// with the next one) and delivered to the sink from pump().
#include <linux/input-event-codes.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "backend/keysyms.h"
#include "backend/scale_factor.h"
#include "backend/wayland/wayland_screen_window.h"

namespace platform::backend::wayland {
namespace {

constexpr int WheelDelta = 120;
constexpr int Value120PerNotch = 120;
// Continuous scrolling: the compositors' 10 surface units a notch.
constexpr double UnitsPerNotch = 10.0;
constexpr int CursorSize = 24;
// Repeats delivered at most for one wake of the timer, should the program
// have been busy for long.
constexpr uint64_t MaxRepeatsAtOnce = 4;

}  // namespace

int WaylandScreen::toScreenX(int device) const { return device < 0 ? 0 : std::min(LogicalPixel(device, scale()), width() - 1); }

int WaylandScreen::toScreenY(int device) const { return device < 0 ? 0 : std::min(LogicalPixel(device, scale()), height() - 1); }

void WaylandScreen::pointerAt(wl_fixed_t x, wl_fixed_t y)
{
    // Units to device pixels at the buffer's factor (exact at a whole one).
    pointerX_ = static_cast<int>(wl_fixed_to_double(x) * unitScale120_ / ScaleDenominator);
    pointerY_ = static_cast<int>(wl_fixed_to_double(y) * unitScale120_ / ScaleDenominator);
}

void WaylandScreen::setCursor(uint32_t serial)
{
    // The cursor has no viewport: it is drawn at the factor rounded up,
    // loaded again when that changed.
    const int scale = cursorScale();
    if (cursorTheme_ && cursorThemeScale_ != scale) {
        wl_cursor_theme_destroy(cursorTheme_);
        cursorTheme_ = nullptr;
    }
    if (!cursorTheme_) {
        const char* size = std::getenv("XCURSOR_SIZE");
        const int pixels = (size && std::atoi(size) > 0 ? std::atoi(size) : CursorSize) * scale;
        cursorTheme_ = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), pixels, shm_);
        cursorThemeScale_ = scale;
    }
    if (!cursorTheme_) return;
    wl_cursor* cursor = wl_cursor_theme_get_cursor(cursorTheme_, "left_ptr");
    if (!cursor) cursor = wl_cursor_theme_get_cursor(cursorTheme_, "default");
    if (!cursor || cursor->image_count == 0) return;
    wl_cursor_image* image = cursor->images[0];
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (!buffer) return;
    if (!cursorSurface_) cursorSurface_ = wl_compositor_create_surface(compositor_);
    wl_surface_set_buffer_scale(cursorSurface_, scale);
    wl_surface_attach(cursorSurface_, buffer, 0, 0);
    wl_surface_damage_buffer(cursorSurface_, 0, 0, static_cast<int32_t>(image->width), static_cast<int32_t>(image->height));
    wl_surface_commit(cursorSurface_);
    wl_pointer_set_cursor(pointer_, serial, cursorSurface_, static_cast<int32_t>(image->hotspot_x) / scale,
                          static_cast<int32_t>(image->hotspot_y) / scale);
}

void WaylandScreen::wheelFrame()
{
    int delta = 0;
    if (wheelValue120_) delta = -wheelValue120_ * WheelDelta / Value120PerNotch;
    else if (wheelDiscrete_) delta = -wheelDiscrete_ * WheelDelta;
    else if (wheelContinuous_) delta = static_cast<int>(-wl_fixed_to_double(wheelContinuous_) * WheelDelta / UnitsPerNotch);
    wheelValue120_ = wheelDiscrete_ = 0;
    wheelContinuous_ = 0;
    // The wheel over the frame's title bar is not the program's.
    if (!delta || !pointerOnContent_) return;
    const int x = toScreenX(pointerX_);
    const int y = toScreenY(pointerY_);
    later([this, x, y, delta] {
        if (sink_) sink_->wheel(x, y, delta);
    });
}

const wl_pointer_listener WaylandScreen::PointerListener = {
    // enter: the frame's surfaces (a title bar libdecor draws) are its
    // plugin's, which sets its own cursor there
    [](void* self, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
        auto* screen = static_cast<WaylandScreen*>(self);
        screen->pointerOnContent_ = surface && surface == screen->surface_;
        if (!screen->pointerOnContent_) return;
        screen->inputSerial_ = serial;
        screen->pointerAt(x, y);
        screen->setCursor(serial);
    },
    // leave
    [](void* self, wl_pointer*, uint32_t, wl_surface*) { static_cast<WaylandScreen*>(self)->pointerOnContent_ = false; },
    // motion: reported with the pen up too, for tooltips on hover
    [](void* self, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
        auto* screen = static_cast<WaylandScreen*>(self);
        if (!screen->pointerOnContent_) return;
        screen->pointerAt(x, y);
        const int sx = screen->toScreenX(screen->pointerX_);
        const int sy = screen->toScreenY(screen->pointerY_);
        screen->later([screen, sx, sy] {
            if (screen->sink_) screen->sink_->penMove(sx, sy);
        });
    },
    // button
    [](void* self, wl_pointer*, uint32_t serial, uint32_t time, uint32_t button, uint32_t state) {
        auto* screen = static_cast<WaylandScreen*>(self);
        // A release over the frame still ends a press the program saw.
        if (!screen->pointerOnContent_ && state == WL_POINTER_BUTTON_STATE_PRESSED) return;
        screen->inputSerial_ = serial;
        MouseButton which = MouseButton::Left;
        unsigned bit = 0;
        switch (button) {
        case BTN_LEFT: bit = 1; break;
        case BTN_MIDDLE:
            which = MouseButton::Middle;
            bit = 2;
            break;
        case BTN_RIGHT:
            which = MouseButton::Right;
            bit = 4;
            break;
        default: return;
        }
        const int x = screen->toScreenX(screen->pointerX_);
        const int y = screen->toScreenY(screen->pointerY_);
        if (state == WL_POINTER_BUTTON_STATE_PRESSED) {
            screen->buttonsDown_ |= bit;
            screen->later([screen, which, x, y, time] {
                if (!screen->sink_) return;
                screen->sink_->pressTime(time);
                screen->sink_->buttonDown(which, x, y);
            });
        } else if (screen->buttonsDown_ & bit) {
            // Only a release whose press was seen is passed on.
            screen->buttonsDown_ &= ~bit;
            screen->later([screen, which, x, y] {
                if (screen->sink_) screen->sink_->buttonUp(which, x, y);
            });
        }
    },
    // axis
    [](void* self, wl_pointer*, uint32_t, uint32_t axis, wl_fixed_t value) {
        auto* screen = static_cast<WaylandScreen*>(self);
        if (axis != WL_POINTER_AXIS_VERTICAL_SCROLL) return;
        screen->wheelContinuous_ += value;
        // Before version 5 there is no frame to wait for.
        if (screen->seatVersion_ < WL_POINTER_FRAME_SINCE_VERSION) screen->wheelFrame();
    },
    // frame
    [](void* self, wl_pointer*) { static_cast<WaylandScreen*>(self)->wheelFrame(); },
    // axis_source, axis_stop
    [](void*, wl_pointer*, uint32_t) {},
    [](void*, wl_pointer*, uint32_t, uint32_t) {},
    // axis_discrete (versions 5 to 7)
    [](void* self, wl_pointer*, uint32_t axis, int32_t discrete) {
        if (axis == WL_POINTER_AXIS_VERTICAL_SCROLL) static_cast<WaylandScreen*>(self)->wheelDiscrete_ += discrete;
    },
    // axis_value120 (version 8)
    [](void* self, wl_pointer*, uint32_t axis, int32_t value120) {
        if (axis == WL_POINTER_AXIS_VERTICAL_SCROLL) static_cast<WaylandScreen*>(self)->wheelValue120_ += value120;
    },
};

void WaylandScreen::keyEvent(uint32_t key, bool down)
{
    const uint32_t keycode = key + 8;  // evdev to XKB key codes
    const unsigned virtualKey = keys_.virtualKeyOf(keycode);
    std::u32string text;
    if (down) text = keys_.textOf(keycode);
    later([this, virtualKey, text, down] {
        if (virtualKey && sink_) sink_->key(virtualKey, down);
        for (char32_t ch : text) {
            // Delete types DEL in XKB; on the platform it types nothing.
            if (ch == 0x7F && virtualKey == vk::Delete) continue;
            if (sink_) sink_->character(ch);
        }
    });
    if (!down) {
        if (keycode == repeatKey_) stopRepeat();
    } else if (keys_.repeats(keycode)) {
        startRepeat(keycode);
    }
}

void WaylandScreen::startRepeat(uint32_t keycode)
{
    if (keys_.repeatRate() <= 0) return;
    if (repeatFd_ < 0) {
        repeatFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (repeatFd_ < 0) return;
        watch(repeatFd_, [this] { repeatDue(); });
    }
    repeatKey_ = keycode;
    const long delay = std::max<long>(1, keys_.repeatDelay());
    const long interval = std::max<long>(1, 1000 / keys_.repeatRate());
    itimerspec when{};
    when.it_value.tv_sec = delay / 1000;
    when.it_value.tv_nsec = delay % 1000 * 1000000;
    when.it_interval.tv_sec = interval / 1000;
    when.it_interval.tv_nsec = interval % 1000 * 1000000;
    timerfd_settime(repeatFd_, 0, &when, nullptr);
}

void WaylandScreen::stopRepeat()
{
    repeatKey_ = 0;
    if (repeatFd_ < 0) return;
    itimerspec off{};
    timerfd_settime(repeatFd_, 0, &off, nullptr);
}

void WaylandScreen::repeatDue()
{
    uint64_t expirations = 0;
    if (read(repeatFd_, &expirations, sizeof expirations) != sizeof expirations) return;
    if (!repeatKey_) return;
    // A repeat is a press alone, without a release before it, as on X11.
    for (uint64_t i = 0; i < std::min(expirations, MaxRepeatsAtOnce); ++i) keyEvent(repeatKey_ - 8, true);
}

const wl_keyboard_listener WaylandScreen::KeyboardListener = {
    // keymap
    [](void* self, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
        auto* screen = static_cast<WaylandScreen*>(self);
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) screen->keys_.loadKeymap(fd, size);
        else close(fd);
    },
    // enter, leave
    [](void* self, wl_keyboard*, uint32_t serial, wl_surface*, wl_array*) {
        auto* screen = static_cast<WaylandScreen*>(self);
        screen->inputSerial_ = serial;
        screen->keyboardFocus_ = true;
    },
    [](void* self, wl_keyboard*, uint32_t, wl_surface*) {
        auto* screen = static_cast<WaylandScreen*>(self);
        screen->keyboardFocus_ = false;
        screen->stopRepeat();
    },
    // key
    [](void* self, wl_keyboard*, uint32_t serial, uint32_t, uint32_t key, uint32_t state) {
        auto* screen = static_cast<WaylandScreen*>(self);
        screen->inputSerial_ = serial;
        screen->keyEvent(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
    },
    // modifiers
    [](void* self, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) {
        static_cast<WaylandScreen*>(self)->keys_.updateModifiers(depressed, latched, locked, group);
    },
    // repeat_info
    [](void* self, wl_keyboard*, int32_t rate, int32_t delay) {
        auto* screen = static_cast<WaylandScreen*>(self);
        screen->keys_.setRepeat(rate, delay);
        if (rate <= 0) screen->stopRepeat();
    },
};

void WaylandScreen::setCapabilities(uint32_t capabilities)
{
    const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (pointer && !pointer_) {
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &PointerListener, this);
    } else if (!pointer && pointer_) {
        wl_pointer_destroy(pointer_);
        pointer_ = nullptr;
        buttonsDown_ = 0;
    }
    if (keyboard && !keyboard_) {
        keyboard_ = wl_seat_get_keyboard(seat_);
        wl_keyboard_add_listener(keyboard_, &KeyboardListener, this);
    } else if (!keyboard && keyboard_) {
        stopRepeat();
        wl_keyboard_destroy(keyboard_);
        keyboard_ = nullptr;
        keyboardFocus_ = false;
    }
}

const wl_seat_listener WaylandScreen::SeatListener = {
    [](void* self, wl_seat*, uint32_t capabilities) { static_cast<WaylandScreen*>(self)->setCapabilities(capabilities); },
    [](void*, wl_seat*, const char*) {},
};

}  // namespace platform::backend::wayland
