// Cells in the wide form ("|\" followed by two characters below 256 per
// character) as every editor kind that shows a cell's text edits them,
// driven by keys and clicks: a text is in the wide form only when the whole
// of it is an encoding, so a text a user typed that merely starts with "|\"
// is shown and kept as it stands; a cell opened and left untouched stays
// byte for byte what it was, asks no validation and leaves the grid
// unmodified; typed into, a wide cell keeps its characters in its form, and
// only the wide validation hears them. A validation handler that reads the
// cell sees it in its form whatever key, click or focus change leaves the
// editor, the correction it makes is kept in that form, and a value it
// refuses is not stored. A pasted text is taken as it stands. The combo
// tells the grid of each key typed into it (OnEditChange).

#include "controls/grid_edit/cell_editor_fixture.h"

#include "controls/cell_editors/grid_editors.h"
#include "controls/grid/core/cell_checker.h"
#include "controls/grid/core/grid_text.h"
#include "controls/grid/core/undo_redo.h"
#include "platform/ui/stdctrls.h"

#include <QApplication>
#include <QClipboard>
#include <QStringList>

#include <string>

using namespace gridtest;

namespace widecelltest {

class WideCellText : public celleditortest::CellEditorFixture
{
protected:
    void SetUp() override
    {
        CellEditorFixture::SetUp();
        // The list cells hold every text these tests open them on.
        for (const QString &item : {Typed_Wide_Look(), Chars(), Not_Even(), QStringLiteral("one")})
            Grid->AddComboString(item);
    }
    // Texts that start like the wide form without being an encoding: one of
    // an odd length (the pair "ab" would read as one character, the "c"
    // dropped) and one with a character above 255.
    static QString Typed_Wide_Look() { return QStringLiteral("|\\abc"); }
    static QString Not_Even() { return QStringLiteral("|\\x\u263A"); }
    // The characters of the wide cells and their encoding.
    static QString Chars() { return QStringLiteral("\u03A9\u0436"); }
    static QString Wide() { return gridtext::EncodeWideText(Chars()); }

