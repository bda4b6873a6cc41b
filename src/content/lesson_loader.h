// Loading a lesson: finding its resource and unpacking the compressed text.
//
// Lesson n is the RT_RCDATA resource LessonResourceBase (1000) + n; the index
// is resource IndexResource (32767), which lesson IndexLesson (31767) reaches
// (both named in content/book_facts.h). A lesson resource is framed as
// content/lesson_resource.h says, and its compressed data is the token
// stream that content/lesson_decoder.h decodes.
//
// Error codes are stored through errorSlot when it is not null; a success
// leaves the slot untouched:
//
//   1  there is no resource for the lesson
//   2  the resource is empty or cannot be loaded, or the output could not be
//      allocated
//   3  the payload length is below 5, the compressed length is 0, or the
//      resource is too short to hold its 10 header bytes
//   4  the unpacked length is 0, or there is no source
//   5  the compressed data ended before the output was full; a message box
//      "UnCompress() buffer error!" is shown
//   6  the data is malformed: a back-reference with distance 0 or reaching
//      before the start of the output, a literal run or a two-byte token that
//      runs past the compressed length, or a lesson resource shorter than its
//      compressed length says. No message is shown.
//
// Results are malloc'ed; the caller frees them with free(). No partial
// output survives a failure.
#pragma once

#include <cstdint>

#include "content/book_facts.h"

// The error codes above, as stored through errorSlot.
constexpr int32_t LoadErrorNoResource = 1;
constexpr int32_t LoadErrorNoData = 2;
constexpr int32_t LoadErrorBadPayload = 3;
constexpr int32_t LoadErrorNoSource = 4;
constexpr int32_t LoadErrorSourceEnded = 5;
constexpr int32_t LoadErrorMalformed = 6;

struct CompressedBlock {
    const uint8_t* source;
    uint32_t sourceLength;
    uint32_t unpackedLength;
};

// Unpacks lesson number lesson (1 and above) from the program's resources.
// Returns null without touching errorSlot for a lesson below 1.
uint8_t* LoadLesson(int lesson, int32_t* errorSlot);

// Unpacks a payload: u16 compressed length, u16 unpacked length (big-endian)
// and the compressed data. payloadLength is the declared length and is only
// checked against 5; payload must hold 4 + compressed length readable bytes.
uint8_t* UnpackBlock(const uint8_t* payload, uint32_t payloadLength, int32_t* errorSlot);

// Unpacks block into a new buffer of unpackedLength + 5 bytes. On success the
// buffer holds exactly unpackedLength bytes followed by five 0 bytes, so a
// record walk over damaged data (lesson or index) still stops inside the
// block. Source bytes
// left over once the output is full are ignored.
uint8_t* UnCompress(const CompressedBlock* block, int32_t* errorSlot);
