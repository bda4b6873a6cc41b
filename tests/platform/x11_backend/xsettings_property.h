// A settings property written the way an X settings manager writes it,
// for the tests of the screen's reading of it.
#pragma once

#include <cstdint>
#include <string>

namespace platform::backend::x11 {

// Writes a settings property the way a manager does.
class SettingsProperty {
public:
    explicit SettingsProperty(bool bigEndian = false) : bigEndian_(bigEndian) { }

    SettingsProperty& integer(const std::string& name, int32_t value)
    {
        head(0, name);
        card32(static_cast<uint32_t>(value));
        ++count_;
        return *this;
    }
    SettingsProperty& string(const std::string& name, const std::string& value)
    {
        head(1, name);
        card32(static_cast<uint32_t>(value.size()));
        padded(value);
        ++count_;
        return *this;
    }
    SettingsProperty& color(const std::string& name)
    {
        head(2, name);
        for (int i = 0; i < 4; ++i) card16(0x1234);
        ++count_;
        return *this;
    }
    // The whole property; count overrides the number of settings it claims.
    std::string bytes(int count = -1) const
    {
        SettingsProperty header(bigEndian_);
        header.body_ += static_cast<char>(bigEndian_ ? 1 : 0);
        header.body_ += std::string(3, '\0');
        header.card32(42);
        header.card32(static_cast<uint32_t>(count < 0 ? count_ : count));
        return header.body_ + body_;
    }

private:
    void head(uint8_t type, const std::string& name)
    {
        body_ += static_cast<char>(type);
        body_ += '\0';
        card16(static_cast<uint16_t>(name.size()));
        padded(name);
        card32(7);  // the serial of its last change
    }
    void padded(const std::string& text)
    {
        body_ += text;
        body_ += std::string((4 - text.size() % 4) % 4, '\0');
    }
    void card16(uint16_t v)
    {
        const char hi = static_cast<char>(v >> 8), lo = static_cast<char>(v & 0xFF);
        body_ += bigEndian_ ? std::string{hi, lo} : std::string{lo, hi};
    }
    void card32(uint32_t v)
    {
        if (bigEndian_) {
            card16(static_cast<uint16_t>(v >> 16));
            card16(static_cast<uint16_t>(v));
        } else {
            card16(static_cast<uint16_t>(v));
            card16(static_cast<uint16_t>(v >> 16));
        }
    }

    bool bigEndian_;
    std::string body_;
    uint32_t count_ = 0;
};

}  // namespace platform::backend::x11
