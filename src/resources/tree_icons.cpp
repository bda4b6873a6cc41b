// The tree icons, drawn here as rows of pixels ('#' black, '.' white) and
// turned into the platform's bitmap resource form (16-bit width and height,
// then 32-bit 0x00RRGGBB pixels, top row first) when registered.
#include "resources/tree_icons.h"

#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "platform/runtime.h"
#include "state/resource_ids.h"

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

std::vector<uint8_t> Encode(const Picture& rows)
{
    std::vector<uint8_t> out;
    PutWord(out, IconSize);
    PutWord(out, IconSize);
    for (const char* row : rows)
        for (int x = 0; x < IconSize; ++x) {
            const uint32_t pixel = row[x] == '#' ? 0x000000u : 0xFFFFFFu;
            for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(pixel >> shift));
        }
    return out;
}

}  // namespace

void RegisterTreeIcons()
{
    static bool done = false;
    if (done) return;
    done = true;
    // Registered resources must live as long as the program.
    static const std::vector<uint8_t> closed = Encode(ClosedGroup);
    static const std::vector<uint8_t> open = Encode(OpenGroup);
    static const std::vector<uint8_t> entry = Encode(Entry);
    Platform_RegisterResource(RT_BITMAP, ClosedGroupIconResource, closed.data(), closed.size());
    Platform_RegisterResource(RT_BITMAP, OpenGroupIconResource, open.data(), open.size());
    Platform_RegisterResource(RT_BITMAP, EntryIconResource, entry.data(), entry.size());
}