    void Log_Wide_Validation()
    {
        Grid->OnCellValidateWide = [this](TObject *, int c, int r, QString &v, bool &valid) {
            Log.push_back(QStringLiteral("wide %1,%2,%3").arg(c).arg(r).arg(v));
            valid = !Refuse;
        };
    }
    // The text editor's kinds (any filter or case of typed characters).
    bool Text_Kind() const { return Kind == edNormal || Kind == edUpperCase; }
    bool Open() const
    {
        if (Text_Kind())
            return Grid->InplaceEditor() && Grid->InplaceEditor()->Visible();
        if (Kind == edComboEdit || Kind == edComboList) {
            TComboBox *combo = CellEditorsOf(*Grid).ComboIfMade();
            return combo && combo->Visible();
        }
        return Shown();
    }
    // The text the open editor shows (the value it would give the cell).
    QString Editor_Text() const
    {
        if (Text_Kind())
            return Grid->InplaceEditor()->Text();
        if (Kind == edComboEdit || Kind == edComboList)
            return CellEditorsOf(*Grid).ComboValue();
        return CellEditorsOf(*Grid).Value(Kind);
    }
    // Cell (1, 2) holding `text`, reached from its neighbour, opened by F2.
    void Open_With_F2(TEditorType kind, const QString &text)
    {
        Kind = kind;
        // Through the wide accessors: an encoding is then a wide cell's, any
        // other text plain.
        Grid->SetWideCells(1, 2, text);
        ClickCell(*Grid, 2, 2);
        ClickCell(*Grid, 1, 2);
        Grid->SetGridModified(false);
        Key(Qt::Key_F2);
    }
    // A control of the form beside the grid, for the focus to go to.
    TEdit *Other_Control()
    {
        auto *other = new TEdit(Form);
        other->SetParent(Form);
        other->SetBounds(10, 320, 100, 21);
        return other;
    }
    // The choices a list told of since the log was cleared, joined by "|".
    std::string Told_Choices() const
    {
        QStringList told;
        for (const QString &l : Log)
            if (l.startsWith(QStringLiteral("combo")))
                told << l;
        return told.join(u'|').toStdString();
    }
    // The validations asked since the log was cleared, joined by "|".
    std::string Asked() const
    {
        QStringList asked;
        for (const QString &l : Log)
            if (l.startsWith(QStringLiteral("validate")) || l.startsWith(QStringLiteral("wide")))
                asked << l;
        return asked.join(u'|').toStdString();
    }
};

const char *Name(TEditorType k)
{
    switch (k) {
    case edNormal: return "text";
    case edUpperCase: return "upper case";
    case edComboEdit: return "combo";
    case edComboList: return "list";
    case edEditBtn: return "edit with button";
    case edMaskEditBtn: return "mask edit with button";
    case edUnitEditBtn: return "unit";
    case edMemoDropDown: return "memo";
    case edDetailDropDown: return "detail list";
    case edGridDropDown: return "grid drop-down";
    case edColorPickerDropDown: return "colour";
    default: return "other";
    }
}

// Every kind that shows a cell's text, opened with F2 and left with Enter
// (or Tab, Down, a click on another cell, the focus going to another
// control) without a change: the editor showed the text as it stands, or
// the characters of a wide cell, and the cell is byte for byte what it was,
// unasked and unmodified. A list whose item is the cell's text opens on it
// and tells of no choice.
TEST_F(WideCellText, ATextLeftUntouchedInItsEditorStaysAsItWas)
{
    Log_Wide_Validation();
    Grid->SetOptions(Grid->Options() + goTabs);
    Grid->OnComboChange = [this](TObject *, int c, int r, int i, const QString &v) {
        Log.push_back(QStringLiteral("combo %1,%2,%3,%4").arg(c).arg(r).arg(i).arg(v));
    };
    TEdit *other = Other_Control();
    enum class TLeave { Enter, Tab, Down, Click, Focus };
    const struct
    {
        QString Cell;
        QString Shows;
    } texts[] = {{Typed_Wide_Look(), Typed_Wide_Look()},
                 {Not_Even(), Not_Even()},
                 {Wide(), Chars()},
                 {QStringLiteral("|\\"), QString()}};
    for (TEditorType kind : {edNormal, edUpperCase, edComboEdit, edComboList, edEditBtn, edMaskEditBtn, edUnitEditBtn,
                             edMemoDropDown, edDetailDropDown, edGridDropDown, edColorPickerDropDown}) {
        for (const auto &t : texts) {
            for (TLeave leave : {TLeave::Enter, TLeave::Tab, TLeave::Down, TLeave::Click, TLeave::Focus}) {
                if (kind == edComboList && leave == TLeave::Down)
                    continue; // a closed list takes Down for its next item
                if (kind == edComboList && t.Shows.isEmpty())
                    continue; // a list has no item of no text
                SCOPED_TRACE(testing::Message() << Name(kind) << " on " << t.Cell.toStdString() << " left by "
                                                << int(leave));
                Log.clear();
                Open_With_F2(kind, t.Cell);
                ASSERT_TRUE(Open());
                EXPECT_EQ(Editor_Text().toStdString(), t.Shows.toStdString());
                EXPECT_EQ(Told_Choices(), "") << "the list opened on the cell's own item";
                Log.clear();
                switch (leave) {
                case TLeave::Enter: Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); break;
                case TLeave::Tab: Key(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")); break;
                case TLeave::Down: Key(Qt::Key_Down); break;
                case TLeave::Click: ClickCell(*Grid, 2, 3); break;
                case TLeave::Focus: other->SetFocus(); break;
                }
                QApplication::processEvents();
                EXPECT_FALSE(Open() && Grid->Col() == 1 && Grid->Row() == 2) << "the edit of the cell ended";
                EXPECT_EQ(Grid->Cells(1, 2), t.Cell) << Grid->Cells(1, 2).toStdString();
                EXPECT_EQ(Asked(), "") << "nothing changed, nothing asked";
                EXPECT_FALSE(Grid->GridModified());
                Grid->SetFocus();
                QApplication::processEvents();
            }
        }
    }
}

// Typed into, a text that only looks wide is stored as typed and asked about
// as it stands; a wide cell keeps its characters with what was typed, in its
// form, and only the wide validation hears them: without one, nobody is asked
// (the plain validation never hears a wide cell's text).
TEST_F(WideCellText, TypedIntoAWideCellKeepsItsCharacters)
{
    for (bool wideHandler : {true, false}) {
        if (wideHandler)
            Log_Wide_Validation();
        else
            Grid->OnCellValidateWide = nullptr;
        for (TEditorType kind : {edNormal, edComboEdit, edEditBtn, edUnitEditBtn, edMemoDropDown}) {
            SCOPED_TRACE(testing::Message() << Name(kind) << " wide handler " << wideHandler);
            Open_With_F2(kind, Typed_Wide_Look());
            ASSERT_TRUE(Open());
            Key(Qt::Key_End);
            Log.clear();
            TypeText(QStringLiteral("x"));
            Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::processEvents();
            EXPECT_FALSE(Open());
            EXPECT_EQ(Grid->Cells(1, 2).toStdString(), (Typed_Wide_Look() + u'x').toStdString());
            EXPECT_EQ(Asked(), (QStringLiteral("validate 1,2,") + Typed_Wide_Look() + u'x').toStdString());
            Grid->SetFocus();

            Open_With_F2(kind, Wide());
            ASSERT_TRUE(Open());
            Key(Qt::Key_End);
            Log.clear();
            TypeText(QStringLiteral("x"));
            Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::processEvents();
            EXPECT_FALSE(Open());
            EXPECT_EQ(Grid->Cells(1, 2), gridtext::EncodeWideText(Chars() + u'x'))
                << gridtext::DecodeWideText(Grid->Cells(1, 2)).toStdString();
            EXPECT_EQ(Asked(), wideHandler ? (QStringLiteral("wide 1,2,") + Chars() + u'x').toStdString() : std::string());
            EXPECT_TRUE(Grid->GridModified());
            Grid->SetFocus();
        }
    }
}

// A wide validation handler that reads the cell while it validates finds it
// in the wide form, whichever key, click or focus change leaves the editor;
// the roads that write the typed text into the cell first write it in that
// form. The handler's correction (trimmed, upper case) is what the cell
// keeps, encoded, on every road.
TEST_F(WideCellText, TheValidationSeesTheCellInItsFormAndItsCorrectionIsKept)
{
    enum class TLeave { Enter, Tab, Up, Down, ShiftLeft, ShiftRight, WalkLeft, WalkRight, Click, Focus };
    enum class TSeen { Typed, Old };
    const struct
    {
        TEditorType Kind;
        TLeave Leave;
        TSeen Seen;   // the cell as the handler reads it: the typed text, or the text from before the edit
        int Row;      // the current row afterwards
        int Col = -1; // and column, where the road decides it
    } cases[] = {
        {edNormal, TLeave::Enter, TSeen::Typed, 2},      {edNormal, TLeave::Tab, TSeen::Typed, 2},
        {edNormal, TLeave::Up, TSeen::Typed, 1},         {edNormal, TLeave::Down, TSeen::Typed, 3},
        {edNormal, TLeave::ShiftLeft, TSeen::Typed, 2},  {edNormal, TLeave::ShiftRight, TSeen::Typed, 2},
        {edNormal, TLeave::Click, TSeen::Typed, 3},      {edComboEdit, TLeave::Enter, TSeen::Typed, 2},
        {edComboEdit, TLeave::Tab, TSeen::Typed, 2},     {edComboEdit, TLeave::Up, TSeen::Typed, 1},
        {edComboEdit, TLeave::Down, TSeen::Typed, 3},    {edComboEdit, TLeave::Click, TSeen::Old, 3},
        {edEditBtn, TLeave::Enter, TSeen::Typed, 2},     {edEditBtn, TLeave::Tab, TSeen::Typed, 2},
        {edEditBtn, TLeave::Down, TSeen::Typed, 3},      {edEditBtn, TLeave::Click, TSeen::Old, 3},
        {edEditBtn, TLeave::Focus, TSeen::Old, 2},
        {edNormal, TLeave::Focus, TSeen::Typed, 2},      {edNormal, TLeave::WalkLeft, TSeen::Typed, 1, 3},
        {edNormal, TLeave::WalkRight, TSeen::Typed, 2, 2}, {edComboEdit, TLeave::WalkLeft, TSeen::Typed, 1, 3},
        {edComboEdit, TLeave::WalkRight, TSeen::Typed, 2, 2}, {edComboEdit, TLeave::Focus, TSeen::Typed, 2},
        {edUnitEditBtn, TLeave::Enter, TSeen::Typed, 2}, {edMemoDropDown, TLeave::Tab, TSeen::Typed, 2},
    };
    TEdit *other = Other_Control();
    Grid->SetOptions(Grid->Options() + goTabs);
    Grid->Navigation()->SetCursorWalkEditor(true);
    QStringList seen;
    Grid->OnCellValidateWide = [&](TObject *, int c, int r, QString &v, bool &) {
        seen << Grid->Cells(c, r);
        v = v.trimmed().toUpper();
    };
    const QString typed = QStringLiteral(" \u03C9x ");
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << Name(k.Kind) << " left by " << int(k.Leave));
        Open_With_F2(k.Kind, Wide());
        ASSERT_TRUE(Open());
        Retype(typed);
        ASSERT_EQ(Editor_Text(), typed);
        seen.clear();
        switch (k.Leave) {
        case TLeave::Enter: Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); break;
        case TLeave::Tab: Key(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")); break;
        case TLeave::Up: Key(Qt::Key_Up); break;
        case TLeave::Down: Key(Qt::Key_Down); break;
        case TLeave::ShiftLeft:
            Key(Qt::Key_Home);
            Key(Qt::Key_Left, Qt::ShiftModifier);
            break;
        case TLeave::ShiftRight: Key(Qt::Key_Right, Qt::ShiftModifier); break;
        case TLeave::WalkLeft:
            Key(Qt::Key_Home);
            Key(Qt::Key_Left);
            break;
        case TLeave::WalkRight:
            Key(Qt::Key_End);
            Key(Qt::Key_Right);
            break;
        case TLeave::Click: ClickCell(*Grid, 1, 3); break;
        case TLeave::Focus: other->SetFocus(); break;
        }
        QApplication::processEvents();
        EXPECT_EQ(seen.size(), 1) << "asked once";
        if (!seen.isEmpty()) {
            EXPECT_EQ(gridtext::EncodeWideText(gridtext::DecodeWideText(seen[0])), seen[0]) << "in the wide form";
            EXPECT_EQ(gridtext::DecodeWideText(seen[0]).toStdString(),
                      (k.Seen == TSeen::Typed ? typed : Chars()).toStdString());
        }
        EXPECT_EQ(Grid->Cells(1, 2), gridtext::EncodeWideText(QStringLiteral("\u03A9X")))
            << "kept: " << gridtext::DecodeWideText(Grid->Cells(1, 2)).toStdString();
        EXPECT_EQ(Grid->Row(), k.Row);
        if (k.Col >= 0) {
            EXPECT_EQ(Grid->Col(), k.Col);
        }
        EXPECT_FALSE(Open() && Grid->Col() == 1 && Grid->Row() == 2) << "the edit of the cell ended";
        Grid->SetFocus();
        QApplication::processEvents();
    }
}

