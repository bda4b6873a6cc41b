// The reader as the platform layer knows it: the window title, the command's
// name, its help text (the keys from the command table) and version, the prefix of its environment variables
// and the magic of its book packs. It is registered before main(), like the
// user-interface resources, so that tests and benchmarks that drive the
// reader in-process run under the same names as the program.
#include "content/book_facts.h"
#include "platform/entry.h"
#include "platform/program.h"
#include "program_version.h"
#include "shell/commands.h"

#include <string>

namespace {

constexpr char Usage[] = "Usage: tavrel [options] [FILE.tvb] [/today]\n"
                         "\n"
                         "Reads a Hebrew book with its commentary: the built-in book, or the book\n"
                         "pack FILE.tvb (as --book FILE), each at its own place. With a reader\n"
                         "running on the display, FILE.tvb opens in it.\n"
                         "\n"
                         "Options:\n"
                         "  --headless          run without a display (for tests and automation)\n"
                         "  --x11               open an X11 window on DISPLAY even when WAYLAND_DISPLAY\n"
                         "                      names a Wayland compositor (the window is a Wayland one\n"
                         "                      then, unless the compositor does not answer)\n"
                         "  --size WxH          screen size (headless default 240x320; on the desktop the\n"
                         "                      window opens where it was last, or sized for reading)\n"
                         "  --zoom N            desktop only: draw each pixel N x N (1 to 8)\n"
                         "  --scale S           draw at S device pixels per pixel, text at S x its size\n"
                         "                      (1 to 4, fractions such as 1.5 too; not with --zoom);\n"
                         "                      on the desktop without it: GDK_SCALE x GDK_DPI_SCALE,\n"
                         "                      else QT_SCALE_FACTOR, else Xft.dpi / 96, else 1\n"
                         "  --registry FILE     keep settings in FILE instead of the default registry file\n"
                         "  --book FILE         read the book from a book pack instead of the built-in one\n"
                         "  --script FILE|-     headless: read automation lines from FILE or standard input\n"
                         "  --log FILE|-        write the event log to FILE, or to standard output for -\n"
                         "                      (without --log there is none)\n"
                         "  --send MSG WPARAM LPARAM\n"
                         "                      deliver a message to the reader running on this display and\n"
                         "                      exit: 1023 closes it, 83 opens About, 273 with a command\n"
                         "                      number as WPARAM runs that command (273 109 0 turns to the\n"
                         "                      next article); numbers decimal or 0x..., LPARAM 0.\n"
                         "                      Exit codes: 0 delivered, 1 no reader runs, 2 refused\n"
                         "                      (bad arguments), 3 the reader is busy: a dialog, a\n"
                         "                      message box or a menu is open, so nothing but 1023\n"
                         "                      is taken and nothing was done\n"
                         "  --help              show this help\n"
                         "  --version           show the version\n"
                         "\n"
                         "Reading:\n";

// The mouse, beside the keys of the command table.
constexpr char MouseHelp[] = "  Mouse wheel         three rows in the pane under the pointer;\n"
                             "                      Ctrl+wheel sizes the text\n";

// The keys' lines come from the command table (shell/commands).
const std::string UsageText = std::string(Usage) + Commands_HelpText() + MouseHelp;

const PlatformProgram Reader = {
    ProgramTitle, "tavrel", UsageText.c_str(), TAVREL_VERSION_TEXT, "TAVREL", BookPackMagic, TAVREL_DESKTOP_ID,
};
[[maybe_unused]] const bool registeredAtStart = (Platform_SetProgram(&Reader), true);

}  // namespace
