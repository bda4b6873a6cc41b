// The reading window: the top pane with the main text, the bottom pane with
// the commentary on a light cyan ground under a red divider, and a vertical
// scroll bar beside each. On a wide window each pane's text stands in a
// centred reading column (view/text_view.h), its margins in the pane's
// paper, unless Wide Lines is on; the scroll bars stay at the window's edge. The bottom pane takes the share of the height that
// BottomSection names (10 x numerator + denominator). Both views draw through
// the window's one device context, taken when the panes are created and
// given back when the window is destroyed.
#include "reader/panes.h"

#include "content/lesson_loader.h"
#include "platform/runtime.h"
#include "reader/lesson_navigation.h"
#include "reader/menu_checks.h"
#include "reader/reading_window.h"
#include "state/app_state.h"
#include "state/colours.h"
#include "state/resource_ids.h"
#include "view/text_view.h"

namespace {

// The one-pixel column along a pane's edge beside its scroll bar, in colour.
void PaintPaneEdge(HDC dc, const TextView* view, COLORREF colour)
{
    // A missing or empty pane gets no edge, and if the brush cannot be made the edge is left
    // unpainted.
    if (!view || view->width <= 0 || view->height <= 0) return;
    HBRUSH brush = CreateSolidBrush(colour);
    if (!brush) return;
    const RECT edge{view->x + view->width - 1, view->y, view->x + view->width, view->y + view->height};
    FillRect(dc, &edge, brush);
    DeleteObject(brush);
}

}  // namespace

HDC PanesDc() { return readingWindow.dc; }

COLORREF PanePaper(bool bottom) { return bottom ? Colours_Current().commentaryPaper : Colours_Paper(); }

// The handle is cleared here, so a second call releases nothing.
void ReleasePanesDc()
{
    if (readingWindow.dc) ReleaseDC(readingWindow.window, readingWindow.dc);
    readingWindow.dc = nullptr;
}

int CreatePanes(HWND window)
{
    readingWindow.window = window;
    readingWindow.wheel = WheelTurn{};
    readingWindow.dc = GetDC(window);
    HDC panesDc = readingWindow.dc;
    RECT box;
    GetClientRect(window, &box);
    if (appState.MenuBarOnBottom) box.bottom -= appState.menuBarHeight;
    else box.top += appState.menuBarHeight;
    const int g = appState.SurroundingGutter;
    // The gutter is taken once from the top and twice from the bottom, and only when the box is
    // taller than two gutters. For example, a 300-pixel box with g 4 becomes 288.
    if (box.bottom - box.top > 2 * g) {
        box.top += g;
        box.bottom -= 2 * g;
    }
    if (box.right - box.left > 2 * g) {
        box.left += g;
        box.right -= 2 * g;
    }
    // The bottom pane is made first, at zero height; LayoutPanes gives it and both scroll bars
    // their real place when OnSize lays out the panes.
    CreateBottomPane(window, panesDc, box);
    appState.topView = TextView_Create(panesDc, &box, &appState.font, 100);
    if (!appState.topView) return 1;
    appState.topView->wideLines = appState.WideLines ? 1 : 0;
    appState.topView->justify = appState.Justify ? 1 : 0;
    auto* text = reinterpret_cast<LessonText*>(LoadLesson(appState.Lesson, nullptr));
    // Without the lesson, the top view is left without text and the error box's result is
    // returned.
    if (!text) return MessageBoxW(window, u"Resource not found", u"Error", MB_ICONEXCLAMATION);
    TextView_SetText(appState.topView, text, 0);
    // The top pane reopens at its stored row. The bottom pane's row is set after LoadCommentary,
    // because LoadCommentary puts it at row 0.
    appState.topView->topRow = appState.LastPosition;
    LoadCommentary(window);
    if (paneState.bottomView) paneState.bottomView->topRow = paneState.BottomSectionLastPosition;
    UpdateScrollBars();
    return 0;
}

