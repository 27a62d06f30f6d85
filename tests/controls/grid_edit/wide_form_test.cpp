// The wide form of a cell ("|\" and two characters per character) is the
// cell's, not its text's: a cell holds its text in the wide form only when
// it was set so through the wide-text accessors (SetWideCells,
// SetAllWideCells, a wide validation) and until its text is set otherwise.
// A text typed, pasted, set through Cells or read from a file is plain,
// whatever it reads like: every even-length text of characters below 256
// after "|\" is an encoding of something. The plain "|\AB" and the wide
// cell of the one character U+4142, whose encoding is "|\AB" too, hold the
// same text and are told apart everywhere: the editor, the paint, the
// search, the sort, the filter. Files and exports carry a wide cell's
// encoding as they always did; the form moves with its cell.

#include "controls/grid_edit/cell_editor_fixture.h"

#include "controls/grid/core/grid_text.h"
#include "controls/grid/data/grid_find.h"
#include "platform/grid/inplace_edit.h"
#include "support/render_png.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <functional>

#include <string>

using namespace gridtest;

namespace wideformtest {

QString Enc(const QString &chars) { return gridtext::EncodeWideText(chars); }
std::string S(const QString &s) { return s.toStdString(); }

class WideForm : public celleditortest::CellEditorFixture
{
protected:
    void SetUp() override
    {
        CellEditorFixture::SetUp();
        Grid->OnCellValidateWide = [this](TObject *, int c, int r, QString &v, bool &) {
            Log.push_back(QStringLiteral("wide %1,%2,%3").arg(c).arg(r).arg(v));
        };
    }
    bool Editing() const { return Grid->InplaceEditor() && Grid->InplaceEditor()->Visible(); }
    bool CellEditorShown() const { return CellEditorFixture::Shown(); }
    QString Shown() const { return Editing() ? Grid->InplaceEditor()->Text() : QStringLiteral("(no editor)"); }
    // Opens the cell's editor with F2, coming from the cell beside it.
    void F2(int row)
    {
        ClickCell(*Grid, 2, row);
        ClickCell(*Grid, 1, row);
        Key(Qt::Key_F2);
    }
    void Enter() { Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); }
    // The cell's pixels as the grid paints them now.
    QImage Painted(int col, int row)
    {
        Grid->Repaint();
        const QImage all = RenderWidget(*Grid->ScrollArea()->viewport());
        const TRect r = Grid->CellRect(col, row);
        return all.copy(r.Left, r.Top, r.Width(), r.Height());
    }
    std::string Validations() const
    {
        QStringList asked;
        for (const QString &l : Log)
            if (l.startsWith(QStringLiteral("validate")) || l.startsWith(QStringLiteral("wide")))
                asked << l;
        return asked.join(u'|').toStdString();
    }
};

// Texts that start with "|\", of odd and even length, with characters below
// and above U+0100, typed with keys into an empty cell: stored, shown by F2
// and changed at its end exactly as typed, asked about as plain texts only.
TEST_F(WideForm, ATypedTextIsPlainWhateverItReadsLike)
{
    const QString typed[] = {QStringLiteral("|\\AB"), QStringLiteral("|\\abc"), QStringLiteral("|\\Nord"),
                             QStringLiteral("|\\\u00C4\u00D6"), QStringLiteral("|\\\u20ACx"), QStringLiteral("|\\\u20AC")};
    int row = 1;
    for (const QString &text : typed) {
        SCOPED_TRACE(S(text));
        ClickCell(*Grid, 1, row);
        TypeText(text);
        Enter();
        EXPECT_EQ(S(Grid->Cells(1, row)), S(text));
        EXPECT_FALSE(Grid->IsWideCell(1, row));
        F2(row);
        EXPECT_EQ(S(Shown()), S(text)) << "the editor shows what was typed";
        Log.clear();
        Key(Qt::Key_End);
        TypeText(QStringLiteral("C"));
        Enter();
        EXPECT_EQ(S(Grid->Cells(1, row)), S(text + u'C'));
        EXPECT_EQ(Validations(), S(QStringLiteral("validate 1,%1,").arg(row) + text + u'C'));
        F2(row);
        EXPECT_EQ(S(Shown()), S(text + u'C'));
        Key(Qt::Key_End);
        TypeText(QStringLiteral("\u20AC"));
        Enter();
        EXPECT_EQ(S(Grid->Cells(1, row)), S(text + QStringLiteral("C\u20AC")));
        EXPECT_FALSE(Grid->IsWideCell(1, row));
        row = row % 4 + 1;
    }
}

