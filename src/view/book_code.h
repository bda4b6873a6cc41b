// The book code on screen: conversion to UTF-16 for the screen font,
// reversal, measuring (by the device or by a font's width table) and
// drawing.
//
// All book text is stored in the book code (letters at 97 to 123, points at
// 21 to 31, marked letters at 16 to 20 and 65 to 90; the tables are in
// glyph_tables.h). Every run is converted just before it is measured or
// drawn, in the mapping mode of the font settings in use
// (appState.font.FontAsciiBase): 1488 gives Unicode letters, points and
// presentation forms, some codes as two units; 224 and 97 give the letters
// as code page 1255 bytes and drop the points. With the Reverse option
// (appState.Flags) every converted run is reversed, except in mode 97.
//
// Measuring and drawing convert into one shared buffer, ConversionScratch,
// which grows to the longest run converted so far and is never released; a
// converted run is valid only until the next conversion. Everything here
// runs on the user-interface thread only.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The glyph mapping modes (FontAsciiBase).
constexpr int32_t MappingUnicode = 1488;
constexpr int32_t MappingCodePage = 224;
constexpr int32_t MappingCodePageStraight = 97;  // never reversed

// Points: zero-advance marks drawn over a neighbouring letter.
constexpr uint8_t FirstMarkCode = 21;
constexpr uint8_t LastMarkCode = 31;
constexpr uint8_t HolamCode = 31;
constexpr WCHAR HolamUnit = 0x05B9;

inline bool IsMarkCode(uint8_t code) { return code >= FirstMarkCode && code <= LastMarkCode; }

// Width tables hold the advance of codes 16 to 127, code c at c - 16.
constexpr int WidthTableFirst = 16;
constexpr int WidthTableSize = 112;

// A conversion buffer: units has room for 2 x room + 2 UTF-16 units, that is
// two units per book code and the terminating 0.
struct UnitBuffer {
    WCHAR* units;
    int32_t room;  // in book codes
};

// The one shared conversion buffer.
extern UnitBuffer ConversionScratch;

// Converts at most count codes, stopping early at a 0 code, and returns the
// UTF-16 run, terminated by a 0 unit. With a scratch the run lives in the
// scratch buffer (grown when its room is below count); without one it is a
// new buffer that the caller frees with free(). extra, when given, receives
// the units produced minus the codes converted. Returns null when a buffer
// cannot be allocated (a scratch then keeps its old buffer).
WCHAR* BookCodeToUnicode(const uint8_t* codes, UnitBuffer* scratch, int32_t count, int32_t* extra);
// The same with the run reversed when reversing says so, whatever the
// Reverse option is.
WCHAR* BookCodeToUnicodeAs(const uint8_t* codes, UnitBuffer* scratch, int32_t count, int32_t* extra, bool reversing);

// Reverses n units in place, exchanging the round, square and curly
// brackets with their partners. Returns 0.
int ReverseRun(WCHAR* units, int32_t n);

// Measures codes with the font selected into dc. On entry width is the room
// and count the number of codes offered; on return count is the number of
// codes that fit (a code that produces no unit, or only zero-advance units,
// always fits after the codes before it) and width their width. Stops at a
// 0 code. Returns 0, or -2 when no conversion buffer could be had (count
// and width are then 0).
int MeasureBookText(HDC dc, const uint8_t* codes, int32_t* width, int32_t* count);

// The same with a font's width table instead of the device: points, codes
// below 16 and codes above 127 take no width; the walk stops at a 0 code,
// after count codes, or before the code that would take the sum past width
// (compared unsigned). Without a table, width becomes 0 and count stays.
void MeasureByWidths(const uint16_t* widths, const uint8_t* codes, int32_t* width, int32_t* count);

// Draws count codes centred in the box x, y, x + w, y + h with DrawTextW
// and the dc's current font, colours and background mode. Returns 0, or -2
// when nothing could be converted.
int DrawBookText(HDC dc, const uint8_t* codes, int32_t count, int x, int y, int w, int h);

// DrawBookText in textColour on an opaque backColour; the dc's background
// mode and both colours are restored afterwards.
int DrawBookTextColored(HDC dc, const uint8_t* codes, int32_t count, int x, int y, int w, int h, COLORREF textColour,
                        COLORREF backColour);

// A rectangle given by its top left corner and its size.
struct Box {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
};

// Fills box with a colour.
int FillBox(HDC dc, const Box* box, COLORREF colour);

// The mapping mode in use and whether converted runs are reversed.
int32_t CurrentMappingMode();
// Whether the vowel points and cantillation marks are drawn (the reader's
// "Points" choice); without them every code converts as in the code page
// modes: bare letters, no points.
bool PointsShown();
// The units one code converts to in the mode in use, with or without the
// points as PointsShown says; returns how many (0 to 2).
int BookCodeUnits(uint8_t code, WCHAR out[2]);
// The units one code converts to in the given mapping mode with the points
// drawn, whatever the mode in use and the "Points" choice are; returns how
// many (0 to 2).
int BookCodeUnitsInMode(uint8_t code, int32_t mode, WCHAR out[2]);
bool ReversingRuns();
// Whether runs are reversed in the mapping mode in use under the option
// word flags.
bool ReversingRunsWith(uint32_t flags);
