// The numbers the reader knows its resources and commands by.
//
// Resource numbers are looked up in the program's resources (the menu, the
// strings, the pictures and the dialog templates here; the lessons and the
// index come with the book). Command numbers travel in WM_COMMAND from the
// menu, the toolbar and other programs. The two spaces are separate: 119 is
// both the Index command and the keyboard picture.
#pragma once

// --- Resources -------------------------------------------------------------

// The accelerator table the message loop translates the main window's keys
// with: the shortcuts the menu shows and a few keys of their own.
constexpr int AcceleratorTableResource = 3;
constexpr int ProgramIconResource = 101;
// The menu (RT_MENU) and the shell menu bar's data (RT_RCDATA) share 102.
constexpr int MenuResource = 102;
constexpr int MenuBarResource = 102;
constexpr int AboutDialogResource = 103;
constexpr int FontDialogResource = 105;
constexpr int LogoBitmapResource = 113;
constexpr int ToolbarBitmapResource = 114;
constexpr int SearchDialogResource = 115;
constexpr int ChooserDialogResource = 118;
constexpr int KeyboardBitmapResource = 119;
// The section chooser's tree icons.
constexpr int ClosedGroupIconResource = 201;
constexpr int OpenGroupIconResource = 202;
constexpr int EntryIconResource = 203;
// The captions of the shell menu bar's two buttons.
constexpr int GoStringResource = 302;
constexpr int BottomStringResource = 304;

// The lessons and the index are raw-data resources: their numbers are
// among the book's facts (content/book_facts.h).

// --- Commands ----------------------------------------------------------------
//
// The numbers never change: scripts (`command 40021`), other programs
// (--send 273 109 0) and stored data use them. Three ranges:
//   107-129      the first commands, numbered among the resources of their
//                time (so 119 is both the Index and the keyboard picture);
//   400-434      the "Bottom" menu: CommandSplitBase + the split code, so
//                the number says the commentary's share;
//   40001-40022  the menu bar's buttons and the later commands, numbered
//                from 40001 up, clear of every resource number; 40002,
//                40008, 40018 and 40019 are free.
// A new command takes the next number from 40023 up and a row of the
// command table (shell/commands.cpp), which gives its name, menu item,
// keys, help and function.

// The "Go" menu and the toolbar.
constexpr int CommandIndexAlias = 107;  // no item or button; acts as CommandIndex
constexpr int CommandNextArticle = 109;
constexpr int CommandPreviousArticle = 110;
constexpr int CommandSearch = 116;
constexpr int CommandSearchAgain = 117;
// Also what a second start sends the running reader.
constexpr int CommandIndex = 119;
constexpr int CommandReverse = 122;
constexpr int CommandBookmark = 123;
constexpr int CommandCheckForUpdates = 129;
constexpr int CommandAbout = 40004;
constexpr int CommandExit = 40005;
constexpr int CommandFont = 40006;
constexpr int CommandCopy = 40007;
constexpr int CommandAppend = 40009;
// Full screen on and off: an item of the "Go" menu and F11.
constexpr int CommandFullScreen = 40010;
// Keys only (the accelerator table and Ctrl with the wheel), no menu item
// or button: the text size one step up, one down, back as before the steps.
constexpr int CommandTextBigger = 40011;
constexpr int CommandTextSmaller = 40012;
constexpr int CommandTextNormal = 40013;
// Key only (Ctrl+A): select the active pane's whole lesson.
constexpr int CommandSelectAll = 40014;
// Items of the pane's context menu only.
constexpr int CommandCopyLesson = 40015;
constexpr int CommandSearchSelection = 40016;
// An item of the "Go" menu: the text across the whole width of a wide pane,
// or in its reading column.
constexpr int CommandWideLines = 40017;
// The "Go" menu's "Points" and Ctrl+Shift+P: the vowel points and
// cantillation marks drawn or not.
constexpr int CommandPoints = 40020;
// The "Go" menu's "Night" and Ctrl+Shift+N: light text on dark paper in the
// panes and in every window, or the day colours.
constexpr int CommandNight = 40021;
// An item of the "Go" menu: right-to-left paragraphs justified or ragged.
constexpr int CommandJustify = 40022;

// The shell menu bar's buttons; they only open their sub-menus.
constexpr int MenuBarGoButton = 40001;
constexpr int MenuBarBottomButton = 40003;

// The "Bottom" menu: CommandSplitBase + the split code (10 x numerator +
// denominator of the bottom pane's share; 1 for none).
constexpr int CommandSplitBase = 400;
constexpr int CommandSplitNone = 401;
constexpr int CommandSplitHalf = 412;
constexpr int CommandSplitThird = 413;
constexpr int CommandSplitQuarter = 414;
constexpr int CommandSplitTwoThirds = 423;
constexpr int CommandSplitThreeQuarters = 434;
// The range the radio mark is set over.
constexpr int CommandSplitFirst = CommandSplitNone;
constexpr int CommandSplitLast = CommandSplitThreeQuarters;
