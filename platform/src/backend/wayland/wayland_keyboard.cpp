// The Wayland screen's keyboard through libxkbcommon. The virtual key of a
// key is found as on X11: the keypad follows Num Lock, a key with a Latin
// letter in either of the first two layouts is that letter (so that a Hebrew
// layout still reports Ctrl+C as 'C'), then the key's first symbol, the one
// it gives now and any other; a key of another script only falls back to its
// position on the keyboard.
#include "backend/wayland/wayland_keyboard.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <xkbcommon/xkbcommon-keysyms.h>

#include "backend/keysyms.h"

namespace platform::backend::wayland {
namespace {

// A keymap larger than this is refused rather than mapped: real ones are
// some tens of kilobytes.
constexpr uint32_t MaxKeymapSize = 16u << 20;

bool IsLatinLetter(xkb_keysym_t symbol)
{
    return (symbol >= XKB_KEY_a && symbol <= XKB_KEY_z) || (symbol >= XKB_KEY_A && symbol <= XKB_KEY_Z);
}

bool IsKeypad(xkb_keysym_t symbol) { return symbol >= XKB_KEY_KP_Space && symbol <= XKB_KEY_KP_Equal; }

}  // namespace

Keyboard::~Keyboard()
{
    if (state_) xkb_state_unref(state_);
    if (keymap_) xkb_keymap_unref(keymap_);
    if (context_) xkb_context_unref(context_);
}

bool Keyboard::take(xkb_keymap* keymap)
{
    if (!keymap) return false;
    xkb_state* state = xkb_state_new(keymap);
    if (!state) {
        xkb_keymap_unref(keymap);
        return false;
    }
    if (state_) xkb_state_unref(state_);
    if (keymap_) xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    state_ = state;
    return true;
}

bool Keyboard::loadKeymapText(const std::string& text)
{
    if (!context_) context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context_) return false;
    return take(
        xkb_keymap_new_from_buffer(context_, text.data(), text.size(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

bool Keyboard::loadKeymap(int fd, uint32_t size)
{
    bool loaded = false;
    // Reading a mapping past the end of its file would be a fault (SIGBUS),
    // so a size beyond the file is refused.
    struct stat file { };
    if (size > 0 && size <= MaxKeymapSize && fstat(fd, &file) == 0 && static_cast<uint64_t>(file.st_size) >= size) {
        void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            // The text may or may not end in a NUL inside size.
            const char* text = static_cast<const char*>(map);
            size_t length = 0;
            while (length < size && text[length]) ++length;
            loaded = loadKeymapText(std::string(text, length));
            munmap(map, size);
        }
    }
    close(fd);
    return loaded;
}

void Keyboard::updateModifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group)
{
    if (state_) xkb_state_update_mask(state_, depressed, latched, locked, 0, 0, group);
}

unsigned Keyboard::virtualKeyOf(uint32_t keycode) const
{
    if (!state_) return VirtualKeyFromKeycode(keycode);
    const xkb_keysym_t effective = xkb_state_key_get_one_sym(state_, keycode);
    if (IsKeypad(effective)) {
        if (unsigned key = VirtualKeyFromKeysym(effective)) return key;
    }
    // The key's symbols by layout and level, the first two of each first.
    auto symbolAt = [&](xkb_layout_index_t layout, xkb_level_index_t level) -> xkb_keysym_t {
        if (layout >= xkb_keymap_num_layouts_for_key(keymap_, keycode)) return XKB_KEY_NoSymbol;
        const xkb_keysym_t* symbols = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap_, keycode, layout, level, &symbols);
        return count == 1 ? symbols[0] : XKB_KEY_NoSymbol;
    };
    for (xkb_layout_index_t layout = 0; layout < 2; ++layout) {
        for (xkb_level_index_t level = 0; level < 2; ++level) {
            const xkb_keysym_t symbol = symbolAt(layout, level);
            if (IsLatinLetter(symbol)) return VirtualKeyFromKeysym(symbol);
        }
    }
    if (unsigned key = VirtualKeyFromKeysym(symbolAt(0, 0))) return key;
    if (unsigned key = VirtualKeyFromKeysym(effective)) return key;
    for (xkb_layout_index_t layout = 0; layout < 4; ++layout) {
        for (xkb_level_index_t level = 0; level < 2; ++level) {
            if (unsigned key = VirtualKeyFromKeysym(symbolAt(layout, level))) return key;
        }
    }
    return VirtualKeyFromKeycode(keycode);
}

std::u32string Keyboard::textOf(uint32_t keycode) const
{
    std::u32string text;
    if (!state_) return text;
    // Control and Caps Lock apply here: Ctrl+A types 1, as on X11.
    if (const uint32_t ch = xkb_state_key_get_utf32(state_, keycode)) {
        text += static_cast<char32_t>(ch);
    } else if (xkb_state_key_get_one_sym(state_, keycode) == XKB_KEY_ISO_Left_Tab) {
        // Shift+Tab types a tab on the platform, though it has no text.
        text += U'\t';
    }
    return text;
}

bool Keyboard::repeats(uint32_t keycode) const { return keymap_ && xkb_keymap_key_repeats(keymap_, keycode); }

}  // namespace platform::backend::wayland
