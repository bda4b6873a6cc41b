// The reader's dialog templates and their encoding into template bytes.
#include "resources/dialog_templates.h"

#include <string>

#include "platform/runtime.h"
#include "program_version.h"
#include "state/resource_ids.h"
#include "web_addresses.h"

namespace {

// Dialog 118, "Choose Section": the section chooser. The caption's OK
// button closes it keeping the current lesson.
constexpr DialogEntry ChooseSection{ChooserDialogResource,
                                    u"Choose Section",
                                    0,
                                    0,
                                    160,
                                    160,
                                    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_SETFONT,
                                    WS_EX_CAPTIONOKBTN,
                                    8,
                                    u"System",
                                    {}};

// Dialog 105, "Choose Font": faces, sizes, the two mapping modes, the
// preview and "All Fonts". The dialog lays its controls out again for the screen.
constexpr DialogControlEntry FontControls[] = {
    {u"LISTBOX", u"", 1001, 7, 7, 107, 94,
     WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_GROUP | WS_TABSTOP | LBS_NOINTEGRALHEIGHT | LBS_SORT | LBS_NOTIFY, 0},
    {u"LISTBOX", u"", 1006, 120, 44, 25, 56,
     WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_GROUP | WS_TABSTOP | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY, 0},
    {u"EDIT", u"", 1002, 7, 106, 138, 50, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOVSCROLL | ES_MULTILINE | ES_RIGHT, 0},
    {u"BUTTON", u"224", 1004, 116, 19, 29, 10, WS_VISIBLE | BS_AUTORADIOBUTTON, 0},
    {u"BUTTON", u"5D0", 1005, 116, 31, 29, 10, WS_VISIBLE | BS_AUTORADIOBUTTON, 0},
    {u"BUTTON", u"Bottom", 1007, 116, 7, 29, 10, WS_VISIBLE | BS_AUTOCHECKBOX, 0},
    // A desktop extension: the face list shows the families with the
    // pointed Hebrew letters unless this is checked.
    {u"BUTTON", u"All Fonts", 1008, 7, 92, 107, 10, WS_VISIBLE | BS_AUTOCHECKBOX, 0},
};
constexpr DialogEntry FontChooser{FontDialogResource,
                                  u"Choose Font",
                                  0,
                                  0,
                                  152,
                                  167,
                                  WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_SETFONT,
                                  WS_EX_CAPTIONOKBTN,
                                  8,
                                  u"System",
                                  FontControls};

// Dialog 103, the About box: title line, logo (bitmap 113), version, notice
// and the link to the home page, an owner-drawn button.
constexpr WORD NoId = 0xFFFF;
constexpr DialogControlEntry AboutControls[] = {
    {u"STATIC", u"", NoId, 7, 7, 81, 8, WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX, 0},
    {u"STATIC", u"#113", NoId, 88, 7, 47, 20, WS_VISIBLE | SS_BITMAP, 0},
    {u"STATIC", u"Version " TAVREL_VERSION_WIDE, NoId, 7, 24, 45, 8, WS_VISIBLE | WS_GROUP | SS_LEFT, 0},
    {u"STATIC", u"Shared for study", NoId, 7, 41, 80, 8, WS_VISIBLE | WS_GROUP | SS_LEFT, 0},
    {u"BUTTON", HomePageCaption, 1025, 7, 58, 100, 8, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0},
};
constexpr DialogEntry About{AboutDialogResource,
                            u"Tavrel (Selvandor)",
                            0,
                            0,
                            130,
                            85,
                            WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_SETFONT,
                            WS_EX_CAPTIONOKBTN,
                            8,
                            u"System",
                            AboutControls};

// Dialog 115, the search dialog: title line, the search box (control 1013,
// right-aligned) and the keyboard picture (bitmap 119), which the dialog
// hit-tests itself. OK is the caption's button.
constexpr DialogControlEntry SearchControls[] = {
    {u"STATIC", u"Search", NoId, 7, 7, 112, 8, WS_VISIBLE | WS_GROUP | SS_CENTER | SS_NOPREFIX, 0},
    {u"EDIT", u"", 1013, 7, 21, 112, 43, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_RIGHT | ES_AUTOHSCROLL, 0},
    {u"STATIC", u"#119", NoId, 7, 71, 154, 95, WS_VISIBLE | SS_BITMAP, 0},
};
constexpr DialogEntry Search{SearchDialogResource,
                             u"Tavrel (Selvandor)",
                             0,
                             0,
                             126,
                             131,
                             WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_SETFONT,
                             WS_EX_CAPTIONOKBTN,
                             8,
                             u"System",
                             SearchControls};

constexpr const DialogEntry* Dialogs[] = {&ChooseSection, &FontChooser, &About, &Search};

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