void CreateBottomPane(HWND window, HDC dc, RECT box)
{
    paneState.bottomRect = RECT{box.left, 0, box.right, 0};
    UpdateSplitCheck();
    const FontSpec commentary = ReadingWindow_CommentaryFont();
    paneState.bottomView = TextView_Create(dc, &paneState.bottomRect, &commentary, 100);
    // If there is no bottom view, neither scroll bar is created.
    if (!paneState.bottomView) return;
    paneState.bottomView->wideLines = appState.WideLines ? 1 : 0;
    paneState.bottomView->justify = appState.Justify ? 1 : 0;
    const DWORD style = WS_CHILD | WS_VISIBLE | SBS_VERT | SBS_LEFTALIGN;
    paneState.bottomScrollBar =
        CreateWindowExW(0, u"SCROLLBAR", nullptr, style, paneState.bottomRect.right, paneState.bottomRect.top, CW_USEDEFAULT,
                        CW_USEDEFAULT, window, nullptr, appState.instance, nullptr);
    paneState.topScrollBar =
        CreateWindowExW(0, u"SCROLLBAR", nullptr, style, paneState.bottomRect.right, paneState.bottomRect.top, CW_USEDEFAULT,
                        CW_USEDEFAULT, window, nullptr, appState.instance, nullptr);
    // A script's "dump pane top|bottom" finds each pane by its scroll bar.
    Platform_SetAutomationName(paneState.topScrollBar, "pane top");
    Platform_SetAutomationName(paneState.bottomScrollBar, "pane bottom");
    paneState.currentScrollBar = paneState.topScrollBar;
}

int BottomPaneHeight(int height)
{
    // The tens digit is the numerator and the units digit the denominator, and the multiplication
    // comes before the division. For example, section 13 with height 600 gives 1 x 600 / 3 = 200.
    const int32_t section = ValidBottomSection(paneState.BottomSection);
    return (section / 10) * height / (section % 10);
}

// width and height come in as the space for both panes and go out as the top pane's size. Width
// loses one scroll bar's width, and height becomes the part above the bottom pane less 2. For
// example, with 600 and section 13, b is 200 and t is 400; the top pane is 398 high, the bottom
// rect starts at y0 + 401 and the bottom view is 199 high.
void LayoutPanes(int& width, int& height)
{
    const int s = GetSystemMetrics(SM_CXVSCROLL);
    const int g = appState.SurroundingGutter;
    const int y0 = appState.topView ? appState.topView->y : 0;
    const int a = height;
    const int b = BottomPaneHeight(a);
    const int t = a - b;
    width = width - s;
    height = t - 2;
    RECT& r = paneState.bottomRect;
    r.right = r.left + width;
    r.bottom = y0 + a - g;
    r.top = y0 + t + 1;
    TextView* bottom = paneState.bottomView;
    // Without a bottom view the function returns here, so the scroll bars are not moved either.
    if (!bottom) return;
    bottom->y = r.top + g / 2;
    TextView_Resize(bottom, width, b - 1);
    MoveWindow(paneState.topScrollBar, r.right + g, y0 - g - 2, s, t + g, TRUE);
    MoveWindow(paneState.bottomScrollBar, r.right + g, r.top - 2, s, bottom->height + g + 2, TRUE);
    // A hidden bottom pane keeps its old height, which would put its scroll
    // bar below the window: the bar is hidden with the pane.
    ShowWindow(paneState.bottomScrollBar, b > 0 ? SW_SHOWNA : SW_HIDE);
}

void OnSize(LPARAM size)
{
    int w, h;
    // ReuseLastSize repeats the layout for the last real size, which is stored in the branch
    // below.
    if (size == ReuseLastSize) {
        w = readingWindow.lastSize.width;
        h = readingWindow.lastSize.height;
    } else {
        w = LOWORD(size);
        h = HIWORD(size);
        readingWindow.lastSize = ClientSize{w, h};
    }
    const int g = appState.SurroundingGutter;
    if (w > 2 * g) w -= 2 * g;
    if (h > 2 * g) h -= 2 * g;
    TextView* top = appState.topView;
    // The layout runs only when the top view's size differs from the new one. The height handed to
    // LayoutPanes leaves out the menu bar.
    if (top && (top->width != w || top->height != h)) {
        int a = h - appState.menuBarHeight;
        LayoutPanes(w, a);
        TextView_Resize(top, w, a);
        UpdateScrollBars();
    }
}

void PaintPanes(HDC dc, HWND window, int flags)
{
    PAINTSTRUCT paint;
    // Without a device context the call is a paint cycle of its own: BeginPaint supplies the
    // context and EndPaint ends the cycle.
    const bool cycle = dc == nullptr;
    if (cycle) dc = BeginPaint(window, &paint);
    // The top view paints through its own context; dc is used only for the bottom pane's ground
    // and for the active mark.
    if (flags & RedrawTop) TextView_Paint(appState.topView, flags & RedrawEraseTop);
    if (flags & RedrawBottom) PaintBottomPane(dc);
    if (flags & (RedrawTop | RedrawBottom)) PaintActiveMarkOn(dc);
    if (cycle) EndPaint(window, &paint);
}

