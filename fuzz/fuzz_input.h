// Reads a fuzz target's input as a stream of small numbers and byte runs;
// past its end every read gives 0 and empty runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// Stops the run, naming the line, when a condition a target checks fails.
#define FUZZ_CHECK(condition)                                                                                                    \
    do {                                                                                                                         \
        if (!(condition)) {                                                                                                      \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                                   \
            std::abort();                                                                                                        \
        }                                                                                                                        \
    } while (false)

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) { }

    bool empty() const { return at_ >= size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t half() { return static_cast<uint16_t>(byte() | byte() << 8); }
    uint32_t word() { return static_cast<uint32_t>(half()) | static_cast<uint32_t>(half()) << 16; }
    // Up to n bytes, fewer at the end of the input.
    std::string_view bytes(size_t n)
    {
        const size_t take = n < size_ - at_ ? n : size_ - at_;
        const std::string_view run(reinterpret_cast<const char*>(data_ + at_), take);
        at_ += take;
        return run;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};
