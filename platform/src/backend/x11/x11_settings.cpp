// Reads the settings property of an X settings manager. Every length in it
// is checked against what is left: another program wrote it.
#include "backend/x11/x11_settings.h"

namespace platform::backend::x11 {
namespace {

// The desktop's double-click times and drag thresholds lie well inside
// these; anything outside is a broken or hostile manager's.
constexpr int32_t MinDoubleClickMs = 50;
constexpr int32_t MaxDoubleClickMs = 5000;
constexpr int32_t MinDragThreshold = 1;
constexpr int32_t MaxDragThreshold = 200;
// Xft/DPI counts 1024ths of a dot per inch; desktops give 96 times their
// text scale, between these.
constexpr int32_t XftDpiUnit = 1024;
constexpr int32_t MinXftDpi = 24 * XftDpiUnit;
constexpr int32_t MaxXftDpi = 960 * XftDpiUnit;

enum SettingType : uint8_t { Integer = 0, String = 1, Color = 2 };

class Reader {
public:
    Reader(std::string_view data, bool bigEndian) : data_(data), bigEndian_(bigEndian) { }

    bool skip(size_t n)
    {
        if (n > data_.size() - at_) return false;
        at_ += n;
        return true;
    }
    bool byte(uint8_t& out)
    {
        if (at_ >= data_.size()) return false;
        out = static_cast<uint8_t>(data_[at_++]);
        return true;
    }
    bool card16(uint16_t& out)
    {
        uint8_t a = 0, b = 0;
        if (!byte(a) || !byte(b)) return false;
        out = bigEndian_ ? static_cast<uint16_t>(a << 8 | b) : static_cast<uint16_t>(b << 8 | a);
        return true;
    }
    bool card32(uint32_t& out)
    {
        uint16_t a = 0, b = 0;
        if (!card16(a) || !card16(b)) return false;
        out = bigEndian_ ? static_cast<uint32_t>(a) << 16 | b : static_cast<uint32_t>(b) << 16 | a;
        return true;
    }
    // n bytes and the padding to the next multiple of 4.
    bool padded(size_t n, std::string_view& out)
    {
        if (n > data_.size() - at_) return false;
        out = data_.substr(at_, n);
        at_ += n;
        return skip((4 - n % 4) % 4);
    }

private:
    std::string_view data_;
    bool bigEndian_;
    size_t at_ = 0;
};

}  // namespace

bool ParseXSettings(std::string_view data, std::map<std::string, int32_t, std::less<>>& integers)
{
    integers.clear();
    if (data.empty()) return false;
    // X's byte orders: 0 LSBFirst, 1 MSBFirst.
    const auto order = static_cast<uint8_t>(data[0]);
    if (order > 1) return false;
    Reader in(data, order == 1);
    uint32_t serial = 0, count = 0;
    if (!in.skip(4) || !in.card32(serial) || !in.card32(count)) return false;
    std::map<std::string, int32_t, std::less<>> found;
    // Each setting takes at least 12 bytes, so a count larger than the
    // data could hold fails at its end rather than looping for long.
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t type = 0, unused = 0;
        uint16_t nameLength = 0;
        std::string_view name;
        uint32_t lastChange = 0;
        if (!in.byte(type) || !in.byte(unused) || !in.card16(nameLength) || !in.padded(nameLength, name) ||
            !in.card32(lastChange))
            return false;
        switch (type) {
        case Integer: {
            uint32_t value = 0;
            if (!in.card32(value)) return false;
            found.insert_or_assign(std::string(name), static_cast<int32_t>(value));
            break;
        }
        case String: {
            uint32_t length = 0;
            std::string_view text;
            if (!in.card32(length) || !in.padded(length, text)) return false;
            break;
        }
        case Color:
            if (!in.skip(8)) return false;
            break;
        default: return false;
        }
    }
    integers = std::move(found);
    return true;
}

PointerSettings PointerSettingsFromXSettings(std::string_view data)
{
    std::map<std::string, int32_t, std::less<>> integers;
    PointerSettings settings;
    if (!ParseXSettings(data, integers)) return settings;
    if (const auto it = integers.find("Net/DoubleClickTime");
        it != integers.end() && it->second >= MinDoubleClickMs && it->second <= MaxDoubleClickMs)
        settings.doubleClickMs = static_cast<unsigned>(it->second);
    if (const auto it = integers.find("Net/DndDragThreshold");
        it != integers.end() && it->second >= MinDragThreshold && it->second <= MaxDragThreshold)
        settings.dragThreshold = it->second;
    return settings;
}

double DpiFromXSettings(std::string_view data)
{
    std::map<std::string, int32_t, std::less<>> integers;
    if (!ParseXSettings(data, integers)) return 0;
    const auto it = integers.find("Xft/DPI");
    if (it == integers.end() || it->second < MinXftDpi || it->second > MaxXftDpi) return 0;
    return static_cast<double>(it->second) / XftDpiUnit;
}

}  // namespace platform::backend::x11