// The combo tells the grid of each key typed into it, as the text editor
// does: OnEditChange from the grid, for the current cell, with the combo's
// text (the characters of a wide cell), the character that opened the edit
// too; a list cell tells the item a typed letter picks.
TEST_F(WideCellText, TheComboTellsTheGridOfEachTypedKey)
{
    QStringList told;
    Grid->OnEditChange = [&](TObject *Sender, int c, int r, const QString &v) {
        told << QStringLiteral("%1%2,%3 %4").arg(Sender == Grid ? "" : "(not the grid) ").arg(c).arg(r).arg(v);
    };
    Grid->ClearComboString();
    for (const char *item : {"Read", "Write"})
        Grid->AddComboString(QLatin1String(item));

    Kind = edComboEdit;
    Grid->SetCells(1, 2, QStringLiteral("public"));
    ClickCell(*Grid, 2, 2);
    ClickCell(*Grid, 1, 2);
    told.clear();
    TypeText(QStringLiteral("abc"));
    ASSERT_TRUE(Open());
    EXPECT_EQ(told.join(u'|').toStdString(), "1,2 a|1,2 ab|1,2 abc");
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("abc"));

    Grid->SetWideCells(1, 3, Wide());
    ClickCell(*Grid, 1, 3);
    Key(Qt::Key_F2);
    ASSERT_TRUE(Open());
    told.clear();
    Key(Qt::Key_End);
    TypeText(QStringLiteral("x"));
    Key(Qt::Key_Backspace);
    EXPECT_EQ(told.join(u'|').toStdString(),
              (QStringLiteral("1,3 ") + Chars() + QStringLiteral("x|1,3 ") + Chars()).toStdString());
    Key(Qt::Key_Escape);
    EXPECT_EQ(Grid->Cells(1, 3), Wide());

    Kind = edComboList;
    Grid->SetCells(1, 4, QStringLiteral("Read"));
    ClickCell(*Grid, 1, 4);
    Key(Qt::Key_F2);
    ASSERT_TRUE(Open());
    told.clear();
    TypeText(QStringLiteral("w"));
    EXPECT_EQ(told.join(u'|').toStdString(), "1,4 Write");
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Grid->Cells(1, 4), QStringLiteral("Write"));
}