// A cell set through the wide accessors to an encoding is in the wide form:
// its editor shows the characters and an edit keeps the form (the wide
// validation hears the characters); it paints as a plain cell holding those
// characters does. Set through Cells afterwards, it is plain again. A text
// that is no encoding stays plain through the wide accessors too.
TEST_F(WideForm, OnlyTheWideAccessorsSetTheWideFormAndAPlainSetEndsIt)
{
    const QString chars = QStringLiteral("\u03A9\u0436");
    Grid->SetWideCells(1, 2, Enc(chars));
    Grid->SetCells(1, 3, chars + u'x');
    EXPECT_TRUE(Grid->IsWideCell(1, 2));
    EXPECT_EQ(S(Grid->Cells(1, 2)), S(Enc(chars))) << "the cell's text is the encoding";
    EXPECT_EQ(S(Grid->GetWideCells(1, 2)), S(Enc(chars)));
    F2(2);
    EXPECT_EQ(S(Shown()), S(chars));
    Log.clear();
    Enter();
    EXPECT_EQ(Validations(), "") << "an untouched edit asks nothing";
    EXPECT_TRUE(Grid->IsWideCell(1, 2));
    F2(2);
    Key(Qt::Key_End);
    TypeText(QStringLiteral("x"));
    EXPECT_TRUE(Grid->IsWideCell(1, 2)) << "the typed characters reach the cell in its form";
    Enter();
    EXPECT_EQ(S(Grid->Cells(1, 2)), S(Enc(chars + u'x')));
    EXPECT_TRUE(Grid->IsWideCell(1, 2));
    EXPECT_EQ(Validations(), S(QStringLiteral("wide 1,2,") + chars + u'x'));
    ClickCell(*Grid, 3, 4);
    EXPECT_TRUE(Painted(1, 2) == Painted(1, 3)) << "the wide cell paints its characters";

    Grid->SetCells(1, 2, Enc(chars));
    EXPECT_FALSE(Grid->IsWideCell(1, 2)) << "a plain set ends the wide form";
    F2(2);
    EXPECT_EQ(S(Shown()), S(Enc(chars)));
    Enter();

    for (const QString &notEncoding : {QStringLiteral("|\\abc"), QStringLiteral("|\\x\u263A"), chars, QString()}) {
        SCOPED_TRACE(S(notEncoding));
        Grid->SetWideCells(1, 4, notEncoding);
        EXPECT_EQ(Grid->Cells(1, 4), notEncoding);
        EXPECT_FALSE(Grid->IsWideCell(1, 4));
        Grid->SetAllWideCells(1, 4, notEncoding);
        EXPECT_FALSE(Grid->IsWideCell(1, 4));
    }
    Grid->SetAllWideCells(1, 4, Enc(chars));
    EXPECT_TRUE(Grid->IsWideCell(1, 4));
    Grid->SetAllCells(1, 4, Enc(chars));
    EXPECT_FALSE(Grid->IsWideCell(1, 4));
}

// The plain "|\AB" and the wide cell of U+4142 (whose encoding is "|\AB"):
// each is edited, painted, searched, filtered and sorted as what it is.
TEST_F(WideForm, APlainTextAndAWideCellOfTheSameTextAreToldApart)
{
    const QString text = QStringLiteral("|\\AB");
    const QString wideChar = QStringLiteral("\u4142");
    ASSERT_EQ(Enc(wideChar), text);
    Grid->SetCells(1, 1, text);
    Grid->SetWideCells(1, 2, text);
    Grid->SetCells(1, 3, wideChar);
    Grid->SetCells(1, 4, text);
    F2(1);
    EXPECT_EQ(S(Shown()), S(text));
    Enter();
    F2(2);
    EXPECT_EQ(S(Shown()), S(wideChar));
    Enter();
    ClickCell(*Grid, 3, 5);
    EXPECT_TRUE(Painted(1, 2) == Painted(1, 3)) << "the wide cell shows U+4142";
    EXPECT_TRUE(Painted(1, 1) == Painted(1, 4)) << "the plain cell shows \"|\\AB\"";
    EXPECT_FALSE(Painted(1, 1) == Painted(1, 2));

    TFindParameters params;
    params << fnFindInCurrentCol;
    Grid->SetCol(1);
    const TPoint plain = Grid->FindFirst(text, params);
    EXPECT_EQ(plain.Y, 1);
    EXPECT_EQ(Grid->FindNext().Y, 4) << "the wide cell is not found by its encoding";
    const TPoint wide = Grid->FindFirst(wideChar, params);
    EXPECT_EQ(wide.Y, 2) << "the wide cell is found by its character";
    EXPECT_EQ(Grid->FindNext().Y, 3);

    // A filter tests each as what it holds, a literal condition too.
    for (TFilterCells data : {fcNormal, fcVirtual}) {
        SCOPED_TRACE(int(data));
        Grid->Filter()->Clear();
        TFilterData *f = Grid->Filter()->Add();
        f->SetColumn(1);
        f->SetData(data);
        f->SetMethod(fmLiteral);
        f->SetCondition(wideChar);
        EXPECT_EQ(Grid->RowPassesFilter(1), false);
        EXPECT_EQ(Grid->RowPassesFilter(2), true);
        f->SetCondition(text);
        EXPECT_EQ(Grid->RowPassesFilter(1), true);
        EXPECT_EQ(Grid->RowPassesFilter(2), false);
    }
    Grid->Filter()->Clear();

    // Sorted, each row sorts where its characters do, and the form goes
    // with its cell.
    Grid->SetCells(1, 3, QStringLiteral("\u4000"));
    Grid->SetCells(1, 4, QStringLiteral("\u4200"));
    Grid->SetRowCount(5);
    Grid->SortByColumn(1);
    QStringList order;
    for (int r = 1; r < 5; ++r)
        order << (Grid->IsWideCell(1, r) ? QStringLiteral("wide ") : QString()) + Grid->Cells(1, r);
    EXPECT_EQ(S(order.join(u'|')), S(QStringList{text, QStringLiteral("\u4000"), QStringLiteral("wide ") + text,
                                                 QStringLiteral("\u4200")}
                                         .join(u'|')));
}

