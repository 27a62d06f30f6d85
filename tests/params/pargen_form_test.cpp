// The Set Communication window driven through its controls, with scripted
// message boxes and a scripted modal loop; the files it writes are checked.

#include "params_fixture.h"

#include "controls/button/pbbutton.h"
#include "app/converter_types.h"
#include "app/project/pargen_fields.h"
#include "params/pargen_form.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/application.h"
#include "support/fake_services.h"
#include "support/golden.h"
#include "support/write_fault.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <functional>

namespace {

// Plays a user at the Set Communication window: it creates the dialog for a converter type, opens
// it through a scripted modal loop, clicks and types, then checks the message boxes raised and the
// ParGen.xml left on disk. A test puts its input files in the temporary folder, calls Create, and
// hands Show a script that runs while the window is open. The window, the converter type and the
// file paths are globals, so the fixture points the paths into the folder and puts them back
// afterwards. Tests that need a second window call Application->Reset before the next Create.
class ParGenFormTest : public ParamsTest
{
protected:
    // The four globals are saved before they are overwritten, and the new paths all lie in the
    // test's own folder. ParGen_File is Path(), the same file Element and the existence checks
    // look at, so what the window saves is what the tests read.
    void SetUp() override
    {
        ParamsTest::SetUp();
        // The order here is the index order TearDown restores by; a global added to this list
        // needs its line there and a larger array.
        FSaved = {ParGen_File, MBus_Custom_RV_File, Template_Folder, SW_Code};
        ParGen_File = Path();
        MBus_Custom_RV_File = Folder.FilePath(QStringLiteral("M_Bus_Custom_RV.xml"));
        Template_Folder = Folder.FilePath(QStringLiteral("TEMPLATE"));
        SW_Code = QStringLiteral("LW-0001");
    }
    void TearDown() override
    {
        // Reset runs while the globals still name the test's files, so nothing it does to the
        // window can reach the restored paths. The scripted modal loop and message boxes are
        // fixture members and outlive TearDown, so they are still in place here too.
        Application->Reset();
        ParGen_File = FSaved[0];
        MBus_Custom_RV_File = FSaved[1];
        Template_Folder = FSaved[2];
        SW_Code = FSaved[3];
        ParamsTest::TearDown();
    }

    // The dialog as the program creates it at start-up, for a converter type.
    TFParGen *Create(int type)
    {
        // The type has to be set before the window is created, because the boxes, lists and layout
        // depend on it. Create does not read ParGen.xml for the test; loading happens on each
        // showing, so a file may be written between two Show calls.
        Converter_Type = type;
        FParGen.Create();
        return FParGen;
    }

    // Shows the dialog modally; `script` runs while it is open (the main window's view).
    TModalResult Show(const std::function<void()> &script = {})
    {
        // The script is queued first and taken up by the ShowModal below. Activating the window
        // gives it the keyboard focus that Type relies on through focusWidget. A script may end
        // with the result still mrNone, as after a refused OK, and Show returns all the same. An
        // empty script just opens the window.
        Modal.Scripts.push_back([script](QWidget *window) {
            QApplication::setActiveWindow(window);
            if (script)
                script();
        });
        return FParGen->ShowModal();
    }

