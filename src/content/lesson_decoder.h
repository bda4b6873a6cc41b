// The lesson token decoder: the one reader of compressed lesson data, used
// by the reader's lesson loader and by the book compiler's strict check.
// The compressed data is a stream of tokens:
//
//   0x01-0x08        a run of that many bytes copied as they are
//   0x00, 0x09-0x7F  the byte itself
//   0x80-0xBF        with the next byte u, x = token * 256 + u: copy
//                    (x & 7) + 3 bytes starting ((x >> 3) & 0x7FF) bytes
//                    back in the output
//   0xC0-0xFF        a space followed by token ^ 0x80
//
// A run or a copy is cut where the output ends, and so is the space pair's
// second byte. This header needs nothing but the language and the standard
// library, so that the tools can use it.
#pragma once

#include <cstddef>
#include <cstdint>

enum class LessonDecodeEnd {
    // The output is full; source bytes may be left over.
    Full,
    // The source ran out before the output was full.
    SourceEnded,
    // A literal run needs more bytes than the source has left.
    RunCut,
    // A back-reference's second byte is missing.
    ReferenceCut,
    // A back-reference with distance 0 or reaching before the output.
    ReferenceOutside,
};

struct LessonDecodeResult {
    LessonDecodeEnd end;
    // Full and SourceEnded: the source bytes read. Otherwise the offset of
    // the token at fault.
    size_t sourceAt;
    // The output bytes written (before the token at fault, if any).
    size_t outputAt;
};

// Decodes source[0, sourceLength) into out[0, unpackedLength). The bytes of
// out past outputAt are scratch: the decoder may have written them.
LessonDecodeResult DecodeLessonTokens(const uint8_t* source, size_t sourceLength, uint8_t* out, size_t unpackedLength);
