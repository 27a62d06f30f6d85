/*
 * Builds the about box and fills it for the edition in Converter_Type. The constructor creates the
 * controls with their fixed texts and leaves the value labels empty; FormShow looks the edition up
 * on each show, writes its values and picks which brand picture is visible. Clicks on Label4 and
 * on both pictures end in Label4Click, which looks the page up again from Converter_Type, so
 * nothing about the edition is stored in the form.
 */
#include "shell/about_form.h"

#include "app/editions.h"
#include "app/shared_state.h"
#include "app/shell_look.h"
#include "controls/button/pbbutton.h"
#include "platform/services/url_opener.h"
#include "shell/version_check.h"

#include <QImage>
#include <QPainter>
#include <QUrl>

TFormOnDemand<TFAbout> FAbout;

namespace {

// 3355443 is 0x333333, a dark grey; its three colour bytes are equal, so their order does not
// matter.
constexpr TColor kTextColor = 3355443;

// The pictures that come with the window: a plain mark with the brand's initial.
QImage Brand_Mark(QColor fill, QChar initial)
{
    // 81 matches the bounds set in Make_Picture, so stretching does not scale the mark. The
    // 73-pixel plate starts at 4 and leaves 4 on each side: 4 + 73 + 4 = 81.
    QImage image(81, 81, QImage::Format_RGB32);
    image.fill(QColor(0xF8, 0xF7, 0xED));   // the window's background
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(4, 4, 73, 73), 12, 12);
    QFont font(MapFontName(QStringLiteral("Verdana")));
    font.setPixelSize(48);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(4, 4, 73, 73), Qt::AlignCenter, QString(initial));
    return image;
}

TLabel *Make_Label(TFAbout *form, const QString &name, int left, int top, const QString &caption)
{
    auto *label = new TLabel(form);
    label->SetName(name);
    label->SetParent(form);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetCaption(caption);
    return label;
}

// Both pictures get the same bounds and so overlap; FormShow has to keep just one of them visible.
TImage *Make_Picture(TFAbout *form, const QString &name, const QImage &picture)
{
    auto *image = new TImage(form);
    image->SetName(name);
    image->SetParent(form);
    image->SetBounds(32, 24, 81, 81);
    image->SetStretch(true);
    image->Picture()->Bitmap()->LoadFromImage(picture);
    image->OnClick = [form](TObject *sender) { form->Label4Click(sender); };
    return image;
}

} // namespace

TFAbout::TFAbout(TComponent *owner) : TForm(owner)
{
    SetName(QStringLiteral("FAbout"));
    SetCaption(QStringLiteral("About..."));
    Style_Dialog(this, 406, 148);
    Font()->SetColor(kTextColor);

    Image2 = Make_Picture(this, QStringLiteral("Image2"), Brand_Mark(QColor(0x1F, 0x4E, 0x9A), QLatin1Char('B')));
    I_Tolvek = Make_Picture(this, QStringLiteral("I_Tolvek"), Brand_Mark(QColor(0x2E, 0x7D, 0x32), QLatin1Char('T')));
    I_Tolvek->SetTransparent(true);
    I_Tolvek->SetVisible(false);

    Label1 = Make_Label(this, QStringLiteral("Label1"), 128, 24, QStringLiteral("Software Loomwright "));
    Label1->Font()->SetSize(10);
    Label1->Font()->SetStyle({fsBold});
    // Stays empty until FormShow, like the value labels in the column at 240.
    Label2 = Make_Label(this, QStringLiteral("Label2"), 128, 39, QString());
    Label6 = Make_Label(this, QStringLiteral("Label6"), 128, 62, QStringLiteral("Software Code : "));
    Label9 = Make_Label(this, QStringLiteral("Label9"), 240, 62, QString());
    Label3 = Make_Label(this, QStringLiteral("Label3"), 128, 77, QStringLiteral("Version :"));
    Label10 = Make_Label(this, QStringLiteral("Label10"), 240, 77, QString());
    Label8 = Make_Label(this, QStringLiteral("Label8"), 128, 93, QStringLiteral("Document Code :"));
    Label12 = Make_Label(this, QStringLiteral("Label12"), 240, 93, QString());

    Label4 = Make_Label(this, QStringLiteral("Label4"), 297, 131, QString::fromLatin1(kMakerWebHost));
    Label4->Font()->SetColor(clBlue);
    Label4->Font()->SetStyle({fsUnderline});
    Label4->SetCursor(crHandPoint);
    Label4->OnClick = [this](TObject *sender) { Label4Click(sender); };

    PbButton1 = new TPbButton(this);
    PbButton1->SetName(QStringLiteral("PbButton1"));
    PbButton1->SetParent(this);
    PbButton1->SetBounds(32, 115, 81, 22);
    PbButton1->SetCaption(QStringLiteral("OK"));
    PbButton1->SetModalResult(mrOk);
    PbButton1->SetDefault(true);

    OnShow = [this](TObject *sender) { FormShow(sender); };
}

TFAbout::~TFAbout()
{
    // Only the instance the global handle refers to resets it; destroying another TFAbout leaves
    // the handle alone.
    if (FAbout == this)
        FAbout = nullptr;
}

void TFAbout::FormShow(TObject *)
{
    // Start from the default look, because an earlier show of the same form may have left the OEM
    // look behind.
    I_Tolvek->SetVisible(false);
    Image2->SetVisible(true);
    Label4->SetVisible(true);

    // With no matching edition the captions keep what they had: empty on a first show, otherwise
    // the previous values.
    if (const TEdition *edition = Find_Edition(Converter_Type)) {
        Label2->SetCaption(QString::fromUtf16(edition->SW_Desc));
        Label9->SetCaption(QString::fromUtf16(edition->SW_Code));
        Label10->SetCaption(QString::fromUtf16(edition->Version));
        Label12->SetCaption(QString::fromUtf16(edition->Manual_Code));
        if (!edition->Product_Link) {
            // The OEM edition shows its own brand, without the maker's logo and link.
            I_Tolvek->SetVisible(true);
            Image2->SetVisible(false);
            Label4->SetVisible(false);
        }
    }

    // Same size as given to Style_Dialog in the constructor; change both together.
    SetClientWidth(406);
    SetClientHeight(148);
}

void TFAbout::Label4Click(TObject *)
{
    // I_Tolvek stays clickable when Label4 is hidden, so a click can come from an edition without
    // a link; an empty address opens nothing.
    const QString page = Product_Page_Url(Converter_Type);
    if (!page.isEmpty())
        UrlOpener().Open(QUrl(page));
}
