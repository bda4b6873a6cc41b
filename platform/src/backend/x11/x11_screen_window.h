// The X11 screen's class, shared by the files that implement it: the window
// and its event loop (x11_screen.cpp), the pixels sent to the server
// (x11_present.cpp), pointer and keyboard input (x11_input.cpp, and
// x11_smooth_scroll.cpp for XInput 2), the desktop's pointer settings
// (x11_desktop_settings.cpp), and the conversation with the window manager
// (x11_window_manager.cpp). Only this folder includes it.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "backend/launch.h"
#include "backend/screen.h"
#include "backend/x11/x11_clipboard.h"
#include "backend/x11/x11_keyboard.h"
#include "backend/x11/x11_scroll_valuators.h"
#include "backend/x11/x11_shm.h"

namespace platform::backend::x11 {

// X window sizes are 16-bit; staying below 32768 keeps every computed
// coordinate inside a signed 16-bit range as well.
constexpr int MaxWindowExtent = 32767;

// Where one 8-bit colour component goes in a TrueColor pixel.
struct Channel {
    int shift = 0;
    int bits = 8;

    static Channel FromMask(unsigned long mask)
    {
        Channel channel;
        channel.shift = mask ? std::countr_zero(mask) : 0;
        channel.bits = std::popcount(mask);
        return channel;
    }

    unsigned long place(uint32_t value) const
    {
        unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8) : value >> (8 - bits);
        return scaled << shift;
    }
};

class X11Screen final : public Screen {
public:
    X11Screen() = default;
    X11Screen(const X11Screen&) = delete;
    X11Screen& operator=(const X11Screen&) = delete;
    ~X11Screen() override;

    bool open(const ScreenOptions& options, std::string& error);
    std::string name() const override { return "x11"; }

    using Screen::present;
    void present(std::span<const ScreenRect> parts) override;
    bool pump(bool wait) override;
    void setTitle(const std::u16string& title) override;
    void setIcon(const std::vector<ScreenIcon>& icon) override;
    void setFullScreen(bool on) override;
    bool placement(ScreenPlacement& placement) override;
    bool place(const ScreenPlacement& placement) override;
    void resize(int width, int height) override;
    void setMinimumSize(int width, int height) override;
    void openUrl(const std::string& url) override { StartDetached("xdg-open", url); }
    void publishClipboard(const ClipboardContents& contents) override { clipboard_.publish(contents); }
    bool fetchClipboard(ClipboardKind kind, std::string& out, std::chrono::steady_clock::time_point deadline) override
    {
        return !lost_ && clipboard_.fetch(kind, out, deadline);
    }
    bool clipboardOffers(ClipboardKind kind) override { return !lost_ && clipboard_.offers(kind); }
    void publishPrimary(const std::string* text) override
    {
        if (!lost_) clipboard_.publishPrimary(text);
    }
    bool primaryTaken() override { return lost_ || !clipboard_.ownsPrimary(); }
    void handOverClipboard() override
    {
        if (!lost_) clipboard_.handOver();
    }
    bool inFront() override;
    void bringToFront() override;
    PointerSettings pointerSettings() override { return pointerSettings_; }
    // The settings manager's Xft/DPI, else the X resources' Xft.dpi.
    double desktopDpi() override;

private:
    static void OnDisplayLost(Display* display, void* self);

