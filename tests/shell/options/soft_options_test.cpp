// The options dialog driven through its controls and handlers: the language
// pages and flags, choosing a language, the internet options with the manual
// version check, and what OK and Cancel leave in the settings.

#include "options_fixture.h"

#include "app/store/settings.h"
#include "app/texts/language_file.h"
#include "controls/button/pbbutton.h"
#include "platform/rtl/stringlist.h"
#include "shell/soft_options_form.h"
#include "support/background_wait.h"
#include "support/hostile_pictures.h"
#include "support/loopback_server.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

// Collects the captions of the visible labels in the order of their places, so a page compares
// with a plain list. A place that is hidden but still holds an old caption is left out.
QStringList Shown_Languages(const TFSoftOptions &dialog)
{
    QStringList names;
    for (int k = 0; k < TFSoftOptions::Lang_Entries; ++k)
        if (dialog.L_Lang[k]->Visible())
            names << dialog.L_Lang[k]->Caption();
    return names;
}

// A pixel of the flag's picture, whatever kind of picture it holds (a
// bitmap's own pixels: the flag draws its colour transparent).
QRgb Flag_Pixel(TImage *flag)
{
    // The mask drops the alpha byte, so red, 0xFFFF0000 in Qt, compares as 0xFF0000. A flag
    // without a picture gives 0, the same as black, which is why the tests use no black flags.
    const TGraphic *graphic = flag->Picture()->Graphic();
    if (const auto *bitmap = dynamic_cast<const TBitmap *>(graphic))
        return bitmap->Image().pixel(10, 10) & 0xFFFFFF;
    return graphic ? graphic->ToImage().pixel(10, 10) & 0xFFFFFF : 0u;
}

} // namespace

// Plays the part of the main window for one dialog: it connects the two handlers and records how
// often the language changed and which timer states were asked for.
class SoftOptionsTest : public OptionsTest
{
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        // Set before the dialog is made, because the code is shown in a label. It also goes into
        // the version request and into the download link.
        SW_Code = QStringLiteral("PX52214");
    }

    // The dialog as the main window makes it at start-up.
    void Create()
    {
        Dialog.reset(CreateNewForm<TFSoftOptions>(nullptr));
        // Set_Lang has to be called here, because choosing a language loads the table and leaves
        // the re-labelling to this handler. Without it the dialog would keep its old captions.
        Dialog->OnChangeLanguage = [this] {
            ++Language_Changes;
            Dialog->Set_Lang();   // the main window re-labels this dialog among the others
        };
        Dialog->OnSetUpdateTimer = [this](bool enabled) { Timer_Switches.push_back(enabled); };
    }

    // Runs the show handler without a modal loop, so a test can go on working with the filled
    // dialog step by step.
    void Create_And_Show()
    {
        Create();
        Dialog->FormShow(Dialog.get());
    }

    // Calls the handler directly, and therefore also works while the button is hidden. The tests
    // use that to go past the first and last page.
    void Next() { Dialog->Btn_Next->OnClick(Dialog->Btn_Next); }
    void Prev() { Dialog->Btn_Prev->OnClick(Dialog->Btn_Prev); }

    std::unique_ptr<TFSoftOptions> Dialog;
    int Language_Changes = 0;
    std::vector<bool> Timer_Switches;
};

// ---- language pages -------------------------------------------------------------------

TEST_F(SoftOptionsTest, ThirteenLanguagesMakeThreePagesOfSixSixAndOne)
{
    // The numbers are padded to two digits, so that the order by name is also the order by number.
    // Without the zero, "Lang10" would come before "Lang2".
    QStringList all;
    for (int i = 1; i <= 13; ++i) {
        all << QStringLiteral("Lang%1").arg(i, 2, 10, QLatin1Char('0'));
        Write_Language(all.last() + QStringLiteral(".lng"));
    }
    Create_And_Show();
    TFSoftOptions &d = *Dialog;

    EXPECT_EQ(d.Lang_File_List->Count(), 13);
    EXPECT_EQ(Shown_Languages(d), all.mid(0, 6));
    EXPECT_EQ(d.L_Page_Lang->Caption(), QStringLiteral("Page 1 / 3"));
    EXPECT_FALSE(d.Btn_Prev->Visible());
    EXPECT_TRUE(d.Btn_Next->Visible());

    // With six places to a page, page 2 starts at index 6, and page 3 starts at index 12 with only
    // Lang13 left: 6 + 6 + 1 = 13.
    Next();
    EXPECT_EQ(Shown_Languages(d), all.mid(6, 6));
    EXPECT_EQ(d.L_Page_Lang->Caption(), QStringLiteral("Page 2 / 3"));
    EXPECT_TRUE(d.Btn_Prev->Visible());
    EXPECT_TRUE(d.Btn_Next->Visible());

    Next();
    EXPECT_EQ(Shown_Languages(d), QStringList{QStringLiteral("Lang13")});
    // The places after the last entry must be hidden, or page 3 would still show flags from page
    // 2.
    EXPECT_FALSE(d.Img_Lang[1]->Visible());
    EXPECT_EQ(d.L_Page_Lang->Caption(), QStringLiteral("Page 3 / 3"));
    EXPECT_TRUE(d.Btn_Prev->Visible());
    EXPECT_FALSE(d.Btn_Next->Visible());

    Next();   // past the last page: stays
    // A step past the end changes nothing, so three steps back from page 3 reach page 1 and are
    // stopped there as well.
    EXPECT_EQ(d.Show_Page, 3);
    Prev();
    Prev();
    Prev();   // before the first page: stays
    EXPECT_EQ(d.Show_Page, 1);
    EXPECT_EQ(Shown_Languages(d), all.mid(0, 6));
}