// A wide cell whose characters are deleted whole is left empty, whichever
// editor kind and whichever key, click or focus change ends the edit: the
// wide validation hears no characters and the cell holds no text (an empty
// encoding would be a cell that reads as empty yet holds text), also
// without a wide validation (nobody is asked then). An undo brings the
// characters back and a redo empties the cell again; a refused empty value
// leaves them in the cell.
TEST_F(WideCellText, AnEmptiedWideCellHoldsNoText)
{
    auto *undo = new TLoomGridUndoRedo(Form);
    Grid->SetUndoRedo(undo);
    Grid->SetOptions(Grid->Options() + goTabs);
    TEdit *other = Other_Control();
    enum class TLeave { Enter, Tab, Down, Click, Focus };
    for (TEditorType kind : {edNormal, edUpperCase, edComboEdit, edEditBtn, edMaskEditBtn, edUnitEditBtn,
                             edMemoDropDown, edDetailDropDown, edGridDropDown}) {
        for (TLeave leave : {TLeave::Enter, TLeave::Tab, TLeave::Down, TLeave::Click, TLeave::Focus}) {
            for (int asking : {0, 1, 2}) { // the wide validation accepts, refuses, or is not there
                const bool refused = asking == 1;
                SCOPED_TRACE(testing::Message() << Name(kind) << " left by " << int(leave) << " asking " << asking);
                if (asking < 2)
                    Log_Wide_Validation();
                else
                    Grid->OnCellValidateWide = nullptr;
                Open_With_F2(kind, Wide());
                ASSERT_TRUE(Open());
                Key(Qt::Key_A, Qt::ControlModifier);
                Key(Qt::Key_Backspace);
                ASSERT_EQ(Editor_Text().toStdString(), "");
                Log.clear();
                undo->Reset();
                Refuse = refused;
                switch (leave) {
                case TLeave::Enter: Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); break;
                case TLeave::Tab: Key(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")); break;
                case TLeave::Down: Key(Qt::Key_Down); break;
                case TLeave::Click: ClickCell(*Grid, 2, 3); break;
                case TLeave::Focus: other->SetFocus(); break;
                }
                QApplication::processEvents();
                Refuse = false;
                EXPECT_EQ(Asked(), asking < 2 ? "wide 1,2," : "");
                if (refused) {
                    EXPECT_EQ(Grid->Cells(1, 2), Wide()) << Grid->Cells(1, 2).toStdString();
                    EXPECT_FALSE(Grid->GridModified());
                    if (Open())
                        Key(Qt::Key_Escape);
                } else {
                    EXPECT_FALSE(Open() && Grid->Col() == 1 && Grid->Row() == 2) << "the edit of the cell ended";
                    EXPECT_EQ(Grid->Cells(1, 2).toStdString(), "");
                    EXPECT_TRUE(Grid->GridModified());
                    ASSERT_TRUE(undo->CanUndo());
                    undo->Undo();
                    EXPECT_EQ(Grid->Cells(1, 2), Wide()) << "undone";
                    undo->Redo();
                    EXPECT_EQ(Grid->Cells(1, 2).toStdString(), "") << "redone";
                }
                Grid->SetFocus();
                QApplication::processEvents();
            }
        }
    }
    Grid->SetUndoRedo(nullptr);
}

