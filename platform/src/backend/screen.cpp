#include "backend/screen.h"

namespace platform::backend {

void Screen::allocate(int width, int height)
{
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0x00FFFFFFu);
}

void Screen::resize(int width, int height)
{
    allocate(width, height);
    if (sink_) sink_->resized(this->width(), this->height());
}

}  // namespace platform::backend