TEST_F(SoftOptionsTest, OnePageOrNoLanguageAtAll)
{
    // Exactly six files fill one page. They must not open an empty second one, so there is no Next
    // button.
    for (const char *name : {"b", "A", "c", "D", "e", "F"})
        Write_Language(QString::fromLatin1(name) + QStringLiteral(".lng"));
    Create_And_Show();
    EXPECT_EQ(Shown_Languages(*Dialog), (QStringList{"A", "b", "c", "D", "e", "F"}));   // without regard to case
    EXPECT_EQ(Dialog->L_Page_Lang->Caption(), QStringLiteral("Page 1 / 1"));
    EXPECT_FALSE(Dialog->Btn_Prev->Visible());
    EXPECT_FALSE(Dialog->Btn_Next->Visible());

    // Empty folder: nothing to choose, one empty page and no Next.
    for (const char *name : {"b", "A", "c", "D", "e", "F"})
        QFile::remove(Folder->FilePath(QStringLiteral("LANGUAGE/%1.lng").arg(QString::fromLatin1(name))));
    // Showing the dialog again reads the folder anew, so the six names from the first showing must
    // be gone.
    Dialog->FormShow(Dialog.get());
    EXPECT_TRUE(Shown_Languages(*Dialog).isEmpty());
    for (TImage *flag : Dialog->Img_Lang)
        EXPECT_FALSE(flag->Visible());
    // With no files the page count is still 1 and not 0, and Next must not lead to a page 2.
    EXPECT_EQ(Dialog->L_Page_Lang->Caption(), QStringLiteral("Page 1 / 1"));
    EXPECT_FALSE(Dialog->Btn_Prev->Visible());
    EXPECT_FALSE(Dialog->Btn_Next->Visible());
    Next();
    EXPECT_EQ(Dialog->Show_Page, 1);
    EXPECT_TRUE(Shown_Languages(*Dialog).isEmpty());
}

TEST_F(SoftOptionsTest, OnlyLanguageFilesAreListed)
{
    // The upper-case extension counts as a language file. The text file, the name that only
    // contains ".lng" and the folder called "Folder.lng" must all be left out.
    Write_Language(QStringLiteral("Deutsch.LNG"));
    Write_Language(QStringLiteral("English.lng"));
    Write_Language(QStringLiteral("Notes.txt"));
    Write_Language(QStringLiteral("English.lng.bak"));
    Folder->MakeDir(QStringLiteral("LANGUAGE/Folder.lng"));
    Create_And_Show();
    EXPECT_EQ(Shown_Languages(*Dialog), (QStringList{"Deutsch", "English"}));
}

TEST_F(SoftOptionsTest, EachEntryShowsItsFlagOrTheDefaultFlagOrNone)
{
    // In sorted order the places are 0 Deutsch with a flag, 1 English without one, 2 Italiano with
    // a flag in other letter case, and 3 Polski with a file that is no picture.
    Write_Language(QStringLiteral("Deutsch.lng"));
    Write_Language(QStringLiteral("English.lng"));
    Write_Language(QStringLiteral("Italiano.lng"));
    Write_Language(QStringLiteral("Polski.lng"));
    Write_Flag(QStringLiteral("Deutsch.bmp"), Qt::red);
    Write_Flag(QStringLiteral("italiano.BMP"), Qt::green);      // found without regard to case
    Folder->WriteFile(QStringLiteral("LANGUAGE/Polski.bmp"), "not a picture");
    Create_And_Show();
    TFSoftOptions &d = *Dialog;

    // No default flag: languages without a readable flag show no picture, the label stays.
    EXPECT_TRUE(d.Img_Lang[0]->Visible());
    EXPECT_EQ(Flag_Pixel(d.Img_Lang[0]), 0xFF0000u);
    EXPECT_FALSE(d.Img_Lang[1]->Visible());
    EXPECT_TRUE(d.L_Lang[1]->Visible());
    EXPECT_TRUE(d.Img_Lang[2]->Visible());
    EXPECT_EQ(Flag_Pixel(d.Img_Lang[2]), 0x00FF00u);
    EXPECT_FALSE(d.Img_Lang[3]->Visible());
    EXPECT_TRUE(d.Img_Lang[0]->Transparent());

    Write_Flag(QStringLiteral("DefaultFlag.bmp"), Qt::blue);
    // Shown again because the pictures are loaded at showing. Entries 1 and 3 now take the blue
    // default flag, while entry 0 must keep its own red one.
    d.FormShow(&d);
    EXPECT_EQ(Flag_Pixel(d.Img_Lang[0]), 0xFF0000u);
    ASSERT_TRUE(d.Img_Lang[1]->Visible());
    EXPECT_EQ(Flag_Pixel(d.Img_Lang[1]), 0x0000FFu);
    ASSERT_TRUE(d.Img_Lang[3]->Visible());   // unreadable flag: the default one
    EXPECT_EQ(Flag_Pixel(d.Img_Lang[3]), 0x0000FFu);
}