// The editors of the other kinds that show a text read the cell's form too:
// the plain "|\AB" shows as it stands, the wide cell its character.
TEST_F(WideForm, EveryKindThatShowsTextShowsAPlainTextAsItStands)
{
    const QString text = QStringLiteral("|\\AB");
    Grid->AddComboString(text);
    Grid->AddComboString(QStringLiteral("\u4142"));
    for (TEditorType kind : {edComboEdit, edEditBtn, edMemoDropDown, edUpperCase}) {
        SCOPED_TRACE(int(kind));
        for (bool wide : {false, true}) {
            OpenWithF2(kind, 2, text, wide);
            ASSERT_TRUE(kind == edComboEdit  ? CellEditorsOf(*Grid).Combo()->Visible()
                        : kind == edUpperCase ? Editing()
                                              : CellEditorShown());
            const QString shown = kind == edUpperCase ? Shown()
                                  : kind == edComboEdit ? CellEditorsOf(*Grid).ComboValue()
                                                        : CellEditorsOf(*Grid).Value(kind);
            EXPECT_EQ(S(shown), S(wide ? QStringLiteral("\u4142") : text));
            Key(Qt::Key_Escape);
            EXPECT_EQ(S(Grid->Cells(1, 2)), S(text));
            EXPECT_EQ(Grid->IsWideCell(1, 2), wide);
            Grid->SetFocus();
        }
    }
}

// The form moves with its cell: rows and columns inserted, removed, moved
// and exchanged, rows hidden and shown again.
TEST_F(WideForm, TheFormMovesWithItsCell)
{
    const QString wide = Enc(QStringLiteral("\u03A9"));
    struct TCase
    {
        const char *Name;
        std::function<void(TLoomStringGrid &)> Do;
        int Col, Row; // where the wide cell, set at (1, 2), is afterwards
    } cases[] = {
        {"row inserted above", [](TLoomStringGrid &g) { g.InsertRows(1, 1); }, 1, 3},
        {"row inserted below", [](TLoomStringGrid &g) { g.InsertRows(3, 1); }, 1, 2},
        {"row removed above", [](TLoomStringGrid &g) { g.RemoveRows(1, 1); }, 1, 1},
        {"column inserted before", [](TLoomStringGrid &g) { g.InsertCols(1, 1); }, 2, 2},
        {"column removed before", [](TLoomStringGrid &g) { g.RemoveCols(0, 1); }, 0, 2},
        {"rows exchanged", [](TLoomStringGrid &g) { g.SwapRows(2, 4); }, 1, 4},
        {"columns exchanged", [](TLoomStringGrid &g) { g.SwapColumns(1, 3); }, 3, 2},
        {"row moved", [](TLoomStringGrid &g) { g.MoveRow(2, 5); }, 1, 5},
        {"column moved", [](TLoomStringGrid &g) { g.MoveColumn(1, 3); }, 3, 2},
        {"row hidden and shown", [](TLoomStringGrid &g) {
             g.HideRow(2);
             g.UnHideRow(2);
         }, 1, 2},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Grid->SetColCount(4);
        Grid->SetRowCount(6);
        for (int r = 0; r < 6; ++r)
            for (int col = 0; col < 4; ++col)
                Grid->SetCells(col, r, Enc(QString(QChar(u'a' + col + 4 * r))));
        Grid->SetWideCells(1, 2, wide);
        c.Do(*Grid);
        for (int r = 0; r < Grid->RowCount(); ++r)
            for (int col = 0; col < Grid->ColCount(); ++col)
                EXPECT_EQ(Grid->IsWideCell(col, r), col == c.Col && r == c.Row) << col << "," << r;
        EXPECT_EQ(S(Grid->Cells(c.Col, c.Row)), S(wide));
    }
}

