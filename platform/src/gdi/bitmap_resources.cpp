// Bitmaps from the program's resources. A bitmap resource holds its width
// and height (16-bit little-endian each) and then its pixels row by row, top
// row first, each 32-bit little-endian 0x00RRGGBB. The build turns the image
// files of the resource folder into this form. Renditions of the picture
// for larger scales may follow, in the same form with the opacity in the
// top byte of each pixel (gdi/renditions.cpp); they go with the bitmap.
#include <cstring>

#include "gdi/gdi_internal.h"
#include "platform/resources.h"

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name)
{
    HRSRC resource = FindResourceW(instance, name, RT_BITMAP);
    if (!resource) return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(LoadResource(instance, resource));
    const DWORD size = SizeofResource(instance, resource);
    if (!bytes || size < 4) return nullptr;
    const int width = bytes[0] | (bytes[1] << 8);
    const int height = bytes[2] | (bytes[3] << 8);
    if (width == 0 || height == 0 || size - 4 < static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4u) return nullptr;
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, width, height);
    if (!bitmap) return nullptr;
    auto* b = static_cast<platform::gdi::Bitmap*>(bitmap);
    b->picture = true;
    for (size_t i = 0; i < b->pixels.size(); ++i) {
        const uint8_t* p = bytes + 4 + i * 4;
        b->pixels[i] = (static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)) &
                       0x00FFFFFFu;
    }
    const size_t used = 4 + b->pixels.size() * 4;
    b->renditions = platform::gdi::ReadRenditions(bytes + used, size - used, width, height);
    return bitmap;
}
