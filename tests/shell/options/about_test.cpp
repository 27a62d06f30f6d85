// The about box: the edition texts per model, the OEM variant without the
// maker's logo and link, and the product page behind the link.

#include "options_fixture.h"

#include "app/texts/language_file.h"
#include "controls/button/pbbutton.h"
#include "shell/about_form.h"

#include <QUrlQuery>
#include <memory>

// Keeps one about box for a whole test, so that a showing has to undo what the previous model left
// behind.
class AboutTest : public OptionsTest
{
protected:
    // The model is set before the box is made or shown, since the texts follow it. With no script
    // the modal showing returns at once, and the labels can then be read.
    void Show_For(int type)
    {
        Converter_Type = type;
        if (!About)
            About.reset(CreateNewForm<TFAbout>(nullptr));
        Modal.Script = nullptr;
        About->ShowModal();
    }
    std::unique_ptr<TFAbout> About;
};

TEST_F(AboutTest, ShowsTheEditionOfTheBuild)
{
    struct TCase
    {
        int Type;
        const char *Desc, *Code, *Version, *Manual;
    };
    const TCase cases[] = {
        {0, "BACnet / Modbus Master - Converter", "PX52214", "1.805", "LQ52214"},
        {6, "BACnet / PROFIBUS Slave - Converter", "PX52218", "1.203", "LQ52218"},
        {12, "BACnet / EtherNet/IP - Converter", "PX52224", "1.004", "LQ52224"},
        {2016, "Gateway BACnet IP/MS TP server - KNX TP", "NR-OL-TQ4-XC", "1.012", "LQNROLTQ4"},
        {20, "M-Bus / BACnet - Converter", "PXKRV001", "2.001", "LQKRV001"},
        {1002, "PROFINET / M-Bus Master - Converter", "PX52231", "1.001", "LQ52231"},
        {21, "M-Bus Wireless / BACnet slave - Converter", "PX52211", "1.005", "LQ52211"},
    };
    // The OEM type 2016 stands between ordinary models on purpose: its picture must appear and
    // then go away again for type 20, and the logo and link must come back.
    for (const TCase &c : cases) {
        Show_For(c.Type);
        EXPECT_EQ(About->Label2->Caption(), QString::fromLatin1(c.Desc)) << c.Type;
        EXPECT_EQ(About->Label9->Caption(), QString::fromLatin1(c.Code)) << c.Type;
        EXPECT_EQ(About->Label10->Caption(), QString::fromLatin1(c.Version)) << c.Type;
        EXPECT_EQ(About->Label12->Caption(), QString::fromLatin1(c.Manual)) << c.Type;
        const bool oem = c.Type == 2016;
        EXPECT_EQ(About->I_Tolvek->Visible(), oem) << c.Type;
        EXPECT_EQ(About->Image2->Visible(), !oem) << c.Type;
        EXPECT_EQ(About->Label4->Visible(), !oem) << c.Type;
    }
    EXPECT_EQ(About->Caption(), QStringLiteral("About..."));
    EXPECT_EQ(About->Label1->Caption(), QStringLiteral("Software Loomwright "));
    EXPECT_EQ(About->Label6->Caption(), QStringLiteral("Software Code : "));
    EXPECT_EQ(About->Label3->Caption(), QStringLiteral("Version :"));
    EXPECT_EQ(About->Label8->Caption(), QStringLiteral("Document Code :"));
    EXPECT_EQ(About->ClientWidth(), 406);
    EXPECT_EQ(About->ClientHeight(), 148);
}

// Type 5 is the model without a row. The texts expected below are those that type 9 put there in
// the showing before.
TEST_F(AboutTest, AModelWithoutARowKeepsTheTextsItHad)
{
    Show_For(9);
    Show_For(5);
    EXPECT_EQ(About->Label2->Caption(), QStringLiteral("BACnet / PROFINET - Converter"));
    EXPECT_EQ(About->Label9->Caption(), QStringLiteral("PX52221"));
    EXPECT_TRUE(About->Image2->Visible());
    EXPECT_FALSE(About->I_Tolvek->Visible());
}

TEST_F(AboutTest, TheLinkAndTheLogoOpenTheProductPageTheOemPictureNothing)
{
    // The fixture points the maker's server at a loopback address. Empty values bring back the
    // built-in host, which the addresses and the label are compared with.
    Set_Maker_Web_Server(QString(), 0);
    Show_For(3);
    Click(About->Label4);
    About->Image2->OnClick(About->Image2);
    ASSERT_EQ(Urls.Urls.size(), 2u);
    for (const QUrl &url : Urls.Urls) {
        EXPECT_EQ(url.host(), QString::fromLatin1(kMakerWebHost));
        EXPECT_EQ(url.path(), QStringLiteral("/HOME/default.asp"));
        // The whole query is compared, so a further parameter would fail as well as a wrong
        // product code.
        EXPECT_EQ(QUrlQuery(url).queryItems(), (QList<QPair<QString, QString>>{{"frompg", "PX52216"}}));
    }
    EXPECT_EQ(About->Label4->Caption(), QString::fromLatin1(kMakerWebHost));

    Urls.Urls.clear();
    Show_For(2016);
    // The handlers are called directly because the link label is hidden for this edition and a
    // user could not click it. Even so, neither may open an address.
    About->I_Tolvek->OnClick(About->I_Tolvek);
    About->Label4->OnClick(About->Label4);
    EXPECT_TRUE(Urls.Urls.empty());
}

TEST_F(AboutTest, OkClosesAndTheTextsStayEnglish)
{
    Write_Language(QStringLiteral("Italiano.lng"), {QStringLiteral("STR50 = Conferma"), QStringLiteral("STR12 = Info")});
    Language_Name = QStringLiteral("Italiano");
    Load_Language();
    Converter_Type = 0;
    About.reset(CreateNewForm<TFAbout>(nullptr));
    // The box is modal, so OK has to be pressed from inside the showing. The result mrOk then
    // comes from the button.
    Modal.Script = [this](QWidget *) { Click(About->PbButton1); };
    EXPECT_EQ(About->ShowModal(), mrOk);
    // The Italian texts were loaded before the box was made, and Set_Lang is called once more
    // here. Neither may bring in "Conferma" from STR50.
    About->Set_Lang();
    EXPECT_EQ(About->PbButton1->Caption(), QStringLiteral("OK"));
    EXPECT_EQ(About->Caption(), QStringLiteral("About..."));
}
