// The fixture book: a small made-up book with the shape of the real one, for
// tests, benchmarks and the embedded default book of test builds.
//
// Lessons 1 to 36 are resources 1001 to 1036 and the index is resource
// 32767. Their text is in book code (letters are the bytes 97 to 123) and
// is generated from a fixed seed, so every build makes the same book.
//
// A lesson's unpacked text is a stream of records, each an attribute byte, a
// parameter byte and a 0-terminated string; a 0 byte ends the stream. Here
// every record is right-aligned plain text (attribute 0x21, every third one
// ending a paragraph: 0xA1) with parameter 0 and a few words separated by
// spaces. Lesson 36 is long (several kilobytes) so that it unpacks through
// many back-references.
//
// The index is a stream of records: a u16 key (little-endian), an attribute
// byte, a level byte and a 0-terminated title; a record with attribute 0 (all
// five bytes 0) ends it. For every odd lesson L there is an open, visible
// group (key L | 0x8000, attribute 0xC1, level 0) holding a visible
// selectable entry (key L | 0x4000, attribute 0x81, level 1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

constexpr int FixtureLessonCount = 36;
constexpr uint32_t FixtureIndexResourceId = 32767;

// The unpacked text of lesson 1 to FixtureLessonCount.
std::vector<uint8_t> FixtureLessonText(int lesson);
// The unpacked text of the index.
std::vector<uint8_t> FixtureIndexText();
// Every resource of the fixture book by id, compressed as in a real book.
std::map<uint32_t, std::vector<uint8_t>> FixtureBookResources();
// The whole fixture book as a book pack.
std::vector<uint8_t> MakeFixtureBook();

// size bytes of text that looks like the book's: words of 2 to 7 book-code
// letters from a small vocabulary, separated by single spaces.
std::vector<uint8_t> MakeBookLikeText(size_t size, uint32_t seed);
