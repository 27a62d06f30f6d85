#pragma once

// A print preview window over a grid of 4 columns and 60 rows (with a fixed
// header row and a page number in the footer), for the display suite.

class TForm;

TForm *CreateGridPrintPreviewDemoForm();