    bool chooseVisual(std::string& error);
    void setClassHint(const std::string& name);
    bool managerSupports(Atom feature);
    void coverRoot(bool on);
    // The placement of a first start: portrait, two thirds of the height of
    // the monitor it opens on, centred there.
    ScreenPlacement readingPlacement();
    // The rectangle brought onto the monitor it overlaps most, within the
    // part of it the window manager leaves to windows (_NET_WORKAREA).
    ScreenPlacement ontoMonitor(const ScreenPlacement& placement);
    // The smallest window, in window pixels: the program's minimum, or the
    // size given on the command line where that is smaller.
    int minimumWindowWidth() const;
    int minimumWindowHeight() const;
    // Where the window is now, in root coordinates; false when it cannot be read.
    bool currentGeometry(ScreenPlacement& placement);
    // Keeps the window's rectangle as its normal one while it is neither
    // maximised nor in full screen.
    void rememberNormal();
    bool maximizedNow();
    // Once the window manager has framed a placed window, keeps the frame
    // on the monitor as well: a title bar above the top of the monitor
    // could not be reached to move the window.
    void fitFrame();
    // The window states asked for before mapping, read by the manager when
    // it takes the window on.
    void writeInitialState();
    // Asks a window manager through the root window to add or remove one
    // or two _NET_WM_STATE states (second 0 for none) of a mapped window.
    void requestState(bool on, Atom first, Atom second);
    // Asks a window manager to maximise the window or give it back.
    void requestMaximized(bool on);
    // The normal hints (WM_NORMAL_HINTS) for the placement; kept, so that a
    // new minimum size can be announced with the rest unchanged.
    void setSizeHints(const ScreenPlacement& placement, bool userPlaced);
    ScreenPlacement hinted_;
    bool hintedUserPlaced_ = false;
    void map();
    int maxExtent() const;
    // Framebuffer extents to window pixels (zoomed, or at the scale) and
    // back; at a scale the window's pixels are the framebuffer's.
    int toWindow(int logical) const;
    int fromWindow(int windowPixels) const;
    // The scale the X resources ask for (Xft.dpi), 0 when they say none:
    // read from the root window's property, so a change the desktop made
    // since the connection opened counts.
    double resourceScale() const;
    // The root window's resource database (RESOURCE_MANAGER), empty when it
    // has none.
    std::string resourceText() const;
    // The root window's resources changed: when the scale follows the
    // desktop (none was given), takes the new Xft.dpi's scale and draws
    // everything again at it; the window keeps its size on the desktop.
    void followResourceScale();
    bool followsResources_ = false;
    // Once a turn of the pump: reads the resources when they changed since
    // they were last read, but not more often than every
    // ResourceScaleInterval, however often the desktop rewrites them: each
    // new scale lays out and draws everything again. The milliseconds until
    // a change waiting is due (-1: none waits). True when it read them.
    bool followResourceChanges();
    int msUntilResourceScale() const;
    bool resourcesChanged_ = false;
    std::chrono::steady_clock::time_point resourcesReadAt_{};

    // The desktop's settings manager (x11_desktop_settings.cpp): finds it
    // and reads its pointer settings, at start and whenever a new one
    // comes; an event about it is handled (true) or left to the rest.
    void watchDesktopSettings();
    void findSettingsManager();
    void readDesktopSettings();
    bool handleSettingsEvent(const XEvent& event);
    // Smooth scrolling (x11_smooth_scroll.cpp): XInput 2.1 asked for on the
    // window when the server has it. An XInput 2 event is handled (true) or
    // left to the rest; a core press of buttons 4 to 7 that the server made
    // of scroll valuators already read is emulated.
    void openSmoothScroll();
    bool handleXInput(XEvent& event);
    void handleXInputMotion(const XIDeviceEvent& event);
    bool isEmulatedScroll(const XButtonEvent& event) const;
    int xiOpcode_ = -1;
    std::map<int, ScrollValuators> scrollDevices_;  // by master device
    bool smoothScrolled_ = false;
    Time smoothScrollTime_ = 0;
    // Where XInput 2 motion last put the pointer, in window pixels.
    int motionX_ = -1;
    int motionY_ = -1;

    Atom settingsSelection_ = 0;
    Atom settingsProperty_ = 0;
    Atom managerMessage_ = 0;
    Window settingsOwner_ = 0;
    bool settingsChanged_ = false;
    PointerSettings pointerSettings_;
    double xsettingsDpi_ = 0;
    unsigned long convert(uint32_t rgb) const;
    uint32_t* sharedFramebuffer(int deviceWidth, int deviceHeight) override;
    // Sends a part of the framebuffer (device pixels, right and bottom
    // excluded) through a client-side image, zoomed.
    void putPart(int left, int top, int right, int bottom);

