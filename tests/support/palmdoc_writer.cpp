// The greedy compressor used by tests, and lesson resources and packs through
// the framing and the pack writer that the book compiler uses.
//
// The compressor keeps a hash chain of the positions of every 3-byte prefix
// and follows it back through the 2047-byte window, taking the longest match
// (the nearest one among equals). It is meant to be simple and exact, not
// to squeeze out the last byte.
#include "support/palmdoc_writer.h"

#include <algorithm>

#include "book_pack_format.h"
#include "content/book_facts.h"
#include "content/lesson_resource.h"

namespace {

constexpr size_t MinMatch = 3;
constexpr size_t MaxMatch = 10;
constexpr size_t MaxDistance = 2047;
constexpr size_t MaxRun = 8;
constexpr unsigned HashBits = 14;
constexpr int MaxChainSteps = 512;

bool StandsForItself(uint8_t byte) { return byte == 0x00 || (byte >= 0x09 && byte <= 0x7F); }

class Matcher {
public:
    Matcher(const uint8_t* data, size_t size)
        : data_(data), size_(size), head_(size_t{1} << HashBits, -1), previous_(size, -1) { }

    // Makes position available to later searches; positions go in in order.
    void insert(size_t position)
    {
        if (position + MinMatch > size_) return;
        const unsigned h = hash(position);
        previous_[position] = head_[h];
        head_[h] = static_cast<long>(position);
    }

    // The longest match for position among earlier positions; 0 when none
    // reaches MinMatch.
    size_t find(size_t position, size_t& distance) const
    {
        if (position + MinMatch > size_) return 0;
        const size_t limit = std::min(MaxMatch, size_ - position);
        size_t best = 0;
        int steps = 0;
        for (long candidate = head_[hash(position)];
             candidate >= 0 && position - static_cast<size_t>(candidate) <= MaxDistance && steps < MaxChainSteps;
             candidate = previous_[static_cast<size_t>(candidate)], ++steps) {
            const auto from = static_cast<size_t>(candidate);
            size_t length = 0;
            while (length < limit && data_[from + length] == data_[position + length]) ++length;
            if (length > best) {
                best = length;
                distance = position - from;
                if (best == limit) break;
            }
        }
        return best >= MinMatch ? best : 0;
    }

private:
    unsigned hash(size_t p) const
    {
        const uint32_t v = static_cast<uint32_t>(data_[p]) << 16 | static_cast<uint32_t>(data_[p + 1]) << 8 | data_[p + 2];
        return (v * 2654435761u) >> (32 - HashBits);
    }

    const uint8_t* data_;
    size_t size_;
    std::vector<long> head_;
    std::vector<long> previous_;
};

}  // namespace

std::vector<uint8_t> PalmDocCompress(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> out;
    out.reserve(size);
    Matcher matcher(data, size);
    size_t i = 0;
    while (i < size) {
        size_t distance = 0;
        const size_t length = matcher.find(i, distance);
        if (length != 0) {
            const size_t x = 0x8000 | distance << 3 | (length - MinMatch);
            out.push_back(static_cast<uint8_t>(x >> 8));
            out.push_back(static_cast<uint8_t>(x));
            for (size_t k = 0; k < length; ++k) matcher.insert(i + k);
            i += length;
            continue;
        }
        const uint8_t byte = data[i];
        if (byte == ' ' && i + 1 < size && data[i + 1] >= 0x40 && data[i + 1] <= 0x7F) {
            out.push_back(static_cast<uint8_t>(data[i + 1] ^ 0x80));
            matcher.insert(i);
            matcher.insert(i + 1);
            i += 2;
            continue;
        }
        if (StandsForItself(byte)) {
            out.push_back(byte);
            matcher.insert(i);
            ++i;
            continue;
        }
        // A literal run: this byte and the following ones that need escaping
        // too, as long as none of them starts a match.
        const size_t start = i;
        do {
            matcher.insert(i);
            ++i;
        } while (i - start < MaxRun && i < size && !StandsForItself(data[i]) && matcher.find(i, distance) == 0);
        out.push_back(static_cast<uint8_t>(i - start));
        out.insert(out.end(), data + start, data + i);
    }
    return out;
}

std::vector<uint8_t> MakeLessonResourceFromCompressed(int lessonNumber, const std::vector<uint8_t>& compressed,
                                                      size_t unpackedLength)
{
    const auto number = static_cast<uint16_t>(static_cast<unsigned>(lessonNumber) & 0xFFFF);
    return FrameLessonResource(number, number, compressed, unpackedLength);
}

std::vector<uint8_t> MakeLessonResource(int lessonNumber, const std::vector<uint8_t>& bytes)
{
    return MakeLessonResourceFromCompressed(lessonNumber, PalmDocCompress(bytes.data(), bytes.size()), bytes.size());
}

std::vector<uint8_t> MakeBookPack(const std::map<uint32_t, std::vector<uint8_t>>& resources)
{
    std::vector<book_pack::Piece> pieces;
    pieces.reserve(resources.size());
    for (const auto& [id, bytes] : resources) pieces.push_back(book_pack::Piece{id, bytes});
    return book_pack::WritePack(BookPackMagic, pieces);
}
