// The Wayland screen's class, shared by the files that implement it: the
// connection, its globals and the event loop (wayland_screen.cpp), the
// toplevel window and what the compositor asks of it (wayland_shell.cpp),
// the shared-memory buffers that show the framebuffer (wayland_buffers.cpp)
// the seat's pointer and keyboard (wayland_input.cpp), the clipboard
// and the primary selection (wayland_clipboard.cpp), and the title bar
// libdecor draws where the compositor draws none (wayland_decor.cpp). Only
// this folder includes it.
//
// Three sizes meet here. The compositor speaks in surface units; a buffer
// has unitScale120_ / 120 device pixels per unit; the program sees its
// logical pixels, device pixels divided by the screen's scale (which is the
// buffer's factor unless the command line or the environment chose
// another). At scale 1 all three are one.
//
// The buffer's factor comes from the compositor in one of two ways. Where
// it offers fractional scales with viewports, it is the surface's preferred
// scale in 120ths; the buffer scale stays 1 and the viewport shows the
// buffer at the surface's size. Otherwise it is the largest integer scale
// of the outputs the surface is on, given to the compositor as the buffer
// scale (bufferScale_). Either may change while the window is shown
// (wayland_scale.cpp).
#pragma once

#include <wayland-client.h>
#include <wayland-cursor.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backend/launch.h"
#include "backend/screen.h"
#include "backend/wayland/wayland_keyboard.h"
#include "backend/wayland/wayland_offers.h"
#include "backend/wayland/wayland_units.h"
#include "fractional-scale-v1-client-protocol.h"
#include "primary-selection-unstable-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

struct libdecor;
struct libdecor_frame;
struct libdecor_frame_interface;
struct libdecor_configuration;

namespace platform::backend::wayland {

// What libdecor's start-up thread and the screen share (wayland_decor.cpp).
struct DecorStart;

// A rectangle of device pixels, right and bottom exclusive; empty when it
// has no area.
struct Area {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool empty() const { return left >= right || top >= bottom; }
    void add(const Area& other);
};

// A few areas of one frame or of what a buffer lacks, kept apart so that
// only they are copied and damaged; an area inside another is dropped, and
// past MaxParts they become their bounding box.
struct Parts {
    static constexpr size_t MaxParts = 16;
    std::vector<Area> areas;
    bool empty() const { return areas.empty(); }
    void add(const Area& area);
    void clear() { areas.clear(); }
};

// One shared-memory buffer the size of the framebuffer at the time it was
// made. stale is what changed in the framebuffer since it was last filled.
struct ShmBuffer {
    wl_buffer* buffer = nullptr;
    uint32_t* data = nullptr;
    size_t bytes = 0;
    int width = 0;
    int height = 0;
    bool busy = false;  // the compositor holds it until it releases it
    Parts stale;
    ~ShmBuffer();
};

class WaylandScreen;

struct Output {
    WaylandScreen* screen = nullptr;
    wl_output* output = nullptr;
    uint32_t name = 0;
    int scale = 1;
    int modeWidth = 0;  // the current mode, in the output's pixels
    int modeHeight = 0;
};

class WaylandScreen final : public Screen {
public:
    WaylandScreen() = default;
    WaylandScreen(const WaylandScreen&) = delete;
    WaylandScreen& operator=(const WaylandScreen&) = delete;
    ~WaylandScreen() override;

    bool open(const ScreenOptions& options, std::string& error);
    std::string name() const override { return "wayland"; }

    using Screen::present;
    void present(std::span<const ScreenRect> parts) override;
    bool pump(bool wait) override;
    void setTitle(const std::u16string& title) override;
    void setFullScreen(bool on) override;
    bool placement(ScreenPlacement& placement) override;
    bool place(const ScreenPlacement& placement) override;
    void resize(int width, int height) override;
    void openUrl(const std::string& url) override { StartDetached("xdg-open", url); }
    bool inFront() override { return activated_; }
    // Asks through xdg-activation, with the token a second start handed
    // over, else with one of the screen's own for its newest input (which
    // a compositor may take only while the reader was recently in use).
    void bringToFront() override;
    void setActivationToken(const std::string& token) override { activationToken_ = token; }