void PaintActiveMarkOn(HDC dc)
{
    if (!dc || !ReadingWindow_BottomShown()) return;
    const bool bottomActive = paneState.activeView && paneState.activeView == paneState.bottomView;
    // The active pane's mark: the blue a search hit's letters take.
    const COLORREF mark = Colours_Current().titleInk;
    // The inactive pane's edge is painted in its own paper, which erases any mark left there from
    // before.
    PaintPaneEdge(dc, appState.topView, bottomActive ? PanePaper(false) : mark);
    PaintPaneEdge(dc, paneState.bottomView, bottomActive ? mark : PanePaper(true));
}

void PaintActiveMark()
{
    HWND window = readingWindow.window;
    if (!window || !IsWindow(window)) return;
    HDC dc = GetDC(window);
    PaintActiveMarkOn(dc);
    ReleaseDC(window, dc);
}

void RedrawPanes(int flags)
{
    HWND window = readingWindow.window;
    // Because a context is passed, PaintPanes does not call BeginPaint, so this redraw works
    // outside a paint cycle.
    HDC dc = GetDC(window);
    PaintPanes(dc, window, flags);
    ReleaseDC(window, dc);
    UpdateScrollBars();
}

void PaintBottomPane(HDC dc)
{
    const RECT& r = paneState.bottomRect;
    const int g = appState.SurroundingGutter;
    const int s = GetSystemMetrics(SM_CXVSCROLL);
    HPEN cyanPen = CreatePen(PS_SOLID, 0, PanePaper(true));
    HBRUSH cyanBrush = CreateSolidBrush(PanePaper(true));
    HGDIOBJ oldPen = SelectObject(dc, cyanPen);
    HGDIOBJ oldBrush = SelectObject(dc, cyanBrush);
    // The ground covers the pane and its gutters, and its outline is drawn in the same colour so
    // that no frame shows.
    Rectangle(dc, r.left - g, r.top - 2, r.right + g, r.bottom + 2 * g);
    SelectObject(dc, oldPen);
    DeleteObject(cyanPen);
    HPEN redPen = CreatePen(PS_SOLID, 0, Colours_Current().ruleInk);
    SelectObject(dc, redPen);
    // A rectangle one row high, drawn with the red pen, gives the divider just above the ground,
    // and it reaches across the scroll bar's column.
    Rectangle(dc, r.left - g, r.top - 3, r.right + s + g, r.top - 2);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(redPen);
    DeleteObject(cyanBrush);
    TextView* bottom = paneState.bottomView;
    if (!bottom) return;
    // A transparent text background lets the cyan ground show behind the letters; the old mode is
    // restored afterwards.
    const int oldMode = SetBkMode(bottom->dc, TRANSPARENT);
    TextView_Paint(bottom, 0);
    SetBkMode(bottom->dc, oldMode);
}

void Panes_SetWideLines(int wide)
{
    const int top = TextView_SetWideLines(appState.topView, wide);
    const int bottom = TextView_SetWideLines(paneState.bottomView, wide);
    // The panes are redrawn only when either view's setter returns 1.
    if (top == 1 || bottom == 1) RedrawPanes(RedrawAll);
}

void Panes_SetJustify(int justify)
{
    const int top = TextView_SetJustify(appState.topView, justify);
    const int bottom = TextView_SetJustify(paneState.bottomView, justify);
    if (top == 1 || bottom == 1) {
        UpdateScrollBars();
        RedrawPanes(RedrawAll);
    }
}

void UpdateScrollBarOf(HWND bar, const TextView* view)
{
    if (!(appState.Flags & FlagScrollBars)) return;
    if (!view) view = appState.topView;
    if (!view) return;
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_POS;
    info.nMin = 0;
    info.nMax = view->maxTopRow;
    // nPage is not in fMask, so this value is not applied; the range runs from 0 to the last top
    // row.
    info.nPage = 0;
    info.nPos = view->topRow;
    SendMessageW(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
}

// Whichever bar is passed gets the active pane's range and position; the callers here pass the
// current bar.
void UpdateScrollBar(HWND bar) { UpdateScrollBarOf(bar, ReadingWindow_ActiveView()); }

void UpdateScrollBars()
{
    UpdateScrollBarOf(paneState.topScrollBar, appState.topView);
    // If there is no bottom view, UpdateScrollBarOf falls back to the top view, so the bottom bar
    // then mirrors the top pane.
    UpdateScrollBarOf(paneState.bottomScrollBar, paneState.bottomView);
}
