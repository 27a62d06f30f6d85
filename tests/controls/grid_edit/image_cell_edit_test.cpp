// The image picker in its grid, opened with F2 and left by every road a user
// takes: what it shows as its text, what validation is asked about, what goes
// into the cell (an image-list cell's image index, a data-image cell's text)
// and what OnImageSelected's answer does. Beside it the other kind whose
// store reaches past the cell's text, the colour picker (the cell's colour).

#include "controls/grid_edit/cell_editor_fixture.h"

#include "platform/ui/form.h"

#include <algorithm>
#include <optional>

using namespace gridtest;

namespace imagecelltest {

QString S(const char *s) { return QString::fromLatin1(s); }

// How an edit ends.
enum class TLeave { Enter, Tab, Down, Escape, ClickCell, FocusAway };

const TLeave All_Leaves[] = {TLeave::Enter, TLeave::Tab, TLeave::Down, TLeave::Escape, TLeave::ClickCell, TLeave::FocusAway};

const char *Name(TLeave how)
{
    switch (how) {
    case TLeave::Enter: return "Enter";
    case TLeave::Tab: return "Tab";
    case TLeave::Down: return "Down";
    case TLeave::Escape: return "Escape";
    case TLeave::ClickCell: return "a click on another cell";
    case TLeave::FocusAway: return "the focus to another control";
    }
    return "?";
}

class ImageCellEdit : public celleditortest::CellEditorFixture
{
protected:
    void SetUp() override
    {
        CellEditorFixture::SetUp();
        Grid->SetOptions(Grid->Options() + goTabs);
        TBitmap red(8, 8);
        red.Canvas()->Brush()->SetColor(clRed);
        red.Canvas()->FillRect(TRect(0, 0, 8, 8));
        for (int i = 0; i < 40; ++i)
            Images.Add(red);
        Grid->SetGridImages(&Images);
        Other = new TEdit(Form);
        Other->SetParent(Form);
        Other->SetBounds(10, 320, 100, 24);
        Grid->OnImageSelected = [this](TObject *, int c, int r, int &index) {
            Log.push_back(QStringLiteral("selected %1,%2,%3%4").arg(c).arg(r).arg(index).arg(Grid->EditModeActive() ? "" : " after the edit"));
            if (Answer)
                index = *Answer;
        };
        Picker = CellEditorsOf(*Grid).ImagePickerDropDown();
    }
    void TearDown() override
    {
        Grid->SetGridImages(nullptr);
        CellEditorFixture::TearDown();
    }
    // The picker's items: images 0, 10, 20 and 30, captioned "image 0"...
    // or, with captions off, without captions.
    void CaptionedItems(bool captions = true)
    {
        Picker->Items()->Clear();
        for (int i = 0; i < 4; ++i) {
            TImageItem *item = Picker->Items()->Add();
            item->SetImageIndex(i * 10);
            if (captions)
                item->SetCaption(QStringLiteral("image %1").arg(i));
        }
    }
    // Opens the picker with F2 on cell (1, row), coming from the cell beside it.
    void Open(int row)
    {
        Kind = edImagePickerDropDown;
        Grid->SetFocus();
        ClickCell(*Grid, 2, row);
        ClickCell(*Grid, 1, row);
        Key(Qt::Key_F2);
        ASSERT_TRUE(Shown());
    }
    void ImageListCell(int row, int image, const QString &text)
    {
        Grid->RemoveDataImage(1, row);
        Grid->SetCells(1, row, text);
        Grid->AddImageIdx(1, row, image, haLeft, vaTop);
    }
    void DataImageCell(int row, const QString &text)
    {
        Grid->SetCells(1, row, text);
        Grid->AddDataImage(1, row, 0, haLeft, vaTop);
    }
    int ImageOf(int row)
    {
        int idx = -2;
        EXPECT_TRUE(Grid->GetImageIdx(1, row, idx)) << "still an image-list cell";
        return idx;
    }
    void Leave(TLeave how, int row)
    {
        switch (how) {
        case TLeave::Enter: Key(Qt::Key_Return, Qt::NoModifier, S("\r")); break;
        case TLeave::Tab: Key(Qt::Key_Tab, Qt::NoModifier, S("\t")); break;
        case TLeave::Down: Key(Qt::Key_Down); break;
        case TLeave::Escape: Key(Qt::Key_Escape); break;
        case TLeave::ClickCell: ClickCell(*Grid, 2, row == 1 ? 2 : 1); break;
        case TLeave::FocusAway:
            Other->SetFocus();
            QApplication::processEvents();
            break;
        }
        QApplication::processEvents();
    }
    std::vector<QString> Lines(const char *prefix) const
    {
        std::vector<QString> out;
        std::copy_if(Log.begin(), Log.end(), std::back_inserter(out),
                     [prefix](const QString &l) { return l.startsWith(QLatin1String(prefix)); });
        return out;
    }

