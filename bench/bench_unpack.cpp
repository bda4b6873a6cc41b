// Unpacking speed: every lesson of the fixture book, and blocks of book-like
// text (words of book-code letters and spaces) compressed by the test
// compressor. Two baselines run on the same blocks: a plain byte-at-a-time
// decoder, which the unpacker should beat at least twice over, and memcpy
// of the unpacked bytes, the ceiling. All report bytes of output per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "content/lesson_loader.h"
#include "support/fixture_book.h"
#include "support/palmdoc_writer.h"

namespace {

struct Block {
    std::vector<uint8_t> compressed;
    uint32_t unpackedLength;
};

const Block& BookLikeBlock(size_t size)
{
    static std::map<size_t, Block> blocks;
    auto found = blocks.find(size);
    if (found == blocks.end()) {
        const std::vector<uint8_t> text = MakeBookLikeText(size, 99);
        found = blocks
                    .emplace(size, Block{PalmDocCompress(text.data(), text.size()),
                                         static_cast<uint32_t>(text.size())})
                    .first;
    }
    return found->second;
}

const std::map<uint32_t, std::vector<uint8_t>>& FixtureResources()
{
    static const auto resources = FixtureBookResources();
    return resources;
}

uint32_t UnpackedLengthOf(const std::vector<uint8_t>& resource)
{
    return static_cast<uint32_t>(resource[8] << 8 | resource[9]);
}

// The straightforward decoder the unpacker is measured against: one byte at
// a time, every bound checked on every byte.
uint8_t* PlainDecode(const uint8_t* src, size_t srcLength, size_t outLength)
{
    auto* out = static_cast<uint8_t*>(std::malloc(outLength + 2));
    size_t i = 0;
    size_t o = 0;
    while (i < srcLength && o < outLength) {
        unsigned c = src[i++];
        if (c >= 1 && c <= 8) {
            while (c-- > 0 && i < srcLength && o < outLength) out[o++] = src[i++];
        } else if (c < 0x80) {
            out[o++] = static_cast<uint8_t>(c);
        } else if (c >= 0xC0) {
            out[o++] = ' ';
            if (o < outLength) out[o++] = static_cast<uint8_t>(c ^ 0x80);
        } else {
            if (i >= srcLength) break;
            c = c << 8 | src[i++];
            const size_t distance = (c >> 3) & 0x7FF;
            size_t length = (c & 7) + 3;
            if (distance == 0 || distance > o) break;
            while (length-- > 0 && o < outLength) {
                out[o] = out[o - distance];
                ++o;
            }
        }
    }
    out[o] = 0;
    return out;
}

void BM_UnpackFixtureLesson(benchmark::State& state)
{
    const std::vector<uint8_t>& resource =
        FixtureResources().at(1000 + static_cast<uint32_t>(state.range(0)));
    const uint32_t payloadLength = static_cast<uint32_t>(resource[0] << 8 | resource[1]);
    for (auto _ : state) {
        uint8_t* out = UnpackBlock(resource.data() + 6, payloadLength, nullptr);
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            UnpackedLengthOf(resource));
}
BENCHMARK(BM_UnpackFixtureLesson)->DenseRange(1, FixtureLessonCount);

void BM_UnpackWholeFixtureBook(benchmark::State& state)
{
    int64_t bytes = 0;
    for (const auto& [id, resource] : FixtureResources()) bytes += UnpackedLengthOf(resource);
    for (auto _ : state) {
        for (const auto& [id, resource] : FixtureResources()) {
            uint8_t* out = UnpackBlock(resource.data() + 6,
                                       static_cast<uint32_t>(resource[0] << 8 | resource[1]),
                                       nullptr);
            benchmark::DoNotOptimize(out);
            std::free(out);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}
BENCHMARK(BM_UnpackWholeFixtureBook);

void BM_UnCompressBookLikeText(benchmark::State& state)
{
    const Block& block = BookLikeBlock(static_cast<size_t>(state.range(0)));
    const CompressedBlock source{block.compressed.data(),
                                 static_cast<uint32_t>(block.compressed.size()),
                                 block.unpackedLength};
    for (auto _ : state) {
        uint8_t* out = UnCompress(&source, nullptr);
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * block.unpackedLength);
    state.counters["ratio"] =
        static_cast<double>(block.compressed.size()) / static_cast<double>(block.unpackedLength);
}
BENCHMARK(BM_UnCompressBookLikeText)->Arg(1024)->Arg(4096)->Arg(16384)->Arg(65535);

void BM_PlainDecoderBookLikeText(benchmark::State& state)
{
    const Block& block = BookLikeBlock(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        uint8_t* out = PlainDecode(block.compressed.data(), block.compressed.size(),
                                   block.unpackedLength);
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * block.unpackedLength);
}
BENCHMARK(BM_PlainDecoderBookLikeText)->Arg(1024)->Arg(4096)->Arg(16384)->Arg(65535);

void BM_MemcpyBookLikeText(benchmark::State& state)
{
    const std::vector<uint8_t> text =
        MakeBookLikeText(static_cast<size_t>(state.range(0)), 99);
    for (auto _ : state) {
        auto* out = static_cast<uint8_t*>(std::malloc(text.size() + 2));
        std::memcpy(out, text.data(), text.size());
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_MemcpyBookLikeText)->Arg(1024)->Arg(4096)->Arg(16384)->Arg(65535);

}  // namespace
