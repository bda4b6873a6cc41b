// Device capabilities beside those of gdi.h, for drawing that wants the
// screen's own resolution: GetDeviceCaps with DESKTOPHORZRES and
// DESKTOPVERTRES gives the pixels a target really holds, where HORZRES and
// VERTRES give its size in the logical pixels every drawing call takes. On
// a screen drawn at a scale factor the first are the larger; a memory
// bitmap holds its logical size.
#pragma once

#define DESKTOPVERTRES 117
#define DESKTOPHORZRES 118
