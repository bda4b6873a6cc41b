// The tree icons, drawn here as rows of pixels ('#' black, '.' white) and
// turned into the platform's bitmap resource form (16-bit width and height,
// then 32-bit 0x00RRGGBB pixels, top row first) when registered. Each is
// followed by its renditions for scaled screens, rendered at build time from
// the SVG drawings in tree/ (already in the resource form, with opacity), so
// the Index's icons are sharp at every scale while scale 1 keeps these
// pixels.
#include "resources/tree_icons.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "platform/runtime.h"
#include "state/resource_ids.h"

extern const unsigned char TreeIconClosedRenditions[];
extern const size_t TreeIconClosedRenditionsSize;
extern const unsigned char TreeIconOpenRenditions[];
extern const size_t TreeIconOpenRenditionsSize;
extern const unsigned char TreeIconEntryRenditions[];
extern const size_t TreeIconEntryRenditionsSize;

namespace {

constexpr int IconSize = 9;

using Picture = const char* const[IconSize];

constexpr Picture ClosedGroup = {
    "#########", "#.......#", "#...#...#", "#...#...#", "#.#####.#", "#...#...#", "#...#...#", "#.......#", "#########",
};

constexpr Picture OpenGroup = {
    "#########", "#.......#", "#.......#", "#.......#", "#.#####.#", "#.......#", "#.......#", "#.......#", "#########",
};

constexpr Picture Entry = {
    ".#####...", ".#...##..", ".#.#.###.", ".#.....#.", ".#.###.#.", ".#.....#.", ".#.###.#.", ".#.....#.", ".#######.",
};

void PutWord(std::vector<uint8_t>& out, unsigned w)
{
    out.push_back(static_cast<uint8_t>(w & 0xFF));
    out.push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
}

std::vector<uint8_t> Encode(const Picture& rows, const unsigned char* renditions, size_t renditionsSize)
{
    std::vector<uint8_t> out;
    PutWord(out, IconSize);
    PutWord(out, IconSize);
    for (const char* row : rows)
        for (int x = 0; x < IconSize; ++x) {
            const uint32_t pixel = row[x] == '#' ? 0x000000u : 0xFFFFFFu;
            for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(pixel >> shift));
        }
    out.insert(out.end(), renditions, renditions + renditionsSize);
    return out;
}

}  // namespace

void RegisterTreeIcons()
{
    static bool done = false;
    if (done) return;
    done = true;
    // Registered resources must live as long as the program.
    static const std::vector<uint8_t> closed = Encode(ClosedGroup, TreeIconClosedRenditions, TreeIconClosedRenditionsSize);
    static const std::vector<uint8_t> open = Encode(OpenGroup, TreeIconOpenRenditions, TreeIconOpenRenditionsSize);
    static const std::vector<uint8_t> entry = Encode(Entry, TreeIconEntryRenditions, TreeIconEntryRenditionsSize);
    Platform_RegisterResource(RT_BITMAP, ClosedGroupIconResource, closed.data(), closed.size());
    Platform_RegisterResource(RT_BITMAP, OpenGroupIconResource, open.data(), open.size());
    Platform_RegisterResource(RT_BITMAP, EntryIconResource, entry.data(), entry.size());
}