// A pasted field is read in the wide form when it is a whole encoding (a
// wide cell's own, or a text that only reads like one: the grid's own copy
// writes such a plain text as the encoding of itself); any other is plain.
TEST_F(WideForm, APastedEncodingIsWideAndAnyOtherTextPlain)
{
    const QString fields[] = {QStringLiteral("|\\AB"), Enc(QStringLiteral("\u03A9\u0436")), QStringLiteral("|\\abc")};
    const QString shown[] = {QString(QChar(0x4142)), QStringLiteral("\u03A9\u0436"), QStringLiteral("|\\abc")};
    QApplication::clipboard()->setText(fields[0] + u'\t' + fields[1] + u'\t' + fields[2]);
    Grid->SetWideCells(3, 1, Enc(QStringLiteral("x")));
    ClickCell(*Grid, 2, 2);
    ClickCell(*Grid, 1, 1);
    Grid->PasteSelectionFromClipboard();
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(S(Grid->Cells(1 + c, 1)), S(fields[c]));
        EXPECT_EQ(Grid->IsWideCell(1 + c, 1), c < 2);
    }
    F2(1);
    EXPECT_EQ(S(Shown()), S(shown[0]));
    Enter();
}

// The grid's own files: each cell comes back with its characters, a wide
// cell wide (the reader takes the grid's own encoding), a plain text that
// reads like an encoding as exactly its text (written as the encoding of
// itself; it comes back wide), any other text plain. A wide cell whose
// encoding holds a line break (or a character 8, the text file's own mark
// of one) goes into the text and CSV files as its characters.
TEST_F(WideForm, TheGridsOwnFilesKeepEveryCellsFormAndCharacters)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    enum TRoad { Bin, Text, Csv };
    struct TCell
    {
        QString Chars;
        bool Wide;
        bool BackWide[3]; // by road
    } const cells[] = {
        {QStringLiteral("\u0141\u00F3d\u017A \u03A9"), true, {true, true, true}}, // "Łódź Ω"
        {QStringLiteral("<B>x</B>"), true, {true, true, true}},
        {QStringLiteral("|\\AB"), false, {true, true, true}},
        {QStringLiteral("|\\abc"), false, {false, false, false}},
        {QStringLiteral("|\\"), false, {false, false, false}},
        {QStringLiteral("plain"), false, {false, false, false}},
        // U+010D and U+010A: bytes 01 0D (a carriage return) and 01 0A (a line feed).
        {QStringLiteral("\u010D\u010A"), true, {true, false, false}},
    };
    const int n = int(std::size(cells));
    Grid->SetColCount(n + 1);
    for (int c = 0; c < n; ++c) {
        if (cells[c].Wide)
            Grid->SetWideCells(c + 1, 1, Enc(cells[c].Chars));
        else
            Grid->SetCells(c + 1, 1, cells[c].Chars);
    }
    Grid->SetSaveWithHTML(true);
    for (const TRoad road : {Bin, Text, Csv}) {
        SCOPED_TRACE(int(road));
        const QString path = dir.path() + QStringLiteral("/cells.%1").arg(int(road));
        auto *fresh = new TLoomStringGrid(Form);
        fresh->SetParent(Form);
        fresh->SetColCount(Grid->ColCount());
        fresh->SetRowCount(Grid->RowCount());
        fresh->SetSaveWithHTML(true);
        switch (road) {
        case Bin:
            Grid->SaveToBinFile(path);
            fresh->LoadFromBinFile(path);
            break;
        case Text:
            Grid->SaveToFile(path);
            fresh->LoadFromFile(path);
            break;
        case Csv:
            Grid->SaveToCSV(path);
            fresh->LoadFromCSV(path);
            break;
        }
        for (int c = 0; c < n; ++c) {
            SCOPED_TRACE(c);
            const bool wide = fresh->IsWideCell(c + 1, 1);
            const QString text = fresh->Cells(c + 1, 1);
            EXPECT_EQ(S(wide ? gridtext::DecodeWideText(text) : text), S(cells[c].Chars));
            EXPECT_EQ(wide, cells[c].BackWide[road]);
        }
        delete fresh;
    }
}

} // namespace wideformtest