    TImageList Images{8, 8};
    TEdit *Other = nullptr;
    TGridImageDropDown *Picker = nullptr;
    std::optional<int> Answer;
};

// An edit that chooses nothing changes nothing, on every road out of it. An
// image-list cell keeps its image and its text (the text is no index), and
// validation is asked about the cell's own text: unchanged, not at all. A
// data-image cell's text is its value: validation is asked about the editor's
// text, the image's caption, and the index stored as the edit ends puts the
// cell's value back.
TEST_F(ImageCellEdit, AnUntouchedEditChangesNothing)
{
    CaptionedItems();
    for (TLeave how : All_Leaves) {
        for (const QString &text : {QString(), S("label"), S("7")}) {
            SCOPED_TRACE(testing::Message() << Name(how) << ", image-list cell with text '" << text.toStdString() << "'");
            ImageListCell(2, 10, text);
            Open(2);
            EXPECT_EQ(Picker->Text(), S("image 1")) << "the editor's text is the caption of its image";
            Log.clear();
            Leave(how, 2);
            EXPECT_FALSE(Shown());
            EXPECT_EQ(Grid->Cells(1, 2).toStdString(), text.toStdString());
            EXPECT_EQ(ImageOf(2), 10);
            EXPECT_TRUE(Lines("validate").empty()) << Lines("validate")[0].toStdString();
            EXPECT_EQ(Lines("selected"), how == TLeave::Escape ? std::vector<QString>{} : std::vector<QString>{S("selected 1,2,10")});
        }
        SCOPED_TRACE(testing::Message() << Name(how) << ", data-image cell");
        DataImageCell(3, S("20"));
        Open(3);
        EXPECT_EQ(Picker->Text(), S("image 2"));
        Log.clear();
        Leave(how, 3);
        EXPECT_FALSE(Shown());
        EXPECT_EQ(Grid->Cells(1, 3), S("20"));
        if (how == TLeave::Escape)
            EXPECT_TRUE(Lines("validate").empty() && Lines("selected").empty());
        else
            EXPECT_EQ(Lines("validate"), std::vector<QString>{S("validate 1,3,image 2")});
    }
}

// With AlwaysValidate, the image-list cell's validation hears the cell's own
// text, and a text the handler gives it there is the cell's text; the image
// is the picker's.
TEST_F(ImageCellEdit, AnImageListCellIsValidatedWithItsOwnText)
{
    CaptionedItems();
    Grid->SetAlwaysValidate(true);
    ImageListCell(2, 10, S("label"));
    Open(2);
    Picker->SetImageIndex(30);
    EXPECT_EQ(Picker->Text(), S("image 3"));
    Log.clear();
    Key(Qt::Key_Return, Qt::NoModifier, S("\r"));
    EXPECT_EQ(Lines("validate"), std::vector<QString>{S("validate 1,2,label")});
    EXPECT_EQ(Grid->Cells(1, 2), S("label"));
    EXPECT_EQ(ImageOf(2), 30);

    // A refusal keeps the editor open with its choice, and the cell as it was.
    Refuse = true;
    Open(2);
    Picker->SetImageIndex(20);
    Key(Qt::Key_Return, Qt::NoModifier, S("\r"));
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Picker->ImageIndex(), 20) << "the picker keeps its choice";
    EXPECT_EQ(Grid->Cells(1, 2), S("label"));
    EXPECT_EQ(ImageOf(2), 30);
    Refuse = false;
    Key(Qt::Key_Return, Qt::NoModifier, S("\r"));
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Grid->Cells(1, 2), S("label"));
    EXPECT_EQ(ImageOf(2), 20);
}

