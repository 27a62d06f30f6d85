// Which group boxes each edition shows, the stacking and folding geometry,
// the octet-key chains and the PROFINET byte count.

#include "params_fixture.h"

#include "params/pargen_bytes.h"
#include "app/project/pargen_layout.h"
#include "platform/rtl/exceptions.h"

namespace {

using B = TParGen_Box;

// Arranges with a fresh layout on each call, so a box folded in one case can't carry into the
// next. Values other than the BACnet type item keep their defaults.
std::vector<B> Boxes_For(int type, int bacnetType = 0)
{
    TParGen_Values v;
    v.CB_BACnet_Type = bacnetType;
    TParGen_Layout layout;
    return layout.Arrange(type, v).Shown_Boxes();
}

// Whole vectors are compared, so the order of the boxes counts as well as their presence. Item 1
// adds the serial box beside BACnet in editions 0 and 9, but puts it in place of BACnet in
// editions 1 and 12. Edition 10 shows neither a type box nor a serial box, even with item 1.
TEST(ParGenLayout, BoxesPerEdition)
{
    struct Case { int Type; int BACnet_Type; std::vector<B> Boxes; };
    const Case cases[] = {
        {0, 0, {B::BACnet_Type, B::BACnet, B::Modbus_Master}},
        {0, 1, {B::BACnet_Type, B::BACnet_Serial, B::BACnet, B::Modbus_Master}},
        {1, 0, {B::BACnet_Type, B::BACnet, B::MBus}},
        {1, 1, {B::BACnet_Type, B::BACnet_Serial, B::MBus}},
        {1, 2, {B::BACnet_Type, B::BACnet_Serial, B::MBus, B::Eth2}},
        {9, 0, {B::BACnet_Type, B::BACnet, B::PROFINET}},
        {9, 1, {B::BACnet_Type, B::BACnet_Serial, B::BACnet, B::PROFINET}},
        {12, 0, {B::BACnet_Type, B::BACnet, B::EtherNetIP}},
        {12, 1, {B::BACnet_Type, B::BACnet_Serial, B::EtherNetIP}},
        {17, 0, {B::BACnet_Type, B::BACnet, B::SNMP}},
        {10, 1, {B::BACnet, B::DNET_Master}},
        {1001, 0, {B::BACnet, B::MBus}},
        {1002, 0, {B::PROFINET, B::MBus}},
        {1003, 0, {B::Modbus_TCP_Slave, B::MBus}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Boxes_For(c.Type, c.BACnet_Type), c.Boxes) << "type " << c.Type << " item " << c.BACnet_Type;
}

// Each box starts 6 below the bottom of the one above: 128 + 6 = 134, 547 + 6 = 553. The buttons
// sit 13 below the last box, 848 + 13 = 861, and the client height is that same bottom plus 54, so
// 902.
TEST(ParGenLayout, Type0GeometryWithFolding)
{
    TParGen_Values v;
    TParGen_Layout layout;
    TParGen_Arrangement a = layout.Arrange(0, v);
    // Captures the arrangement by reference, so the lambda reads the new places once a is assigned
    // again.
    auto span = [&](B box) { return std::pair{a.Place(box).Top, a.Place(box).Bottom()}; };
    EXPECT_EQ(span(B::BACnet_Type), std::pair(70, 128));
    EXPECT_EQ(span(B::BACnet), std::pair(134, 547));
    EXPECT_EQ(span(B::Modbus_Master), std::pair(553, 848));
    EXPECT_EQ(a.Buttons_Top, 861);
    EXPECT_EQ(a.Client_Height, 902);
    EXPECT_EQ(a.Client_Width, 312);
    EXPECT_EQ(a.BACnet_Title, 128);

    v.CB_BACnet_Type = 1;
    // With item 1 the BACnet box drops from 413 to 190 and the serial box takes 350. The Modbus
    // box keeps its 295 and just moves down, with the same offsets below it: 981 + 54 = 1035.
    a = layout.Arrange(0, v);
    EXPECT_EQ(span(B::BACnet_Serial), std::pair(134, 484));
    EXPECT_EQ(span(B::BACnet), std::pair(490, 680));
    EXPECT_EQ(a.BACnet_Title, 127);
    EXPECT_FALSE(a.BACnet_Details);
    EXPECT_EQ(span(B::Modbus_Master), std::pair(686, 981));
    EXPECT_EQ(a.Buttons_Top, 994);
    EXPECT_EQ(a.Client_Height, 1035);

    // Folding the type box lifts everything by 32; it stays folded across re-layouts.
    v.CB_BACnet_Type = 0;
    // The fold is kept in the layout object, not in the arrangement, so it shows from the next
    // Arrange call on. The type box goes from 58 to 26, hence 902 - 32 = 870.
    layout.Collapse(B::BACnet_Type);
    EXPECT_EQ(layout.Arrange(0, v).Client_Height, 870);
    v.CB_BACnet_Type = 1;
    EXPECT_EQ(layout.Arrange(0, v).Place(B::BACnet_Type).Height, ParGen_Folded_Height);
    // Unfolding gives it 57, one pixel less than the design height.
    v.CB_BACnet_Type = 0;
    layout.Expand(B::BACnet_Type);
    a = layout.Arrange(0, v);
    EXPECT_EQ(a.Place(B::BACnet_Type).Height, 57);
    EXPECT_EQ(a.Client_Height, 901);
}

// One set of values runs through all these layouts: what is set for editions 17 and 21 still holds
// when 1002 and 1001 are arranged, and a check added here has to allow for it.
TEST(ParGenLayout, RowsAndHeightsByChoice)
{
    TParGen_Values v;
    TParGen_Layout layout;

    EXPECT_EQ(layout.Arrange(17, v).Place(B::SNMP).Height, 179);
    v.CB_PROFI_SNMP_Ver3 = true;
    v.CB_PROFI_SNMP_Secure_Lev = 2;
    const TParGen_Arrangement snmp = layout.Arrange(17, v);
    EXPECT_EQ(snmp.Place(B::SNMP).Height, 386);
    EXPECT_TRUE(snmp.SNMP_Priv_Rows);

    v.CB_SD_Wire_Present_MBus = 1;
    const TParGen_Arrangement wireless = layout.Arrange(21, v);
    EXPECT_EQ(wireless.Shown_Boxes(),
              (std::vector<B>{B::BACnet_Type, B::BACnet, B::Sel_Dev_Wire_Present, B::wMBus, B::MBus}));
    // Its wired box shows the rows the wired editions show, down to the daily reset.
    EXPECT_EQ(wireless.Place(B::MBus).Height, 279);
    EXPECT_TRUE(wireless.MBus_Fix_C_Row);
    EXPECT_TRUE(wireless.MBus_Ext_TimeOut_Row);
    EXPECT_TRUE(wireless.MBus_Reset_Row);
    EXPECT_EQ(wireless.Place(B::MBus).Top, wireless.Place(B::wMBus).Bottom() + 6);

    const TParGen_Arrangement p1002 = layout.Arrange(1002, v);
    EXPECT_TRUE(p1002.PROFINET_Auto_Calc_Row);
    EXPECT_FALSE(p1002.PROFINET_NB_In_Row);
    EXPECT_EQ(p1002.Client_Height, p1002.Place(B::MBus).Bottom() + 54);

    const TParGen_Arrangement p1001 = layout.Arrange(1001, v);
    EXPECT_FALSE(p1001.BACnet_Desc_Limit_Row);
    EXPECT_EQ(p1001.BACnet_BBMD_Top, 313);
    EXPECT_TRUE(p1001.MBus_Wait_Idle_Rows);
    EXPECT_FALSE(p1001.MBus_Node_State_Rows);
}

// The chain steps from IP4 to SM1 and from SM4 to GAT1, and ends after GAT4 with an empty string;
// a prefix or suffix stays on the key. The edition decides too: E_Modbus_TCP_Master_IP1 has a
// successor in edition 3 and none in edition 0.
TEST(ParGenLayout, OctetKeyChains)
{
    EXPECT_EQ(ParGen_Octet_Successor(0, QStringLiteral("E_IP4")), QStringLiteral("E_SM1"));
    EXPECT_EQ(ParGen_Octet_Successor(0, QStringLiteral("E_SM4")), QStringLiteral("E_GAT1"));
    EXPECT_EQ(ParGen_Octet_Successor(0, QStringLiteral("E_GAT4")), QString());
    EXPECT_EQ(ParGen_Octet_Successor(3, QStringLiteral("E_Modbus_TCP_Master_IP1")),
              QStringLiteral("E_Modbus_TCP_Master_IP2"));
    EXPECT_EQ(ParGen_Octet_Successor(0, QStringLiteral("E_Modbus_TCP_Master_IP1")), QString());
    EXPECT_EQ(ParGen_Octet_Successor(19, QStringLiteral("E_IP4_SNMP_Manager")), QStringLiteral("E_SM1_SNMP_Manager"));
    EXPECT_EQ(ParGen_Octet_Successor(1003, QStringLiteral("E_Modbus_TCP_Slave_SM4")),
              QStringLiteral("E_Modbus_TCP_Slave_GAT1"));
    EXPECT_EQ(ParGen_Octet_Successor(1, QStringLiteral("E_Eth2_IP1")), QString());
    EXPECT_TRUE(Is_ParGen_Octet(QStringLiteral("E_Eth2_IP1")));
    EXPECT_TRUE(Is_ParGen_Octet(QStringLiteral("E_GAT4_SNMP_Manager")));
    EXPECT_FALSE(Is_ParGen_Octet(QStringLiteral("E_PORT")));
}

// Writes the inputs of the byte count to disk: one device list, and a TEMPLATE folder whose files
// the devices name. Texts go into the XML unescaped, so arguments must not hold angle brackets or
// ampersands.
class ParGenBytesTest : public ParamsTest
{
protected:
    QString Devices(const QString &body)
    {
        return Folder.WriteText(QStringLiteral("M_Bus_Custom_RV.xml"),
                                QStringLiteral("<Root><List_Devices>") + body + QStringLiteral("</List_Devices></Root>"));
    }
    static QString Device(const char *tmpl, const char *ns, const char *id)
    {
        return QStringLiteral("<Device><Template>%1</Template><Node_State>%2</Node_State>"
                              "<Identification_Number>%3</Identification_Number></Device>")
            .arg(QLatin1String(tmpl), QLatin1String(ns), QLatin1String(id));
    }
    void Template(const char *name, std::initializer_list<std::pair<const char *, const char *>> vars)
    {
        QString body = QStringLiteral("<Template><List_Variables>");
        for (const auto &[frame, type] : vars)
            body += QStringLiteral("<Var><FrameNumber>%1</FrameNumber><ObjectType>%2</ObjectType></Var>")
                        .arg(QLatin1String(frame), QLatin1String(type));
        Folder.WriteText(QStringLiteral("TEMPLATE/") + QLatin1String(name), body + QStringLiteral("</List_Variables></Template>"));
    }
    QString Templates() const { return Folder.FilePath(QStringLiteral("TEMPLATE")); }
};

// heat.xml reaches 16 from 4 for each of its two flags and 4 for each of the two variables with a
// nonzero frame number. other.xml reaches 8 from its one set flag and one of its three variables.
// The last two devices have both flags set and still add nothing, so flags count only along with a
// usable template.
TEST_F(ParGenBytesTest, CountsFlagsAndFramedVariablesOfKnownTypes)
{
    EXPECT_EQ(Used_Bytes_Configuration(Folder.FilePath(QStringLiteral("none.xml")), Templates()), 0);

    Template("heat.xml", {{"1", "2"}, {"0", "2"}, {"2", "13"}});
    Template("other.xml", {{"1", "3"}, {"1", "23"}, {"1", "x"}});
    const QString devices = Devices(Device("heat.xml", "1", "1") +     // 4 + 4 + 4 + 0 + 4
                                    Device("OTHER.XML", "0", "1") +    // 4 + 0 + 4 + 0 (case of the name ignored)
                                    Device("gone.xml", "1", "1") +     // template missing: nothing
                                    Device("../heat.xml", "1", "1"));  // not a plain name: nothing
    EXPECT_EQ(Used_Bytes_Configuration(devices, Templates()), 16 + 8);
}

// A missing template is skipped, but one that exists and breaks off, here with two elements left
// open, has to raise an error instead of quietly lowering the total.
TEST_F(ParGenBytesTest, UnparsableTemplateIsReported)
{
    Folder.WriteText(QStringLiteral("TEMPLATE/bad.xml"), QStringLiteral("<Template><List_Variables>"));
    const QString devices = Devices(Device("bad.xml", "1", "0"));
    EXPECT_THROW(Used_Bytes_Configuration(devices, Templates()), EXmlError);
}

} // namespace
