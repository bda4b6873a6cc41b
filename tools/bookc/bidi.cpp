// Cluster reordering with FriBidi.
#include "bidi.h"

#include <fribidi.h>

#include <algorithm>
#include <new>

namespace bookc {
namespace {

// The bidirectional levels of clusters in reading order, in a right-to-left
// paragraph. When map is given, the record is also laid out as one line:
// white space at its end takes the paragraph's level, and map[k] becomes the
// reading-order index of the cluster stored at k.
std::vector<FriBidiLevel> Levels(const std::vector<Cluster>& clusters, std::vector<FriBidiStrIndex>* map)
{
    const auto n = static_cast<FriBidiStrIndex>(clusters.size());
    std::vector<FriBidiLevel> levels(clusters.size());
    if (n == 0) return levels;
    std::vector<FriBidiChar> chars(clusters.size());
    for (size_t i = 0; i < clusters.size(); ++i) chars[i] = BidiChar(clusters[i].codes.back());
    std::vector<FriBidiCharType> types(clusters.size());
    std::vector<FriBidiBracketType> brackets(clusters.size());
    fribidi_get_bidi_types(chars.data(), n, types.data());
    fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_RTL;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data()) == 0)
        throw std::bad_alloc();
    if (map != nullptr) {
        map->resize(clusters.size());
        for (FriBidiStrIndex i = 0; i < n; ++i) (*map)[static_cast<size_t>(i)] = i;
        // No flags: points are not moved behind their letters (the clusters
        // keep them in front already) and mirroring is done below, on codes.
        if (fribidi_reorder_line(0, types.data(), n, 0, direction, levels.data(), nullptr, map->data()) == 0)
            throw std::bad_alloc();
    }
    return levels;
}

// The mirrored code of a one-code cluster, or -1 when it has no mirror
// image; -2 when the image has no book code.
int MirrorCode(const Cluster& cluster)
{
    if (cluster.codes.size() != 1) return -1;
    const uint8_t code = cluster.codes[0];
    const char32_t ch = BidiChar(code);
    if (ch != code) return -1;
    FriBidiChar mirror;
    if (!fribidi_get_mirror_char(ch, &mirror)) return -1;
    if (mirror >= 256 || BidiChar(static_cast<uint8_t>(mirror)) != mirror) return -2;
    return static_cast<int>(mirror);
}

}  // namespace

std::vector<Cluster> ToStoredOrder(std::vector<Cluster> clusters)
{
    std::vector<FriBidiStrIndex> map;
    const std::vector<FriBidiLevel> levels = Levels(clusters, &map);
    for (size_t i = 0; i < clusters.size(); ++i) {
        if (!FRIBIDI_LEVEL_IS_RTL(levels[i])) continue;
        const int mirror = MirrorCode(clusters[i]);
        if (mirror == -2)
            throw SourceError(clusters[i].at, "'" + StoredCodeSource(clusters[i].codes[0]) +
                                                  "' in right-to-left text is stored mirrored, "
                                                  "and its mirror image has no book code");
        if (mirror >= 0) clusters[i].codes[0] = static_cast<uint8_t>(mirror);
    }
    std::vector<Cluster> stored;
    stored.reserve(clusters.size());
    for (FriBidiStrIndex from : map) stored.push_back(std::move(clusters[static_cast<size_t>(from)]));
    return stored;
}

std::vector<Cluster> GuessReadingOrder(std::vector<Cluster> clusters)
{
    // Undo the reversal of the whole line and the mirroring, as if all of it
    // were right-to-left, then turn the left-to-right runs back.
    std::reverse(clusters.begin(), clusters.end());
    auto mirror = [](Cluster& cluster) {
        const int code = MirrorCode(cluster);
        if (code >= 0) cluster.codes[0] = static_cast<uint8_t>(code);
    };
    for (Cluster& cluster : clusters) mirror(cluster);
    const std::vector<FriBidiLevel> levels = Levels(clusters, nullptr);
    size_t i = 0;
    while (i < clusters.size()) {
        if (FRIBIDI_LEVEL_IS_RTL(levels[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < clusters.size() && !FRIBIDI_LEVEL_IS_RTL(levels[end])) ++end;
        std::reverse(clusters.begin() + static_cast<long>(i), clusters.begin() + static_cast<long>(end));
        for (size_t k = i; k < end; ++k) mirror(clusters[k]);
        i = end;
    }
    return clusters;
}

}  // namespace bookc
