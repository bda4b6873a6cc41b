// The platform headless with an empty clipboard, the mapping mode and the
// options set per test, the log collected, and lessons built record by
// record.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/runtime.h"
#include "view/text_view.h"

class ExportTest : public ::testing::Test {
public:
    // A lesson text built record by record, ended by the final 0 (and the
    // three 0 bytes the loader puts after every lesson).
    struct Lesson {
        std::vector<uint8_t> bytes;
        Lesson& add(uint8_t attribute, uint8_t parameter, const std::string& codes);
        // A malloc'ed copy, as a view owns it.
        LessonText* copy() const;
    };

protected:
    void SetUp() override;
    void TearDown() override;

    // Sets FontAsciiBase and the Reverse option.
    static void UseMode(int32_t mode, bool reverse = false);

    // A view that holds a copy of the lesson; only the text matters to the export.
    TextView* viewOf(const Lesson& lesson);

    // The clipboard's whole block of a format; empty when there is none.
    static std::string Clip(UINT format);
    static std::u16string ClipText();
    static UINT RtfFormat();
    // Puts one block on the clipboard as another program would.
    static void PutOutside(UINT format, const std::string& bytes);
    static void PutOutsideText(const std::u16string& text);

    // The plain text of a lesson as the current mode renders it.
    static std::u16string Render(const Lesson& lesson);

    static std::string Narrow(const std::u16string& text);

    std::vector<std::string> log_;

private:
    std::vector<TextView*> views_;
};