// The editor's text follows the choice, and the grid hears it; items without
// captions (the picker filled from the grid's images) give an empty text.
// A data-image cell's validation hears that text, and the index replaces it.
TEST_F(ImageCellEdit, TheEditorTextIsTheCaptionOfTheChosenImage)
{
    std::vector<QString> changes;
    Grid->OnEditChange = [&changes](TObject *, int c, int r, const QString &v) {
        changes.push_back(QStringLiteral("%1,%2,%3").arg(c).arg(r).arg(v));
    };
    CaptionedItems();
    DataImageCell(2, S("0"));
    Open(2);
    EXPECT_EQ(Picker->Text(), S("image 0"));
    EXPECT_TRUE(changes.empty()) << "loading the cell is no change";
    Picker->SetImageIndex(30);
    EXPECT_EQ(Picker->Text(), S("image 3"));
    EXPECT_EQ(changes, std::vector<QString>{S("1,2,image 3")});
    Log.clear();
    Key(Qt::Key_Return, Qt::NoModifier, S("\r"));
    EXPECT_EQ(Lines("validate"), std::vector<QString>{S("validate 1,2,image 3")});
    EXPECT_EQ(Grid->Cells(1, 2), S("30"));

    // Items captioned anew: the same item chosen again shows its new caption.
    Picker->Items()->Clear();
    for (int i = 0; i < 4; ++i) {
        TImageItem *item = Picker->Items()->Add();
        item->SetImageIndex(i * 10);
        item->SetCaption(QStringLiteral("picture %1").arg(i));
    }
    Open(2);
    EXPECT_EQ(Picker->Text(), S("picture 3"));
    Key(Qt::Key_Escape);

    // The grid's own images fill a picker without items; nothing captions them.
    Picker->Items()->Clear();
    DataImageCell(3, S("12"));
    Open(3);
    EXPECT_EQ(Picker->Items()->Count(), Images.Count());
    EXPECT_EQ(Picker->ImageIndex(), 12);
    EXPECT_EQ(Picker->Text(), QString());
    Picker->SetImageIndex(13);
    Log.clear();
    Key(Qt::Key_Tab, Qt::NoModifier, S("\t"));
    EXPECT_EQ(Lines("validate"), std::vector<QString>{S("validate 1,3,")});
    EXPECT_EQ(Grid->Cells(1, 3), S("13"));
    ImageListCell(4, 5, S("five"));
    Open(4);
    EXPECT_EQ(Picker->ImageIndex(), 5);
    EXPECT_EQ(Picker->Text(), QString());
    Key(Qt::Key_Escape);
    EXPECT_EQ(ImageOf(4), 5);
}

