// The reader's user-interface resources, compiled into the program, under
// the numbers state/resource_ids.h names:
//
//   RT_MENU 102     MenuResource: pop-ups "&Go" and "&Bottom"
//   RT_RCDATA 102   MenuBarResource: the "Go" and "Bottom" buttons
//   RT_STRING 302   GoStringResource: "Go"
//   RT_STRING 304   BottomStringResource: "Bottom"
//   RT_BITMAP 114   ToolbarBitmapResource: the six 16 x 16 toolbar pictures
//                   side by side, on light grey, followed by renditions of
//                   toolbar.svg for scaled screens (20 to 64 pixels high,
//                   with opacity)
//   RT_ICON 101     ProgramIconResource: the program's icon, the book icon of
//                   desktop/tavrel.svg at 16, 32, 48, 64 and 128 pixels, the
//                   pictures back to back in the bitmap form with the top
//                   byte of each pixel its opacity
//   RT_DIALOG 118   ChooserDialogResource and the others: the dialog
//                   templates (dialog_templates.h)
//   RT_BITMAP 119   KeyboardBitmapResource: the search dialog's keyboard
//                   (keyboard_picture.h)
//   RT_BITMAP 201-203  the tree icons (tree_icons.h)
#pragma once

// Registers them all (once; later calls do nothing). The library does it
// itself before main() runs, so programs linking it need not call it.
void RegisterUiResources();
