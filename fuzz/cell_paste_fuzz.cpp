// Text pasted into the table's cell editor (the clipboard is anybody's).
// Byte 0 picks the editor kind, byte 1 the caret and selection before the
// paste, byte 2 the editor's length limit (0: none); the rest (UTF-8) is the
// clipboard's text, pasted with the editor's own paste message. Invariants:
//  - a paste never raises and never leaves the selection outside the text;
//  - the text respects the length limit, and a number kind keeps a number
//    (a refused paste leaves the number the cell had);
//  - the case kinds hold their case, a valid-character kind only its
//    characters;
//  - what the editor shows is what the cell holds.

#include "controls/grid/core/grid_text.h"
#include "controls/grid/edit/loom_inplace_edit.h"
#include "controls/grid/loom_string_grid.h"
#include "grid_files_common.h"
#include "platform/ui/form.h"
#include "platform/ui/messages.h"
#include "fuzz_target.h"

#include <QApplication>
#include <QClipboard>
#include <cstdint>

namespace cell_paste_fuzz {

using namespace gridfuzz;

namespace {

struct TKindCase {
    TEditorType Kind;
    const char *Start;
};
const TKindCase kKinds[] = {
    {edNormal, "old text"},     {edNumeric, "42"},      {edPositiveNumeric, "42"}, {edFloat, "4.5"},
    {edPositiveFloat, "4.5"},   {edUpperCase, "OLD"},   {edLowerCase, "old"},      {edMixedCase, "Old"},
    {edCapital, "Old"},         {edPassword, "secret"}, {edValidChars, "abc"},
};

TForm *Form = nullptr;
TLoomStringGrid *Grid = nullptr;

void Setup()
{
    if (Form)
        return;
    Form = CreateNewForm<TForm>(nullptr);
    Form->SetBounds(0, 0, 420, 200);
    Grid = new TLoomStringGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(4, 4, 400, 180);
    Grid->SetColCount(3);
    Grid->SetRowCount(3);
    Grid->SetOptions(Grid->Options() + goEditing);
    Grid->SetValidChars(QStringLiteral("abc123"));
    Form->Show();
    QApplication::setActiveWindow(Form->Handle());
    QApplication::processEvents();
}

} // namespace

extern "C" int LW_FUZZ_INIT(cell_paste)(int *, char ***)
{
    EnsureApplication();
    Setup();
    return 0;
}

extern "C" int LW_FUZZ_TEST(cell_paste)(const uint8_t *data, size_t size)
{
    EnsureApplication();
    Setup();
    if (size < 3 || size > 1 << 17)
        return 0;
    const TKindCase &k = kKinds[data[0] % std::size(kKinds)];
    const int limit = data[2] & 0x3F;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + 3, qsizetype(size - 3));

    Grid->SetEditorMode(false);
    Grid->SetDefaultEditor(k.Kind);
    Grid->SetCells(1, 1, QString::fromLatin1(k.Start));
    Grid->SetCol(1);
    Grid->SetRow(1);
    Grid->SetFocus();
    Grid->ShowInplaceEdit();
    TInplaceEdit *ed = Grid->InplaceEditor();
    if (!ed || !ed->Visible())
        Fail("the cell editor did not open");
    const QString old = ed->Text();
    static_cast<TLoomInplaceEdit *>(ed)->SetLengthLimit(limit);
    const int start = (data[1] & 15) % (old.size() + 1);
    ed->SetSelStart(start);
    ed->SetSelLength((data[1] >> 4) % (old.size() - start + 1));
    QApplication::clipboard()->setText(text);
    try {
        ed->Perform(WM_PASTE);
    } catch (...) {
        Fail("a paste raised", text);
    }
    const QString now = ed->Text();
    if (ed->SelStart() < 0 || ed->SelStart() + ed->SelLength() > now.size())
        Fail("the selection lies outside the text", now);
    if (limit > 0 && now.size() > std::max<qsizetype>(limit, old.size()))
        Fail("the text is longer than the editor's limit",
             QString::fromLatin1(now.toUtf8().toPercentEncoding()) + QStringLiteral(" from ") +
                 QString::fromLatin1(text.toUtf8().toPercentEncoding()));
    const int n = gridtext::ClassifyNumber(now);
    switch (k.Kind) {
    case edNumeric:
    case edPositiveNumeric:
        if (n != 0)
            Fail("a whole-number cell took something else", now);
        break;
    case edFloat:
    case edPositiveFloat:
        if (n != 0 && n != 1)
            Fail("a number cell took something else", now);
        break;
    case edUpperCase:
        if (now != now.toUpper())
            Fail("an upper-case cell took lower case", now);
        break;
    case edLowerCase:
        if (now != now.toLower())
            Fail("a lower-case cell took upper case", now);
        break;
    case edValidChars:
        for (QChar c : now)
            if (!Grid->ValidChars().contains(c))
                Fail("a character outside the valid ones", now);
        break;
    default:
        break;
    }
    if ((k.Kind == edPositiveNumeric || k.Kind == edPositiveFloat) && now.contains(QLatin1Char('-')))
        Fail("a positive cell took a minus sign", now);
    if (Grid->Cells(1, 1) != now)
        Fail("the cell does not hold what the editor shows", Grid->Cells(1, 1) + QLatin1String(" / ") + now);
    return 0;
}

} // namespace cell_paste_fuzz
