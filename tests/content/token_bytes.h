// Helpers to write compressed token streams by hand in tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// A back-reference token: copy length (3 to 10) bytes from distance back.
inline std::vector<uint8_t> BackRef(unsigned distance, unsigned length)
{
    const unsigned x = 0x8000u | distance << 3 | (length - 3);
    return {static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x)};
}

// Concatenates pieces: strings are taken byte for byte, vectors as they are.
struct Piece {
    Piece(const char* text) : bytes(text, text + std::char_traits<char>::length(text)) { }
    Piece(std::vector<uint8_t> raw) : bytes(std::move(raw)) { }
    Piece(std::initializer_list<int> raw)
    {
        for (int b : raw) bytes.push_back(static_cast<uint8_t>(b));
    }
    std::vector<uint8_t> bytes;
};

inline std::vector<uint8_t> Join(std::initializer_list<Piece> pieces)
{
    std::vector<uint8_t> out;
    for (const Piece& piece : pieces) out.insert(out.end(), piece.bytes.begin(), piece.bytes.end());
    return out;
}

inline std::vector<uint8_t> Repeat(char c, size_t count) { return std::vector<uint8_t>(count, static_cast<uint8_t>(c)); }