// A value refused as the focus goes to another control is not stored: the
// cell keeps its text, plain or wide, and the grid stays unmodified.
TEST_F(WideCellText, AValueRefusedAsTheFocusLeavesIsNotStored)
{
    Log_Wide_Validation();
    TEdit *other = Other_Control();
    Refuse = true;
    for (TEditorType kind : {edNormal, edComboEdit, edEditBtn}) {
        for (const QString &cell : {QStringLiteral("plain"), Typed_Wide_Look(), Wide()}) {
            SCOPED_TRACE(testing::Message() << Name(kind) << " on " << cell.toStdString());
            Open_With_F2(kind, cell);
            ASSERT_TRUE(Open());
            Retype(QStringLiteral("bad"));
            Log.clear();
            other->SetFocus();
            QApplication::processEvents();
            EXPECT_FALSE(Open());
            EXPECT_EQ(Asked(), (cell == Wide() ? "wide 1,2,bad" : "validate 1,2,bad"));
            EXPECT_EQ(Grid->Cells(1, 2), cell) << Grid->Cells(1, 2).toStdString();
            EXPECT_FALSE(Grid->GridModified());
            Grid->SetFocus();
            QApplication::processEvents();
        }
    }
}

// A value refused as the cursor walks out of the free-text combo (Right at
// its end, Left at its start) keeps the combo open on its cell, the cell
// holding its text.
TEST_F(WideCellText, ARefusedValueKeepsTheComboOnItsCellWhenTheCursorWalksOut)
{
    Log_Wide_Validation();
    Grid->Navigation()->SetCursorWalkEditor(true);
    for (bool right : {true, false}) {
        SCOPED_TRACE(right ? "right" : "left");
        Open_With_F2(edComboEdit, Wide());
        ASSERT_TRUE(Open());
        Retype(QStringLiteral("bad"));
        Log.clear();
        Refuse = true;
        Key(right ? Qt::Key_End : Qt::Key_Home);
        Key(right ? Qt::Key_Right : Qt::Key_Left);
        QApplication::processEvents();
        Refuse = false;
        EXPECT_EQ(Asked(), "wide 1,2,bad");
        EXPECT_TRUE(Open());
        EXPECT_EQ(Grid->Col(), 1);
        EXPECT_EQ(Grid->Cells(1, 2), Wide());
        Key(Qt::Key_Escape);
        EXPECT_EQ(Grid->Cells(1, 2), Wide());
        Grid->SetFocus();
        QApplication::processEvents();
    }
}