    // ---- the user's hands
    template <class T>
    static T *Get(const char *name)
    {
        // The cast gives null both for an unknown name and for a control of another class, and the
        // failure then prints the name asked for. EXPECT is used because ASSERT cannot stand in a
        // function that returns a value.
        T *control = dynamic_cast<T *>(FParGen->Find_Control(QLatin1String(name)));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    static TEdit *Edit(const char *name) { return Get<TEdit>(name); }
    static TCheckBox *Check(const char *name) { return Get<TCheckBox>(name); }
    static TComboBox *Combo(const char *name) { return Get<TComboBox>(name); }

    // Sends a press and a release to the control's widget, since a button acts on the pair.
    // sendEvent delivers at once, so the handler has finished when Click returns and the next line
    // of a script can check its effect.
    static void Click(TControl *control)
    {
        QWidget *w = control->Handle();
        const QPointF at(3, 3);
        QMouseEvent down(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(w, &down);
        // The release carries NoButton as the buttons still held, because Qt reports the state
        // after the event; the press above reports the left button as down.
        QMouseEvent up(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(w, &up);
    }
    // A choice from the drop-down list, as the user makes it.
    static void Choose(const char *combo, int index)
    {
        // Setting the index from code does not make Qt emit activated, which it keeps for choices
        // made by the user. The signal is therefore emitted by hand, so that handlers bound to a
        // user's choice run as well.
        QComboBox *w = Combo(combo)->Widget();
        w->setCurrentIndex(index);
        emit w->activated(index);
    }
    // Characters typed into the control that has the focus.
    static void Type(const QString &text)
    {
        for (QChar c : text) {
            // The focus is looked up again for each character because a typed dot can move it to
            // the next octet: in "192.168" the 1 after the dot must land in the second edit.
            // ASSERT needs this function to return void.
            QWidget *w = QApplication::focusWidget();
            ASSERT_NE(w, nullptr);
            // The character code doubles as the Qt key code. That holds for the digits and the
            // dot, which are what the tests type; Qt's codes for letters are those of the
            // capitals.
            QKeyEvent down(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(w, &down);
            QKeyEvent up(QEvent::KeyRelease, c.unicode(), Qt::NoModifier, QString(c));
            // The release goes to whichever widget has the focus after the press, as on a real
            // keyboard. After a dot this can be the next octet, which then sees a release without
            // a press.
            QCoreApplication::sendEvent(QApplication::focusWidget(), &up);
        }
    }

    // The group boxes the window shows, top to bottom.
    static QStringList Shown_Boxes()
    {
        std::vector<TGroupBox *> shown;
        for (const TParGen_Box_Info &info : ParGen_Boxes())
            if (FParGen->Box(info.Box)->Visible())
                shown.push_back(FParGen->Box(info.Box));
        // The box table need not be in screen order, so the visible boxes are sorted by their top
        // edge. The tests compare the result as a list, which makes the stacking order part of
        // what they check.
        std::sort(shown.begin(), shown.end(), [](TGroupBox *a, TGroupBox *b) { return a->Top() < b->Top(); });
        QStringList names;
        for (TGroupBox *box : shown)
            names << box->Name();
        return names;
    }
    // Gives the top edge and the top plus the height, so the gap between two boxes is the second
    // one's first number minus the first one's second: 128 and 134 leave 6.
    static std::pair<int, int> Span(TParGen_Box box)
    {
        const TGroupBox *gb = FParGen->Box(box);
        return {gb->Top(), gb->Top() + gb->Height()};
    }

    // Reads the saved file afresh on each call and returns the text of the first element with that
    // name.
    QString Element(const QString &name) const
    {
        for (const auto &[element, text] : Elements_Of(Path()))
            if (element == name)
                return text;
        // A marker of its own keeps an absent element apart from one that is present with empty
        // text.
        return QStringLiteral("<missing>");
    }

    // Stands in for the modal loop: each Show queues one script for the ShowModal that follows.
    TScopedModalRunner Modal;
    // Records the message boxes in Calls and answers them from Answers in order. Calls grows over
    // the whole test, so tests that count boxes per round clear it in between.
    TScopedMessageBoxes Boxes;

private:
    // Holds ParGen_File, MBus_Custom_RV_File, Template_Folder and SW_Code, in that order.
    std::array<QString, 4> FSaved;
};

// ---- defaults, round trip, damaged file -----------------------------------------------

TEST_F(ParGenFormTest, Type0WithoutFileOpensWithDefaultsAndOkWritesThem)
{
    // No ParGen.xml is written first, so the values shown are the defaults for type 0.
    Create(0);
    const TModalResult result = Show([&] {
        EXPECT_EQ(Edit("E_IP4")->Text(), QStringLiteral("5"));
        EXPECT_EQ(Edit("E_PORT")->Text(), QStringLiteral("47808"));
        EXPECT_EQ(Combo("CB_BACnet_Ser_Baud")->Text(), QStringLiteral("57600"));
        EXPECT_EQ(Combo("CB_Baud_Modbus_Master")->Text(), QStringLiteral("115200"));
        EXPECT_EQ(FParGen->L_SW_Code->Caption(), QStringLiteral("LW-0001"));
        EXPECT_FALSE(FParGen->Is_Change());

        // The stack of the BACnet/IP layout.
        EXPECT_EQ(Shown_Boxes(), (QStringList{"GB_BACnet_Type", "GB_BACnet", "GB_Modbus_Master"}));
        // The numbers follow from the stacking: boxes stand 6 apart, OK is 13 below the last box
        // and the client area ends 41 below the top of OK. Here 128 + 6 = 134, 547 + 6 = 553, 848
        // + 13 = 861 and 861 + 41 = 902. A row added to one box shifts all the numbers after it.
        EXPECT_EQ(Span(TParGen_Box::BACnet_Type), std::pair(70, 128));
        EXPECT_EQ(Span(TParGen_Box::BACnet), std::pair(134, 547));
        EXPECT_EQ(Span(TParGen_Box::Modbus_Master), std::pair(553, 848));
        EXPECT_EQ(FParGen->Btn_OK->Top(), 861);
        EXPECT_EQ(FParGen->Btn_Cancel->Left(), 192);
        EXPECT_EQ(FParGen->ClientWidth(), 312);
        EXPECT_EQ(FParGen->ClientHeight(), 902);
        Click(FParGen->Btn_OK);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_TRUE(Boxes.Calls.empty());
    // The golden file is the one the test of TParGen_Values compares with, so saving through the
    // window and saving the value class directly must give the same bytes.
    EXPECT_TRUE(BytesMatchGoldenFile(Golden("pargen_type0_defaults.xml"), Folder.ReadFile(QStringLiteral("ParGen.xml"))));
}

// Files of a type-0 project with a value other than the default in every
// element; OK without a change writes the same element texts back.
TEST_F(ParGenFormTest, FullFileRoundTripsThroughTheWindow)
{
    // The description limit is left out of this block because its place depends on the BACnet
    // type; each case below adds it where the file would have it.
    const QString common =
        "<BACnet_IP1>10</BACnet_IP1><BACnet_IP2>1</BACnet_IP2><BACnet_IP3>2</BACnet_IP3><BACnet_IP4>3</BACnet_IP4>"
        "<BACnet_SM1>255</BACnet_SM1><BACnet_SM2>255</BACnet_SM2><BACnet_SM3>0</BACnet_SM3><BACnet_SM4>0</BACnet_SM4>"
        "<BACnet_GAT1>10</BACnet_GAT1><BACnet_GAT2>1</BACnet_GAT2><BACnet_GAT3>2</BACnet_GAT3>"
        "<BACnet_GAT4>254</BACnet_GAT4><BACnet_EN_GAT>1</BACnet_EN_GAT><BACnet_PORT>47809</BACnet_PORT>"
        "<BACnet_NAME_STA></BACnet_NAME_STA><BACnet_DEV_IDE>4000</BACnet_DEV_IDE>";
    const QString mstp =
        "<BACnet_Ser_Baudrate>5</BACnet_Ser_Baudrate><BACnet_Ser_Parity>2</BACnet_Ser_Parity>"
        "<BACnet_Ser_ID>17</BACnet_Ser_ID><BACnet_Ser_NAME_STA>Mstp2</BACnet_Ser_NAME_STA>"
        "<BACnet_Ser_Max_Master>64</BACnet_Ser_Max_Master><BACnet_Ser_Max_Info_Frames>20</BACnet_Ser_Max_Info_Frames>"
        "<BACnet_Ser_DEV_IDE>77</BACnet_Ser_DEV_IDE><BACnet_Ser_Network>7</BACnet_Ser_Network>";
    // Item 1 of the stop bits means two stop bits, which OK accepts only with parity None, hence
    // parity item 0. The value class on its own does not run that check, so its test can pair the
    // same stop bits with parity 1.
    const QString modbus =
        "<ModbusM_SERIAL>1</ModbusM_SERIAL><ModbusM_BAUDRATE>3</ModbusM_BAUDRATE><ModbusM_PARITY>0</ModbusM_PARITY>"
        "<ModbusM_STOPBITS>1</ModbusM_STOPBITS><ModbusM_TIMEOUT>2500</ModbusM_TIMEOUT><ModbusM_CYCLIC>50</ModbusM_CYCLIC>"
        "<ModbusM_Slaves_Present>1</ModbusM_Slaves_Present>"
        "<ModbusM_Slaves_Present_Array_Position>1000</ModbusM_Slaves_Present_Array_Position>";
    struct TCase { const char *Name; QString Prefix; QString Body; QStringList Boxes; };
    // The element lists are compared in order, so the position of BACnet_Desc_Chars_Limit matters.
    // With BACnet/IP it follows the device identifier; with MS/TP it closes the serial group,
    // after BACnet_Ser_Network. The third case also carries zeros for the limit and BBMD, so
    // cleared boxes are round-tripped too.
    const TCase cases[] = {
        {"BACnet/IP", QString(),
         common + "<BACnet_Desc_Chars_Limit>1</BACnet_Desc_Chars_Limit><BACnet_EN_BBMD>1</BACnet_EN_BBMD>"
                  "<BACnet_EN_FDR>1</BACnet_EN_FDR><BACnet_Type>0</BACnet_Type>" + mstp + modbus,
         {"GB_BACnet_Type", "GB_BACnet", "GB_Modbus_Master"}},
        {"BACnet MS/TP", QString(),
         common + "<BACnet_EN_BBMD>1</BACnet_EN_BBMD><BACnet_EN_FDR>1</BACnet_EN_FDR><BACnet_Type>1</BACnet_Type>" +
             mstp + "<BACnet_Desc_Chars_Limit>1</BACnet_Desc_Chars_Limit>" + modbus,
         {"GB_BACnet_Type", "GB_BACnet_Serial", "GB_BACnet", "GB_Modbus_Master"}},
        // A file saved by another tool with a declaration and a comment in front.
        {"declaration first", QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- edited -->\n"),
         common + "<BACnet_Desc_Chars_Limit>0</BACnet_Desc_Chars_Limit><BACnet_EN_BBMD>0</BACnet_EN_BBMD>"
                  "<BACnet_EN_FDR>1</BACnet_EN_FDR><BACnet_Type>0</BACnet_Type>" + mstp + modbus,
         {"GB_BACnet_Type", "GB_BACnet", "GB_Modbus_Master"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // OK overwrites ParGen.xml, so a reference copy is kept as in.xml. It has neither the
        // prefix nor the version comment, because the comparison is about elements.
        const QString in = Folder.WriteText(QStringLiteral("in.xml"),
                                            QStringLiteral("<Par_Gen>") + c.Body + QStringLiteral("</Par_Gen>"));
        Folder.WriteText(QStringLiteral("ParGen.xml"), c.Prefix + QStringLiteral("<Par_Gen>") + c.Body +
                                                           QStringLiteral("</Par_Gen><!--SW_VERSION = 1.805-->"));
        Create(0);
        const TModalResult result = Show([&] {
            EXPECT_EQ(Shown_Boxes(), c.Boxes);
            // Loading sets the controls through their events; that is no change of the user's.
            EXPECT_FALSE(FParGen->Is_Change());
            Click(FParGen->Btn_OK);
        });
        EXPECT_EQ(result, mrOk);
        EXPECT_TRUE(Boxes.Calls.empty());
        EXPECT_EQ(Elements_Of(Path()), Elements_Of(in));
        Application->Reset();
    }
}

TEST_F(ParGenFormTest, DamagedFileIsReportedAndLeftAlone)
{
    // The text breaks off inside BACnet_IP2 after one complete value, so a loader that kept what
    // it had read so far would show here as well.
    const QByteArray damaged = "<Par_Gen><BACnet_IP1>10</BACnet_IP1><BACnet_IP2>";
    Folder.WriteFile(QStringLiteral("ParGen.xml"), damaged);
    Create(0);
    bool okClicked = false;
    const TModalResult result = Show([&] {
        // The window is on its way out; even a click on OK must not save.
        if (FParGen->ModalResult() == mrNone) {
            okClicked = true;
            Click(FParGen->Btn_OK);
        }
    });
    // The load error must already have set a modal result before the script starts. Had it not,
    // the click on OK would have run and this flag would name the cause, apart from the checks on
    // the file.
    EXPECT_FALSE(okClicked);
    EXPECT_EQ(result, mrCancel);
    ASSERT_EQ(Boxes.Calls.size(), 1u);
    EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Error);
    EXPECT_TRUE(Boxes.Calls[0].Text.contains(QStringLiteral("ParGen.xml"))) << Boxes.Calls[0].Text.toStdString();
    EXPECT_EQ(Folder.ReadFile(QStringLiteral("ParGen.xml")), damaged);
}

// A file holding none of the values (another file under the name, or one
// emptied by damage) is refused as a damaged one is, and left as it is.
TEST_F(ParGenFormTest, FileOfNoneOfItsValuesIsReportedAndLeftAlone)
{
    // Both texts are well-formed XML, so the parser has nothing to report: the first has the right
    // root but no values, the second a root of another kind. The refusal has to come from finding
    // no known element.
    for (const QByteArray &other : {QByteArray("<Par_Gen/>"), QByteArray("<BACnet_to_Modbus><BACnet_in_Read/></BACnet_to_Modbus>")}) {
        SCOPED_TRACE(other.toStdString());
        Folder.WriteFile(QStringLiteral("ParGen.xml"), other);
        Create(0);
        EXPECT_EQ(Show([&] {
                      if (FParGen->ModalResult() == mrNone)
                          Click(FParGen->Btn_OK);
                  }),
                  mrCancel);
        ASSERT_EQ(Boxes.Calls.size(), 1u);
        EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Error);
        // Just the start of the message is compared, because what follows names the root element
        // and differs between the two inputs.
        EXPECT_TRUE(Boxes.Calls[0].Text.startsWith(
            QStringLiteral("ParGen.xml: the file holds none of the communication parameters (root element")))
            << Boxes.Calls[0].Text.toStdString();
        EXPECT_EQ(Folder.ReadFile(QStringLiteral("ParGen.xml")), other);
        // Without this the second round would count the first round's box and fail the size check.
        Boxes.Calls.clear();
        Application->Reset();
    }
}

// A value its list does not hold is shown as another item, and the user is
// told which element and what the dialog shows, before anything is saved.
TEST_F(ParGenFormTest, ValueOutsideItsListIsReportedWithWhatTheDialogShows)
{
    // Two elements, one of them valid: 99 lies outside the 8 items and is reported, while parity 2
    // is in its list and must stay silent. That is why exactly one box is expected.
    Folder.WriteFile(QStringLiteral("ParGen.xml"),
                     "<Par_Gen><ModbusM_BAUDRATE>99</ModbusM_BAUDRATE><ModbusM_PARITY>2</ModbusM_PARITY></Par_Gen>");
    Create(0);
    Show([&] {
        EXPECT_EQ(Combo("CB_Baud_Modbus_Master")->Text(), QStringLiteral("115200"));
        // Setting the result directly ends the showing without a click, so neither the checks on
        // OK nor the question on Cancel can add a box to the count.
        FParGen->SetModalResult(mrCancel);
    });
    ASSERT_EQ(Boxes.Calls.size(), 1u);
    EXPECT_EQ(Boxes.Calls[0].Text, QStringLiteral("ParGen.xml, ModbusM_BAUDRATE: \"99\" is no item of the list (8 "
                                                  "items); it is shown as \"115200\""));
}

// Hand-edited SNMPv3 choices with blanks around them or in another case are
// the items they name, without a word; a text that names no item is
// reported with what the dialog shows instead.
TEST_F(ParGenFormTest, SnmpChoicesNamedInAnyCaseShowTheirItemsWithoutAWord)
{
    Folder.WriteFile(QStringLiteral("ParGen.xml"),
                     "<Par_Gen><SNMP_VER3_SECURITY_LEVEL> auth priv </SNMP_VER3_SECURITY_LEVEL>"
                     "<SNMP_VER3_AUTHORITY_MODE>sha </SNMP_VER3_AUTHORITY_MODE>"
                     "<SNMP_VER3_PRIVACY_MODE> Des</SNMP_VER3_PRIVACY_MODE></Par_Gen>");
    Create(converter::SNMP_Agent);
    Show([&] {
        EXPECT_EQ(Combo("CB_PROFI_SNMP_Secure_Lev")->Text(), QStringLiteral("Auth Priv"));
        EXPECT_EQ(Combo("CB_PROFI_SNMP_Auth_Mode")->Text(), QStringLiteral("SHA"));
        EXPECT_EQ(Combo("CB_PROFI_SNMP_Priv_Mode")->Text(), QStringLiteral("DES"));
        FParGen->SetModalResult(mrCancel);
    });
    // The text after << is evaluated only if the check fails, so Calls[0] is not touched when the
    // list is empty.
    EXPECT_TRUE(Boxes.Calls.empty()) << Boxes.Calls[0].Text.toStdString();

    // Blanks at the ends and letter case are forgiven, but a hyphen in place of the blank is not:
    // "Auth-Priv" matches no item and falls back to the first one. The same window is shown again,
    // which works because each showing reads the file.
    Folder.WriteFile(QStringLiteral("ParGen.xml"),
                     "<Par_Gen><SNMP_VER3_SECURITY_LEVEL>Auth-Priv</SNMP_VER3_SECURITY_LEVEL></Par_Gen>");
    Show([&] {
        EXPECT_EQ(Combo("CB_PROFI_SNMP_Secure_Lev")->Text(), QStringLiteral("NoAuth NoPriv"));
        FParGen->SetModalResult(mrCancel);
    });
    ASSERT_EQ(Boxes.Calls.size(), 1u);
    EXPECT_EQ(Boxes.Calls[0].Text, QStringLiteral("ParGen.xml, SNMP_VER3_SECURITY_LEVEL: \"Auth-Priv\" is no item of "
                                                  "the list (3 items); it is shown as \"NoAuth NoPriv\""));
}

// ---- the checks on OK ---------------------------------------------------------------

TEST_F(ParGenFormTest, EachCheckRefusesThroughTheWindowAndWritesNothing)
{
    // Enter makes the faulty input while the window is open, and Message is the whole text
    // expected in the one error box.
    struct TCase
    {
        int Type;
        std::function<void()> Enter;
        QString Message;
    };
    // Numbers mostly sit one step past their limit, for example 256 for an octet, 4194304 for a
    // device identifier up to 4194303, 1423 for a position up to 1422 and 23 for a channel count
    // from 24. A change of a limit by one therefore shows here. Ports are different: 10001 and
    // 47808 lie inside the range but are excluded by value.
    const TCase cases[] = {
        {0, [] { Edit("E_IP1")->SetText(QStringLiteral("256")); },
         QStringLiteral("Error BACnet!! IP Address 1 must be between 0 and 255")},
        {0, [] { Edit("E_SM3")->SetText(QString()); },
         QStringLiteral("Error BACnet!! SUBNET Mask 3 must be between 0 and 255")},
        {0,
         [] {
             Check("CB_EN_GAT")->SetChecked(true);
             Edit("E_GAT4")->SetText(QStringLiteral("300"));
         },
         QStringLiteral("Error BACnet!! GATEWAY IP 4 must be between 0 and 255")},
        {0, [] { Edit("E_PORT")->SetText(QStringLiteral("10001")); },
         QStringLiteral("Error BACnet!! PORT must be between 0 and 65535, and different from 10000 and 10001")},
        {0, [] { Edit("E_BACnet_Dev_Ide")->SetText(QStringLiteral("4194304")); },
         QStringLiteral("Error BACnet!! Device Identifier must be between 0 and 4194303")},
        {0,
         [] {
             // MS/TP is chosen first so that the serial box is on the window; a bad value in a
             // field the edition does not show would not be refused by this check.
             Choose("CB_BACnet_Type", 1);
             Edit("E_BACnet_Ser_MaxMaster")->SetText(QStringLiteral("0"));
         },
         QStringLiteral("Error BACnet!! Max Master must be between 1 and 127")},
        {0,
         [] {
             // Each choice is valid alone and the lists accept the pair; the combination is judged
             // only when OK is clicked.
             Choose("CB_StopBits_Modbus_Master", 1);
             Choose("CB_Par_Modbus_Master", 2);
         },
         QStringLiteral("Error Modbus Master!! Two Stop Bits can be selected only with None Parity")},
        {0,
         [] {
             // The array position belongs to the slaves-present option, so the option is ticked
             // before the position is set.
             Check("CB_Modbus_Master_Slaves_Present")->SetChecked(true);
             Edit("E_Modbus_Master_Array_Pos")->SetText(QStringLiteral("1423"));
         },
         QStringLiteral("Error Modbus Master!! Slave Present Array Position must be between 0 and 1422")},
        {1,
         [] {
             // This edition's list also holds rates below the allowed range: item 2 is 4800 and
             // item 3 is 9600, so item 2 is the nearest one refused.
             Choose("CB_BACnet_Type", 1);
             Choose("CB_BACnet_Ser_Baud", 2);   // 4800 in this edition's list
         },
         QStringLiteral("Error BACnet!! Baudrate must be between 9600 and 115200")},
        {9, [] { Edit("E_BACnet_Name_Station")->SetText(QStringLiteral("dev_1")); },
         QStringLiteral("Error BACnet!! BACnet Device Name is not correct (allowed characters are \"a\"..\"z\" and "
                        "\"0\"..\"9\")")},
        {3, [] { Edit("E_TO_Modbus_TCP_Master")->SetText(QStringLiteral("100001")); },
         QStringLiteral("Error Modbus TCP Master!! TimeOut must be between 0 and 100000ms")},
        {1003, [] { Edit("E_Port_Modbus_TCP_Slave")->SetText(QStringLiteral("47808")); },
         QStringLiteral("Error Modbus TCP Slave!! Port must be between 0 and 65535, and different from 10000 and 47808")},
        {1001,
         [] {
             Choose("CB_Baud_Mbus", 5);   // 9600
             Check("CB_MBus_IdleTime")->SetChecked(true);
             Edit("E_MBus_IdleTime")->SetText(QStringLiteral("3"));
         },
         QStringLiteral("Error M-Bus!! Idle Time must be between 3 and 2000 ms")},
        {1001,
         [] {
             // The lower limit for the wait depends on the chosen baud rate. At 2400 the smallest
             // wait is 188 ms, and 187 is one below it.
             Choose("CB_Baud_Mbus", 3);   // 2400
             Check("CB_MBus_WaitAnswer")->SetChecked(true);
             Edit("E_MBus_WaitAnswer")->SetText(QStringLiteral("187"));
         },
         QStringLiteral("Error M-Bus!! Wait Answer must be between 188 and 2000 ms")},
        {12, [] { Edit("E_B_OUT_EtherNetIP")->SetText(QStringLiteral("501")); },
         QStringLiteral("Error EtherNet/IP!! Number Byte Output must be between 0 and 500")},
        {16, [] { Edit("E_ID_DEV_KNX")->SetText(QStringLiteral("16.1.1")); },
         QStringLiteral("Error KNX!! ID Device must be a valid KNX Individual Address (Ex. 15.15.255)")},
        {18, [] { Edit("E_DMX_Num_Channel")->SetText(QStringLiteral("23")); },
         QStringLiteral("Error DMX!! Channel Number must be between 24 and 512")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Message.toStdString() + " (type " + std::to_string(c.Type) + ")");
        Boxes.Calls.clear();
        Create(c.Type);
        bool stayed = false;
        Show([&] {
            c.Enter();
            Click(FParGen->Btn_OK);
            // Read while the window is still open, since a refused OK is recognised by the result
            // staying mrNone. Show ends after the script either way, so its return value would not
            // tell as much.
            stayed = FParGen->ModalResult() == mrNone;
        });
        ASSERT_EQ(Boxes.Calls.size(), 1u);
        EXPECT_EQ(Boxes.Calls[0].Text, c.Message);
        EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Error);
        EXPECT_EQ(Boxes.Calls[0].Buttons, TMsgButtons::OK);
        EXPECT_TRUE(stayed);
        // The folder starts each case without a ParGen.xml, so a file here could only come from
        // the refused OK.
        EXPECT_FALSE(QFileInfo::exists(Path()));
        Application->Reset();
    }
}

TEST_F(ParGenFormTest, RefusedOkKeepsTheValuesAndACorrectionSaves)
{
    Create(0);
    const TModalResult result = Show([&] {
        // 10000 is within 0 to 65535 but is one of the two ports BACnet may not use. The refusal
        // must leave the typed text in place so the user can correct it.
        Edit("E_PORT")->SetText(QStringLiteral("10000"));
        Click(FParGen->Btn_OK);
        EXPECT_EQ(FParGen->ModalResult(), mrNone);
        EXPECT_EQ(Edit("E_PORT")->Text(), QStringLiteral("10000"));
        Edit("E_PORT")->SetText(QStringLiteral("47809"));
        Click(FParGen->Btn_OK);
    });
    EXPECT_EQ(result, mrOk);
    // One box in total: the refusal raised it and the corrected save added none.
    EXPECT_EQ(Boxes.Calls.size(), 1u);
    EXPECT_EQ(Element(QStringLiteral("BACnet_PORT")), QStringLiteral("47809"));
}

// A save whose write fails (a full disk) keeps the project's ParGen.xml byte
// for byte, says why in the error box and leaves the window open with the
// change; OK once the disk has room again saves it.
TEST_F(ParGenFormTest, AFailingWriteKeepsTheOldFileAndSaysWhy)
{
    Create(0);
    // A first clean OK writes the defaults, so there is an existing file whose bytes the failing
    // save could spoil.
    ASSERT_EQ(Show([&] { Click(FParGen->Btn_OK); }), mrOk);
    const QByteArray old = Folder.ReadFile(QStringLiteral("ParGen.xml"));
    ASSERT_FALSE(old.isEmpty());
    const TModalResult result = Show([&] {
        Edit("E_PORT")->SetText(QStringLiteral("47809"));
        // Declared outside the block because the fault object is gone by the time the message is
        // compared with its reason.
        QString reason;
        {
            // Writes into the folder fail for as long as this object lives. The block ends right
            // after the click, so the second OK further down finds the disk working again.
            TWriteFault fault(Folder.Path());
            reason = fault.Reason();
            Click(FParGen->Btn_OK);
        }
        EXPECT_EQ(FParGen->ModalResult(), mrNone);
        EXPECT_EQ(Folder.ReadFile(QStringLiteral("ParGen.xml")), old);
        ASSERT_EQ(Boxes.Calls.size(), 1u);
        EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Error);
        // The box must name both the full path and the system's reason, so that the user knows
        // which file was not saved and why.
        EXPECT_TRUE(Boxes.Calls[0].Text.contains(ParGen_File) && Boxes.Calls[0].Text.contains(reason))
            << Boxes.Calls[0].Text.toStdString();
        EXPECT_EQ(Edit("E_PORT")->Text(), QStringLiteral("47809"));
        Click(FParGen->Btn_OK);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(Element(QStringLiteral("BACnet_PORT")), QStringLiteral("47809"));
}

// Fields the window does not show for the edition hold their loaded values and
// are saved, but do not stop OK.
TEST_F(ParGenFormTest, HiddenFieldsDoNotStopOk)
{
    // Type 1002 shows the PROFINET and M-Bus boxes but no BACnet box, so the user could not
    // correct a BACnet port there. Both values are texts rather than numbers, and they must come
    // back from the save exactly as loaded.
    Folder.WriteText(QStringLiteral("ParGen.xml"),
                     QStringLiteral("<Par_Gen><BACnet_PORT>abc</BACnet_PORT><Meter_NS_Error_Code>x9</Meter_NS_Error_Code>"
                                    "</Par_Gen>"));
    Create(1002);
    const TModalResult result = Show([&] { Click(FParGen->Btn_OK); });
    EXPECT_EQ(result, mrOk);
    EXPECT_TRUE(Boxes.Calls.empty());
    EXPECT_EQ(Element(QStringLiteral("BACnet_PORT")), QStringLiteral("abc"));
    EXPECT_EQ(Element(QStringLiteral("Meter_NS_Error_Code")), QStringLiteral("x9"));
}

// A hidden number that no field of the image can hold stops OK all the same:
// Update Device would refuse it. The file stays as it was.
TEST_F(ParGenFormTest, HiddenNumberNoImageFieldHoldsStopsOk)
{
    // 256 is one more than the 0 to 255 its field holds. Unlike "x9" in the test above it is a
    // number, and that difference decides whether a hidden value stops OK.
    const QString file = QStringLiteral("<Par_Gen><Meter_NS_Error_Code>256</Meter_NS_Error_Code></Par_Gen>");
    Folder.WriteText(QStringLiteral("ParGen.xml"), file);
    Create(1002);
    const TModalResult result = Show([&] {
        Click(FParGen->Btn_OK);
        EXPECT_EQ(FParGen->ModalResult(), mrNone);
        // The refused OK leaves the window without a result; setting one here gives Show something
        // definite to return.
        FParGen->SetModalResult(mrCancel);
    });
    EXPECT_EQ(result, mrCancel);
    ASSERT_EQ(Boxes.Calls.size(), 1u);
    EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Error);
    EXPECT_EQ(Boxes.Calls[0].Text,
              QStringLiteral("Meter_NS_Error_Code = 256 does not fit its field in the configuration image (0 to 255)."));
    EXPECT_EQ(Folder.ReadText(QStringLiteral("ParGen.xml")), file);
}

// ---- Cancel -------------------------------------------------------------------------

TEST_F(ParGenFormTest, CancelAsksOnlyAfterAChange)
{
    Create(0);
    EXPECT_EQ(Show([&] { Click(FParGen->Btn_Cancel); }), mrCancel);
    EXPECT_TRUE(Boxes.Calls.empty());

    // Answers are used up in order: No for the first click on Cancel, Yes for the second.
    Boxes.Answers = {mrNo, mrYes};
    const TModalResult result = Show([&] {
        // Typed and undone: still a change.
        Edit("E_IP4")->SetText(QStringLiteral("6"));
        Edit("E_IP4")->SetText(QStringLiteral("5"));
        Click(FParGen->Btn_Cancel);
        EXPECT_EQ(FParGen->ModalResult(), mrNone);   // No: the window stays
        EXPECT_EQ(Edit("E_IP4")->Text(), QStringLiteral("5"));
        Click(FParGen->Btn_Cancel);
    });
    EXPECT_EQ(result, mrCancel);
    ASSERT_EQ(Boxes.Calls.size(), 2u);
    EXPECT_EQ(Boxes.Calls[0].Text, QStringLiteral("Do you want to exit without saving changes?"));
    EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Question);
    EXPECT_EQ(Boxes.Calls[0].Buttons, TMsgButtons::YesNo);
    // Leaving through Cancel must not create the file, not even after changes were made.
    EXPECT_FALSE(QFileInfo::exists(Path()));

    // A combo choice and a check box count as changes too.
    for (const std::function<void()> &change :
         std::vector<std::function<void()>>{[] { Choose("CB_Par_Modbus_Master", 1); },
                                            [] { Check("CB_BACnet_IP_EN_BBMD")->SetChecked(true); }}) {
        // The same window is shown again for each kind of change. Loading starts a showing with no
        // change noted, so the single question can only come from the change made in that round.
        Boxes.Calls.clear();
        Boxes.Answers = {mrYes};
        Show([&] {
            change();
            Click(FParGen->Btn_Cancel);
        });
        EXPECT_EQ(Boxes.Calls.size(), 1u);
    }
}

TEST_F(ParGenFormTest, EscapeLeavesAsCancelDoesWithItsQuestion)
{
    // As in the program, the main window comes first (Escape never closes it).
    TForm *mainWindow = nullptr;
    Application->CreateForm(mainWindow);
    Create(0);
    // The key is sent to an edit rather than to the window, as it would arrive with the cursor in
    // a field, so the test also covers its way from there to the dialog.
    auto escape = [] {
        Edit("E_IP4")->SetFocus();
        QWidget *target = Edit("E_IP4")->Handle();
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
        QCoreApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
        QCoreApplication::sendEvent(target, &up);
    };
    // Unchanged: Escape closes without a question.
    EXPECT_EQ(Show(escape), mrCancel);
    EXPECT_TRUE(Boxes.Calls.empty());

    // Changed: the question; "No" keeps the window and the typed value, "Yes"
    // closes it. A real modal loop, as the close is decided between events.
    TServiceGuard<IModalRunner> real(&SetModalRunner, nullptr);
    // No must keep the window open for the second Escape, and Yes then lets it close; without the
    // second answer the real loop would have no scripted way to end.
    Boxes.Answers = {mrNo, mrYes};
    bool open_After_No = false;
    QString value_After_No;
    // Both timers are set before ShowModal and fire inside its event loop. A call made directly
    // here would run before the window is open.
    QTimer::singleShot(0, [&] {
        QApplication::setActiveWindow(FParGen->Handle());
        Edit("E_IP4")->SetText(QStringLiteral("6"));
        escape();
    });
    // The delay leaves the loop time to handle the first Escape and its question. The findings go
    // into variables because the window is closed again when the checks run.
    QTimer::singleShot(100, [&] {
        open_After_No = FParGen->Handle()->isVisible() && Boxes.Calls.size() == 1;
        value_After_No = Edit("E_IP4")->Text();
        escape();
    });
    EXPECT_EQ(FParGen->ShowModal(), mrCancel);
    EXPECT_TRUE(open_After_No);
    EXPECT_EQ(value_After_No, QStringLiteral("6"));
    ASSERT_EQ(Boxes.Calls.size(), 2u);
    for (const TMessageBoxCall &call : Boxes.Calls)
        EXPECT_EQ(call.Text, QStringLiteral("Do you want to exit without saving changes?"));
    EXPECT_FALSE(QFileInfo::exists(Path()));
}

// ---- boxes and layout -----------------------------------------------------------------

TEST_F(ParGenFormTest, EachEditionShowsItsBoxes)
{
    // An empty Choice means the edition is checked as it opens, with its default BACnet type.
    struct TCase
    {
        int Type;
        std::function<void()> Choice;
        QStringList Boxes;
    };
    // The same choice has different effects by edition. With MS/TP, type 9 keeps the Ethernet box
    // below the serial one, while types 1 and 12 drop it; item 2 of type 1 adds the second port at
    // the bottom. Type 21 shows the M-Bus box only once a wired line is set as present.
    const TCase cases[] = {
        {1, {}, {"GB_BACnet_Type", "GB_BACnet", "GB_MBus"}},
        {1, [] { Choose("CB_BACnet_Type", 1); }, {"GB_BACnet_Type", "GB_BACnet_Serial", "GB_MBus"}},
        {1, [] { Choose("CB_BACnet_Type", 2); }, {"GB_BACnet_Type", "GB_BACnet_Serial", "GB_MBus", "GB_Eth2"}},
        {9, {}, {"GB_BACnet_Type", "GB_BACnet", "GB_PROFINET"}},
        {9, [] { Choose("CB_BACnet_Type", 1); }, {"GB_BACnet_Type", "GB_BACnet_Serial", "GB_BACnet", "GB_PROFINET"}},
        {12, {}, {"GB_BACnet_Type", "GB_BACnet", "GB_EtherNetIP"}},
        {12, [] { Choose("CB_BACnet_Type", 1); }, {"GB_BACnet_Type", "GB_BACnet_Serial", "GB_EtherNetIP"}},
        {17, {}, {"GB_BACnet_Type", "GB_BACnet", "GB_SNMP"}},
        {1001, {}, {"GB_BACnet", "GB_MBus"}},
        {1002, {}, {"GB_PROFINET", "GB_MBus"}},
        {1003, {}, {"GB_Modbus_TCP_Slave", "GB_MBus"}},
        {21, {}, {"GB_BACnet_Type", "GB_BACnet", "GB_Sel_Dev_Wire_Present", "GB_wMBus"}},
        {21, [] { Choose("CB_SD_Wire_Present_MBus", 1); },
         {"GB_BACnet_Type", "GB_BACnet", "GB_Sel_Dev_Wire_Present", "GB_wMBus", "GB_MBus"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.Type) + " " + c.Boxes.join(',').toStdString());
        Create(c.Type);
        Show([&] {
            // Calling an empty std::function throws, so the editions without a choice skip this.
            if (c.Choice)
                c.Choice();
            EXPECT_EQ(Shown_Boxes(), c.Boxes);
            // The buttons sit 13 below the last box, the client area 41 below them.
            const auto *last = dynamic_cast<const TGroupBox *>(FParGen->Find_Control(c.Boxes.back()));
            ASSERT_NE(last, nullptr);
            // Measured from the box the case names last, so the rule holds whatever the heights of
            // the boxes above it are.
            EXPECT_EQ(FParGen->Btn_OK->Top(), last->Top() + last->Height() + 13);
            EXPECT_EQ(FParGen->ClientHeight(), FParGen->Btn_OK->Top() + 41);
        });
        Application->Reset();
    }
}

// The wireless edition with a wired line grows past a small screen: its
// window stays inside the screen and scrolls down to OK and Cancel.
TEST_F(ParGenFormTest, TheWirelessEditionWithAWiredLineFitsTheScreen)
{
    Create(21);
    Show([&] {
        // Adding the wired line brings in the M-Bus box, which makes this the tall layout the test
        // needs.
        Choose("CB_SD_Wire_Present_MBus", 1);
        // Gives pending resize and layout events a chance to run before sizes are measured.
        QApplication::processEvents();
        QWidget *window = FParGen->Handle();
        const QRect screen = window->screen()->availableGeometry();
        // This is the precondition of the test: on a screen tall enough for the whole layout the
        // scroll bar would have nothing to do and the checks below would prove nothing.
        ASSERT_GT(FParGen->ClientHeight(), screen.height()) << "the layout is taller than this screen";
        EXPECT_LE(window->frameGeometry().height(), screen.height());
        EXPECT_TRUE(screen.contains(window->frameGeometry())) << "the window stays on the screen";
        auto *bar = window->findChild<QScrollBar *>(QStringLiteral("FormScrollBar"));
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isVisible());
        bar->setValue(bar->maximum());
        // The point is the button's lower left corner in window coordinates, so the check asks for
        // the whole height of OK to be above the window's lower edge.
        const QPoint ok = FParGen->Btn_OK->Handle()->mapTo(window, QPoint(0, FParGen->Btn_OK->Height()));
        EXPECT_LE(ok.y(), window->height()) << "scrolled down, OK is in sight";
    });
}

// Type 20 holds its BACnet type at BACnet/IP: the locked list looks locked,
// not like the open one of type 1.
TEST_F(ParGenFormTest, TheLockedBACnetTypeLooksDisabled)
{
    // Opens the dialog for a type and returns a picture of its BACnet type list. The picture is a
    // QImage copied while the window is open, so it stays valid after Reset.
    auto look = [this](int type) {
        Create(type);
        QImage image;
        Show([&] {
            TComboBox *combo = Combo("CB_BACnet_Type");
            // Both types show the same text, "BACnet/IP", so a difference between the two pictures
            // has to come from the enabled state.
            EXPECT_EQ(combo->Enabled(), type != 20);
            EXPECT_EQ(combo->Text(), QStringLiteral("BACnet/IP"));
            const QPalette palette = combo->Handle()->palette();
            for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText})
                EXPECT_NE(palette.color(QPalette::Disabled, role), palette.color(QPalette::Active, role))
                    << "a disabled list writes in grey";
            image = combo->Handle()->grab().toImage();
        });
        Application->Reset();
        return image;
    };
    const QImage open = look(1);
    const QImage locked = look(20);
    // With equal sizes, the inequality below is about how the list is drawn and not about its
    // dimensions.
    ASSERT_EQ(open.size(), locked.size());
    EXPECT_NE(open, locked);
}

TEST_F(ParGenFormTest, ChoicesRelayTheRows)
{
    Create(0);
    Show([&] {
        Choose("CB_BACnet_Type", 1);
        const TGroupBox *update = FParGen->Box(TParGen_Box::BACnet);
        // With MS/TP the Ethernet box serves device updates only: its title changes and the port
        // row goes, while the gateway row stays.
        EXPECT_EQ(update->Caption(), QStringLiteral(" Ethernet Update "));
        EXPECT_EQ(Span(TParGen_Box::BACnet_Serial), std::pair(134, 484));
        EXPECT_EQ(Span(TParGen_Box::BACnet), std::pair(490, 680));
        EXPECT_FALSE(Edit("E_PORT")->Visible());
        EXPECT_TRUE(Edit("E_GAT1")->Visible());
        // The height follows from the stack: 680 + 6 = 686 for the Modbus box, 295 high, ends at
        // 981; OK is at 981 + 13 = 994 and the client area ends at 994 + 41 = 1035.
        EXPECT_EQ(FParGen->ClientHeight(), 1035);
        Choose("CB_BACnet_Type", 0);
        EXPECT_EQ(update->Caption(), QStringLiteral(" BACnet "));
        EXPECT_TRUE(Edit("E_PORT")->Visible());
    });
    Application->Reset();

    Create(17);
    Show([&] {
        EXPECT_EQ(Span(TParGen_Box::SNMP).second - Span(TParGen_Box::SNMP).first, 179);
        EXPECT_FALSE(Edit("E_PROFI_SNMP_User")->Visible());
        // The rows open in two steps. Version 3 brings the user name, but the security level is
        // still the one without authentication, so the passwords stay hidden until item 2, "Auth
        // Priv", is chosen.
        Check("CB_PROFI_SNMP_Ver3")->SetChecked(true);
        EXPECT_TRUE(Edit("E_PROFI_SNMP_User")->Visible());
        EXPECT_FALSE(Edit("E_PROFI_SNMP_Auth_Pass")->Visible());
        Choose("CB_PROFI_SNMP_Secure_Lev", 2);
        EXPECT_TRUE(Edit("E_PROFI_SNMP_Priv_Pass")->Visible());
        EXPECT_EQ(Span(TParGen_Box::SNMP).second - Span(TParGen_Box::SNMP).first, 386);
    });
}

TEST_F(ParGenFormTest, FoldingAndUnfolding)
{
    Create(0);
    // Ticking the gateway box in the script counts as a change, so the Cancel at its end asks its
    // question and needs this Yes.
    Boxes.Answers = {mrYes};
    Show([&] {
        Click(FParGen->Fold_Button(TParGen_Box::BACnet_Type));
        EXPECT_EQ(Span(TParGen_Box::BACnet_Type), std::pair(70, 96));
        // The folded box is 26 high instead of 58, a difference of 32, and 902 - 32 = 870.
        EXPECT_EQ(FParGen->ClientHeight(), 870);   // everything below moved up by 32
        EXPECT_FALSE(FParGen->Fold_Button(TParGen_Box::BACnet_Type)->Visible());
        EXPECT_TRUE(FParGen->Unfold_Button(TParGen_Box::BACnet_Type)->Visible());
        EXPECT_FALSE(Combo("CB_BACnet_Type")->Visible());

        // A folded box keeps its height while other choices re-lay the form.
        Click(FParGen->Fold_Button(TParGen_Box::Modbus_Master));
        // The Modbus box goes from 295 to 26, so this is 870 - 269 = 601. It is kept in a variable
        // because the point is that laying out again does not alter it.
        const int folded = FParGen->ClientHeight();
        Check("CB_EN_GAT")->SetChecked(true);
        FParGen->RePosition_Objects();
        EXPECT_EQ(FParGen->ClientHeight(), folded);
        EXPECT_EQ(Span(TParGen_Box::Modbus_Master).second - Span(TParGen_Box::Modbus_Master).first, 26);

        Click(FParGen->Unfold_Button(TParGen_Box::Modbus_Master));
        Click(FParGen->Unfold_Button(TParGen_Box::BACnet_Type));
        // Unfolding restores a height of 57, not the 58 the box had when the window was laid out.
        // The form is therefore 901 high afterwards, one less than at the start.
        EXPECT_EQ(Span(TParGen_Box::BACnet_Type), std::pair(70, 127));   // unfolded to 57
        EXPECT_EQ(FParGen->ClientHeight(), 901);
        EXPECT_TRUE(Combo("CB_BACnet_Type")->Visible());
        EXPECT_TRUE(FParGen->Fold_Button(TParGen_Box::BACnet_Type)->Visible());

        // Folded just before leaving, so that the second showing below can find the box still at
        // 26.
        Click(FParGen->Fold_Button(TParGen_Box::BACnet));
        Click(FParGen->Btn_Cancel);
    });
    // The folding lasts from one showing to the next.
    Show([&] { EXPECT_EQ(Span(TParGen_Box::BACnet).second - Span(TParGen_Box::BACnet).first, 26); });
}

// ---- octet keys -----------------------------------------------------------------------

TEST_F(ParGenFormTest, DotMovesToTheNextOctet)
{
    Create(3);
    Show([&] {
        // The octets are emptied first so that the typed digits make up the whole text and are not
        // joined to the default address.
        Edit("E_IP1")->SetText(QString());
        Edit("E_IP2")->SetText(QString());
        Edit("E_IP3")->SetText(QString());
        Edit("E_IP4")->SetText(QString());
        Edit("E_IP1")->SetFocus();
        // Each dot moves the focus on and is itself not entered, so a whole address can be typed
        // in one go.
        Type(QStringLiteral("192.168.0.5"));
        EXPECT_EQ(Edit("E_IP1")->Text(), QStringLiteral("192"));
        EXPECT_EQ(Edit("E_IP2")->Text(), QStringLiteral("168"));
        EXPECT_EQ(Edit("E_IP3")->Text(), QStringLiteral("0"));
        EXPECT_EQ(Edit("E_IP4")->Text(), QStringLiteral("5"));
        EXPECT_TRUE(Edit("E_IP4")->Focused());

        // From the last address octet on to the mask, and not past the last gateway octet.
        Type(QStringLiteral("."));
        EXPECT_TRUE(Edit("E_SM1")->Focused());
        Edit("E_GAT4")->SetFocus();
        Type(QStringLiteral("."));
        EXPECT_TRUE(Edit("E_GAT4")->Focused());
        // The last gateway octet has no successor: the dot is swallowed, and the default "1"
        // stands unchanged.
        EXPECT_EQ(Edit("E_GAT4")->Text(), QStringLiteral("1"));

        // The Modbus TCP master block has its own chain in this edition.
        Edit("E_Modbus_TCP_Master_IP1")->SetText(QString());
        Edit("E_Modbus_TCP_Master_IP1")->SetFocus();
        Type(QStringLiteral("10."));
        EXPECT_EQ(Edit("E_Modbus_TCP_Master_IP1")->Text(), QStringLiteral("10"));
        EXPECT_TRUE(Edit("E_Modbus_TCP_Master_IP2")->Focused());
    });
    Application->Reset();

    // The second Ethernet port has no chain: the dot is dropped, the focus stays.
    Create(1);
    Show([&] {
        Choose("CB_BACnet_Type", 2);
        Edit("E_Eth2_IP1")->SetFocus();
        Type(QStringLiteral("."));
        EXPECT_TRUE(Edit("E_Eth2_IP1")->Focused());
        // The unchanged text shows that the dot was dropped; the focus check alone would also pass
        // if it had been typed into the edit.
        EXPECT_EQ(Edit("E_Eth2_IP1")->Text(), QStringLiteral("192"));
    });
}

// ---- texts ----------------------------------------------------------------------------

TEST_F(ParGenFormTest, LanguageTexts)
{
    Create(21);
    // The English texts after creation.
    EXPECT_EQ(FParGen->Caption(), QStringLiteral("Set Communication"));
    EXPECT_EQ(FParGen->Btn_OK->Caption(), QStringLiteral("OK"));
    EXPECT_EQ(FParGen->Box(TParGen_Box::wMBus)->Caption(), QStringLiteral(" wM-Bus "));
    EXPECT_EQ(FParGen->Fold_Button(TParGen_Box::MBus)->Hint(), QStringLiteral("Collapse"));
    EXPECT_EQ(FParGen->Unfold_Button(TParGen_Box::MBus)->Hint(), QStringLiteral("Expand"));
    EXPECT_TRUE(FParGen->Fold_Button(TParGen_Box::MBus)->ShowHint());

    // Pairs a string number with the control that shows it; a null control stands for the window
    // itself, whose caption is string 123.
    struct TText { int Index; const char *Control; };
    const TText texts[] = {{123, nullptr},           {125, "Btn_OK"},          {126, "Btn_Cancel"},
                           {128, "GB_BACnet"},       {131, "CB_EN_GAT"},        {1225, "L_SD_Wire_Present_MBus"},
                           {1221, "GB_wMBus"},       {2344, "CB_Ethernet_Reset_24h"}, {1936, "CB_PROFI_SNMP_Ver3"},
                           {1984, "CB_Eth2_GAT"},    {2313, "L_Modbus_Master_Array_Pos"}};
    for (const TText &t : texts)
        Lang_Strings->SetStrings(t.Index, QStringLiteral("text %1").arg(t.Index));
    Lang_Strings->SetStrings(204, QStringLiteral("Zuklappen"));
    Lang_Strings->SetStrings(1226, QStringLiteral("Nicht vorhanden"));
    Lang_Strings->SetStrings(1227, QStringLiteral("Vorhanden"));
    // Changing the strings alters nothing on the window by itself; the captions follow when
    // Set_Lang is called.
    FParGen->Set_Lang();

    for (const TText &t : texts) {
        SCOPED_TRACE(t.Index);
        const TControl *control = t.Control ? FParGen->Find_Control(QLatin1String(t.Control)) : FParGen;
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->Caption(), QStringLiteral("text %1").arg(t.Index));
    }
    EXPECT_EQ(FParGen->Fold_Button(TParGen_Box::Eth2)->Hint(), QStringLiteral("Zuklappen"));
    TComboBox *wire = Combo("CB_SD_Wire_Present_MBus");
    // Exactly two items: the new texts must replace the English ones, not be added behind them.
    ASSERT_EQ(wire->Items()->Count(), 2);
    EXPECT_EQ(wire->Items()->Strings(0), QStringLiteral("Nicht vorhanden"));
    EXPECT_EQ(wire->Items()->Strings(1), QStringLiteral("Vorhanden"));
    // Fixed texts stay.
    EXPECT_EQ(FParGen->Box(TParGen_Box::SNMP)->Caption(), QStringLiteral(" SNMP "));

