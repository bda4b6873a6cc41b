// Writes the framebuffer as a PNG file (8-bit RGB).
#pragma once

#include <cstdint>
#include <string>

namespace platform::automation {

bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height, std::string& error);

}  // namespace platform::automation
