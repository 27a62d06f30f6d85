// What the user reads about a ParGen.xml edited by hand, on each road that
// reads it: Set Communication as it opens, Update Device and the EDE export.
// A list value the list does not hold is named by the item the list shows,
// in one sentence on every road; a refused value is named by its field's
// label as the dialog shows it, never by an internal control name.

#include "launcher_fixture.h"

#include "params/pargen_form.h"

namespace {

const char *const Object_Rows =
    "<BACnet_to_Modbus>"
    "<BACnet_in_Read>"
    "<row Data_Type=\"Analog Input\" Eng_Unit=\"62\" Position=\"10\" Bit=\"0\" Length=\"4\" Mnemonic=\"AI_1\"/>"
    "</BACnet_in_Read>"
    "<BACnet_in_Write/>"
    "</BACnet_to_Modbus>";

} // namespace

class ParGenMessagesTest : public LauncherTest
{
protected:
    void Open_With(const char *parGenBody)
    {
        Open_Project_Of(0);
        Write_Project_File(QStringLiteral("ParGen.xml"),
                           QStringLiteral("<Par_Gen>%1</Par_Gen>").arg(QLatin1String(parGenBody)).toUtf8());
        Write_Project_File(QStringLiteral("ModbusM_BACnet_SetAccess.xml"), Object_Rows);
    }
    // The texts of the boxes a press of the button showed.
    QStringList Boxes_Of(TPbButton *button)
    {
        Boxes.Calls.clear();
        Press(button);
        QStringList texts;
        for (const auto &call : Boxes.Calls)
            texts << call.Text;
        return texts;
    }
    QStringList Export_Boxes()
    {
        Files.Choose(Project_File(QStringLiteral("points.csv")));
        return Boxes_Of(Main->Btn_BACnet_EDE_File);
    }
};

TEST_F(ParGenMessagesTest, AListValueOutsideItsListIsNamedByTheShownItemOnEveryRoad)
{
    const struct
    {
        const char *Body;
        const char *Message;
    } cases[] = {
        {"<BACnet_Type>0</BACnet_Type><ModbusM_BAUDRATE>99</ModbusM_BAUDRATE>",
         "ParGen.xml, ModbusM_BAUDRATE: \"99\" is no item of the list (8 items); it is shown as \"115200\""},
        {"<BACnet_Type>0</BACnet_Type><ModbusM_PARITY>odd</ModbusM_PARITY>",
         "ParGen.xml, ModbusM_PARITY: \"odd\" is no item of the list (3 items); it is shown as \"NONE\""},
        {"<BACnet_Type>1</BACnet_Type><BACnet_Ser_Baudrate>6</BACnet_Ser_Baudrate>",
         "ParGen.xml, BACnet_Ser_Baudrate: \"6\" is no item of the list (6 items); it is shown as \"57600\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Body);
        Open_With(c.Body);
        const QStringList expected{QString::fromUtf8(c.Message)};
        // The dialog shows it as it opens, and the user closes it.
        Modal.Script = [](QWidget *) { FParGen->SetModalResult(mrCancel); };
        EXPECT_EQ(Boxes_Of(Main->Btn_Prm_Gen), expected) << "Set Communication";
        const auto *combo = static_cast<TComboBox *>(
            FParGen->Find_Control(QString::fromUtf8(c.Body).contains(QLatin1String("Ser_Baud"))
                                      ? QStringLiteral("CB_BACnet_Ser_Baud")
                                      : QString::fromUtf8(c.Body).contains(QLatin1String("PARITY"))
                                            ? QStringLiteral("CB_Par_Modbus_Master")
                                            : QStringLiteral("CB_Baud_Modbus_Master")));
        EXPECT_TRUE(QString::fromUtf8(c.Message).endsWith(QStringLiteral("\"%1\"").arg(combo->Text())))
            << "the sentence names what the list shows: " << combo->Text().toStdString();
        Modal.Script = nullptr;
        EXPECT_EQ(Boxes_Of(Main->Btn_CreateBin), expected) << "Update Device";
        EXPECT_EQ(Export_Boxes(), expected) << "EDE export";
        EXPECT_FALSE(QFile::exists(Project_File(QStringLiteral("points.csv"))));
    }
}

TEST_F(ParGenMessagesTest, ARefusedValueIsNamedByItsLabelOnTheWindow)
{
    const struct
    {
        const char *Body;
        const char *Element;
        const char *Label;   // the control showing the field's name
        const char *Digit;   // the octet's place in an address, or ""
    } cases[] = {
        {"<BACnet_Type>0</BACnet_Type><BACnet_DEV_IDE>4194304</BACnet_DEV_IDE>", "BACnet_DEV_IDE",
         "L_BACnet_Dev_Ident", ""},
        {"<BACnet_Type>0</BACnet_Type><BACnet_PORT>10000</BACnet_PORT>", "BACnet_PORT", "L_BACnet_Port", ""},
        {"<BACnet_Type>0</BACnet_Type><BACnet_IP2>256</BACnet_IP2>", "BACnet_IP2", "L_BACnet_IP", " 2"},
        {"<BACnet_Type>1</BACnet_Type><BACnet_Ser_ID>128</BACnet_Ser_ID>", "BACnet_Ser_ID",
         "L_BACnet_Serial_MAC_Add", ""},
        {"<BACnet_Type>0</BACnet_Type><ModbusM_TIMEOUT>100001</ModbusM_TIMEOUT>", "ModbusM_TIMEOUT",
         "L_Modbus_Master_TimeOut", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Body);
        Open_With(c.Body);
        // The name as Set Communication shows it on its window.
        Modal.Script = [](QWidget *) { FParGen->SetModalResult(mrCancel); };
        EXPECT_TRUE(Boxes_Of(Main->Btn_Prm_Gen).isEmpty());
        const QString name = FParGen->Find_Control(QString::fromLatin1(c.Label))->Caption().simplified() +
                             QString::fromLatin1(c.Digit);
        ASSERT_FALSE(name.trimmed().isEmpty());
        Modal.Script = nullptr;
        const QString start = QStringLiteral("ParGen.xml, %1, %2: ").arg(QLatin1String(c.Element), name);
        for (const QStringList &boxes : {Boxes_Of(Main->Btn_CreateBin), Export_Boxes()}) {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes[0].startsWith(start)) << boxes[0].toStdString() << " / " << start.toStdString();
            EXPECT_FALSE(boxes[0].contains(QLatin1String(", E_"))) << boxes[0].toStdString();
        }
    }
}