    // wayland_clipboard.cpp
    void publishClipboard(const ClipboardContents& contents) override;
    bool fetchClipboard(ClipboardKind kind, std::string& out, std::chrono::steady_clock::time_point deadline) override;
    bool clipboardOffers(ClipboardKind kind) override;
    void publishPrimary(const std::string* text) override;
    bool primaryTaken() override { return lost_ || !primarySource_; }
    // Wayland has no hand-over: a desktop's clipboard manager copies the
    // data when the selection changes, while the program still serves it.
    void handOverClipboard() override { }

    // How long a read of another program's data may take in all, and the
    // most it may hold, as on X11.
    static constexpr int FetchDeadline = 2000;
    static constexpr size_t MaxDataSize = 64u << 20;
    // Transfers to other programs at once, and how long one may go without
    // the reader taking anything before it is dropped.
    static constexpr size_t MaxSends = 32;
    static constexpr int64_t SendSilenceMs = 3000;
    // How long the window waits for libdecor's start (which may wait on a
    // desktop service over D-Bus) before it opens without a title bar.
    static constexpr int DecorStartDeadline = 2000;

    // Protocol listeners; each file defines the ones of its objects.
    static const wl_registry_listener RegistryListener;
    static const wl_output_listener OutputListener;
    static const wl_surface_listener SurfaceListener;
    static const xdg_wm_base_listener WmBaseListener;
    static const xdg_surface_listener XdgSurfaceListener;
    static const xdg_toplevel_listener ToplevelListener;
    static const wl_buffer_listener BufferListener;
    static const wl_seat_listener SeatListener;
    static const wl_pointer_listener PointerListener;
    static const wl_keyboard_listener KeyboardListener;
    static const xdg_activation_token_v1_listener ActivationTokenListener;
    static const wl_data_device_listener DataDeviceListener;
    static const wl_data_offer_listener DataOfferListener;
    static const wl_data_source_listener DataSourceListener;
    static const zwp_primary_selection_device_v1_listener PrimaryDeviceListener;
    static const zwp_primary_selection_offer_v1_listener PrimaryOfferListener;
    static const zwp_primary_selection_source_v1_listener PrimarySourceListener;
    static const wp_fractional_scale_v1_listener FractionalScaleListener;

private:
    // wayland_screen.cpp
    void bindGlobal(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    void removeGlobal(uint32_t name);
    // A round trip on the screen's queue, then what it read for libdecor.
    bool roundtrip();
    // Reads what the connection has and runs the listeners; false when the
    // connection is gone.
    bool readEvents();
    // Runs the listeners of what was read, on every queue the main thread
    // serves (not libdecor's while it starts on its thread).
    void dispatchPending();
    void markLost();
    // Waits up to timeoutMs (without limit when negative) for fd (-1: none)
    // as waitForInput() does, reading the compositor's events meanwhile
    // and queueing what they ask of the program for the next pump: a wait
    // for something else never leaves the connection unread. revents gets
    // fd's poll events; false when the wait failed or the connection is
    // gone.
    bool waitServingCompositor(int fd, int timeoutMs, short& revents);
    // The input and requests the listeners queued, delivered to the sink
    // outside the listeners: the sink may run a modal loop that pumps again.
    void later(std::function<void()> action) { actions_.push_back(std::move(action)); }
    bool deliver();

    // wayland_shell.cpp
    bool createWindow(const ScreenOptions& options, std::string& error);
    // The normal size of a first start: the one given, else sized for
    // reading on the largest output.
    void chooseNormalSize();
    // The room a window has, in surface units: the output it is on (the
    // largest of those), else the largest output, less the title bar of a
    // frame libdecor draws; false when no output has said its size.
    bool outputRoom(int& width, int& height) const;
    // The least size of the window in surface units, which the compositor
    // is told too: a readable one, or a smaller size given on the command
    // line, within the output's room.
    void minimumUnits(int& width, int& height) const;
    // Brings the normal size within the output's room and to at least the
    // least size; a size given on the command line stays as given.
    void fitNormalSize();
    // The plain xdg-shell toplevel, with server-side decorations where
    // the compositor offers them.
    void createToplevel();
    // Round trips until the first configure; false when none came.
    bool waitForConfigure();
    // Makes the window the program has been drawing for while libdecor
    // started, and applies the size its first configure asks for. Called
    // before anything is shown or asked of the window; ends the screen as
    // lost when the compositor never configures it.
    void finishWindow();
    // Applies what the first configure asked for, once the program may
    // hear of it: the preferred scale that came with it, then the size.
    void applyStartConfigure();
    // Keeps what a configure of the toplevel says until its xdg_surface
    // configure applies it.
    void recordConfigure(int32_t width, int32_t height, bool maximized, bool fullScreen, bool activated);
    // The surface size the window takes for the configure recorded last.
    void configuredUnits(int& width, int& height) const;
    // Takes the last configure's states and gives the device size it asks
    // for (the normal size when it leaves the size to the program, then
    // false).
    bool takeConfigure(int& width, int& height);
    void applyConfigure();
    void resizeToDevice(int deviceWidth, int deviceHeight);

    // wayland_decor.cpp
    // Starts libdecor on a thread of its own: loading its plugin and what
    // the plugin sets up take longer than the rest of the screen's start.
    void startDecor();
    // Makes the toplevel through the libdecor started, whose plugin draws a
    // title bar and borders around the surface; false when libdecor could
    // not start, or did not within DecorStartDeadline (or a signal came
    // meanwhile).
    bool createFrame();
    // Waits for libdecor's start, serving the compositor's connection and
    // the watches meanwhile; false when the deadline passed first, a
    // signal ended the waits or the connection is gone.
    bool waitForDecor();
    // At the screen's end: takes what a finished start made, to be
    // destroyed with the frame, or leaves a start still under way to end
    // by itself; true then, and the connection it speaks on must stay
    // open until the process ends.
    bool endDecorStart();
    // Whether the main thread dispatches the default queue: libdecor's
    // start is over, or the one the screen stopped waiting for has ended.
    bool serveDefaultQueue() const;
    // Undoes what startDecor() did to the environment.
    void restoreBusAddress();
    // What the frame does when libdecor dispatches its events.
    static libdecor_frame_interface& FrameCallbacks();
    void frameConfigure(libdecor_configuration* configuration);
    // Tells the frame the content size in device pixels, so that the
    // decorations and the window geometry follow a size the program chose.
    void commitFrameSize(int deviceWidth, int deviceHeight);
    void destroyFrame();

    // wayland_scale.cpp
    // The device size of a surface size and back (wayland_units.h).
    int toDevice(int units) const { return DeviceOfUnits(units, unitScale120_); }
    int toUnits(int device) const { return UnitsOfDevice(device, unitScale120_); }
    // Gives the surface its fractional scale and viewport where the
    // compositor offers both; before the first commit.
    void createScaleObjects();
    // The factor the compositor asks for now in 120ths, 0 when it has not
    // said (no preferred scale yet, the surface on no output).
    int wantedScale120() const;
    // Takes the factor the compositor asked for before the window was
    // first shown, with the program's scale when that follows it.
    void takeStartScale();
    // Makes new buffers at the factor the compositor asks for now, the
    // surface keeping its size; the program's scale follows when it came
    // from the compositor.
    void followScale();
    // The log's line for a scale the screen took from the compositor.
    void logScale() const;
    // The viewport's destination: the size of the buffer about to be
    // committed, in units.
    void setDestination(int deviceWidth, int deviceHeight);
    // An output's pixels in surface units: at the preferred scale when the
    // compositor gave one (an output at 1.5 says 2 as its whole scale),
    // else at the output's scale.
    int outputUnits(const Output& output, int pixels) const;
    // The cursor's integer scale: the buffer's factor rounded up.
    int cursorScale() const { return (unitScale120_ + ScaleDenominator - 1) / ScaleDenominator; }

    // wayland_buffers.cpp
    ShmBuffer* freeBuffer();
    std::unique_ptr<ShmBuffer> makeBuffer(int width, int height);
    // Reads the buffer releases the compositor has sent, without waiting.
    void takeReleases();
    void show();

    // wayland_clipboard.cpp
    void createSelectionDevices();
    void destroyClipboard();
    // Starts sending data to the pipe another program reads.
    void send(int fd, std::shared_ptr<const std::string> data);
    void continueSend(int fd);
    // Reads the offered type through a pipe; the pipe's writing end goes to
    // the owner through ask.
    bool receive(const std::function<void(int)>& ask, std::string& out, std::chrono::steady_clock::time_point deadline);

    // wayland_input.cpp
    void setCapabilities(uint32_t capabilities);
    void pointerAt(wl_fixed_t x, wl_fixed_t y);
    void setCursor(uint32_t serial);
    void wheelFrame();
    void keyEvent(uint32_t key, bool down);
    void startRepeat(uint32_t keycode);
    void stopRepeat();
    void repeatDue();
    int toScreenX(int device) const;
    int toScreenY(int device) const;

    wl_display* display_ = nullptr;
    // The screen's own objects have their events on this queue. The default
    // queue is libdecor's and its plugin's: while libdecor starts, its
    // thread alone dispatches that queue; afterwards the main thread serves
    // both.
    wl_event_queue* queue_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    xdg_wm_base* wmBase_ = nullptr;
    wl_seat* seat_ = nullptr;
    uint32_t seatVersion_ = 0;
    zxdg_decoration_manager_v1* decorationManager_ = nullptr;
    xdg_activation_v1* activation_ = nullptr;
    std::string activationToken_;
    std::vector<std::unique_ptr<Output>> outputs_;
    bool lost_ = false;
    std::deque<std::function<void()>> actions_;

    wl_surface* surface_ = nullptr;
    xdg_surface* xdgSurface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    zxdg_toplevel_decoration_v1* decoration_ = nullptr;
    // Where the compositor draws no decorations: libdecor, which owns the
    // xdg_surface and the toplevel then (xdgSurface_ and toplevel_ stay
    // empty), and the content size the frame was last told, in surface
    // units.
    libdecor* decor_ = nullptr;
    // Decorations are drawn on subsurfaces: a compositor without them gets
    // the plain toplevel, as libdecor's plugin would draw nothing there.
    bool subcompositorOffered_ = false;
    libdecor_frame* frame_ = nullptr;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    // libdecor_new() and the frame's making, on a thread joined before the
    // frame is mapped; what it made is decorStart_'s until then. A thread
    // the screen stopped waiting for is detached and ends by itself: the
    // default queue stays its own (decorAbandoned_).
    std::thread decorThread_;
    std::shared_ptr<DecorStart> decorStart_;
    bool decorAbandoned_ = false;
    // A frame made but never mapped (the program ended before showing).
    libdecor_frame* startedFrame_ = nullptr;
    // The session bus address was set to keep the D-Bus library from
    // launching a bus while libdecor starts.
    bool busAddressSet_ = false;
    // The window is still to be made (finishWindow()): what the program set
    // meanwhile is kept for it.
    bool windowPending_ = false;
    bool pendingFullScreen_ = false;
    bool pendingMaximized_ = false;
    // The first configure asked for another size, applied from pump(): the
    // program draws for it before anything is shown.
    bool startResizePending_ = false;
    std::string title_;
    std::string appId_;
    // The size given on the command line, in pixels of the program.
    int requestedWidth_ = 0;
    int requestedHeight_ = 0;
    int bufferScale_ = 1;                  // wl_surface.set_buffer_scale
    int unitScale120_ = ScaleDenominator;  // device pixels per 120 units
    // The program's scale is the buffer's factor, not one it was given.
    bool scaleFollowsOutput_ = false;
    std::vector<const Output*> entered_;
    wp_viewporter* viewporter_ = nullptr;
    wp_fractional_scale_manager_v1* fractionalManager_ = nullptr;
    wp_viewport* viewport_ = nullptr;
    wp_fractional_scale_v1* fractionalScale_ = nullptr;
    int preferred120_ = 0;      // the newest preferred scale, 0 before one
    int destinationWidth_ = 0;  // the viewport's destination last set
    int destinationHeight_ = 0;

    // The newest configure, applied when its xdg_surface.configure arrives.
    int configureWidth_ = 0;  // surface units, 0: the screen chooses
    int configureHeight_ = 0;
    bool configureMaximized_ = false;
    bool configureFullScreen_ = false;
    bool configureActivated_ = false;
    bool configured_ = false;
    int configures_ = 0;  // how many have come
    bool activated_ = false;
    bool maximized_ = false;
    bool fullScreen_ = false;
    bool closed_ = false;
    // The size came from the command line: a stored placement keeps it.
    bool explicitSize_ = false;
    // The program gave the window a stored size.
    bool placed_ = false;
    // The window out of maximised and full screen, in device pixels; its
    // place is the desktop's, kept as the program gave it.
    ScreenPlacement normal_;

    wl_event_queue* releaseQueue_ = nullptr;
    std::vector<std::unique_ptr<ShmBuffer>> buffers_;
    Parts damage_;  // presented but not committed yet
    bool shown_ = false;

    wl_data_device_manager* dataManager_ = nullptr;
    wl_data_device* dataDevice_ = nullptr;
    zwp_primary_selection_device_manager_v1* primaryManager_ = nullptr;
    zwp_primary_selection_device_v1* primaryDevice_ = nullptr;
    // The program's clipboard as the desktop sees it, while it owns the
    // selection (source_), and the text it offers as the primary selection.
    wl_data_source* source_ = nullptr;
    std::shared_ptr<const std::string> text_;
    std::shared_ptr<const std::string> rtf_;
    zwp_primary_selection_source_v1* primarySource_ = nullptr;
    std::shared_ptr<const std::string> primaryText_;
    // Another program's selection, with its types (the offer's user data).
    wl_data_offer* selectionOffer_ = nullptr;
    wl_data_offer* dragOffer_ = nullptr;
    zwp_primary_selection_offer_v1* primaryOffer_ = nullptr;
    struct Sending {
        int fd = -1;
        std::shared_ptr<const std::string> data;
        size_t offset = 0;
        int64_t lastActiveMs = 0;  // when the reader last took something
        int64_t nextTryMs = 0;
    };
    std::vector<Sending> sends_;
    // The newest serial of the seat's input, which selections are set with.
    uint32_t inputSerial_ = 0;
    // Whether the window has the keyboard (between its enter and leave).
    bool keyboardFocus_ = false;

    wl_pointer* pointer_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    wl_cursor_theme* cursorTheme_ = nullptr;
    int cursorThemeScale_ = 0;  // the scale cursorTheme_ was loaded at
    wl_surface* cursorSurface_ = nullptr;
    // The pointer is over the program's surface, not over the frame's.
    bool pointerOnContent_ = false;
    int pointerX_ = 0;  // device pixels
    int pointerY_ = 0;
    unsigned buttonsDown_ = 0;
    int wheelValue120_ = 0;
    int wheelDiscrete_ = 0;
    wl_fixed_t wheelContinuous_ = 0;
    Keyboard keys_;
    int repeatFd_ = -1;
    uint32_t repeatKey_ = 0;
};

}  // namespace platform::backend::wayland
