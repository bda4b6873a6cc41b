/*
 * Holds the process's one running screen and wires it into the platform: StartScreen gives it the
 * input sink and attaches drawing, the window manager and the clipboard; StopScreen detaches them
 * in turn and destroys it. A second start before a stop is refused.
 */
#include "startup/runtime.h"

#include "backend/headless/headless_screen.h"
#include "clipboard/clipboard_internal.h"
#include "gdi/gdi_internal.h"
#include "platform/runtime.h"
#include "shell/input_panel.h"
#include "user/window_manager.h"

namespace platform::startup {
namespace {

std::unique_ptr<backend::Screen> g_screen;

}  // namespace

bool StartScreen(std::unique_ptr<backend::Screen> screen)
{
    // On refusal the screen passed in is destroyed when the argument goes out of scope.
    if (g_screen || !screen) return false;
    g_screen = std::move(screen);
    g_screen->setSink(user::InputEventSink());
    gdi::SetScreen(g_screen.get());
    user::AttachScreen();
    clipboard::Attach(g_screen.get());
    return true;
}

backend::Screen* RunningScreen() { return g_screen.get(); }

void StopScreen()
{
    // The clipboard goes to a clipboard manager before the screen closes.
    clipboard::Detach();
    user::ResetWindowManager();
    shell::ResetSipButton();
    // Drawing lets go of the screen before the reset frees it.
    gdi::SetScreen(nullptr);
    g_screen.reset();
}

}  // namespace platform::startup

BOOL Platform_StartHeadless(int width, int height)
{
    platform::backend::ScreenOptions options;
    options.width = width;
    options.height = height;
    return platform::startup::StartScreen(std::make_unique<platform::backend::HeadlessScreen>(options)) ? TRUE : FALSE;
}

void Platform_Stop() { platform::startup::StopScreen(); }
