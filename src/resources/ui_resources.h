// The reader's user-interface resources, compiled into the program.
//
//   RT_MENU 102     the menu: pop-ups "&Go" and "&Bottom"
//   RT_RCDATA 102   the shell menu bar's data: "Go" and "Bottom" buttons
//   RT_STRING 302   "Go"
//   RT_STRING 304   "Bottom"
//   RT_BITMAP 114   the six 16 x 16 toolbar pictures side by side, on light grey
//   RT_ICON 101     the program's icon, 32 x 32, in the bitmap form with the
//                   top byte of each pixel its opacity
//   RT_DIALOG 118   the dialog templates (dialog_templates.h)
//   RT_BITMAP 201-203  the tree icons (tree_icons.h)
#pragma once

// Registers them all (once; later calls do nothing). The library does it
// itself before main() runs, so programs linking it need not call it.
void RegisterUiResources();