// OnImageSelected hears the picker's choice (-1 for none) while the edit is
// still on, and its answer is stored whatever it is, -1 included: an
// image-list cell's image index, a data-image cell's text. Only -1 answered
// for a picker that held nothing keeps the cell as it was.
TEST_F(ImageCellEdit, WhatOnImageSelectedAnswersIsStored)
{
    CaptionedItems();
    struct TCase {
        int Chosen;                // the image chosen; -2: none (the cell names no image of the picker)
        std::optional<int> Answer; // none: the handler leaves the index alone
        int Told;
        int Image;                 // what the image-list cell then shows
        const char *Text;          // what the data-image cell then holds
    } const cases[] = {
        {20, std::nullopt, 20, 20, "20"},
        {20, -1, 20, -1, "-1"},
        {20, 30, 20, 30, "30"},
        {-2, std::nullopt, -1, 5, "7"},
        {-2, -1, -1, 5, "7"},
        {-2, 30, -1, 30, "30"},
    };
    for (TLeave how : {TLeave::Enter, TLeave::Tab, TLeave::Down, TLeave::ClickCell, TLeave::FocusAway}) {
        for (const TCase &k : cases) {
            SCOPED_TRACE(testing::Message() << Name(how) << ", chosen " << k.Chosen << ", answered "
                                            << (k.Answer ? *k.Answer : 99));
            Answer = k.Answer;
            ImageListCell(2, 5, S("label"));
            Open(2);
            if (k.Chosen >= 0)
                Picker->SetImageIndex(k.Chosen);
            Log.clear();
            Leave(how, 2);
            EXPECT_EQ(Lines("selected"), std::vector<QString>{QStringLiteral("selected 1,2,%1").arg(k.Told)});
            EXPECT_EQ(ImageOf(2), k.Image);
            EXPECT_EQ(Grid->Cells(1, 2), S("label"));

            DataImageCell(3, S("7"));
            Open(3);
            if (k.Chosen >= 0)
                Picker->SetImageIndex(k.Chosen);
            Log.clear();
            Leave(how, 3);
            EXPECT_EQ(Lines("selected"), std::vector<QString>{QStringLiteral("selected 1,3,%1").arg(k.Told)});
            EXPECT_EQ(Grid->Cells(1, 3).toStdString(), std::string(k.Text));
        }
    }
    // Escape asks nothing and stores nothing.
    Answer = 30;
    ImageListCell(2, 5, S("label"));
    Open(2);
    Picker->SetImageIndex(20);
    Log.clear();
    Key(Qt::Key_Escape);
    EXPECT_TRUE(Lines("validate").empty() && Lines("selected").empty());
    EXPECT_EQ(ImageOf(2), 5);
}

// The colour picker colours the cell as its edit ends: an edit that chose no
// colour (the cell's text names none) leaves the cell's colour as it was, on
// every road; a colour chosen colours it.
TEST_F(ImageCellEdit, AColourEditThatChoseNothingKeepsTheCellsColour)
{
    Kind = edColorPickerDropDown;
    for (TLeave how : All_Leaves) {
        for (const QString &text : {QString(), S("no colour")}) {
            SCOPED_TRACE(testing::Message() << Name(how) << ", text '" << text.toStdString() << "'");
            Grid->SetCells(1, 2, text);
            Grid->SetColors(1, 2, clRed);
            Grid->SetFocus();
            ClickCell(*Grid, 2, 2);
            ClickCell(*Grid, 1, 2);
            Key(Qt::Key_F2);
            ASSERT_TRUE(Shown());
            Leave(how, 2);
            EXPECT_FALSE(Shown());
            EXPECT_EQ(Grid->Colors(1, 2), clRed);
            EXPECT_EQ(Grid->Cells(1, 2).toStdString(), text.toStdString());
        }
    }
    Grid->SetFocus();
    ClickCell(*Grid, 2, 2);
    ClickCell(*Grid, 1, 2);
    Key(Qt::Key_F2);
    CellEditorsOf(*Grid).ColorPickerDropDown()->SetItemIndex(12); // Blue
    Key(Qt::Key_Return, Qt::NoModifier, S("\r"));
    EXPECT_EQ(Grid->Colors(1, 2), TColor(0xFF0000));
    EXPECT_EQ(Grid->Cells(1, 2), S("Blue"));
}

} // namespace imagecelltest
