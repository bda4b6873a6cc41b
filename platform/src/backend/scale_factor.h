// The scale factor: how many device pixels of the screen one logical pixel
// of the program covers, and where it comes from.
//
// Windows, messages and every size the program sees stay in logical pixels;
// the screen holds device pixels, logical x s. The factor is taken from the
// command line, else from the desktop's settings in the usual order
// (GDK_SCALE x GDK_DPI_SCALE, then QT_SCALE_FACTOR, then the X resource
// Xft.dpi / 96), else 1. Fractional factors work (1.25, 1.5, 1.75, ...).
//
// A logical edge e lies at device pixel round(e x s); a device pixel d
// belongs to the logical pixel whose edges enclose it. Rectangles mapped
// this way tile without holes or overlaps, and a point mapped back lands in
// the logical pixel that was drawn there.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform::backend {

inline constexpr double MinScale = 1.0;
inline constexpr double MaxScale = 4.0;

// A scale factor written as a plain decimal number ("2", "1.5", "1.25");
// false for anything else (signs, exponents, blanks, text after it, not
// finite). The range is not checked.
bool ParseScale(std::string_view text, double& out);

// The factor the desktop's environment asks for, with what said so; scale
// 0 when no variable says anything usable. A value that is no number is
// ignored and one out of range is brought into it; either is told in
// warning.
struct ScaleChoice {
    double scale = 0;
    std::string source;
    std::string warning;
};
ScaleChoice ScaleFromEnvironment(const std::function<const char*(const char*)>& getenv);

// The factor the X resources (the RESOURCE_MANAGER string) ask for through
// Xft.dpi, dpi / 96, brought into range; 0 when they say nothing usable.
double ScaleFromResources(std::string_view resources);
// The dots per inch the X resources give as Xft.dpi (the last one when
// several do), as written; 0 when they give none that is a positive number.
double DpiFromResources(std::string_view resources);

// A factor brought into [MinScale, MaxScale].
double ClampScale(double scale);

// The factor as a short decimal for messages and logs ("2", "1.5").
std::string FormatScale(double scale);

// Logical edge to device edge, and a device pixel to the logical pixel
// that covers it (exactly the inverse of the edges).
int DeviceEdge(int logical, double scale);
int LogicalPixel(int device, double scale);

}  // namespace platform::backend
