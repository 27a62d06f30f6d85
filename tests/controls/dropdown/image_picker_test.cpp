// The image picker: image index lookup, filling from a folder and from the
// image list, the list's keys by columns, and painting in the edit.

#include "dropdown_test_util.h"

#include "controls/editors/pickers/image_picker.h"

#include "platform/ui/keys.h"
#include "support/hostile_pictures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dropdowntest;

namespace {

// Each test gets a fresh form with one picker on it and a counter that OnSelect raises. The tests
// fill the picker with AddIndexed or its own AddImages calls, drive it by setters, key presses or
// a mouse message, and then read back the item index, the items and the open state.
class ImagePicker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        Picker = new TLoomImagePickerDropDown(Form);
        Picker->SetParent(Form);
        Picker->SetBounds(10, 10, 200, 24);
        // Any point is answered with the same 2000 by 2000 area, so the results do not depend on
        // the monitor the test runs on.
        Picker->ScreenQuery = [](TPoint) { return TDropDownScreen{2000, TRect(0, 0, 2000, 2000)}; };
        Picker->OnSelect = [this](TObject *) { ++Selects; };
        Form->Show();
    }
    // The picker was created with the form as its owner, so it goes with the form and needs no
    // delete of its own.
    void TearDown() override { delete Form; }
    // Item i gets image index i, so an expected item index can be read straight off the image
    // index.
    void AddIndexed(int n)
    {
        for (int i = 0; i < n; ++i) {
            TImageItem *it = Picker->Items()->Add();
            it->SetImageIndex(i);
            it->SetCaption(QStringLiteral("image %1").arg(i));
        }
    }
    // Returns void because ASSERT_TRUE needs that; a failed save leaves this helper only, not the
    // test that called it.
    static void WritePng(const QString &path, int w, int h)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(path, "PNG"));
    }

    TStillClock Clock;
    // Built from Clock, so it must stay declared after it: members are initialised in the order of
    // declaration.
    TStepTimers Timers{Clock};
    TForm *Form = nullptr;
    TLoomImagePickerDropDown *Picker = nullptr;
    int Selects = 0;
};

TEST_F(ImagePicker, ImageIndexSelectsTheItemThatShowsIt)
{
    AddIndexed(10);
    Picker->SetImageIndex(5);
    EXPECT_EQ(Picker->ItemIndex(), 5);
    EXPECT_EQ(Picker->ImageIndex(), 5);
    EXPECT_EQ(Selects, 1);
    Picker->SetItemIndex(5);
    EXPECT_EQ(Selects, 1) << "the current index again tells nothing";
    // No item shows image 42, so the selection is cleared instead of staying on item 5.
    Picker->SetImageIndex(42);
    EXPECT_EQ(Picker->ItemIndex(), -1);
    EXPECT_EQ(Picker->ImageIndex(), -1);
    // Ten items have the indexes 0 to 9, so 10 is the first one outside.
    Picker->SetItemIndex(10);
    EXPECT_EQ(Picker->ItemIndex(), -1) << "past the items: ignored";
}

