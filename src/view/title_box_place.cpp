// The title box's spot: the margins beside the column, above the hit, the
// pane's foot and under the kept rows, the one that hides the fewest lines.
#include "view/title_box_place.h"

#include <algorithm>

namespace {

// The box at the foot stands this far above the pane's bottom edge, as the
// handheld's did.
constexpr int FootGap = 2;

bool Inside(const RECT& box, const RECT& pane)
{
    return box.left >= pane.left && box.top >= pane.top && box.right <= pane.right && box.bottom <= pane.bottom;
}

bool ClearOfKeptRows(const RECT& box, const TitleBoxRoom& room)
{
    return box.bottom <= room.keepTop - room.gap || box.top >= room.keepBottom + room.gap;
}

// In a margin: level with the hit's line, moved up when the pane's foot
// asks, never above the pane's top.
int MarginTop(const TitleBoxRoom& room)
{
    const int lowest = room.pane.bottom - room.gap - room.height;
    return std::max<int>(room.pane.top + room.gap, std::min(room.keepTop, lowest));
}

TitleBoxPlace InMargin(const TitleBoxRoom& room, bool right)
{
    const int columnRight = room.column.x + room.column.width;
    const int left = right ? columnRight + room.gap : room.column.x - room.gap - room.width;
    const int top = MarginTop(room);
    const RECT box{left, top, left + room.width, top + room.height};
    // The margin's paper on both sides of the box.
    const RECT withGap{box.left - (right ? 0 : room.gap), box.top - room.gap, box.right + (right ? room.gap : 0),
                       box.bottom + room.gap};
    if (room.width <= 0 || !Inside(withGap, room.pane)) return TitleBoxPlace{TitleBoxSpot::Nowhere, RECT{}};
    return TitleBoxPlace{right ? TitleBoxSpot::RightMargin : TitleBoxSpot::LeftMargin, box};
}

// Centred under the column, no wider than it, with its bottom at bottom.
RECT UnderColumn(const TitleBoxRoom& room, int bottom)
{
    const int width = std::min(room.width, room.column.width);
    const int left = room.column.x + (room.column.width - width) / 2;
    return RECT{left, bottom - room.height, left + width, bottom};
}

int LinesMet(const RECT& box, const TitleBoxRoom& room)
{
    int met = 0;
    for (int i = 0; i < room.lineCount; ++i) {
        const RECT& line = room.lines[i];
        met += std::max(box.left, line.left) < std::min(box.right, line.right) &&
               std::max(box.top, line.top) < std::min(box.bottom, line.bottom);
    }
    return met;
}

}  // namespace

TitleBoxPlace TitleBox_Place(const TitleBoxRoom& room)
{
    TitleBoxPlace candidates[] = {
        InMargin(room, true),
        InMargin(room, false),
        {TitleBoxSpot::AboveHit, UnderColumn(room, room.keepTop - room.gap)},
        {TitleBoxSpot::PaneFoot, UnderColumn(room, room.pane.bottom - FootGap)},
        {TitleBoxSpot::BelowHit, UnderColumn(room, room.keepBottom + room.gap + room.height)},
    };
    TitleBoxPlace best{TitleBoxSpot::Nowhere, RECT{}};
    int fewest = 0;
    for (const TitleBoxPlace& place : candidates) {
        // A box in a margin stands beside the kept lines, the others across them.
        const bool beside = place.spot == TitleBoxSpot::RightMargin || place.spot == TitleBoxSpot::LeftMargin;
        if (place.spot == TitleBoxSpot::Nowhere || !Inside(place.box, room.pane) ||
            (!beside && !ClearOfKeptRows(place.box, room)))
            continue;
        const int met = LinesMet(place.box, room);
        if (best.spot == TitleBoxSpot::Nowhere || met < fewest) {
            best = place;
            fewest = met;
        }
    }
    return best;
}