// A flag folder as users fill it: a 70-byte bitmap declaring 16 million pixels,
// a GIF declaring a 5000 x 6000 screen saved as a bitmap, a real bitmap far
// larger than a flag's box, a progressive JPEG of hundreds of empty scans (a
// few kilobytes that held the page for minutes). Opening the window decodes
// none of them (each entry shows the default flag instead), and the work it
// does is the same small amount at every opening: one 48 x 48 picture per
// entry.
TEST_F(SoftOptionsTest, FlagsDeclaringHugePicturesAreNotDecodedWhenTheWindowOpens)
{
    for (const char *language : {"Deutsch", "English", "Italiano", "Polski", "Suomi", "Svenska"})
        Write_Language(QString::fromLatin1(language) + QStringLiteral(".lng"));
    Folder->WriteFile(QStringLiteral("LANGUAGE/Deutsch.bmp"), Wide_Bitmap_70());
    Folder->WriteFile(QStringLiteral("LANGUAGE/English.bmp"), Animated_Gif(5000, 6000, 20));
    Folder->WriteFile(QStringLiteral("LANGUAGE/Suomi.bmp"), Jpeg_Empty_Scans(2048, 2048, 600));
    {
        // This one is an intact bitmap that a decoder would accept. It must be refused for its
        // 3000 pixels of width alone, not because it is damaged.
        QImage large(3000, 20, QImage::Format_RGB32);
        large.fill(Qt::red);
        ASSERT_TRUE(large.save(Folder->FilePath(QStringLiteral("LANGUAGE/Italiano.bmp")), "BMP"));
    }
    Write_Flag(QStringLiteral("Polski.bmp"), Qt::green);
    Write_Flag(QStringLiteral("DefaultFlag.bmp"), Qt::blue);

    Create();
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        // Made anew for each opening, so every round is measured by itself. A flag decoded only at
        // the second or third showing would be noticed too.
        const TDecodeCount count;
        Dialog->FormShow(Dialog.get());
        const TFSoftOptions &d = *Dialog;
        ASSERT_EQ(Shown_Languages(d), (QStringList{"Deutsch", "English", "Italiano", "Polski", "Suomi", "Svenska"}));
        // The order is that of the sorted names. Only Polski, the fourth, shows its own green
        // flag; the other five show the blue default.
        const QRgb expected[] = {0x0000FF, 0x0000FF, 0x0000FF, 0x00FF00, 0x0000FF, 0x0000FF};
        for (int k = 0; k < 6; ++k) {
            ASSERT_TRUE(d.Img_Lang[k]->Visible()) << k;
            EXPECT_EQ(Flag_Pixel(d.Img_Lang[k]), expected[k]) << k;
        }
        // Six pictures are decoded, one per entry: Polski's own flag and the default flag five
        // times. At 48 x 48 that makes 6 x 2304 = 13824 pixels, so one of the oversized files
        // would far exceed the count.
        EXPECT_EQ(count.Frames(), 6u);
        EXPECT_EQ(count.Pixels(), 6u * 48 * 48);
    }
}

// Flags as translators save them, whatever the name says: a PNG and a JPEG
// named ".bmp" show as what they are. An icon whose directory names 16 x 16
// but whose picture is 400 x 400, more than a flag's box holds, is decoded
// once and not shown past its box: its entry shows the default flag.
TEST_F(SoftOptionsTest, AFlagShowsAsWhatItsBytesAreAndNeverPastItsBox)
{
    for (const char *language : {"Deutsch", "English", "Polski"})
        Write_Language(QString::fromLatin1(language) + QStringLiteral(".lng"));
    Write_Flag(QStringLiteral("Deutsch.bmp"), Qt::red, "PNG");
    Write_Flag(QStringLiteral("English.bmp"), Qt::green, "JPEG");
    {
        QImage large(400, 400, QImage::Format_RGB32);
        large.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(large.save(&buffer, "PNG"));
        Folder->WriteFile(QStringLiteral("LANGUAGE/Polski.bmp"), Icon_Holding_Png(png));
    }
    Write_Flag(QStringLiteral("DefaultFlag.bmp"), Qt::blue);

    Create();
    // Counting starts after the dialog is made, so only the decoding done at showing is measured.
    const TDecodeCount count;
    Dialog->FormShow(Dialog.get());
    const TFSoftOptions &d = *Dialog;
    ASSERT_EQ(Shown_Languages(d), (QStringList{"Deutsch", "English", "Polski"}));
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(d.Img_Lang[k]->Visible()) << k;
    // The class is chosen by the bytes of the file: the name says ".bmp", but the picture object
    // is the PNG one, and for the next entry the JPEG one.
    EXPECT_EQ(d.Img_Lang[0]->Picture()->Graphic()->ClassName(), QStringLiteral("TPngImage"));
    EXPECT_EQ(Flag_Pixel(d.Img_Lang[0]), 0xFF0000u);
    EXPECT_EQ(d.Img_Lang[1]->Picture()->Graphic()->ClassName(), QStringLiteral("TJPEGImage"));
    // JPEG does not keep colours exactly, so the green flag is checked within limits and not for
    // equality.
    const QColor english = QColor::fromRgb(Flag_Pixel(d.Img_Lang[1]));
    EXPECT_LT(english.red() + english.blue(), 30);
    EXPECT_GT(english.green(), 225);
    EXPECT_EQ(Flag_Pixel(d.Img_Lang[2]), 0x0000FFu) << "the default flag, not the icon's picture";
    // The width of the default flag. The icon's own picture would give 400 here.
    EXPECT_EQ(d.Img_Lang[2]->Picture()->Width(), 48);
    // Each flag decoded once, the icon too (it is refused after its decode).
    EXPECT_EQ(count.Frames(), 4u);
}