    // The box in front of MS/TP keeps its own title in the new language.
    Lang_Strings->SetStrings(127, QStringLiteral("Aktualisierung"));
    // String 127 was replaced after the last Set_Lang, so the title seen on choosing MS/TP shows
    // that the layout takes it from the strings at that moment.
    Show([&] {
        Choose("CB_BACnet_Type", 1);
        EXPECT_EQ(FParGen->Box(TParGen_Box::BACnet)->Caption(), QStringLiteral("Aktualisierung"));
        // Set_Lang gives this box string 128 in the BACnet/IP layout. With MS/TP chosen it must
        // use 127, or a change of language would bring back the wrong title.
        FParGen->Set_Lang();
        EXPECT_EQ(FParGen->Box(TParGen_Box::BACnet)->Caption(), QStringLiteral("Aktualisierung"));
    });
}

// Messages about a value of the file name its field as the window's label
// shows it, in the language loaded, and a list's item as the list shows it:
// every edit and list of the dialog has such a name, and every list holds
// the items the file's values are counted against.
TEST_F(ParGenFormTest, MessagesNameEveryFieldAndItemAsTheWindowShowsThem)
{
    Lang_Strings->SetStrings(134, QStringLiteral("Geraete-ID"));
    // One line of a label that spans two; the blank at its end checks that joining the lines does
    // not leave a double space in the name.
    Lang_Strings->SetStrings(202, QStringLiteral("Knotenstatus, wenn der Zaehler "));
    Lang_Strings->SetStrings(1226, QStringLiteral("Nicht vorhanden"));
    // The BACnet type list and the serial baud list have lengths that depend on the converter
    // type, so the comparison is repeated for several types.
    for (int type : {converter::Modbus_RTU_Master, converter::MBus, converter::Wireless_MBus}) {
        SCOPED_TRACE(type);
        Create(type);
        FParGen->Set_Lang();
        for (const TParGen_Element &e : ParGen_Elements()) {
            const QString name = QString::fromUtf16(e.Control);
            if (e.Kind == TParGen_Kind::Flag)
                continue;
            SCOPED_TRACE(name.toStdString());
            TControl *control = FParGen->Find_Control(name);
            ASSERT_NE(control, nullptr);
            // ParGen_Field_Name gives the control's own name back when it knows no label for it,
            // so equality means a message would show the user an internal name.
            EXPECT_NE(ParGen_Field_Name(name), name) << "a field the window names nowhere";
            if (e.Kind == TParGen_Kind::Text)
                continue;
            const QStringList items = ParGen_List_Items(name, type);
            // A positive Items is a fixed list length. Otherwise the length depends on the type,
            // and the member pointer tells the BACnet type list from the baud list. A further list
            // of varying length would need its own branch here.
            const int counted = e.Items > 0 ? e.Items
                                : e.Index == &TParGen_Values::CB_BACnet_Type ? BACnet_Type_Items(type)
                                                                             : BACnet_Ser_Baud_Items(type);
            EXPECT_EQ(items.size(), counted);
            auto *combo = dynamic_cast<TComboBox *>(control);
            ASSERT_NE(combo, nullptr);
            // Texts and order both have to match, since the file stores an index and a message
            // names the item at that index.
            EXPECT_EQ(combo->Items()->ToStringList(), items);
        }
        // Each label named as the window shows it (a label of two lines joined).
        QHash<QString, QStringList> captions;
        // A label of two lines has two entries for the same control. They are collected in table
        // order and joined with one blank, which is the form the name must have.
        for (const TParGen_Field_Label &label : ParGen_Field_Labels()) {
            const TControl *shown = FParGen->Find_Control(QString::fromUtf16(label.Label));
            ASSERT_NE(shown, nullptr) << QString::fromUtf16(label.Label).toStdString();
            captions[QString::fromUtf16(label.Control)] << shown->Caption().simplified();
        }
        for (auto it = captions.cbegin(); it != captions.cend(); ++it)
            EXPECT_EQ(ParGen_Field_Name(it.key()), it.value().join(u' ')) << it.key().toStdString();
        EXPECT_EQ(ParGen_Field_Name(QStringLiteral("E_BACnet_Dev_Ide")), QStringLiteral("Geraete-ID"));
        // An octet of an address has no label of its own: its name is the caption of the box's
        // gateway tick plus the octet's number, here 3.
        EXPECT_EQ(ParGen_Field_Name(QStringLiteral("E_GAT3_SNMP_Manager")),
                  Check("CB_SNMP_Manager_En_GAT")->Caption().simplified() + QStringLiteral(" 3"));
        Application->Reset();
    }
}

// ---- PROFINET byte count of the PROFINET / M-Bus edition -----------------------------------

class ParGenFormBytesTest : public ParGenFormTest
{
protected:
    // One device exchanging node state and identification number, with a
    // template of three variables: 4 + 4 + 4 + 0 + 4 bytes.
    void One_Device()
    {
        // The second variable differs from the first just in its FrameNumber of 0, and it is the
        // one that adds 0 bytes to the sum.
        Folder.WriteText(QStringLiteral("TEMPLATE/heat.xml"),
                         QStringLiteral("<Template><List_Variables>"
                                        "<Var><FrameNumber>1</FrameNumber><ObjectType>2</ObjectType></Var>"
                                        "<Var><FrameNumber>0</FrameNumber><ObjectType>2</ObjectType></Var>"
                                        "<Var><FrameNumber>2</FrameNumber><ObjectType>13</ObjectType></Var>"
                                        "</List_Variables></Template>"));
        // The device names its template by file name alone; it is found in Template_Folder, which
        // SetUp points at TEMPLATE in the test's folder.
        Folder.WriteText(QStringLiteral("M_Bus_Custom_RV.xml"),
                         QStringLiteral("<Root><List_Devices><Device><Template>heat.xml</Template>"
                                        "<Node_State>1</Node_State><Identification_Number>1</Identification_Number>"
                                        "</Device></List_Devices></Root>"));
    }
};

TEST_F(ParGenFormBytesTest, TickingCountsTheBytesUsed)
{
    // The device files must be in place before the box is ticked, as the count is taken at that
    // moment.
    One_Device();
    Create(1002);
    const TModalResult result = Show([&] {
        TCheckBox *automatic = Check("CB_PROFINET_Auto_Calc_Bytes");
        EXPECT_TRUE(automatic->Visible());
        EXPECT_EQ(automatic->Top(), 279);
        EXPECT_FALSE(Edit("E_B_IN_PROFINET")->Visible());
        // 1439 is the default and also the largest size OK accepts, so the 16 below can only come
        // from the count.
        EXPECT_EQ(Edit("E_B_OUT_PROFINET")->Text(), QStringLiteral("1439"));

        automatic->SetChecked(true);
        EXPECT_EQ(Edit("E_B_OUT_PROFINET")->Text(), QStringLiteral("16"));
        EXPECT_FALSE(Edit("E_B_OUT_PROFINET")->Enabled());
        // Unticking returns the field to the user but keeps the counted 16; the earlier 1439 is
        // not brought back.
        automatic->SetChecked(false);
        EXPECT_TRUE(Edit("E_B_OUT_PROFINET")->Enabled());
        EXPECT_EQ(Edit("E_B_OUT_PROFINET")->Text(), QStringLiteral("16"));
        // Ticked again so that the saved file holds the flag as 1 together with the counted size.
        automatic->SetChecked(true);
        Click(FParGen->Btn_OK);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(Element(QStringLiteral("PROFINET_NB_OUT")), QStringLiteral("16"));
    EXPECT_EQ(Element(QStringLiteral("PROFINET_AUTO_CALC_BYTE_USED")), QStringLiteral("1"));
}

TEST_F(ParGenFormBytesTest, LoadingATickedCountCountsAfresh)
{
    One_Device();
    // The stored 100 is deliberately not what the device file gives, so showing 16 means the count
    // was taken again on loading.
    Folder.WriteText(QStringLiteral("ParGen.xml"),
                     QStringLiteral("<Par_Gen><PROFINET_NB_OUT>100</PROFINET_NB_OUT>"
                                    "<PROFINET_AUTO_CALC_BYTE_USED>1</PROFINET_AUTO_CALC_BYTE_USED></Par_Gen>"));
    Create(1002);
    Show([&] {
        EXPECT_EQ(Edit("E_B_OUT_PROFINET")->Text(), QStringLiteral("16"));
        EXPECT_FALSE(Edit("E_B_OUT_PROFINET")->Enabled());
        // The size shown differs from the file's 100, yet this comes from loading and not from the
        // user, so Cancel would not ask.
        EXPECT_FALSE(FParGen->Is_Change());
    });
}

TEST_F(ParGenFormBytesTest, NoDevicesGiveZeroWhichOkRefuses)
{
    // There is no device file in the folder. That counts as no devices and gives 0 without a
    // message, so the one box below is the refusal by OK, whose lower limit is 1.
    Create(1002);
    Show([&] {
        Check("CB_PROFINET_Auto_Calc_Bytes")->SetChecked(true);
        EXPECT_EQ(Edit("E_B_OUT_PROFINET")->Text(), QStringLiteral("0"));
        Click(FParGen->Btn_OK);
    });
    ASSERT_EQ(Boxes.Calls.size(), 1u);
    EXPECT_EQ(Boxes.Calls[0].Text, QStringLiteral("Error PROFINET!! Number Byte Output must be between 1 and 1439"));
    EXPECT_FALSE(QFileInfo::exists(Path()));
}

TEST_F(ParGenFormBytesTest, UnreadableDeviceFileIsReportedAndTheCountIsNotTaken)
{
    // The file exists but breaks off inside the device list; unlike a missing file, this must not
    // pass as a count of 0.
    Folder.WriteText(QStringLiteral("M_Bus_Custom_RV.xml"), QStringLiteral("<Root><List_Devices>"));
    Create(1002);
    Show([&] {
        Check("CB_PROFINET_Auto_Calc_Bytes")->SetChecked(true);
        // The box appears during the tick itself, before OK is clicked.
        ASSERT_EQ(Boxes.Calls.size(), 1u);
        EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Error);
        EXPECT_TRUE(Boxes.Calls[0].Text.contains(QStringLiteral("M_Bus_Custom_RV.xml")));
        // The tick is taken back, the field stays open for typing and the size keeps its 1439, so
        // a failed count leaves the window as it was before.
        EXPECT_FALSE(Check("CB_PROFINET_Auto_Calc_Bytes")->Checked());
        EXPECT_TRUE(Edit("E_B_OUT_PROFINET")->Enabled());
        EXPECT_EQ(Edit("E_B_OUT_PROFINET")->Text(), QStringLiteral("1439"));
    });
}

} // namespace
