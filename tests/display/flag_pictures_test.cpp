// Language flags as other programs save them, seen on the X server: a bitmap
// stored top-down shows the right way up, and an icon of 24 bits shows only
// what its mask lets through, the page's own colour around it.

#include "support/real_display.h"

#include "app/shared_state.h"
#include "platform/ui/extctrls.h"
#include "shell/soft_options_form.h"

#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace display;

namespace {

void Put(QByteArray &out, qint64 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// The header of a 24-bit picture of w x h rows (negative: top-down).
QByteArray Info_Header(int w, int h, int pixelBytes)
{
    QByteArray out;
    Put(out, 40, 4);
    Put(out, w, 4);
    Put(out, h, 4);
    Put(out, 1, 2);
    Put(out, 24, 2);
    Put(out, 0, 4);
    Put(out, pixelBytes, 4);
    out.append(QByteArray(16, '\0'));
    return out;
}

// 48 x 48, stored top-down: its upper half red, its lower half blue but
// for a last row of white (the colour of its lower left corner, which a flag
// draws transparent).
QByteArray Top_Down_Flag()
{
    QByteArray pixels;
    for (int y = 0; y < 48; ++y) // first row first
        for (int x = 0; x < 48; ++x)
            pixels.append(y < 24    ? QByteArray("\x00\x00\xFF", 3)
                          : y < 47 ? QByteArray("\xFF\x00\x00", 3)
                                   : QByteArray("\xFF\xFF\xFF", 3));
    QByteArray out("BM");
    Put(out, 54 + pixels.size(), 4);
    Put(out, 0, 4);
    Put(out, 54, 4);
    return out + Info_Header(48, -48, int(pixels.size())) + pixels;
}

// A 32 x 32 icon of 24 bits: its left half white and hidden by its mask,
// its right half green.
QByteArray Masked_Icon()
{
    QByteArray colours, mask;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x)
            colours.append(x < 16 ? QByteArray("\xFF\xFF\xFF", 3) : QByteArray("\x00\xFF\x00", 3));
        mask.append("\xFF\xFF\x00\x00", 4);
    }
    const QByteArray image = Info_Header(32, 64, int(colours.size() + mask.size())) + colours + mask;
    QByteArray out("\0\0\1\0\1\0", 6);
    out.append(char(32)).append(char(32)).append('\0').append('\0');
    Put(out, 1, 2);
    Put(out, 24, 2);
    Put(out, image.size(), 4);
    Put(out, 22, 4);
    return out + image;
}

void Write(const QString &name, const QByteArray &bytes)
{
    QFile file(Language_Folder + QLatin1Char('/') + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

TEST(DisplayFlags, ATopDownBitmapAndAMaskedIconShowAsTheirMakersShowThem)
{
    if (!Available())
        GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    TDisplayWorld world;
    Write(QStringLiteral("Deutsch.lng"), "\xEF\xBB\xBF");
    Write(QStringLiteral("English.lng"), "\xEF\xBB\xBF");
    Write(QStringLiteral("Deutsch.bmp"), Top_Down_Flag());
    Write(QStringLiteral("English.bmp"), Masked_Icon());
    const std::unique_ptr<TFSoftOptions> owned(Make_Form<TFSoftOptions>());
    TFSoftOptions *form = owned.get();
    QTimer::singleShot(0, form->Handle(), [form] { form->ShowModal(); });
    QTimer::singleShot(45000, form->Handle(), [form] {
        if (form->InModal())
            form->SetModalResult(mrAbort);
    });
    TScreenCheck check;
    QPoint flag[2];
    TRoad road;
    road.When(QStringLiteral("the options window"), [form] { return Exposed(form->Handle()); })
        .Do([&] {
            for (int k = 0; k < 2; ++k)
                flag[k] = form->Img_Lang[k]->Handle()->mapTo(form->Handle(), QPoint(0, 0));
            check = Check_Screen(form->Handle(), QStringLiteral("flags"));
            form->SetModalResult(mrCancel);
        })
        .When(QStringLiteral("the window closed"), [form] { return !form->Handle()->isVisible(); });
    road.Start();
    ASSERT_TRUE(road.Run_To_End(60000)) << "stopped at: " << road.Waiting_For().toStdString();
    EXPECT_TRUE(check.Failure.isEmpty()) << check.Failure.toStdString();
    ASSERT_FALSE(check.Screen.isNull());
    const auto at = [&check, &flag](int k, int x, int y) { return check.Screen.pixel(flag[k] + QPoint(x, y)) & 0xFFFFFF; };
    EXPECT_TRUE(form->Img_Lang[0]->Visible() && form->Img_Lang[1]->Visible());
    // Deutsch: red above, blue below, as stored top-down.
    EXPECT_EQ(at(0, 20, 4), 0xFF0000u);
    EXPECT_EQ(at(0, 20, 40), 0x0000FFu);
    // English: its hidden half is the page's colour (beside the 32 pixels of
    // the icon in its 48-pixel box), its shown half green.
    const QRgb page = at(1, 40, 40);
    EXPECT_NE(page, 0xFFFFFFu);
    EXPECT_EQ(at(1, 8, 16), page) << "a white square where the mask hides the icon";
    EXPECT_EQ(at(1, 24, 16), 0x00FF00u);
}