// ---- choosing a language --------------------------------------------------------------

TEST_F(SoftOptionsTest, ChoosingALanguageAsksThenSwitchesTheTextsButNotTheSetting)
{
    Write_Language(QStringLiteral("English.lng"));
    // The signs around STR42 keep the blank at its end, which would otherwise be easily lost. They
    // do not show in the caption, which reads "Lingua selezionata : " followed by the name.
    Write_Language(QStringLiteral("Italiano.lng"), {QStringLiteral("STR40 = Lingua"),
                                                    QStringLiteral("STR42 = ¶Lingua selezionata : ¶"),
                                                    QStringLiteral("STR50 = Conferma")});
    Create_And_Show();
    TFSoftOptions &d = *Dialog;
    EXPECT_EQ(d.L_Sel_Lang->Caption(), QStringLiteral("Selected Language : English"));

    // The answer has to be queued before the click, because the question is asked and answered
    // inside the handler.
    Boxes.Answers = {mrYes};
    d.L_Lang[1]->OnClick(d.L_Lang[1]);   // "Italiano"

    ASSERT_EQ(Boxes.Calls.size(), 1u);
    EXPECT_EQ(Boxes.Calls[0].Text, QStringLiteral("Do you want to change the Language from English to Italiano?"));
    EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Question);
    EXPECT_EQ(Boxes.Calls[0].Buttons, TMsgButtons::YesNo);
    // One choice must lead to exactly one change. The loaded table and the captions below then
    // show that the file was read before the handler ran.
    EXPECT_EQ(Language_Changes, 1);
    EXPECT_EQ(Lang_Text(40), QStringLiteral("Lingua"));
    EXPECT_EQ(d.TS_Language->Caption(), QStringLiteral("Lingua"));
    EXPECT_EQ(d.Btn_OK->Caption(), QStringLiteral("Conferma"));
    EXPECT_EQ(d.L_Sel_Lang->Caption(), QStringLiteral("Lingua selezionata : Italiano"));
    EXPECT_EQ(d.Language_In_Use, QStringLiteral("Italiano"));
    EXPECT_EQ(Language_Name, QStringLiteral("English"));   // lasting only through OK

    // The picture chooses as well; the question names the language now in use.
    Boxes.Answers = {mrNo};
    d.Img_Lang[0]->OnClick(d.Img_Lang[0]);
    ASSERT_EQ(Boxes.Calls.size(), 2u);
    EXPECT_EQ(Boxes.Calls[1].Text, QStringLiteral("Do you want to change the Language from Italiano to English?"));
    EXPECT_EQ(Language_Changes, 1);
    EXPECT_EQ(Lang_Text(40), QStringLiteral("Lingua"));
    EXPECT_EQ(d.Language_In_Use, QStringLiteral("Italiano"));

    // OK is the step that copies Language_In_Use to Language_Name, the name that is saved. Until
    // then the choice holds only for the running program.
    d.Btn_OKClick(d.Btn_OK);
    EXPECT_EQ(Language_Name, QStringLiteral("Italiano"));
    EXPECT_EQ(d.ModalResult(), mrOk);
}

TEST_F(SoftOptionsTest, ChoosingTheLanguageInUseStillAsksAndReloads)
{
    Write_Language(QStringLiteral("English.lng"), {QStringLiteral("STR40 = Languages")});
    Create_And_Show();
    // Shows that the text really comes from the file afterwards: the table still says "Language",
    // while the file says "Languages".
    ASSERT_EQ(Lang_Text(40), QStringLiteral("Language"));   // the defaults, the file was not loaded yet
    // No answer is queued here, and the question then counts as accepted, which the reloaded text
    // below confirms.
    Dialog->L_Lang[0]->OnClick(Dialog->L_Lang[0]);
    ASSERT_EQ(Boxes.Calls.size(), 1u);
    EXPECT_EQ(Boxes.Calls[0].Text, QStringLiteral("Do you want to change the Language from English to English?"));
    EXPECT_EQ(Lang_Text(40), QStringLiteral("Languages"));
    EXPECT_EQ(Language_Changes, 1);
}