// Ctrl+M types the Enter character without the Enter key: a value the
// validation refuses then leaves the text editor open on the cell's own
// text, the characters of a wide cell.
TEST_F(WideCellText, ARefusedEnterCharacterPutsBackTheCellsText)
{
    Log_Wide_Validation();
    Refuse = true;
    for (const QString &cell : {Typed_Wide_Look(), Wide()}) {
        SCOPED_TRACE(cell.toStdString());
        Open_With_F2(edNormal, cell);
        ASSERT_TRUE(Open());
        Retype(QStringLiteral("bad"));
        Log.clear();
        Key(Qt::Key_M, Qt::ControlModifier, QStringLiteral("\r"));
        EXPECT_EQ(Asked(), (cell == Wide() ? "wide 1,2,bad" : "validate 1,2,bad"));
        ASSERT_TRUE(Open());
        EXPECT_EQ(Editor_Text().toStdString(), gridtext::DecodeWideText(cell).toStdString());
        EXPECT_EQ(Grid->Cells(1, 2), cell);
        Key(Qt::Key_Escape);
        EXPECT_EQ(Grid->Cells(1, 2), cell);
    }
}

// Pasted into an editor (Shift+Insert), a text that merely starts like the
// wide form goes in as it stands, into a plain cell or among the characters
// of a wide one; the cell shows the pasted text at once, in its own form.
TEST_F(WideCellText, APastedTextIsTakenAsItStands)
{
    Log_Wide_Validation();
    const struct
    {
        QString Cell;
        QString Kept; // the cell after the paste and Enter
        std::string Asked;
    } cases[] = {
        {QString(), Typed_Wide_Look(), "validate 1,2,|\\abc"},
        {QStringLiteral("x"), QStringLiteral("x|\\abc"), "validate 1,2,x|\\abc"},
        {Wide(), gridtext::EncodeWideText(Chars() + Typed_Wide_Look()),
         (QStringLiteral("wide 1,2,") + Chars() + Typed_Wide_Look()).toStdString()},
    };
    QApplication::clipboard()->setText(Typed_Wide_Look());
    for (TEditorType kind : {edNormal, edComboEdit, edEditBtn}) {
        for (const auto &k : cases) {
            SCOPED_TRACE(testing::Message() << Name(kind) << " on " << k.Cell.toStdString());
            Open_With_F2(kind, k.Cell);
            ASSERT_TRUE(Open());
            Key(Qt::Key_End);
            Log.clear();
            Key(Qt::Key_Insert, Qt::ShiftModifier);
            EXPECT_EQ(Editor_Text(), gridtext::DecodeWideText(k.Kept));
            if (kind == edNormal) {
                EXPECT_EQ(Grid->Cells(1, 2), k.Kept) << "the cell shows what its editor holds";
            }
            Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::processEvents();
            EXPECT_FALSE(Open());
            EXPECT_EQ(Grid->Cells(1, 2), k.Kept) << gridtext::DecodeWideText(Grid->Cells(1, 2)).toStdString();
            EXPECT_EQ(Asked(), k.Asked);
            Grid->SetFocus();
        }
    }
}