    void handleEvent(XEvent& event);
    void handleExpose(const XExposeEvent& event);
    void handleConfigure(XConfigureEvent event);
    void handleButton(const XButtonEvent& event, bool press);
    void handleMotion(XMotionEvent event);
    void handleKeyPress(XKeyEvent& event);
    void handleKeyRelease(XKeyEvent& event);
    void handleClientMessage(const XClientMessageEvent& event);
    // The keyboard focus came or went (x11_activation.cpp).
    void handleFocus(const XFocusChangeEvent& event);
    // Whether a press of buttons 1 to 3 is the click that made a window
    // manager activate the window, which the program does not see.
    bool activatingPress(const XButtonEvent& event);
    // The window whose property changes tell the server's time, made
    // with the screen's window.
    void createTimeWindow();
    // The server's time now, read through a property change of a window
    // of the screen's own; CurrentTime when it cannot be read.
    Time serverTime();
    int toScreenX(int windowX) const;
    int toScreenY(int windowY) const;

    Display* display_ = nullptr;
    Window root_ = 0;
    Window window_ = 0;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    Colormap colormap_ = 0;
    bool ownColormap_ = false;
    GC gc_ = nullptr;
    x11::Keyboard keyboard_;
    x11::ClipboardBridge clipboard_;
    int zoom_ = 1;

    bool mapped_ = false;
    bool lost_ = false;
    unsigned buttonsDown_ = 0;  // bit n: button n is down

    Atom wmProtocols_ = 0;
    Atom wmDeleteWindow_ = 0;
    Atom netWmName_ = 0;
    Atom netWmIconName_ = 0;
    Atom netWmState_ = 0;
    Atom netWmStateFullscreen_ = 0;
    Atom netWmPid_ = 0;
    Atom utf8String_ = 0;
    Atom netSupportingWmCheck_ = 0;
    Atom netSupported_ = 0;
    Atom netActiveWindow_ = 0;
    Atom netWmStateMaximizedVert_ = 0;
    Atom netWmStateMaximizedHorz_ = 0;
    Atom netWmIcon_ = 0;
    Atom netFrameExtents_ = 0;
    bool frameFitPending_ = false;

    // The size came from the command line: a stored placement moves the
    // window but keeps the size (window pixels).
    bool explicitSize_ = false;
    int explicitWidth_ = 0;
    int explicitHeight_ = 0;
    // Maximised as asked before mapping, and as the window was when full
    // screen began; out of full screen once mapped, the manager's state says.
    bool maximized_ = false;
    // The window's rectangle out of maximised and full screen, in root
    // coordinates: what placement() reports, and where the window goes back
    // to when full screen ends, however full screen began (a manager that
    // took the window on in full screen has no place of its own to give
    // back).
    ScreenPlacement normal_;

    // Without a window manager full screen is the window's own doing.
    bool coveringRoot_ = false;
    bool fullScreen_ = false;

    // Whether the window has the keyboard focus, and the server's time when
    // it last came (x11_activation.cpp).
    bool focused_ = false;
    Time focusedSince_ = CurrentTime;
    Window timeWindow_ = 0;
    Atom timeProperty_ = 0;

    // The server time of the newest user input, for requests that want one.
    Time lastInputTime_ = CurrentTime;

    // The visual's pixel format. A standard format is 0x00RRGGBB in 32 bits,
    // the framebuffer's own, and needs no conversion.
    Channel red_;
    Channel green_;
    Channel blue_;
    unsigned long extraBits_ = 0;  // bits of the depth outside the colour masks (alpha), set to 1
    bool standardFormat_ = false;

    // The framebuffer shared with the server, when it can be; else the
    // parts go through scratch_, the converted image of the last part sent.
    bool shmOffered_ = false;
    SharedFramebuffer shared_;
    std::vector<uint32_t> scratch_;

    // The framebuffer area named by a run of Expose events, presented once
    // the last event of the run (count 0) arrives.
    bool exposePending_ = false;
    int exposeLeft_ = 0;
    int exposeTop_ = 0;
    int exposeRight_ = 0;
    int exposeBottom_ = 0;
};

}  // namespace platform::backend::x11