TEST_F(SoftOptionsTest, AnEntryOnALaterPageStandsForItsOwnFile)
{
    for (int i = 1; i <= 8; ++i)
        Write_Language(QStringLiteral("L%1.lng").arg(i));
    // Replaces the empty L8 file from the loop with one that has a text, so that loading L8 can be
    // told from loading its neighbours.
    Write_Language(QStringLiteral("L8.lng"), {QStringLiteral("STR45 = Back")});
    Create_And_Show();
    Next();
    // Place 1 on page 2 stands for index 6 + 1 = 7 in the list, the eighth file. Without the page
    // offset the question would name L2.
    Dialog->Img_Lang[1]->OnClick(Dialog->Img_Lang[1]);
    ASSERT_EQ(Boxes.Calls.size(), 1u);
    EXPECT_TRUE(Boxes.Calls[0].Text.endsWith(QStringLiteral(" to L8?")));
    EXPECT_EQ(Dialog->Btn_Prev->Caption(), QStringLiteral("Back"));
    // Set_Lang put the page label back to "1 / 1" until the next page change, as the
    // other windows' labels; the entries stay on page 2.
    EXPECT_EQ(Dialog->L_Page_Lang->Caption(), QStringLiteral("Page 1 / 1"));
    EXPECT_EQ(Shown_Languages(*Dialog), (QStringList{"L7", "L8"}));
}

// A language choice has two lives: the texts change at once for this run, but the saved name
// changes only with OK.
TEST_F(SoftOptionsTest, CancelAfterALanguageChoiceKeepsTheOldLanguageForTheNextStart)
{
    Write_Language(QStringLiteral("English.lng"));
    Write_Language(QStringLiteral("Italiano.lng"), {QStringLiteral("STR40 = Lingua")});
    Create();
    Modal.Script = [this](QWidget *) {
        Dialog->L_Lang[1]->OnClick(Dialog->L_Lang[1]);
        Click(Dialog->Btn_Cancel);
    };
    EXPECT_EQ(Dialog->ShowModal(), mrCancel);
    // Cancel does not bring the old texts back, so table and saved name differ from here until the
    // next start.
    EXPECT_EQ(Lang_Text(40), QStringLiteral("Lingua"));   // switched for this run
    EXPECT_EQ(Language_Name, QStringLiteral("English"));
    EXPECT_TRUE(Timer_Switches.empty());

    Save_Setting();
    Language_Name = QStringLiteral("nothing");
    Load_Setting();
    EXPECT_EQ(Language_Name, QStringLiteral("English"));

    // The next showing starts from the language in use, not the cancelled choice.
    Modal.Script = nullptr;
    // The showing sets Language_In_Use from Language_Name again, so the dialog names English
    // although the Italian texts are still loaded.
    Dialog->ShowModal();
    EXPECT_EQ(Dialog->L_Sel_Lang->Caption(), QStringLiteral("Selected Language : English"));
    EXPECT_EQ(Dialog->Language_In_Use, QStringLiteral("English"));
}

TEST_F(SoftOptionsTest, AFileThatVanishedSinceTheListFallsBackToEnglishTexts)
{
    Write_Language(QStringLiteral("English.lng"));
    Write_Language(QStringLiteral("Italiano.lng"), {QStringLiteral("STR40 = Lingua")});
    Create_And_Show();
    // Removed after the list was filled, so the entry can still be chosen although its file is
    // gone.
    QFile::remove(Folder->FilePath(QStringLiteral("LANGUAGE/Italiano.lng")));
    Dialog->L_Lang[1]->OnClick(Dialog->L_Lang[1]);
    // A missing file is no error: the built-in English texts are used, and the name still counts
    // as the language in use, as the next line shows.
    EXPECT_EQ(Lang_Text(40), QStringLiteral("Language"));
    EXPECT_EQ(Dialog->Language_In_Use, QStringLiteral("Italiano"));
    EXPECT_EQ(Language_Name, QStringLiteral("English"));
}

TEST_F(SoftOptionsTest, AnUnreadableLanguageFileChangesNothing)
{
    Write_Language(QStringLiteral("English.lng"));
    Write_Language(QStringLiteral("Italiano.lng"), {QStringLiteral("STR40 = Lingua")});
    Write_Language(QStringLiteral("Broken.lng"));
    Create_And_Show();
    // In sorted order Broken is 0, English 1 and Italiano 2. Choosing Italiano first gives a state
    // that differs from the defaults, so a half-done change afterwards can be seen.
    Dialog->L_Lang[2]->OnClick(Dialog->L_Lang[2]);   // Italiano, in use from now on
    ASSERT_EQ(Dialog->Language_In_Use, QStringLiteral("Italiano"));

    // Replaced by something that lists as a file but cannot be read.
    const QString broken = Folder->FilePath(QStringLiteral("LANGUAGE/Broken.lng"));
    ASSERT_TRUE(QFile::remove(broken));
    // On Linux this file can be opened, but reading from its start fails, as nothing is mapped at
    // address 0. That gives a read error without depending on file permissions.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), broken));
    // The exception leaves the handler before anything is changed: the name in use and the texts
    // stay Italian, and the change count keeps the 1 from the first choice.
    EXPECT_THROW(Dialog->L_Lang[0]->OnClick(Dialog->L_Lang[0]), std::exception);

    EXPECT_EQ(Dialog->Language_In_Use, QStringLiteral("Italiano"));
    EXPECT_EQ(Language_Name, QStringLiteral("English"));
    EXPECT_EQ(Lang_Text(40), QStringLiteral("Lingua"));
    EXPECT_EQ(Language_Changes, 1);
}

