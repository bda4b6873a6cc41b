/*
 * Works out the scale factor from environment variables and X resource text, and maps pixels
 * between logical and device units. ScaleFromEnvironment reads each variable through the getenv it
 * is given, by way of ReadVariable, which relies on ParseScale. A value out of range is brought in
 * by ClampScale and reported in text built with FormatScale. ScaleFromResources takes the last
 * usable Xft.dpi found by DpiFromResources. DeviceEdge and LogicalPixel are kept exact inverses,
 * so that LogicalPixel is defined in terms of DeviceEdge.
 */
#include "backend/scale_factor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform::backend {
namespace {

// An Xft.dpi of 96 means scale 1, so 144 gives 1.5.
constexpr double ReferenceDpi = 96.0;

// Drops blanks at both ends and a trailing '\r', so that CRLF resource lines still compare equal
// to "Xft.dpi".
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// One variable: true with its value when it is set to a number; a note in
// warning when it is set to something else.
bool ReadVariable(const std::function<const char*(const char*)>& getenv, const char* name, double& out, std::string& warning)
{
    const char* value = getenv(name);
    // A variable that is unset or empty is passed over without a warning.
    if (!value || !*value) return false;
    // "0" parses but fails out > 0, so it is reported as not a scale factor.
    if (ParseScale(value, out) && out > 0) return true;
    warning += std::string(warning.empty() ? "" : "; ") + name + "=" + value + " is not a scale factor, ignored";
    return false;
}

}  // namespace

bool ParseScale(std::string_view text, double& out)
{
    // Digits, at most one point, at least one digit; nothing else.
    if (text.empty() || text.size() > 32) return false;
    // Whole and fractional digits are summed separately: for "1.25", whole is 1, then fraction is
    // 0.2 with unit 0.1, then 0.25 with unit 0.01. ".5" and "2." are accepted, but "." alone is
    // not, since it has no digit.
    double whole = 0, fraction = 0, unit = 1;
    bool point = false, digit = false;
    for (char c : text) {
        // A second point falls through to the else branch and rejects the text.
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digit = true;
            if (point) {
                unit /= 10;
                fraction += (c - '0') * unit;
            } else {
                whole = whole * 10 + (c - '0');
            }
        } else {
            return false;
        }
    }
    if (!digit || !std::isfinite(whole)) return false;
    out = whole + fraction;
    return std::isfinite(out);
}

double ClampScale(double scale)
{
    // NaN and infinities go to MinScale, because std::clamp would hand a NaN back unchanged.
    if (!std::isfinite(scale)) return MinScale;
    return std::clamp(scale, MinScale, MaxScale);
}

ScaleChoice ScaleFromEnvironment(const std::function<const char*(const char*)>& getenv)
{
    ScaleChoice choice;
    // Both factors start at 1, so a single variable stands alone: GDK_SCALE=2 gives 2, and adding
    // GDK_DPI_SCALE=1.5 gives 3.
    double gdk = 1, dpi = 1;
    const bool hasGdk = ReadVariable(getenv, "GDK_SCALE", gdk, choice.warning);
    const bool hasDpi = ReadVariable(getenv, "GDK_DPI_SCALE", dpi, choice.warning);
    double qt = 0;
    if (hasGdk || hasDpi) {
        choice.scale = gdk * dpi;
        choice.source = hasGdk && hasDpi ? "GDK_SCALE x GDK_DPI_SCALE" : hasGdk ? "GDK_SCALE" : "GDK_DPI_SCALE";
    } else if (ReadVariable(getenv, "QT_SCALE_FACTOR", qt, choice.warning)) {
        choice.scale = qt;
        choice.source = "QT_SCALE_FACTOR";
    }
    // A scale of 0 means no variable said anything, so it is left alone. GDK_SCALE=8 is reported
    // as "asks for 8, taken as 4", and 0.5 is raised to 1.
    if (choice.scale > 0 && ClampScale(choice.scale) != choice.scale) {
        choice.warning += std::string(choice.warning.empty() ? "" : "; ") + choice.source + " asks for " +
                          FormatScale(choice.scale) + ", taken as " + FormatScale(ClampScale(choice.scale)) +
                          " (the scale runs from " + FormatScale(MinScale) + " to " + FormatScale(MaxScale) + ")";
        choice.scale = ClampScale(choice.scale);
    }
    return choice;
}

double DpiFromResources(std::string_view resources)
{
    // Lines "name:\tvalue"; the last Xft.dpi wins, as in a resource database.
    double found = 0;
    while (!resources.empty()) {
        const size_t end = resources.find('\n');
        std::string_view line = resources.substr(0, end);
        // The last line may have no newline; npos then empties the rest and ends the loop.
        resources = end == std::string_view::npos ? std::string_view() : resources.substr(end + 1);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || Trim(line.substr(0, colon)) != "Xft.dpi") continue;
        double dpi = 0;
        // A later valid value replaces an earlier one, while an invalid line keeps what was found
        // before.
        if (ParseScale(Trim(line.substr(colon + 1)), dpi) && dpi > 0) found = dpi;
    }
    return found;
}

double ScaleFromResources(std::string_view resources)
{
    const double dpi = DpiFromResources(resources);
    // 192 dpi gives 2, and 72 dpi gives 0.75, which is raised to 1.
    return dpi > 0 ? ClampScale(dpi / ReferenceDpi) : 0;
}

std::string FormatScale(double scale)
{
    char text[32];
    // 1.5 prints as "1.500" and is cut to "1.5"; 2 prints as "2.000" and is cut to "2".
    std::snprintf(text, sizeof text, "%.3f", scale);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

int DeviceEdge(int logical, double scale)
{
    if (scale == 1.0) return logical;
    // Rounds half up: logical 3 at 1.25 gives floor(4.25), which is 4.
    return static_cast<int>(std::floor(logical * scale + 0.5));
}

int LogicalPixel(int device, double scale)
{
    if (scale == 1.0) return device;
    // The division only gives a first guess, which is then moved until DeviceEdge(l) <= device <
    // DeviceEdge(l+1). At scale 1.5 the edges are 0, 2, 3, 5, so device 4 starts at 2, which
    // already fits, and device 1 gives 0.
    int logical = static_cast<int>(std::floor(device / scale));
    while (DeviceEdge(logical + 1, scale) <= device) ++logical;
    while (DeviceEdge(logical, scale) > device) --logical;
    return logical;
}

}  // namespace platform::backend