TEST_F(ImagePicker, FolderItemsComeInNameOrderAndUnreadableFilesStayEmpty)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // b.png is written before A.png, so the expected order comes from the names and not from the
    // order of creation.
    WritePng(dir.filePath(QStringLiteral("b.png")), 8, 6);
    WritePng(dir.filePath(QStringLiteral("A.png")), 4, 3);
    {
        // The inner block ends the file's life, which writes and closes it before the folder is
        // read.
        QFile f(dir.filePath(QStringLiteral("c.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    {
        QFile f(dir.filePath(QStringLiteral("d.png")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Starts like a PNG and then breaks off, so the name fits and only decoding can fail.
        f.write("\x89PNG broken");
    }
    Picker->AddImagesFromFolder(dir.path() + QStringLiteral("/*.*"), true);
    ASSERT_EQ(Picker->Items()->Count(), 4);
    const char *captions[] = {"A.png", "b.png", "", ""};
    const int widths[] = {4, 8, 0, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Picker->Items()->GetItem(i)->Caption(), QString::fromLatin1(captions[i])) << i;
        EXPECT_EQ(Picker->Items()->GetItem(i)->Image()->Width(), widths[i]) << i;
    }
    // A mask of one kind only.
    Picker->Items()->Clear();
    // The list was emptied just before, so the one item is that of c.txt: an unreadable file still
    // takes a place.
    Picker->AddImagesFromFolder(dir.path() + QStringLiteral("/*.txt"), false);
    EXPECT_EQ(Picker->Items()->Count(), 1);
    Picker->AddImagesFromFolder(dir.path() + QStringLiteral("/missing/*.*"), true);
    EXPECT_EQ(Picker->Items()->Count(), 1) << "a missing folder adds nothing";
}

// A folder with pictures that declare far more pixels than the drop-down (on
// one screen) can show, or that are GIFs under a bitmap's name (no item holds
// a GIF): their items stay empty and opening the list decodes nothing more.
TEST_F(ImagePicker, FolderPicturesLargerThanAScreenOrGifsAreNotDecoded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&dir](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("a.bmp", Wide_Bitmap_70());
    write("b.bmp", Animated_Gif(8, 8, 2));
    // Only 10000 pixels in all, but 5000 wide where the screen answered by the fixture has 2000.
    WritePng(dir.filePath(QStringLiteral("c.png")), 5000, 2);
    WritePng(dir.filePath(QStringLiteral("d.png")), 6, 4);
    const TDecodeCount count;
    Picker->AddImagesFromFolder(dir.path() + QStringLiteral("/*.*"), true);
    ASSERT_EQ(Picker->Items()->Count(), 4);
    const int widths[] = {0, 0, 0, 6};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Picker->Items()->GetItem(i)->Image()->Width(), widths[i]) << i;
    EXPECT_EQ(count.Frames(), 1u);
    // The one frame decoded is d.png: 6 * 4 = 24 pixels.
    EXPECT_EQ(count.Pixels(), 24u);
    Picker->ShowDropDown();
    Press(Picker, VK_ESCAPE);
    // Still the one frame from the fill, after the list was opened and closed.
    EXPECT_EQ(count.Frames(), 1u);
}

TEST_F(ImagePicker, AFolderOfTenThousandUnreadableFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int i = 0; i < 10000; ++i) {
        // Padding to five digits makes name order equal number order, f00000 to f09999, so item
        // 9999 belongs to the last file.
        QFile f(dir.filePath(QStringLiteral("f%1.png").arg(i, 5, 10, QChar(u'0'))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("broken");
    }
    Picker->AddImagesFromFolder(dir.path() + QStringLiteral("/*.png"), true);
    ASSERT_EQ(Picker->Items()->Count(), 10000);
    EXPECT_TRUE(Picker->Items()->GetItem(9999)->Image()->Empty());
    EXPECT_EQ(Picker->Items()->GetItem(9999)->Caption(), QString());
    Picker->ShowDropDown();
    EXPECT_EQ(Picker->ItemSelector()->Items()->Count(), 10000);
    Press(Picker, VK_ESCAPE);
}

TEST_F(ImagePicker, ImageListItems)
{
    Picker->AddImagesFromImageList();
    EXPECT_EQ(Picker->Items()->Count(), 0) << "no image list, no items";
    TImageList images(16, 16);
    // A strip 48 wide cut into images of 16 gives 48 / 16 = 3 images, with the indexes 0 to 2.
    TBitmap strip(48, 16);
    images.Add(strip);
    Picker->SetImages(&images);
    Picker->AddImagesFromImageList();
    ASSERT_EQ(Picker->Items()->Count(), 3);
    EXPECT_EQ(Picker->Items()->GetItem(2)->ImageIndex(), 2);
    EXPECT_EQ(Picker->Items()->GetItem(2)->Caption(), QString());
    // The image list is a local that dies before TearDown deletes the form, so the picker must let
    // go of it here.
    Picker->SetImages(nullptr);
}

TEST_F(ImagePicker, OpenListStepsByColumns)
{
    AddIndexed(10);
    Picker->SetColumns(4);
    Picker->SetItemIndex(1);
    Picker->ShowDropDown();
    ASSERT_TRUE(Picker->DroppedDown());
    ASSERT_EQ(Picker->ItemSelector()->Columns(), 4);
    // Ten items in four columns fill the rows 0-3, 4-7 and 8-9. Down adds the column count: 1 to
    // 5, 5 to 9, and 13 would lie outside, so the third press stays on 9.
    Press(Picker, VK_DOWN);
    EXPECT_EQ(Picker->ItemIndex(), 5);
    Press(Picker, VK_DOWN);
    EXPECT_EQ(Picker->ItemIndex(), 9);
    Press(Picker, VK_DOWN);
    EXPECT_EQ(Picker->ItemIndex(), 9) << "nothing beyond the last item";
    Press(Picker, VK_UP);
    EXPECT_EQ(Picker->ItemIndex(), 5);
    EXPECT_TRUE(Picker->DroppedDown());
    Press(Picker, VK_ESCAPE);
    EXPECT_EQ(Picker->ItemIndex(), 1) << "cancel restores the opening item";

    // Closed, the arrows step one by one.
    Press(Picker, VK_DOWN);
    EXPECT_EQ(Picker->ItemIndex(), 2);
    Press(Picker, VK_END);
    EXPECT_EQ(Picker->ItemIndex(), 9);
}

TEST_F(ImagePicker, AClickInTheListChoosesAndCloses)
{
    AddIndexed(3);
    Picker->ShowDropDown();
    TCustomItemSelector *panel = Picker->ItemSelector()->Panel();
    const TRect r = panel->GetItemRect(2);
    // The point lies two pixels inside the item, in the panel's own coordinates. The button going
    // down is enough to choose and close; no button-up is sent.
    panel->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.Left + 2, r.Top + 2));
    EXPECT_FALSE(Picker->DroppedDown());
    EXPECT_EQ(Picker->ItemIndex(), 2);
}

} // namespace