// ---- internet options, flags, OK ------------------------------------------------------

TEST_F(SoftOptionsTest, TheUpdateBoxAndTheCheckButtonFollowTheInternetBox)
{
    Create_And_Show();
    TFSoftOptions &d = *Dialog;
    struct TCase
    {
        bool Internet, Update;
        bool UpdateEnabled, ButtonEnabled;
    };
    const TCase cases[] = {
        {false, false, false, false},
        {false, true, false, false},
        {true, false, true, false},
        {true, true, true, true},
        {false, true, false, false},   // unticking internet again disables both
    };
    for (const TCase &c : cases) {
        // The rows run on the same dialog one after the other, so each also tests the way from the
        // state before: the last one takes back what the fourth enabled.
        d.CB_Update->SetChecked(c.Update);
        d.CB_En_Con->SetChecked(c.Internet);
        EXPECT_EQ(d.CB_Update->Enabled(), c.UpdateEnabled) << c.Internet << c.Update;
        EXPECT_EQ(d.Btn_Check_Update->Enabled(), c.ButtonEnabled) << c.Internet << c.Update;
    }
}

TEST_F(SoftOptionsTest, ShowingTakesTheFlagsAndOkStoresThem)
{
    struct TCase
    {
        bool Internet, Update, Jump, AutoSize;
    };
    // Two rows traced through: from all false, every click counts, so all four flags become true
    // and the timer is switched on. From all true, internet is turned off first, the update box
    // ignores its click and stays true, and the timer is switched off.
    const TCase cases[] = {
        {false, false, false, false}, {true, true, true, true},  {true, false, false, true},
        {false, true, true, false},   {true, true, false, false},
    };
    Create();
    for (const TCase &c : cases) {
        // The flags are set before the showing because the boxes are filled from them then.
        // Changed later, they would not reach the dialog.
        enable_internet = c.Internet;
        enable_update = c.Update;
        enable_jump_field_tables = c.Jump;
        Double_Click_Auto_Size = c.AutoSize;
        Timer_Switches.clear();
        Modal.Script = [this](QWidget *) {
            TFSoftOptions &d = *Dialog;
            // Every box is turned over by the user, then OK.
            Click(d.CB_En_Con);
            Click(d.CB_Update);
            Click(d.CB_Soft_Set_Jump_Table);
            Click(d.CB_DoubleClick_Auto_Size);
            Click(d.Btn_OK);
        };
        const bool internet = c.Internet;
        // The dialog is used again for each row and would still hold mrOk from the row before, so
        // a showing that did not end by OK could pass unnoticed.
        Dialog->SetModalResult(mrNone);
        ASSERT_EQ(Dialog->ShowModal(), mrOk);
        EXPECT_EQ(enable_internet, !c.Internet);
        // An unticked internet box disables the update box, which then ignores the click.
        EXPECT_EQ(enable_update, internet ? c.Update : !c.Update);
        EXPECT_EQ(enable_jump_field_tables, !c.Jump);
        EXPECT_EQ(Double_Click_Auto_Size, !c.AutoSize);
        ASSERT_EQ(Timer_Switches.size(), 1u);
        // The timer runs only if both flags are set after OK, and it is told so exactly once per
        // showing, also when the answer is off.
        EXPECT_EQ(Timer_Switches[0], enable_internet && enable_update);
    }
}

TEST_F(SoftOptionsTest, CancelLeavesTheFlags)
{
    enable_internet = true;
    Create();
    Modal.Script = [this](QWidget *) {
        // The boxes differ from the flags when Cancel is clicked, so flags that follow a box
        // directly would be caught here.
        Dialog->CB_En_Con->SetChecked(false);
        Dialog->CB_Soft_Set_Jump_Table->SetChecked(true);
        Click(Dialog->Btn_Cancel);
    };
    EXPECT_EQ(Dialog->ShowModal(), mrCancel);
    EXPECT_TRUE(enable_internet);
    EXPECT_FALSE(enable_jump_field_tables);
    // Cancel must not touch the timer either. Even a call that switched it to its present state
    // would show up here.
    EXPECT_TRUE(Timer_Switches.empty());
}

