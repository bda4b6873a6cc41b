// The reading window's global block: the two panes' scroll bars and views,
// the bottom pane's box and the split the user chose.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct TextView;

struct PaneState {
    HWND bottomScrollBar;
    HWND topScrollBar;
    HWND currentScrollBar;
    TextView* bottomView;
    TextView* activeView;
    RECT bottomRect;
    // 10 x numerator + denominator of the bottom pane's share; below
    // FirstShownSection the bottom pane is hidden.
    int32_t BottomSection;
    uint16_t BottomSectionLastPosition;
    // The commentary's own text size (the stored CommentarySize); 0: the
    // main text's size.
    int32_t commentarySize;
};

extern PaneState paneState;

// The least BottomSection with which the bottom pane is shown.
constexpr int32_t FirstShownSection = 10;
// The split at a first start: the bottom pane takes half the height.
constexpr int32_t DefaultBottomSection = 12;

// The split code to use for a stored one: codes that would divide by zero
// or give the bottom pane the whole height or more (leaving the top pane no
// room) become DefaultBottomSection. Codes below 10 hide the bottom pane.
int32_t ValidBottomSection(int32_t code);
