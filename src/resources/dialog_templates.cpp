// The reader's dialog templates and their encoding into template bytes.
#include "resources/dialog_templates.h"

#include <string>

#include "platform/runtime.h"
#include "resources/resource_ids.h"

namespace {

// Dialog 118, "Choose Section": the section chooser. The caption's OK
// button closes it keeping the current lesson.
constexpr DialogEntry ChooseSection{
    ChooserDialogResource, u"Choose Section", 0, 0, 160, 160,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_SETFONT,
    WS_EX_CAPTIONOKBTN, 8, u"System", {}};

constexpr const DialogEntry* Dialogs[] = {&ChooseSection};

void PutWord(std::vector<uint8_t>& out, WORD w)
{
    out.push_back(static_cast<uint8_t>(w & 0xFF));
    out.push_back(static_cast<uint8_t>(w >> 8));
}

void PutDword(std::vector<uint8_t>& out, DWORD d)
{
    PutWord(out, static_cast<WORD>(d & 0xFFFF));
    PutWord(out, static_cast<WORD>(d >> 16));
}

void PutText(std::vector<uint8_t>& out, const char16_t* text)
{
    const std::u16string units = text ? text : u"";
    PutWord(out, static_cast<WORD>(units.size()));
    for (char16_t unit : units) PutWord(out, unit);
}

}  // namespace

std::vector<uint8_t> EncodeDialog(const DialogEntry& d)
{
    std::vector<uint8_t> out;
    PutDword(out, d.style);
    PutDword(out, d.exStyle);
    PutWord(out, static_cast<WORD>(d.controls.size()));
    for (short v : {d.x, d.y, d.cx, d.cy}) PutWord(out, static_cast<WORD>(v));
    PutText(out, d.caption);
    if (d.style & DS_SETFONT) {
        PutWord(out, d.pointSize);
        PutText(out, d.face);
    }
    for (const DialogControlEntry& c : d.controls) {
        PutDword(out, c.style | WS_CHILD);
        PutDword(out, c.exStyle);
        for (short v : {c.x, c.y, c.cx, c.cy}) PutWord(out, static_cast<WORD>(v));
        PutWord(out, c.id);
        PutText(out, c.className);
        PutText(out, c.text);
    }
    return out;
}

void RegisterDialogTemplates()
{
    static bool done = false;
    if (done) return;
    done = true;
    // Registered resources must live as long as the program.
    static std::vector<std::vector<uint8_t>> encoded;
    encoded.reserve(std::size(Dialogs));
    for (const DialogEntry* d : Dialogs) {
        encoded.push_back(EncodeDialog(*d));
        Platform_RegisterResource(RT_DIALOG, d->id, encoded.back().data(), encoded.back().size());
    }
}
