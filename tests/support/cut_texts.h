#pragma once

// The texts of a window that its layout cuts short: each label, check box,
// radio button, button, group box title, panel caption and tab measured with
// the font its control paints with, against the room it gets: its own text
// area, every parent's area, and the controls laid over it. Column headers are
// judged by what the cell's paint draws (the text routine's own account); the
// lists of combo boxes by their item views, opened, and a table's pick lists
// in the cell's combo editor, whose field shows the longest item whole.
// Only what is shown counts: a control hidden by the edition or a choice is
// skipped; the pages of a page control count each, as a click brings them up.

#include <QString>
#include <QStringList>

#include <vector>

class TCustomForm;

struct TCutText
{
    QString Control; // the control's name (the grid's name and column for a header)
    QString Text;
    QString Why;     // "needs 83 x 14, has 66 x 17", "covered by CB_X"
};

// A grid whose columns are wider than the width it shows them in scrolls
// sideways and counts as cut, unless it is named in `madeWide` (a grid made
// so, which scrolls sideways as the window is made).
std::vector<TCutText> Cut_Texts(TCustomForm *form, const QStringList &madeWide = {});

// One line per cut text, for a failure message.
QString Describe(const std::vector<TCutText> &cuts);
