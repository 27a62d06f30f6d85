#pragma once

// The tab control's painting fixture: one form with four tab controls, one
// per tab position, each with three pages; the first page of each shows an
// image and a close button, the second another image, the third is disabled. The top control draws its tabs from pictures, the bottom one
// uses a close glyph of its own, the left one has the M-Bus editor's look.
//
//     TForm *form = CreatePageControlDemoForm();

class TForm;

TForm *CreatePageControlDemoForm();