TEST_F(SoftOptionsTest, ManualCheckShowsTheDownloadLinkOnlyForANewerVersion)
{
    Create_And_Show();
    TFSoftOptions &d = *Dialog;
    EXPECT_FALSE(d.LL_Check_Update->Visible());

    Http.Reply(200, "VER. 1.806");
    // The handler is called directly, so the test does not depend on whether the internet flags
    // enable the button.
    d.Btn_Check_UpdateClick(d.Btn_Check_Update);
    ASSERT_TRUE(uitest::Wait_For_Background_Work());
    ASSERT_TRUE(d.LL_Check_Update->Visible());
    EXPECT_EQ(d.LL_Check_Update->Caption(),
              QStringLiteral("<a href=\"http://127.0.0.1:9/Home/download/download.asp#GT52214\">"
                             "New Version Available. Click Here for more Details</a>"));
    // The dialog hands the address of the link to the desktop. It is then checked in parts,
    // because the product code has to arrive as the fragment and not as part of the path.
    d.LL_Check_Update->OnLinkClick(d.LL_Check_Update,
                                   QStringLiteral("http://127.0.0.1:9/Home/download/download.asp#GT52214"), sltURL);
    ASSERT_EQ(Urls.Urls.size(), 1u);
    EXPECT_EQ(Urls.Urls[0].path(), QStringLiteral("/Home/download/download.asp"));
    EXPECT_EQ(Urls.Urls[0].fragment(), QStringLiteral("GT52214"));

    // The build has version 1.805, so the same version and a lower one both count as no update.
    // Here, unlike in the main window, the user asked and gets an answer in words.
    for (const QByteArray &reply : {QByteArray("VER. 1.805"), QByteArray("VER. 0.000")}) {
        Http.Reply(200, reply);
        d.Btn_Check_UpdateClick(d.Btn_Check_Update);
        ASSERT_TRUE(uitest::Wait_For_Background_Work());
        EXPECT_EQ(d.LL_Check_Update->Caption(), QStringLiteral("No Update Available"));
        EXPECT_TRUE(d.LL_Check_Update->Visible());
    }
    // No reply is prepared for this request, which stands for a server that cannot be reached. The
    // user sees the same text as for no update.
    d.Btn_Check_UpdateClick(d.Btn_Check_Update);   // no answer at all
    ASSERT_TRUE(uitest::Wait_For_Background_Work());
    EXPECT_EQ(d.LL_Check_Update->Caption(), QStringLiteral("No Update Available"));
    EXPECT_EQ(Boxes.Calls.size(), 0u);   // a failure is never announced

    // A new showing starts without the result of the last check, so an old answer cannot be taken
    // for a fresh one.
    d.FormShow(&d);
    EXPECT_FALSE(d.LL_Check_Update->Visible());
}

// A server that takes its time: the request must wait on a worker thread
// while the window goes on, and the answer is shown on the GUI thread.
class THeldHttpClient : public TScopedHttpClient
{
public:
    // Starts without permits, so a request waits in DoGet until the test releases it. Each release
    // lets one request through.
    QSemaphore Release;
    // Starts as true, the value that fails the test, so only a request that really ran on another
    // thread can turn it to false.
    std::atomic<bool> Asked_On_Gui_Thread{true};
    std::atomic<bool> Asked{false};

protected:
    THttpResponse DoGet(const QString &host, quint16 port, const QByteArray &pathAndQuery,
                        const THttpHeaders &headers, int timeoutMs) override
    {
        // The thread is noted before Asked is set, so a test that sees Asked also sees the right
        // thread. Only then does the request wait, and the reply comes from the base class.
        Asked_On_Gui_Thread = QThread::currentThread() == QCoreApplication::instance()->thread();
        Asked = true;
        Release.acquire();
        return TScopedHttpClient::DoGet(host, port, pathAndQuery, headers, timeoutMs);
    }
};

TEST_F(SoftOptionsTest, TheCheckWaitsForTheServerBesideTheWindow)
{
    // Takes the place of the fixture's client for this test, so the reply has to be prepared on
    // this object and not on Http.
    THeldHttpClient held;
    held.Reply(200, "VER. 1.806");
    enable_internet = enable_update = true;
    Create_And_Show();
    Click(Dialog->Btn_Check_Update);   // returns while the server holds the answer
    QElapsedTimer asked;
    asked.start();
    // Waits up to 30 seconds for the worker to reach the client. The loop handles no window
    // events, so the request must get there without the help of the GUI thread.
    while (!held.Asked && asked.elapsed() < 30000)
        QThread::msleep(1);
    ASSERT_TRUE(held.Asked);
    EXPECT_FALSE(held.Asked_On_Gui_Thread);
    // Gives a result delivered too early the chance to show itself. The link must still be hidden
    // and the button disabled while the answer is held back.
    QCoreApplication::processEvents();
    EXPECT_FALSE(Dialog->LL_Check_Update->Visible());
    EXPECT_FALSE(Dialog->Btn_Check_Update->Enabled());

    held.Release.release();
    // The answer reaches the window on the GUI thread during this wait, which is why the link and
    // the button are checked only afterwards.
    ASSERT_TRUE(uitest::Wait_For_Background_Work());
    EXPECT_TRUE(Dialog->LL_Check_Update->Visible());
    EXPECT_TRUE(Dialog->LL_Check_Update->Caption().contains(QStringLiteral("New Version Available")));
    EXPECT_TRUE(Dialog->Btn_Check_Update->Enabled());
}

// A window closed before the answer comes takes no answer.
TEST_F(SoftOptionsTest, AnAnswerForAWindowThatIsGoneIsDropped)
{
    THeldHttpClient held;
    enable_internet = enable_update = true;
    Create_And_Show();
    Click(Dialog->Btn_Check_Update);
    // The order matters: the dialog goes while the request is still held, and only then is the
    // answer let through. Released first, the answer could still find the window.
    Dialog.reset();
    held.Release.release();
    // The worker must come to its end although nobody takes its result. An answer that still
    // reached for the deleted dialog would be a use of freed memory.
    EXPECT_TRUE(uitest::Wait_For_Background_Work());
}

