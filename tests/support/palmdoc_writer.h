// Writing compressed lessons and book packs for tests, benchmarks and the
// fixture book.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// Compresses data into the lesson token scheme: literal runs of 1 to 8 bytes
// (only for bytes that cannot stand for themselves), single bytes 0x00 and
// 0x09-0x7F, back-references of 3 to 10 bytes at distances 1 to 2047, and a
// space followed by a byte 0x40-0x7F as one byte. The search is greedy: the
// longest match at the nearest distance wins.
std::vector<uint8_t> PalmDocCompress(const uint8_t* data, size_t size);

// A lesson resource holding compressed, framed as content/lesson_resource.h
// says with the lesson number in both number fields. Throws
// std::length_error when a length does not fit 16 bits.
std::vector<uint8_t> MakeLessonResourceFromCompressed(int lessonNumber, const std::vector<uint8_t>& compressed,
                                                      size_t unpackedLength);

// A lesson resource for bytes, compressed with PalmDocCompress.
std::vector<uint8_t> MakeLessonResource(int lessonNumber, const std::vector<uint8_t>& bytes);

// A book pack of the reader's with the given resources in id order, written
// by the pack writer that the book compiler uses. Ids above 65535 are
// written as they are, for tests of the refusal.
std::vector<uint8_t> MakeBookPack(const std::map<uint32_t, std::vector<uint8_t>>& resources);
