#pragma once

// The tab control's painting fixture: one form with four tab controls, one
// per tab position, each with three pages; the first page of each shows an
// image and a close button, the second another image, the third is disabled. The top control draws its tabs from pictures, the bottom one
// uses a close glyph of its own, the left one has the M-Bus editor's look.
//
//     TForm *form = CreatePageControlDemoForm();

class TForm;

TForm *CreatePageControlDemoForm();

// The strip's layout on one form: on the left a multi-line control with hot
// tracking and deeper tabs whose rows are stretched to the strip (five pages
// captioned "Alpha" to "Echo"); on the right fixed 120 x 26 tabs that scroll
// the rows in front of the active one below the page (five pages, the last
// one active). Pages are white, tabs yellow, the active tab lime.
//
//     TForm *form = CreatePageControlLayoutDemoForm();
//     TLoomPageControl *rows = Layout_Demo_Rows(form), *opposite = Layout_Demo_Opposite(form);

class TLoomPageControl;

TForm *CreatePageControlLayoutDemoForm();
TLoomPageControl *Layout_Demo_Rows(TForm *form);
TLoomPageControl *Layout_Demo_Opposite(TForm *form);
