// Unpacking speed: every lesson of the fixture book, and blocks of book-like
// text (words of book-code letters and spaces) compressed by the test
// compressor. Two baselines run on the same blocks: a plain byte-at-a-time
// decoder, which the unpacker should beat at least twice over, and memcpy
// of the unpacked bytes, the ceiling. All report bytes of output per second.
//
// The book-like benchmarks go round about a megabyte of different blocks
// rather than one block again and again: a reader unpacks each lesson once,
// and a branch predictor that has learnt one block by heart would make the
// plain decoder look far better than it is.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "content/lesson_loader.h"
#include "support/fixture_book.h"
#include "support/palmdoc_writer.h"

namespace {

struct Block {
    std::vector<uint8_t> text;
    std::vector<uint8_t> compressed;
};

// Different blocks of size bytes, about a megabyte of text in all.
const std::vector<Block>& BookLikeBlocks(size_t size)
{
    static std::map<size_t, std::vector<Block>> sets;
    std::vector<Block>& blocks = sets[size];
    if (blocks.empty()) {
        const size_t count = std::max<size_t>(4, (size_t{1} << 20) / size);
        for (size_t i = 0; i < count; ++i) {
            Block block;
            block.text = MakeBookLikeText(size, static_cast<uint32_t>(1000 + i));
            block.compressed = PalmDocCompress(block.text.data(), block.text.size());
            blocks.push_back(std::move(block));
        }
    }
    return blocks;
}

const std::map<uint32_t, std::vector<uint8_t>>& FixtureResources()
{
    static const auto resources = FixtureBookResources();
    return resources;
}

uint32_t UnpackedLengthOf(const std::vector<uint8_t>& resource) { return static_cast<uint32_t>(resource[8] << 8 | resource[9]); }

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
    const std::vector<uint8_t>& resource = FixtureResources().at(1000 + static_cast<uint32_t>(state.range(0)));
    const uint32_t payloadLength = static_cast<uint32_t>(resource[0] << 8 | resource[1]);
    for (auto _ : state) {
        uint8_t* out = UnpackBlock(resource.data() + 6, payloadLength, nullptr);
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * UnpackedLengthOf(resource));
}
BENCHMARK(BM_UnpackFixtureLesson)->DenseRange(1, FixtureLessonCount);

void BM_UnpackWholeFixtureBook(benchmark::State& state)
{
    int64_t bytes = 0;
    for (const auto& [id, resource] : FixtureResources()) bytes += UnpackedLengthOf(resource);
    for (auto _ : state) {
        for (const auto& [id, resource] : FixtureResources()) {
            uint8_t* out = UnpackBlock(resource.data() + 6, static_cast<uint32_t>(resource[0] << 8 | resource[1]), nullptr);
            benchmark::DoNotOptimize(out);
            std::free(out);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}
BENCHMARK(BM_UnpackWholeFixtureBook);

void BM_UnCompressBookLikeText(benchmark::State& state)
{
    const std::vector<Block>& blocks = BookLikeBlocks(static_cast<size_t>(state.range(0)));
    size_t next = 0;
    size_t compressed = 0;
    for (const Block& block : blocks) compressed += block.compressed.size();
    for (auto _ : state) {
        const Block& block = blocks[next];
        next = next + 1 == blocks.size() ? 0 : next + 1;
        const CompressedBlock source{block.compressed.data(), static_cast<uint32_t>(block.compressed.size()),
                                     static_cast<uint32_t>(block.text.size())};
        uint8_t* out = UnCompress(&source, nullptr);
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * state.range(0)));
    const size_t unpacked = blocks.size() * static_cast<size_t>(state.range(0));
    state.counters["ratio"] = static_cast<double>(compressed) / static_cast<double>(unpacked);
}
BENCHMARK(BM_UnCompressBookLikeText)->Arg(256)->Arg(1024)->Arg(4096)->Arg(16384)->Arg(65535);

void BM_PlainDecoderBookLikeText(benchmark::State& state)
{
    const std::vector<Block>& blocks = BookLikeBlocks(static_cast<size_t>(state.range(0)));
    size_t next = 0;
    for (auto _ : state) {
        const Block& block = blocks[next];
        next = next + 1 == blocks.size() ? 0 : next + 1;
        uint8_t* out = PlainDecode(block.compressed.data(), block.compressed.size(), block.text.size());
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * state.range(0)));
}
BENCHMARK(BM_PlainDecoderBookLikeText)->Arg(256)->Arg(1024)->Arg(4096)->Arg(16384)->Arg(65535);

void BM_MemcpyBookLikeText(benchmark::State& state)
{
    const std::vector<Block>& blocks = BookLikeBlocks(static_cast<size_t>(state.range(0)));
    size_t next = 0;
    for (auto _ : state) {
        const Block& block = blocks[next];
        next = next + 1 == blocks.size() ? 0 : next + 1;
        auto* out = static_cast<uint8_t*>(std::malloc(block.text.size() + 2));
        std::memcpy(out, block.text.data(), block.text.size());
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * state.range(0)));
}
BENCHMARK(BM_MemcpyBookLikeText)->Arg(256)->Arg(1024)->Arg(4096)->Arg(16384)->Arg(65535);

}  // namespace
