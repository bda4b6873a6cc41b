// Unicode text to book code and back.
//
// The book code is the reader's 8-bit code: letters at 97 to 123, vowel
// points at 21 to 31, marked letters (dagesh, shin and sin dots, a point that
// belongs to the letter's glyph) at 16 to 20 and 65 to 90, ASCII punctuation
// and digits at 32 to 64 and 91 to 96, and codes 124 to 255 standing for the
// Latin-1 character of the same value. The mapping here is the inverse of the
// reader's glyph table, built from that table at start-up, so the two can
// never disagree.
//
// Text is encoded cluster by cluster. A cluster is what the reader draws in
// one place: a letter code with the separate points over it, or any other
// single code. For each letter the encoder picks the marked-letter code that
// takes in the most of the letter's marks (so a final kaf with qamats is
// always code 16 and a lamed with holam always code 90), and every mark left
// over must be one of the eleven points. The reader draws a point centred
// over the code to its right, so a cluster's codes are stored with its points
// first and its letter last, whatever the direction of the record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "source_text.h"

namespace bookc {

// One unit of a text after markup: a character, or a book code written as an
// escape such as {32}.
struct TextUnit {
    char32_t ch = 0;
    int rawCode = -1;  // 0 to 255 for an escape, -1 for a character
    SourcePosition at;
};

struct Cluster {
    std::vector<uint8_t> codes;  // stored order: points first, the letter last
    SourcePosition at;
};

constexpr uint8_t FirstPointCode = 21;
constexpr uint8_t LastPointCode = 31;

bool IsPointCode(uint8_t code);
// Letters and marked letters: 16 to 20, 65 to 90 and 97 to 123.
bool IsLetterCode(uint8_t code);

// Encodes text written in reading order (points after their letter, any
// order among them) into clusters in the same order. Documented substitutions
// are applied on the way: maqaf to "-", sof pasuq to ":", geresh to "'",
// gershayim to '"', holam haser for vav to holam, qamats qatan to qamats.
// Throws SourceError naming the first character the book code cannot hold.
std::vector<Cluster> EncodeText(const std::vector<TextUnit>& text);

// Encodes text written exactly in stored order: every character must have a
// code of its own (a letter, a point, one of the single presentation forms of
// the table, ASCII or Latin-1); anything else is written as an escape.
std::vector<uint8_t> EncodeStoredOrder(const std::vector<TextUnit>& text);

// The codes of clusters one after the other.
std::vector<uint8_t> ClusterCodes(const std::vector<Cluster>& clusters);

// Splits stored codes into clusters: each run of points with the letter
// after it is one cluster, every other code a cluster of its own. Returns
// false when a point is not followed by a letter.
bool SplitClusters(const std::vector<uint8_t>& codes, std::vector<Cluster>& clusters);

// The source form of a cluster in reading order: the letter, its dagesh,
// its shin or sin dot, then its points (UTF-8), or an escape for a code with
// no character of its own.
std::string ClusterSource(const Cluster& cluster);
// The source form of one code written in stored order: its single character,
// or an escape.
std::string StoredCodeSource(uint8_t code);

// The character a cluster stands for in the bidirectional algorithm: a Hebrew
// letter for letters, a point for a lone point, the character itself for
// ASCII and Latin-1, and a neutral sign for the control codes 1 to 15.
char32_t BidiChar(uint8_t code);

// Text in the canonical form that ClusterSource writes: presentation forms
// taken apart, the substitutions applied and each letter's marks in the
// order dagesh, dots, points. Used to compare sources.
std::u32string CanonicalText(std::u32string_view text);

}  // namespace bookc