// The text editor and the combo tell OnEditChange the display column of
// the cell (a hidden column before it), and the validation its real column.
TEST_F(WideCellText, TheEditorsTellTheDisplayColumnAndValidateTheRealOne)
{
    QStringList told;
    Grid->OnEditChange = [&](TObject *, int c, int r, const QString &v) {
        told << QStringLiteral("%1,%2 %3").arg(c).arg(r).arg(v);
    };
    Grid->OnGetEditorType = [this](TObject *, int c, int, TEditorType &kind) {
        if (c == 2)
            kind = Kind;
    };
    Grid->HideColumn(1);
    for (TEditorType kind : {edNormal, edComboEdit}) {
        SCOPED_TRACE(Name(kind));
        Kind = kind;
        Grid->SetCells(2, 2, QStringLiteral("old"));
        ClickCell(*Grid, 2, 2);
        ClickCell(*Grid, 1, 2);
        ASSERT_EQ(Grid->RealCol(), 2);
        Key(Qt::Key_F2);
        ASSERT_TRUE(Open());
        Key(Qt::Key_A, Qt::ControlModifier);
        told.clear();
        Log.clear();
        TypeText(QStringLiteral("ab"));
        EXPECT_EQ(told.join(u'|').toStdString(), "1,2 a|1,2 ab");
        Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_EQ(Asked(), "validate 2,2,ab");
        EXPECT_EQ(Grid->Cells(2, 2), QStringLiteral("ab"));
    }
}