TEST_F(SoftOptionsTest, TheCheckButtonAsksTheServerThroughTheRealClient)
{
    // Puts nullptr in place of the fixture's fake for this test, so that the request goes over a
    // real connection to the loopback server below.
    TServiceGuard<IHttpClient> real(&SetHttpClient, nullptr);
    TLoopbackTcpServer server("HTTP/1.0 200 OK\r\n\r\nVER. 1.900\r\n");
    // The port is known only once the server is up, so the address set by the fixture is replaced
    // here. TearDown sets it back.
    Set_Maker_Web_Server(QStringLiteral("127.0.0.1"), server.Port());
    enable_internet = enable_update = true;
    Create_And_Show();
    ASSERT_TRUE(Dialog->Btn_Check_Update->Enabled());
    // The answer is taken in on the GUI thread, which is busy with this test until the wait below.
    // The button is therefore still disabled after the click, however fast the server is.
    Click(Dialog->Btn_Check_Update);
    // The request runs beside the window: the button waits for the answer.
    EXPECT_FALSE(Dialog->Btn_Check_Update->Enabled());
    ASSERT_TRUE(uitest::Wait_For_Background_Work());
    EXPECT_TRUE(Dialog->Btn_Check_Update->Enabled());
    // The request line carries the code from SW_Code, and the download link below carries the
    // matching fragment. Version 1.900 is newer than the build, so the link appears.
    EXPECT_TRUE(server.WaitForRequest(0).startsWith("GET /home/download/GetversionSW.asp?nomesw=PX52214 HTTP/1.0\r\n"));
    EXPECT_TRUE(Dialog->LL_Check_Update->Caption().contains(QStringLiteral("#GT52214\">New Version Available")));
}

// ---- texts and pages ------------------------------------------------------------------

TEST_F(SoftOptionsTest, TextsComeFromTheTableExceptTheSoftwareSettings)
{
    // Each text from 38 to 51 is its own number, such as "T45" for STR45, so a caption that took
    // the wrong entry names it in the failure.
    QStringList lines;
    for (int i = 38; i <= 51; ++i)
        lines << QStringLiteral("STR%1 = T%1").arg(i);
    Write_Language(QStringLiteral("Test.lng"), lines);
    Language_Name = QStringLiteral("Test");
    Load_Language();
    Create();
    TFSoftOptions &d = *Dialog;
    // The page label is put together from text 43, the page, text 44 and the page count, which
    // gives "T43" + "1" + "T44" + "1". The last four entries are fixed English texts and must not
    // change with the file.
    const std::pair<TControl *, QString> expected[] = {
        {&d, "T38"},
        {d.L_SW_Desc, "T39"},
        {d.TS_Language, "T40"},
        {d.TS_Con_Options, "T41"},
        {d.L_Sel_Lang, "T42"},
        {d.L_Page_Lang, "T431T441"},
        {d.Btn_Prev, "T45"},
        {d.Btn_Next, "T46"},
        {d.CB_En_Con, "T47"},
        {d.CB_Update, "T48"},
        {d.Btn_Check_Update, "T49"},
        {d.Btn_OK, "T50"},
        {d.Btn_Cancel, "T51"},
        {d.L_SW_Code, "PX52214"},
        {d.TS_Soft_Settings, "Software Settings"},
        {d.GB_Soft_Settings, "Software Settings"},
        {d.CB_Soft_Set_Jump_Table, "Jump into next field in the tables by pressing the Enter Key"},
        {d.CB_DoubleClick_Auto_Size, "Enable Auto Size of Table Columns by Double Click"},
    };
    for (const auto &[control, text] : expected)
        EXPECT_EQ(control->Caption(), text) << control->Name().toStdString();
}

TEST_F(SoftOptionsTest, TheConnectionPageIsHiddenForTheOemEditions)
{
    for (const auto &[type, visible] : {std::pair{0, true}, {21, true}, {1003, true}, {2016, false}}) {
        Converter_Type = type;
        // The dialog is made anew for each model because the page is hidden or shown at creation;
        // it is never shown in this test.
        Create();
        EXPECT_EQ(Dialog->TS_Con_Options->TabVisible(), visible) << type;
        EXPECT_TRUE(Dialog->TS_Language->TabVisible());
        EXPECT_TRUE(Dialog->TS_Soft_Settings->TabVisible());
    }
}

TEST_F(SoftOptionsTest, EachShowingStartsOnTheLanguagePageWithTheFixedSize)
{
    Create();
    EXPECT_EQ(Dialog->ClientWidth(), 509);
    EXPECT_EQ(Dialog->ClientHeight(), 373);
    EXPECT_EQ(Dialog->Color(), TColor(15595512));
    // Leaves the dialog on another page, so that the showing has to bring the language page back
    // and cannot pass by merely staying where it was.
    Dialog->PC_Options->SetActivePage(Dialog->TS_Soft_Settings);
    Dialog->ShowModal();
    EXPECT_EQ(Dialog->PC_Options->ActivePage(), Dialog->TS_Language);
}
