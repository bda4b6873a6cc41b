// The text size the panes start with when none is stored: on a desktop it
// is chosen from the desktop's interface font, so that the first page reads
// as comfortably as the desktop's other programs; on a screen of the
// handheld's 240 x 320 it stays the font layer's default (size 0), as the
// handheld had it.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "state/font_settings.h"

// The body text's em, in logical pixels, beside a desktop interface font of
// interfacePixels logical pixels: at least DesktopTextEmRatio times it and
// never below SmallestDesktopTextEm.
constexpr double DesktopTextEmRatio = 1.6;
constexpr int SmallestDesktopTextEm = 20;
int DesktopTextEm(double interfacePixels);

// The smallest text size (the cell height that font creation takes, the
// unit of FontSize and of the font chooser's sizes) at which the face draws
// with an em of at least em pixels, brought into the range the size keys
// step through. An empty face is the book's default family.
int32_t TextSizeForEm(const WCHAR* face, int em);

// Whether a screen of width x height logical pixels is the handheld's
// (240 x 320, either way round) or smaller.
bool IsHandheldScreen(int width, int height);

// The size a start without a stored size gives the panes: 0 (the font
// layer's default) on the handheld's screen and where the desktop tells no
// interface font size, else TextSizeForEm of the font's face for the
// DesktopTextEm of the platform's interface font size.
int32_t DesktopTextSize(const FontSpec& font);