// What a validation makes of a wide cell's value is what an undo takes back
// and a redo brings again, in the cell's form: the handler's correction,
// and the cell checker's, which reads the characters (trimmed and upper
// case, "\u0161" becomes "\u0160", not the character its pair would make
// upper-cased) and marks them. A plain cell, also one that only looks wide,
// is checked as it stands.
TEST_F(WideCellText, AValidatedWideValueIsUndoneAndRedoneInItsForm)
{
    class TTrimUpperCheck : public TLoomStringGridCheck
    {
    public:
        using TLoomStringGridCheck::TLoomStringGridCheck;
        QString Correct(int, int, const QString &s) override { return s.trimmed().toUpper(); }
        QString MarkError(int, int, const QString &s) override { return s.isEmpty() ? s : s + u'*'; }
    };
    auto *undo = new TLoomGridUndoRedo(Form);
    Grid->SetUndoRedo(undo);
    auto *checker = new TTrimUpperCheck(Form);
    checker->SetAutoCorrect(true);
    checker->SetAutoMarkError(true);
    bool handlerCorrects = false;
    Grid->OnCellValidateWide = [&](TObject *, int c, int r, QString &v, bool &) {
        Log.push_back(QStringLiteral("wide %1,%2,%3").arg(c).arg(r).arg(v));
        if (handlerCorrects)
            v = v.trimmed().toUpper();
    };
    const QString typed = QStringLiteral(" \u0161a ");
    const QString checkedTyped = QStringLiteral("\u0160A*");
    const struct
    {
        bool Checker; // else the handler corrects
        QString Cell;
        QString Typed;
        QString Kept;
        std::string Asked;
    } cases[] = {
        {false, Wide(), typed, gridtext::EncodeWideText(QStringLiteral("\u0160A")),
         (QStringLiteral("wide 1,2,") + typed).toStdString()},
        {true, Wide(), typed, gridtext::EncodeWideText(checkedTyped), "wide 1,2,\u0160A"},
        {true, QStringLiteral("plain"), typed, checkedTyped, "validate 1,2,\u0160A"},
        {true, QStringLiteral("plain"), QStringLiteral(" |\\ab "), QStringLiteral("|\\AB*"), "validate 1,2,|\\AB"},
        // Characters the correction takes away leave the cell empty.
        {false, Wide(), QStringLiteral("   "), QString(), "wide 1,2,   "},
        {true, Wide(), QStringLiteral("   "), QString(), "wide 1,2,"},
    };
    for (TEditorType kind : {edNormal, edComboEdit, edEditBtn}) {
        for (const auto &k : cases) {
            SCOPED_TRACE(testing::Message() << Name(kind) << " on " << k.Cell.toStdString() << " checker " << k.Checker);
            Grid->SetCellChecker(k.Checker ? checker : nullptr);
            handlerCorrects = !k.Checker;
            Open_With_F2(kind, k.Cell);
            ASSERT_TRUE(Open());
            Retype(k.Typed);
            Log.clear();
            undo->Reset();
            Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::processEvents();
            EXPECT_FALSE(Open());
            EXPECT_EQ(Asked(), k.Asked);
            EXPECT_EQ(Grid->Cells(1, 2), k.Kept) << "kept: " << gridtext::DecodeWideText(Grid->Cells(1, 2)).toStdString();
            ASSERT_TRUE(undo->CanUndo());
            undo->Undo();
            EXPECT_EQ(Grid->Cells(1, 2), k.Cell) << "undone";
            undo->Redo();
            EXPECT_EQ(Grid->Cells(1, 2), k.Kept) << "redone: " << gridtext::DecodeWideText(Grid->Cells(1, 2)).toStdString();
            Grid->SetFocus();
        }
    }
    Grid->SetCellChecker(nullptr);
    Grid->SetUndoRedo(nullptr);
}

} // namespace widecelltest
